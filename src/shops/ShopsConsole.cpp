// Console commands of the shops: they tap the counter and the panel's own widgets, as a player
// does, then run the frames the panel needs.
#include "shops/ShopsConsole.h"

#include "behaviours/BehaviourConsole.h"
#include "clothing/PlayerClothSO.h"
#include "engine/Console.h"
#include "engine/ConsoleDrive.h"
#include "engine/Engine.h"
#include "engine/Input.h"
#include "items/GamePropsData.h"
#include "shops/StallCanvas.h"
#include "ui/WarningController.h"

namespace lifesim {

namespace {

using engine::ConsoleResult;
using engine::Json;

using engine::drive::Frames;

// Plays the shop through its panel: the commands tap, slide and toggle the widgets of StallCanvas,
// and DescribeShop reads the result back as JSON. The usual order is shop.open, shop.choose, then
// shop.count for ordinary goods or shop.colour for a garment, then shop.buy. The handlers keep no
// state of their own; they fetch the canvas afresh through OpenShop and refuse when the panel is
// not in the state they need. The goods are built by a coroutine, so opening has to run frames
// before it can answer.
void Click(engine::Engine& e, const engine::Widget& w) {
    engine::drive::Tap(e, w.Id());
}

// Walks the recent messages from the back, passing over other styles, and returns an empty string
// when there is no warning among them.
std::string LastWarning() {
    auto recent = WarningController::Recent();
    for (auto it = recent.rbegin(); it != recent.rend(); ++it)
        if (it->style == MessageStyle::Warn) return it->text;
    return {};
}

// Null both when there is no panel and when it is closed, so callers need a single test.
StallCanvas* OpenShop() {
    StallCanvas* c = StallCanvas::ins;
    return c && c->IsOpen() ? c : nullptr;
}

// BuildGoods waits a frame before it fills the list, so Ready turns true some frames after the
// opening. Five frames is the limit, and ins and IsOpen are tested again before each one because a
// frame can close the shop.
void WaitReady(engine::Engine& e) {
    for (int i = 0;
         i < 5 && StallCanvas::ins && StallCanvas::ins->IsOpen() && !StallCanvas::ins->Ready(); ++i)
        Frames(e, 1);
}

// The counter of the current scene: the first one shown.
StallGO* SceneCounter() {
    // Counters in hidden parts of the scene are registered too, hence the test of the whole parent
    // chain.
    for (StallGO* s : StallGO::All())
        if (s->gameObject().ActiveInHierarchy()) return s;
    return nullptr;
}

}  // namespace

// Names, hours and the detail's texts come from the widgets, so they show what the player sees;
// IDs, weights and the list's prices come from the records.
Json DescribeShop() {
    StallCanvas* c = OpenShop();
    if (!c || !c->data) return Json{{"open", false}};
    Json goods = Json::array();
    for (const StallGoods* g : c->goods) {
        // BuildGoods hides buttons it has no row for instead of removing them, so hidden ones are
        // not goods of this shop.
        if (!g->gameObject().ActiveSelf() || !g->data) continue;
        goods.push_back({{"ID", g->data->prop->ID},
                         {"name", g->NameText->Text()},
                         {"price", g->data->price},
                         {"weight", g->data->prop->weight}});
    }
    Json out{{"shop", c->data->ID},
             {"name", c->TitleText->Text()},
             {"type", c->data->IsCloth() ? "cloth" : "normal"},
             {"hours", c->HoursText->Text()},
             {"goods", std::move(goods)},
             {"detail", nullptr}};
    // The detail stays null until goods are chosen, as OpenShop hides the panel and clears
    // ChoosedGoods.
    if (c->DetailPanel->ActiveSelf() && c->ChoosedGoods && c->ChoosedGoods->data) {
        Json d{{"ID", c->ChoosedGoods->data->prop->ID},
               {"name", c->NameText->Text()},
               {"price", c->PriceText->Text()},
               {"intro", c->IntroText->Text()},
               {"quality", c->QualityPeroidText->Text()},
               {"behaviour", c->ShowBehaviorDataBtn->Interactable()},
               {"icon", c->IconIMG->gameObject().ActiveSelf() ? c->IconIMG->Icon() : ""}};
        // Count and colours exclude each other: ShowBasicInfo shows the count panel for ordinary
        // goods and the colour panel for garments.
        if (c->NormalBuyPanel->ActiveSelf()) {
            d["count"] = c->propCount;
            d["min"] = c->CountSlider->Min();
            d["max"] = c->CountSlider->Max();
            d["countText"] = c->SlideCountText->Text();
        }
        if (c->MatPanel->ActiveSelf()) {
            Json mats = Json::array();
            // A slot without a colour is written as null, so that the position in the list remains
            // the slot number that shop.colour takes.
            for (const MyMat* m : c->choosedMats) mats.push_back(m ? Json(m->ID) : Json(nullptr));
            d["colours"] = std::move(mats);
        }
        out["detail"] = std::move(d);
    }
    return out;
}

void RegisterShopsConsole(engine::ConsoleCommands& console, engine::Engine& engine) {
    console.Register("shop.open", "shop.open", [&engine](const std::vector<std::string>& args) {
        if (!args.empty()) return ConsoleResult::Error("shop.open takes no arguments");
        StallGO* counter = SceneCounter();
        if (!counter) return ConsoleResult::Error("there is no shop counter in this scene");
        const std::string name = counter->gameObject().Name();
        bool tapped = false;
        // With a tip the character is first brought to the counter and the tip's "Stall" button is
        // tapped, as a player would do.
        if (counter->gameObject().GetComponent<GOWithTip>()) {
            std::string problem = PutAvatarNear(engine, name);
            if (!problem.empty()) return ConsoleResult::Error(problem);
            auto* tip = counter->gameObject().GetComponent<GOWithTip>();
            if (engine::GameObject* group = tip->tip())
                if (engine::GameObject* b = group->Find("Stall"))
                    if (auto* w = b->GetComponent<engine::Button>()) {
                        Click(engine, *w);
                        tapped = true;
                    }
        }
        // The closed-hours text, read before the frames: a shop at closing time sends the
        // character out, counter and all.
        const std::string why = counter->WhyClosed();
        // Used when the counter has no tip, or its tip holds no such button. The result is not
        // needed, because the open panel is tested below.
        if (!tapped) counter->OpenStall();
        Frames(engine, 1);
        WaitReady(engine);
        if (!OpenShop()) {
            // The opening hours are the more exact reason; the last warning stands in when they do
            // not explain the refusal.
            return ConsoleResult::Answer(Json{{"refused", why.empty() ? LastWarning() : why}});
        }
        return ConsoleResult::Answer(DescribeShop());
    });
    console.Register("shop", "shop", [](const std::vector<std::string>& args) {
        if (!args.empty()) return ConsoleResult::Error("shop takes no arguments");
        return ConsoleResult::Answer(DescribeShop());
    });
    console.Register("shop.close", "shop.close", [&engine](const std::vector<std::string>& args) {
        if (!args.empty()) return ConsoleResult::Error("shop.close takes no arguments");
        StallCanvas* c = OpenShop();
        if (!c) return ConsoleResult::Error("no shop is open");
        c->CloseShop();
        Frames(engine, 1);
        return ConsoleResult::Answer(DescribeShop());
    });
    console.Register(
        "shop.choose", "shop.choose NAME", [&engine](const std::vector<std::string>& args) {
            if (args.size() != 1) return ConsoleResult::Error("usage: shop.choose NAME");
            StallCanvas* c = OpenShop();
            if (!c) return ConsoleResult::Error("no shop is open (shop.open first)");
            for (StallGoods* g : c->goods) {
                if (!g->gameObject().ActiveSelf() || !g->data) continue;
                // Takes the shown name or the ID, and the first match in list order wins. Hidden
                // buttons are skipped above, so what the player cannot see cannot be chosen.
                if (g->data->prop->propName == args[0] || g->data->prop->ID == args[0]) {
                    // The tap ends in StallGoods::Choose, which sets ChoosedGoods and fills the
                    // detail that the answer describes.
                    Click(engine, *g->thisBtn);
                    return ConsoleResult::Answer(DescribeShop());
                }
            }
            return ConsoleResult::Error("the shop lists no goods \"" + args[0] + "\"");
        });
    console.Register("shop.count", "shop.count N", [&engine](const std::vector<std::string>& args) {
        int n = 0;
        if (args.size() != 1 || !engine::ParseArg(args[0], n))
            return ConsoleResult::Error("usage: shop.count N");
        StallCanvas* c = OpenShop();
        // The whole parent chain matters: OpenShop hides DetailPanel but leaves NormalBuyPanel's
        // own flag as it was, so ActiveSelf could still be true from earlier goods.
        if (!c || !c->NormalBuyPanel->ActiveInHierarchy())
            return ConsoleResult::Error("no goods with a count slider are chosen");
        // The number is not refused for being out of range: SlideCount clamps it, so with a range
        // of 1 to 10 a 50 becomes 10.
        engine::drive::Slide(engine, c->CountSlider->Id(), static_cast<float>(n));
        return ConsoleResult::Answer(DescribeShop());
    });
    console.Register(
        "shop.colour", "shop.colour SLOT N", [&engine](const std::vector<std::string>& args) {
            int slot = 0, n = 0;
            if (args.size() != 2 || !engine::ParseArg(args[0], slot) ||
                !engine::ParseArg(args[1], n))
                return ConsoleResult::Error("usage: shop.colour SLOT N");
            StallCanvas* c = OpenShop();
            if (!c || !c->MatPanel->ActiveInHierarchy())
                return ConsoleResult::Error("no garment is chosen");
            // choosedMats has one entry per colour slot of the chosen garment. ShowMatPanel keeps
            // it no longer than matChoices, so a slot that passes is also a valid row below.
            if (slot < 0 || slot >= static_cast<int>(c->choosedMats.size()))
                return ConsoleResult::Error(
                    "the garment has " + std::to_string(c->choosedMats.size()) + " colour slots");
            const auto& row = c->matChoices[static_cast<std::size_t>(slot)];
            if (n < 0 || n >= static_cast<int>(row.size()))
                return ConsoleResult::Error("a colour is a number from 0 to " +
                                            std::to_string(row.size() - 1));
            // Goes through the toggle so that its handler runs ChooseMat and the try-on follows.
            engine::drive::SetToggle(engine, row[static_cast<std::size_t>(n)]->toggle->Id(), true);
            return ConsoleResult::Answer(DescribeShop());
        });
    console.Register("shop.buy", "shop.buy", [&engine](const std::vector<std::string>& args) {
        if (!args.empty()) return ConsoleResult::Error("shop.buy takes no arguments");
        StallCanvas* c = OpenShop();
        // The button is enabled by OpenDetailPanel and disabled by OpenShop, so it also tells
        // whether goods were chosen.
        if (!c || !c->BuyButton->Interactable())
            return ConsoleResult::Error("no goods are chosen (shop.choose first)");
        // A tap gives back no result, so success is read from the counter, which Buy raises only
        // once a purchase is complete.
        const int before = c->purchaseCount;
        Click(engine, *c->BuyButton);
        if (c->purchaseCount == before)
            return ConsoleResult::Answer(Json{{"refused", LastWarning()}});
        return ConsoleResult::Answer(Json{{"bought", c->lastPurchase.name},
                                          {"count", c->lastPurchase.count},
                                          {"paid", c->lastPurchase.paid}});
    });
}

}  // namespace lifesim
