// Script-console commands of the market. Trading acts as the player does: the screen opens, the
// stock's row is chosen, buy or sell is tapped, the shares are typed and confirmed.
#include <climits>

#include "core/PropertyController.h"
#include "engine/Console.h"
#include "engine/ConsoleDrive.h"
#include "engine/Engine.h"
#include "stocks/StockCanvas.h"
#include "stocks/StockController.h"
#include "ui/WarningController.h"

namespace lifesim {

using engine::ConsoleResult;
using engine::Json;
using engine::drive::Frames;
using engine::drive::Tap;

namespace {

// Gives the script console a listing of the market and commands to buy and sell.
// RegisterStocksConsole binds both trades to StocksTrade, which drives the real screens, so the
// panel's own rules decide the outcome. Whether a trade was refused is read from the trade panel:
// shut after the buy or sell tap, or still open after the confirm tap, means no. StocksState
// builds the listing and also the answer to a trade that reached the trade step, so a script sees
// prices, holdings and money as they stand afterwards.
const char* StockStatusName(StockSo::Status s) {
    switch (s) {
        case StockSo::Status::limitUP:
            return "limitUP";
        case StockSo::Status::limitDown:
            return "limitDown";
        case StockSo::Status::normal:
            break;
    }
    return "normal";
}

// Uses StockController::ins without a test, so a caller must have checked it first.
Json StocksState() {
    Json list = Json::array();
    for (const auto& sp : StockController::ins->stocks) {
        const Stock& s = *sp;
        const float before = s.PreviousPrice();
        // PreviousPrice is negative when there is no day before, and the change is then given as
        // 0. Rounding the difference removes float residue: 18.3 after 17.9 reads 0.4.
        list.push_back({{"id", s.save.id},
                        {"name", s.data->sname},
                        {"price", StockRound1(s.save.currentPrice)},
                        {"change", before > 0 ? StockRound1(s.save.currentPrice - before) : 0.0},
                        {"status", StockStatusName(s.status)},
                        {"held", s.save.buyCount},
                        {"value", s.save.GetCurrentTotalVal()},
                        {"history", s.save.historyPrice.size()}});
    }
    return Json{{"stocks", list},
                {"total", StockController::ins->TotalVal()},
                {"money", PropertyController::FinalValue(&PropertyController::Money)}};
}

// Searches from the back of the recent messages and skips other styles. Gives an empty string if
// there is no warning, which StocksTrade replaces with a text of its own.
std::string StocksLastWarning() {
    auto recent = WarningController::Recent();
    for (auto it = recent.rbegin(); it != recent.rend(); ++it)
        if (it->style == MessageStyle::Warn) return it->text;
    return {};
}

// A malformed or impossible request returns an Error, while a trade the game turns down returns an
// Answer with "refused", so scripts can tell the two apart.
ConsoleResult StocksTrade(engine::Engine& e, const std::vector<std::string>& a, bool buy) {
    const std::string usage = buy ? "usage: stock.buy ID LOTS" : "usage: stock.sell ID LOTS";
    if (a.size() != 2) return ConsoleResult::Error(usage);
    if (!StockController::ins || !StockCanvas::ins)
        return ConsoleResult::Error("no game is running");
    Stock* s = StockController::ins->Find(a[0]);
    if (!s) return ConsoleResult::Error("no stock has the ID \"" + a[0] + "\"");
    // The volume is in shares and the argument in lots: the default 5000 allows up to 500 lots.
    const int maxLots = s->so->tradeMaxVolume / 10;
    long long lots = 0;
    // Nine digits at most keeps stoll from overflowing, and digits alone rule out signs, decimals
    // and spaces. "999999999" parses and then fails against maxLots.
    bool whole = !a[1].empty() && a[1].size() <= 9;
    for (char ch : a[1]) whole = whole && ch >= '0' && ch <= '9';
    if (whole) lots = std::stoll(a[1]);
    if (!whole || lots < 1 || lots > maxLots)
        return ConsoleResult::Error("LOTS must be a whole number from 1 to " +
                                    std::to_string(maxLots));
    StockCanvas& c = *StockCanvas::ins;
    StockCanvas::Open();
    // Gives the canvas up to five frames to get ready, and goes on after that either way.
    for (int i = 0; i < 5 && !c.Ready(); ++i) Frames(e, 1);
    if (!c.market->ActiveSelf()) {
        c.Close();
        return ConsoleResult::Answer(Json{{"refused", "the market is closed at weekends"}});
    }
    StockRow* row = c.RowOf(s);
    if (!row) return ConsoleResult::Error("the market shows no row for " + a[0]);
    Tap(e, row->pick->Id());
    Tap(e, buy ? c.buyBtn->Id() : c.sellBtn->Id());
    StockCanvasTradePanel& t = *c.trade;
    Json refused;
    if (!t.IsOpen()) {
        refused = StocksLastWarning();
        if (refused.get<std::string>().empty())
            refused = buy ? "no room left to buy" : "no shares held";
    } else {
        // The panel takes shares, not lots, so 3 lots are typed as "30".
        engine::drive::Type(e, t.input->Id(), std::to_string(lots * 10));
        // Read before the confirm tap, which may close the panel. The answer reports what the
        // panel holds, not what was typed.
        const int amount = t.amount;
        Tap(e, t.confirm->Id());
        if (t.IsOpen()) {
            refused = StocksLastWarning();
            t.Close();
        } else {
            c.Close();
            Json j = StocksState();
            j[buy ? "bought" : "sold"] = amount;
            return ConsoleResult::Answer(j);
        }
    }
    c.Close();
    Json j = StocksState();
    j["refused"] = refused;
    return ConsoleResult::Answer(j);
}

}  // namespace

// The trade commands capture the engine by reference, so it must outlive their registration.
void RegisterStocksConsole(engine::ConsoleCommands& c, engine::Engine& e) {
    c.Register("stocks", "stocks", [](const std::vector<std::string>& a) {
        if (!a.empty()) return ConsoleResult::Error("stocks takes no arguments");
        if (!StockController::ins) return ConsoleResult::Error("no game is running");
        return ConsoleResult::Answer(StocksState());
    });
    c.Register("stock.buy", "stock.buy ID LOTS",
               [&e](const std::vector<std::string>& a) { return StocksTrade(e, a, true); });
    c.Register("stock.sell", "stock.sell ID LOTS",
               [&e](const std::vector<std::string>& a) { return StocksTrade(e, a, false); });
}

}  // namespace lifesim
