// Console commands of fundraising. Donating goes through the charity page's row as a player
// does: the amount typed into the row's field, then its 捐款 button.
#include "charity/CharitySubsystem.h"
#include "charity/RaiseFundController.h"
#include "charity/RaiseFundData.h"
#include "charity/RaiseFundPage.h"
#include "core/PropertyController.h"
#include "engine/Console.h"
#include "engine/ConsoleDrive.h"
#include "engine/Engine.h"
#include "ui/WarningController.h"

namespace lifesim {

namespace {

using engine::ConsoleResult;
using engine::Json;

// Lets the console list the fundraising orders and donate to one. Both commands answer with the
// JSON state built here, in which orders are numbered from 1 in the controller's order;
// fund.donate takes that number. Donating opens the page if needed, types the amount into the
// order's row and taps its button, running frames in between. The outcome is read by comparing the
// order and the recent warnings before and after. Without a controller the list is empty.
Json FundsState() {
    RaiseFundController* c = RaiseFundController::ins;
    if (!c) return Json{{"orders", Json::array()}};
    Json list = Json::array();
    int n = 0;
    for (const auto& f : c->GetData()) {
        // The number is a position and not a stored id, so it shifts when an earlier order is
        // removed.
        Json j{{"N", ++n},
               {"getFund", f->getFund},
               {"fullFund", f->fullFund},
               {"pCount", f->pCount},
               {"playerFund", f->playerFund},
               {"story", {f->story[0], f->story[1], f->story[2]}}};
        if (c->so) j["text"] = RaiseFundController::StoryText(*f, *c->so);
        list.push_back(std::move(j));
    }
    auto* pc = PropertyController::Property;
    return Json{{"orders", std::move(list)},
                {"money", pc && pc->Money ? pc->Money->finalValue : 0},
                {"popularity", pc && pc->Popularity ? pc->Popularity->finalValue : 0}};
}

}  // namespace

void RegisterCharityConsole(engine::ConsoleCommands& console, engine::Engine& engine) {
    // The command runs long after this function returns, so it captures a pointer to the engine
    // and not the reference parameter.
    engine::Engine* ep = &engine;
    console.Register("funds", "funds", [](const std::vector<std::string>& args) {
        if (!args.empty()) return ConsoleResult::Error("usage: funds");
        return ConsoleResult::Answer(FundsState());
    });
    console.Register(
        "fund.donate", "fund.donate N AMOUNT", [ep](const std::vector<std::string>& args) {
            int n = 0;
            if (args.size() != 2 || !engine::ParseArg(args[0], n))
                return ConsoleResult::Error("usage: fund.donate N AMOUNT (N: the order's number)");
            RaiseFundController* c = RaiseFundController::ins;
            RaiseFundPage* page = RaiseFundPage::ins;
            if (!c || !page) return ConsoleResult::Error("no game runs");
            // The test for n < 1 comes first, because a negative number cast to size_t would turn
            // into a huge one. With 3 orders, 1 to 3 pass and become indexes 0 to 2.
            if (n < 1 || static_cast<std::size_t>(n) > c->GetData().size())
                return ConsoleResult::Error("there is no order " + args[0] + " (funds lists " +
                                            std::to_string(c->GetData().size()) + ")");
            if (!page->IsOpen()) page->Show();
            engine::drive::Frames(*ep, 1);
            RaiseFundRow* row = page->RowOf(c->GetData()[static_cast<std::size_t>(n - 1)].get());
            if (!row) return ConsoleResult::Error("the page shows no row for order " + args[0]);
            // Taken before the tap, so that the answer reports only what this donation changed.
            const std::size_t before = WarningController::Recent().size();
            const int given = row->order->playerFund;
            engine::drive::Frames(*ep, 1);
            row->input->Submit(args[1]);
            engine::drive::Frames(*ep, 1);
            // A button that takes no input is not tapped; the command still answers, with the
            // amount given at 0.
            if (row->donateButton->CanReceiveInput())
                engine::drive::Tap(*ep, row->donateButton->Id());
            Json j = FundsState();
            j["given"] = row->order->playerFund - given;
            j["completed"] = row->order->getFund >= row->order->fullFund;
            const auto recent = WarningController::Recent();
            // The text is attached only if the list of warnings has grown, so an older message is
            // not mistaken for this one's result.
            if (recent.size() > before) j["message"] = recent.back().text;
            return ConsoleResult::Answer(std::move(j));
        });
}

}  // namespace lifesim
