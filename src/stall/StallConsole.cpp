// Console commands of the street stall. They tap the panel's widgets as a player does; opening
// walks the avatar to the stall on the square and taps its tip.
#include "stall/StallConsole.h"

#include "behaviours/BehaviourDialog.h"
#include "core/PropertyController.h"
#include "engine/Console.h"
#include "engine/ConsoleDrive.h"
#include "engine/Engine.h"
#include "stall/GroundStall.h"
#include "ui/WarningController.h"

namespace lifesim {

namespace {

using engine::ConsoleResult;
using engine::Json;
using engine::drive::Frames;

// Turns typed commands into input on the stall panel and answers with a JSON snapshot of the game
// afterwards. A handler that acts on the panel checks its arguments, gets the open panel through
// OpenStall, finds the row, guest or widget, and only then sends input, so an error before that
// point leaves the stall as it was. A delivered tap does not prove that the game accepted it, so
// success is read back from the stock, the shelf flag, Action or the open flag. A refusal is
// reported with the warning raised since a count taken before the tap.
int StallMoney() {
    auto* pc = PropertyController::Property;
    return pc && pc->Money ? pc->Money->finalValue : 0;
}

// `before` is the size of Recent() taken ahead of the action. Only a list that has grown since
// yields a text: with 3 before and 4 now it is the fourth message, with 3 and 3 it is empty, so an
// old warning is not passed off as the reason.
std::string StallLastMessage(std::size_t before) {
    auto recent = WarningController::Recent();
    return recent.size() > before ? recent.back().text : "";
}

// Works with the panel closed too: stock, Hot and money are still reported, with "open" false.
// Only when no canvas exists is "open" the single field.
Json StallState() {
    GroundStallCanvas* c = GroundStallCanvas::ins;
    if (!c) return Json{{"open", false}};
    Json stock = Json::array();
    for (const auto& r : c->AllStuff) {
        const auto& f = r->ThisStuff;
        // The loader puts "GroundStall" before the ID column to form Key, so cutting those 11
        // characters gives back the ID as the catalogue writes it. A key without the prefix would
        // lose its own characters here, or make substr throw if shorter.
        Json row{{"ID", f.Key.substr(std::string(GroundStallCanvas::keystring).size())},
                 {"name", f.Name},
                 {"count", f.Count},
                 {"price", f.Price},
                 {"wholesale", f.Wholesale},
                 {"onShelf", r->IfOnShelf}};
        // The sale fields exist only for a shelved row, so a reader of the JSON must treat them as
        // optional. "count" is the whole owned stock and "saleCount" the share of it on the shelf;
        // they must not be added together.
        if (r->IfOnShelf) {
            row["salePrice"] = r->SalePrice;
            row["saleCount"] = r->SaleCount;
        }
        stock.push_back(std::move(row));
    }
    Json shelf = Json::array();
    // Follows shelving order, while "stock" follows the catalogue, so the same index in the two
    // arrays may mean different goods.
    for (const auto* r : c->AllOnSaleStuff)
        shelf.push_back({{"name", r->ThisStuff.Name},
                         {"salePrice", r->SalePrice},
                         {"saleCount", r->SaleCount}});
    Json guests = Json::array();
    // An answered guest stays in the list until it leaves. "haggling" therefore needs both
    // conditions, or a guest on its way out would look as if it still waited for an answer.
    for (const auto& g : c->guests)
        guests.push_back({{"wants", g->StuffName},
                          {"count", g->StuffCount},
                          {"accept", g->AcceptMaxStuffPrice},
                          {"haggling", !g->IfNormal && !g->answered},
                          {"bubble", g->bubble}});
    Json j{{"open", c->IsOpen()},
           {"Hot", c->Hot.Hot},
           {"last", c->Hot.LastGroundStallTime},
           {"shelved", c->ShelvedUnits()},
           {"stock", std::move(stock)},
           {"shelf", std::move(shelf)},
           {"guests", std::move(guests)},
           {"money", StallMoney()}};
    // Left out while no guest loop runs, since the stored wait then announces nobody.
    if (c->IsOpen() && c->GuestLoopRunning()) j["nextGuest"] = c->SecondsToNextGuest();
    return j;
}

// Ok means only that the tap was sent; callers compare the state before and after to learn what it
// did. A null widget gives the same error as one that takes no input, so lookups can be passed in
// unchecked.
ConsoleResult StallTap(engine::Engine& e, engine::Widget* w, const std::string& what) {
    if (!w || !w->CanReceiveInput()) return ConsoleResult::Error(what + " cannot be tapped now");
    engine::drive::Tap(e, w->Id());
    return ConsoleResult::Ok();
}

// Returns null and fills `problem` when there is no canvas or its panel is closed; `problem` is
// untouched on success.
GroundStallCanvas* OpenStall(std::string& problem) {
    GroundStallCanvas* c = GroundStallCanvas::ins;
    if (!c || !c->IsOpen()) {
        problem = "the stall is not open: stall.open first";
        return nullptr;
    }
    return c;
}

}  // namespace

// The handlers keep raw pointers to both arguments, so the console and the engine must live as
// long as the commands can be run.
void RegisterStallConsole(engine::ConsoleCommands& console, engine::Engine& engine) {
    engine::ConsoleCommands* con = &console;
    engine::Engine* ep = &engine;
    console.Register("stall", "stall", [](const std::vector<std::string>& args) {
        if (!args.empty()) return ConsoleResult::Error("usage: stall");
        return ConsoleResult::Answer(StallState());
    });
    console.Register("stall.open", "stall.open", [con, ep](const std::vector<std::string>& args) {
        if (!args.empty()) return ConsoleResult::Error("usage: stall.open");
        GroundStallCanvas* c = GroundStallCanvas::ins;
        if (!c) return ConsoleResult::Error("no stall panel");
        if (c->IsOpen()) return ConsoleResult::Answer(StallState());
        // Checked before any walking, so that a player in another place is told where to go.
        if (!ep->FindByName("Stall_Square"))
            return ConsoleResult::Error(
                "the stall stands on the square of Village1: goto there first");
        ConsoleResult near = con->Run("near Stall_Square");
        if (!near.error.empty()) return near;
        // Counted after the walk and before the tap, so a warning raised on the way is not given
        // as the reason for a refusal.
        const std::size_t before = WarningController::Recent().size();
        ConsoleResult tap = con->Run("tap Stall_Square");
        if (!tap.error.empty()) return tap;
        Frames(*ep, 1);
        // A refusal by the game is an answer, not an error: the command itself ran to its end.
        // Errors are kept for commands that could not be carried out.
        if (!c->IsOpen()) return ConsoleResult::Answer(Json{{"refused", StallLastMessage(before)}});
        return ConsoleResult::Answer(StallState());
    });
    console.Register("stall.buy", "stall.buy ID COUNT", [ep](const std::vector<std::string>& args) {
        int lots = 0;
        // The limits are tested after ParseArg has succeeded, so `lots` holds the typed number by
        // then. The upper limit also bounds the number of taps below.
        if (args.size() != 2 || !engine::ParseArg(args[1], lots) || lots < 1 || lots > 1000)
            return ConsoleResult::Error(
                "usage: stall.buy ID COUNT (COUNT: wholesale lots, 1–1000)");
        std::string problem;
        GroundStallCanvas* c = OpenStall(problem);
        if (!c) return ConsoleResult::Error(problem);
        GroundStallStuff* r = c->Find(args[0]);
        if (!r) return ConsoleResult::Error("the stall sells no goods \"" + args[0] + "\"");
        int bought = 0;
        for (int i = 0; i < lots; ++i) {
            const int count = r->ThisStuff.Count;
            // Taken anew for each lot, so the reported message belongs to the tap that failed.
            const std::size_t before = WarningController::Recent().size();
            // An error here ends the command, but the lots bought by earlier taps stay bought.
            ConsoleResult t = StallTap(*ep, r->buyButton, "the wholesale button");
            if (!t.error.empty()) return t;
            // An unchanged count means the lot was refused, and further taps are pointless. Asked
            // for 5 lots with money for 3, the loop raises the count three times, stops at the
            // fourth tap and answers "bought" 3 with the warning.
            if (r->ThisStuff.Count == count) {
                Json j = StallState();
                j["bought"] = bought;
                j["refused"] = StallLastMessage(before);
                return ConsoleResult::Answer(std::move(j));
            }
            ++bought;
        }
        Json j = StallState();
        j["bought"] = bought;
        return ConsoleResult::Answer(std::move(j));
    });
    console.Register(
        "stall.shelf", "stall.shelf ID COUNT PRICE", [ep](const std::vector<std::string>& args) {
            if (args.size() != 3) return ConsoleResult::Error("usage: stall.shelf ID COUNT PRICE");
            std::string problem;
            GroundStallCanvas* c = OpenStall(problem);
            if (!c) return ConsoleResult::Error(problem);
            GroundStallStuff* r = c->Find(args[0]);
            if (!r) return ConsoleResult::Error("the stall sells no goods \"" + args[0] + "\"");
            // Stops before anything is typed, so the price and count of goods already on sale are
            // left alone.
            if (r->IfOnShelf)
                return ConsoleResult::Error("\"" + args[0] + "\" is on the shelf already");
            // Typed as the player types: the panel checks the text.
            r->countInput->Submit(args[1]);
            r->priceInput->Submit(args[2]);
            const std::size_t before = WarningController::Recent().size();
            ConsoleResult t = StallTap(*ep, r->onShelfButton, "the shelve button");
            if (!t.error.empty()) return t;
            Json j = StallState();
            // The arguments are not parsed here: a text that the panel rejects leaves IfOnShelf
            // false and comes back as "refused" with the panel's own warning.
            if (!r->IfOnShelf) j["refused"] = StallLastMessage(before);
            return ConsoleResult::Answer(std::move(j));
        });
    console.Register(
        "stall.unshelf", "stall.unshelf ID", [ep](const std::vector<std::string>& args) {
            if (args.size() != 1) return ConsoleResult::Error("usage: stall.unshelf ID");
            std::string problem;
            GroundStallCanvas* c = OpenStall(problem);
            if (!c) return ConsoleResult::Error(problem);
            GroundStallStuff* r = c->Find(args[0]);
            if (!r) return ConsoleResult::Error("the stall sells no goods \"" + args[0] + "\"");
            if (!r->IfOnShelf)
                return ConsoleResult::Error("\"" + args[0] + "\" is not on the shelf");
            ConsoleResult t = StallTap(*ep, r->offShelfButton, "the unshelve button");
            if (!t.error.empty()) return t;
            return ConsoleResult::Answer(StallState());
        });
    console.Register("stall.hawk", "stall.hawk", [ep](const std::vector<std::string>& args) {
        if (!args.empty()) return ConsoleResult::Error("usage: stall.hawk");
        std::string problem;
        GroundStallCanvas* c = OpenStall(problem);
        if (!c) return ConsoleResult::Error(problem);
        auto* b = ep->FindWidget("GroundStallCanvas/Stall/Buttons/Hawk");
        // Hot and Action are both remembered before the tap: the first gives the gain, the second
        // tells whether the hawking took place.
        const int hot = c->Hot.Hot;
        auto* pc = PropertyController::Property;
        const int action = pc && pc->Action ? pc->Action->finalValue : 0;
        const std::size_t before = WarningController::Recent().size();
        ConsoleResult t = StallTap(*ep, b, "吆喝");
        if (!t.error.empty()) return t;
        Json j = StallState();
        j["gained"] = c->Hot.Hot - hot;
        const int after = pc && pc->Action ? pc->Action->finalValue : 0;
        // Judged by Action and not by the gain, because Hot has a ceiling of 999 and a hawk made
        // there can gain 0 without having been refused.
        if (after == action) j["refused"] = StallLastMessage(before);
        return ConsoleResult::Answer(std::move(j));
    });
    console.Register("stall.guest", "stall.guest", [ep](const std::vector<std::string>& args) {
        if (!args.empty()) return ConsoleResult::Error("usage: stall.guest");
        std::string problem;
        GroundStallCanvas* c = OpenStall(problem);
        if (!c) return ConsoleResult::Error(problem);
        if (c->Haggling()) return ConsoleResult::Error("a guest is haggling: stall.haggle OPTION");
        // Waits as the player does, frame by frame, for the next guest (at most ten minutes).
        const std::size_t before = c->guests.size();
        // The newest guest is remembered by address because the number of guests proves nothing:
        // one may leave as another comes. That guest can be destroyed during the wait, so the
        // pointer may only be compared, not read.
        const GroundStallGuest* last = before ? c->guests.back().get() : nullptr;
        // 60 * 600 is 36000 frames, ten minutes at 60 frames a second. The stall may also close
        // during the wait, which ends the loop and is reported as "closed".
        for (int i = 0; i < 60 * 600 && c->IsOpen(); ++i) {
            Frames(*ep, 1);
            if (!c->guests.empty() && c->guests.back().get() != last) break;
        }
        if (!c->IsOpen()) {
            Json j = StallState();
            j["closed"] = true;
            return ConsoleResult::Answer(std::move(j));
        }
        Json j = StallState();
        // The array keeps arrival order, so its last entry is the newest guest.
        if (!c->guests.empty()) j["guest"] = j["guests"].back();
        return ConsoleResult::Answer(std::move(j));
    });
    console.Register(
        "stall.haggle", "stall.haggle OPTION", [ep](const std::vector<std::string>& args) {
            int option = 0;
            if (args.size() != 1 || !engine::ParseArg(args[0], option) || option < 1 || option > 2)
                return ConsoleResult::Error("usage: stall.haggle OPTION (1 同意, 2 不同意)");
            std::string problem;
            GroundStallCanvas* c = OpenStall(problem);
            if (!c) return ConsoleResult::Error(problem);
            GroundStallGuest* g = c->Haggling();
            BehaviourDialog* d = BehaviourDialog::ins;
            if (!g || g->answered || !d || !d->Runner())
                return ConsoleResult::Error("no guest is haggling: stall.guest waits for one");
            // Read before any tap, because the same `say` widget shows the guest's reply later.
            const std::string question = d->say ? d->say->Text() : "";
            // The question has to be passed with the continue button before the answers can be
            // chosen; if the menu is open already, this step is skipped.
            if (d->Runner()->WaitingForContinue()) {
                ConsoleResult t = StallTap(*ep, d->next, "继续");
                if (!t.error.empty()) return t;
            }
            if (!d->Runner()->MenuOpen() || !d->options)
                return ConsoleResult::Error("the haggling dialogue shows no answers");
            // Options are typed from 1 but the rows are named from 0: option 1 taps "Option0" and
            // option 2 taps "Option1".
            engine::GameObject* row = d->options->Find("Option" + std::to_string(option - 1));
            ConsoleResult t =
                StallTap(*ep, row ? row->GetComponent<engine::Button>() : nullptr, "the answer");
            if (!t.error.empty()) return t;
            // Must be read before the next tap, which moves the dialogue past this line.
            const std::string reply = d->say ? d->say->Text() : "";
            // The guest's last line.
            if (d->Runner() && d->Runner()->WaitingForContinue()) StallTap(*ep, d->next, "继续");
            Json j = StallState();
            j["question"] = question;
            j["reply"] = reply;
            return ConsoleResult::Answer(std::move(j));
        });
    console.Register("stall.close", "stall.close", [ep](const std::vector<std::string>& args) {
        if (!args.empty()) return ConsoleResult::Error("usage: stall.close");
        std::string problem;
        GroundStallCanvas* c = OpenStall(problem);
        if (!c) return ConsoleResult::Error(problem);
        ConsoleResult t =
            StallTap(*ep, ep->FindWidget("GroundStallCanvas/Stall/Buttons/Leave"), "收摊");
        if (!t.error.empty()) return t;
        // Twenty frames are about 0.33 s at 60 frames a second, a little longer than the 0.3 s of
        // HideAfter, so the snapshot is taken once that delay is over.
        Frames(*ep, 20);
        return ConsoleResult::Answer(StallState());
    });
}

}  // namespace lifesim
