// Console commands of the bag panel: they tap the panel's own widgets, as a player does.
#include <algorithm>

#include "behaviours/Behavior.h"
#include "engine/Console.h"
#include "engine/ConsoleDrive.h"
#include "engine/Engine.h"
#include "engine/Input.h"
#include "items/BagPanel.h"
#include "items/ItemData.h"
#include "ui/GlobalConfirmCanvas.h"
#include "ui/WarningController.h"

namespace lifesim {

namespace {

using engine::ConsoleResult;
using engine::Json;

using engine::drive::Frames;

void Click(engine::Engine& e, const engine::Widget& w) {
    engine::drive::Tap(e, w.Id());
}

void SetToggle(engine::Engine& e, const engine::Toggle& t, bool on) {
    engine::drive::SetToggle(e, t.Id(), on);
}

void Slide(engine::Engine& e, const engine::Slider& s, float v) {
    engine::drive::Slide(e, s.Id(), v);
}

// The panel the bag commands work on: the one opened last while it is open.
MyBagBase* OpenPanel() {
    // Closing a panel leaves CurrentOpenBag pointing at it, so the pointer alone does not prove
    // that a panel is on screen and IsOpen has to agree.
    auto* c = GamePropsController::ins;
    if (c && c->CurrentOpenBag && c->CurrentOpenBag->IsOpen()) return c->CurrentOpenBag;
    return nullptr;
}

// The last message, to tell whether an action showed a new one (the list keeps only the latest).
struct LastShown {
    std::string id, text;
    // The list size tells a repeat of the same message from the earlier one while the list is
    // still growing.
    std::size_t size = 0;
    static LastShown Now() {
        auto recent = WarningController::Recent();
        if (recent.empty()) return {};
        return {recent.back().id, recent.back().text, recent.size()};
    }
    bool operator==(const LastShown&) const = default;
};

// Reads the texts from the widgets, so the answer holds what the player sees. ShowData fills them
// a frame after a row is touched, so callers run Settle first. Gives null when the detail is
// hidden or has no kind.
Json DetailJson(const BagSlotDetailInfo& d) {
    if (!d.Shown() || !d.Kind()) return nullptr;
    Json lines = Json::array();
    for (std::size_t i = 0; i < d.allPropSonSlot.size(); ++i) {
        const PropSonSlot& l = *d.allPropSonSlot[i];
        Json j{{"line", i},
               {"no", l.prop->serial},
               {"ticked", l.Ticked()},
               {"count", l.prop->Count()},
               {"highlight", l.Highlighted()}};
        // Cloth lines hide the quality area and show their colours instead, so a line reports one
        // or the other.
        if (l.CountDownArea->ActiveSelf()) j["quality"] = l.QualityPeriodText->Text();
        if (l.ClothMatArea->ActiveSelf()) {
            Json colors = Json::array();
            for (auto* sw : l.ClothColorIMG)
                if (sw->gameObject().ActiveSelf()) colors.push_back(sw->Color());
            j["colors"] = std::move(colors);
        }
        // The share of the cooldown already passed: a timer of 3 left from 10 reads 0.7.
        if (l.UseIntervalBG->ActiveSelf()) j["interval"] = l.UseIntervalImage->Value();
        lines.push_back(std::move(j));
    }
    Json out{{"ID", d.Kind()->ID},
             {"name", d.NameText->Text()},
             {"count", d.CountText->Text()},
             {"weight", d.PerWeightText->Text()},
             {"totalWeight", d.TotalWeightText->Text()},
             {"price", d.PerSoldPriceText->Text()},
             {"soldPrice", d.SoldPriceText->Text()},
             {"lines", std::move(lines)},
             {"drop", d.DropButton->Interactable()},
             {"common",
              {{"text", d.CommonButton->Text()}, {"enabled", d.CommonButton->Interactable()}}}};
    if (d.CountPanelOpen())
        out["countPanel"] = {{"title", d.ConfirmTitleText->Text()},
                             {"text", d.SelectedCountText->Text()}};
    return out;
}

// The row numbers given here are the ROW that bag.tick takes, and the line numbers in the detail
// are its LINE. Both are positions, so they shift when a row or line goes.
Json BagJson(const MyBagBase& b) {
    Json rows = Json::array();
    for (std::size_t i = 0; i < b.rows.size(); ++i) {
        const BagSlot& r = *b.rows[i];
        rows.push_back({{"row", i},
                        {"ID", r.data ? r.data->ID : ""},
                        {"name", r.NameText->Text()},
                        {"count", r.Count()}});
    }
    // No tab is on before the first opening has run its one-frame wait, hence the empty name.
    const MyBagToggle* tab = b.CurrentTab();
    Json out{{"storage", b.storageName},
             {"load", b.StorageLimitText->Text()},
             {"mode", BagModeCaption(GamePropsController::CurrentBagStatus)},
             {"tab", tab ? PropTypeName(tab->DisplayType) : ""},
             {"rows", std::move(rows)}};
    if (b.bagSlotDetailInfo) out["detail"] = DetailJson(*b.bagSlotDetailInfo);
    return Json{{"bag", std::move(out)}};
}

// Waits for a panel's content that is built one frame later.
void Settle(engine::Engine& e, MyBagBase& b) {
    // Open turns the first tab on a frame later. The wait is capped at three frames, so a panel
    // that does not get there cannot hang the command.
    for (int i = 0; i < 3 && !b.CurrentTab(); ++i) Frames(e, 1);
    auto* d = b.bagSlotDetailInfo;
    // A touched row builds its lines a frame later; Ready turns true at the end of that build.
    for (int i = 0; i < 3 && d && d->Shown() && !d->Ready(); ++i) Frames(e, 1);
}

// Takes the plain name or the caption on the tab. The index also fits AllBagToggles, because the
// panel makes its toggles in the order of BagTabs. Gives -1 for an unknown name.
int TabIndex(const std::string& name) {
    const auto& tabs = BagTabs();
    for (std::size_t i = 0; i < tabs.size(); ++i)
        if (name == tabs[i].name || name == tabs[i].caption) return static_cast<int>(i);
    return -1;
}

// Opens the player's bag in use mode if no panel is open; a panel that is already open, storage
// included, is kept with its mode. The tab name is checked first, so a wrong one opens nothing.
ConsoleResult Bag(engine::Engine& e, const std::vector<std::string>& args) {
    if (!GamePropsController::ins || !PlayerBag::ins)
        return ConsoleResult::Error("no game is running");
    if (args.size() > 1) return ConsoleResult::Error("usage: bag [TAB]");
    int tab = 0;
    if (!args.empty() && (tab = TabIndex(args[0])) < 0)
        return ConsoleResult::Error(
            "TAB must be one of food, ingredient, medicine, other, vehicle, cloth");
    MyBagBase* b = OpenPanel();
    if (!b) {
        PlayerBag::OpenFromHud();
        Frames(e, 1);
        b = PlayerBag::ins;
    }
    Settle(e, *b);
    if (!args.empty()) {
        MyBagToggle* t = b->AllBagToggles[static_cast<std::size_t>(tab)];
        // Turning on a toggle that is already on is no change to react to, so the rows are rebuilt
        // directly. Either way the detail panel ends up hidden.
        if (t->toggle->IsOn())
            t->InitialContent();
        else
            SetToggle(e, *t->toggle, true);
    }
    return ConsoleResult::Answer(BagJson(*b));
}

// Flips one tick, so the same command given twice puts the line back as it was.
ConsoleResult Tick(engine::Engine& e, const std::vector<std::string>& args) {
    MyBagBase* b = OpenPanel();
    if (!b) return ConsoleResult::Error("the bag is not open (bag [TAB])");
    long long row = 0, line = 0;
    if (args.size() != 2 || !engine::ParseArg(args[0], row) || !engine::ParseArg(args[1], line))
        return ConsoleResult::Error("usage: bag.tick ROW LINE");
    // Checked while still signed: a negative row cast to size_t would become a huge index.
    if (row < 0 || row >= static_cast<long long>(b->rows.size()))
        return ConsoleResult::Error("there is no row " + args[0]);
    BagSlot* slot = b->rows[static_cast<std::size_t>(row)];
    BagSlotDetailInfo& d = *b->bagSlotDetailInfo;
    // The row is tapped only when its detail is not showing already, since ShowData rebuilds the
    // lines and would lose the ticks made by earlier commands.
    if (d.propSlot != slot || !d.Shown()) {
        Click(e, *slot->button);
        Settle(e, *b);
    }
    // The line can be checked only now, because the lines do not exist until the row's detail is
    // built.
    if (line < 0 || line >= static_cast<long long>(d.allPropSonSlot.size()))
        return ConsoleResult::Error("row " + args[0] + " has no line " + args[1]);
    PropSonSlot& l = *d.allPropSonSlot[static_cast<std::size_t>(line)];
    SetToggle(e, *l.CheckBox, !l.Ticked());
    return ConsoleResult::Answer(BagJson(*b));
}

// Presses the drop or common button for the ticked lines and answers the prompt that follows, so
// one command covers the whole action.
ConsoleResult Do(engine::Engine& e, const std::vector<std::string>& args) {
    MyBagBase* b = OpenPanel();
    if (!b) return ConsoleResult::Error("the bag is not open (bag [TAB])");
    if (args.empty() || args.size() > 2)
        return ConsoleResult::Error("usage: bag.do ACTION [COUNT]");
    BagSlotDetailInfo& d = *b->bagSlotDetailInfo;
    if (!d.Shown() || !d.Kind()) return ConsoleResult::Error("no row is open (bag.tick ROW LINE)");
    // COUNT matters for stacks alone. Zero is accepted, and the action then moves nothing, because
    // it tests selectCount first.
    long long count = 1;
    if (args.size() == 2 && (!engine::ParseArg(args[1], count) || count < 0))
        return ConsoleResult::Error("COUNT must be a whole number from 0");
    const std::string& action = args[0];
    // The captions must match those BagSlotDetailInfo gives to SetCommon, as the action is
    // recognised by the text on the button.
    static const std::vector<std::pair<std::string, std::string>> kCommon{
        {"sell", "回收"}, {"store", "储存"},  {"getback", "取回"}, {"use", "使用"},
        {"wear", "装扮"}, {"remove", "卸掉"}, {"load", "登录"}};
    engine::Button* btn = nullptr;
    if (action == "drop") {
        btn = d.DropButton;
    } else {
        auto it = std::find_if(kCommon.begin(), kCommon.end(),
                               [&](const auto& p) { return p.first == action; });
        if (it == kCommon.end())
            return ConsoleResult::Error(
                "ACTION must be drop, sell, store, getback, use, wear, remove or load");
        // The one common button changes with the mode and, for cloth, with the ticked piece.
        // Asking to sell while the bag is in use mode is refused here instead of using the item.
        if (d.CommonButton->Text() != it->second)
            return ConsoleResult::Error("the button says " + d.CommonButton->Text() + ", not " +
                                        it->second);
        btn = d.CommonButton;
    }
    // ButtonJudge disables the buttons when nothing is ticked or a rule forbids the action, and
    // the command respects that.
    if (!btn->CanReceiveInput())
        return ConsoleResult::Error("the " + btn->Text() + " button is disabled");
    // A stack's count is checked before any tap, so a refused count leaves the panel as it was.
    if (d.Kind()->ifCanOverlap && !d.allPropSonSlot.empty() &&
        count > d.allPropSonSlot.front()->prop->Count())
        return ConsoleResult::Error("COUNT is above " +
                                    std::to_string(d.allPropSonSlot.front()->prop->Count()));
    const LastShown before = LastShown::Now();
    Click(e, *btn);
    // Stacks ask for a count, and dropping single units asks for a plain confirmation. Other
    // actions have run by now and need no answer.
    if (d.CountPanelOpen()) {
        Slide(e, *d.SelectedCountSlider, static_cast<float>(count));
        Click(e, *d.ConfirmButton);
    } else if (GlobalConfirmCanvas::ins && GlobalConfirmCanvas::ins->IsOpen() &&
               GlobalConfirmCanvas::ins->confirmBtnT) {
        Click(e, *GlobalConfirmCanvas::ins->confirmBtnT);
    }
    Settle(e, *b);
    // The behaviour panel builds its content one frame after opening.
    for (int i = 0; i < 3 && Behavior::ins && Behavior::ins->IsOpen() && !Behavior::ins->Ready();
         ++i)
        Frames(e, 1);
    Json out = BagJson(*b);
    if (action == "use" && Behavior::ins && Behavior::ins->IsOpen() && Behavior::ins->data)
        out["behaviour"] = Behavior::ins->data->ID;
    // Reported only if the newest message differs from the one noted before the tap, so an old
    // warning is not taken for this action's result.
    if (const LastShown after = LastShown::Now(); !(after == before) && !after.text.empty())
        out["message"] = after.text;
    return ConsoleResult::Answer(std::move(out));
}

}  // namespace

// The handlers hold the engine by reference, so it must outlive the registered commands.
void RegisterBagConsole(engine::ConsoleCommands& console, engine::Engine& engine) {
    console.Register("bag", "bag [TAB]", [&engine](const auto& args) { return Bag(engine, args); });
    console.Register("bag.tick", "bag.tick ROW LINE",
                     [&engine](const auto& args) { return Tick(engine, args); });
    console.Register("bag.do", "bag.do ACTION [COUNT]",
                     [&engine](const auto& args) { return Do(engine, args); });
}

}  // namespace lifesim
