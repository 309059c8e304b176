// Console commands of the boosting board: they open 练级帮 on the open computer and tap its rows.
#include "boost/BoostConsole.h"

#include "behaviours/Computer.h"
#include "boost/BoostBoard.h"
#include "boost/PowerLeveler.h"
#include "core/PropertyController.h"
#include "engine/Console.h"
#include "engine/ConsoleDrive.h"
#include "engine/Engine.h"
#include "games/BuildInGameController.h"
#include "ui/WarningController.h"

namespace lifesim {

namespace {

using engine::ConsoleResult;
using engine::Json;

// Lets the console use the boosting board by tapping the same buttons as the player, so the
// board's own rules apply. Both commands first go through OpenBoard, which needs a running game
// and an open computer and taps the board's icon if necessary. Orders are numbered from 0 by their
// place in the controller's list, and the N reported by `orders` is the one `order.take` expects.
// Replies list the orders as they stand after the command.
Json OrderJson(std::size_t n, const PLOrder& o) {
    const BuildInGame* g = o.Game();
    const PowerLevelerSo* so = PowerLevelerSo::ins;
    const auto* a = so ? so->Ability(g ? g->proficiency : 0, o.proficiency) : nullptr;
    return {{"N", n},
            {"gameID", o.gameID},
            {"game", g && g->GetData() ? g->GetData()->gName : ""},
            {"proficiency", o.proficiency},
            {"price", o.price},
            {"ability", a ? a->str : ""},
            {"countDown", o.countDown},
            {"completeRate", o.completeRate},
            {"taken", o.ifOrder}};
}

// Opens the board on the open computer, as tapping 练级帮 does.
ConsoleResult OpenBoard(engine::Engine& e) {
    // All and order.take use the controller unchecked and rely on this test.
    if (!PowerLevelerController::ins) return ConsoleResult::Error("no game is running");
    if (!Computer::ins || !Computer::ins->IsOpen())
        return ConsoleResult::Error("no computer is open: tap a computer first");
    if (!BoostBoard::ins || !BoostBoard::ins->IsOpen()) {
        engine::GameObject* icon = Computer::ins->desktop->Find("sw_boost");
        auto* b = icon ? icon->GetComponent<engine::Button>() : nullptr;
        // A missing icon and one that cannot be tapped get the same answer.
        if (!b || !b->CanReceiveInput())
            return ConsoleResult::Error("this computer shows no 练级帮");
        engine::drive::Tap(e, b->Id());
    }
    // Success is judged by the board's state after the tap, not by the tap itself.
    if (!BoostBoard::ins || !BoostBoard::ins->IsOpen())
        return ConsoleResult::Error("the boosting board did not open");
    return ConsoleResult::Answer(Json::object());
}

Json All() {
    Json list = Json::array();
    const auto& orders = PowerLevelerController::ins->pLOrders;
    for (std::size_t i = 0; i < orders.size(); ++i) list.push_back(OrderJson(i, *orders[i]));
    return list;
}

}  // namespace

// The handlers keep a reference to the engine, which must outlive the console's commands.
void RegisterBoostConsole(engine::ConsoleCommands& console, engine::Engine& engine) {
    console.Register("orders", "orders", [&engine](const auto& args) {
        if (!args.empty()) return ConsoleResult::Error("usage: orders");
        if (auto r = OpenBoard(engine); !r.error.empty()) return r;
        return ConsoleResult::Answer(Json{{"orders", All()}});
    });
    console.Register("order.take", "order.take N", [&engine](const auto& args) {
        std::size_t n = 0;
        if (args.size() != 1 || !engine::ParseArg(args[0], n))
            return ConsoleResult::Error("usage: order.take N");
        if (auto r = OpenBoard(engine); !r.error.empty()) return r;
        const auto& orders = PowerLevelerController::ins->pLOrders;
        // Three orders allow N from 0 to 2. The size is made signed before the subtraction so that
        // an empty list does not wrap round.
        if (n >= orders.size())
            return ConsoleResult::Error("N must be an order from 0 to " +
                                        std::to_string(static_cast<long long>(orders.size()) - 1));
        if (orders[n]->ifOrder)
            return ConsoleResult::Error("order " + args[0] + " is taken already");
        // Rows are matched by the order they hold, not by position.
        PLOrderRow* row = nullptr;
        for (PLOrderRow* r : BoostBoard::ins->Rows())
            if (r->order == orders[n].get()) row = r;
        if (!row) return ConsoleResult::Error("the board shows no row for order " + args[0]);
        // A machine that cannot run the game is an ordinary outcome, so it is answered with a
        // reason and the unchanged list, not reported as an error.
        if (!row->takeBtn->CanReceiveInput())
            return ConsoleResult::Answer(
                Json{{"refused", "电脑配置不足，无法接这个游戏的订单。"}, {"orders", All()}});
        // Counted before the tap, to tell a warning it raises from older ones.
        const std::size_t before = WarningController::Recent().size();
        // A successful take rebuilds the board and destroys `row`, so the result is read from the
        // order instead.
        PLOrder* o = orders[n].get();
        engine::drive::Tap(engine, row->takeBtn->Id());
        Json j{{"orders", All()}};
        j["money"] = PropertyController::Property->Money->finalValue;
        // The order's own flag decides whether the take worked. If the warnings grew, say from 4
        // to 5, the newest text is the reason; otherwise the reason stays empty.
        if (!o->ifOrder) {
            auto recent = WarningController::Recent();
            j["refused"] = recent.size() > before ? recent.back().text : "";
        }
        return ConsoleResult::Answer(j);
    });
}

}  // namespace lifesim
