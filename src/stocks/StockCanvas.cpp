// The trading screens.
#include "stocks/StockCanvas.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "core/GameTime.h"
#include "core/MyMath.h"
#include "engine/Engine.h"
#include "engine/Subsystem.h"
#include "phone/PhoneCanvas.h"
#include "stocks/StockController.h"
#include "ui/GlobalConfirmCanvas.h"
#include "ui/PanelLayout.h"
#include "ui/WarningController.h"
#include "ui/WidgetBuild.h"

namespace lifesim {

// Builds the trading windows under one kept canvas and runs them. Opening shows the closed-day
// sheet at weekends, otherwise the market, whose rows are built or refreshed one frame later.
// Choosing a row sets the stock that the chart and trade panels open with, and confirmed trades go
// through StockController. The stocks' own events then bring the rows and the total up to date.
// Rows and panels hold raw pointers to stocks owned by the controller, so they must be forgotten
// when the market is rebuilt.
StockCanvas* StockCanvas::ins = nullptr;

namespace {

using ui::AddButton;
using ui::AddPanel;
using ui::AddText;

struct StockSheet {
    engine::GameObject* obj = nullptr;
    SheetLayout layout;
};

// The one close callable serves both the header button and UIStopPlayer, so either way out runs
// the same cleanup. The sheet starts hidden, and its owner shows it.
template <class Fn>
StockSheet StockMakeSheet(engine::GameObject& canvas, const char* name, const char* title, Fn close,
                          std::string_view cls = "stocks") {
    StockSheet s;
    s.obj = &canvas.CreateChild(name);
    s.obj->AddComponent<engine::Panel>();
    s.layout = SheetLayout::Build(*s.obj, cls);
    s.obj->AddComponent<UIStopPlayer>().close = close;
    AddText(*s.layout.header, "Title", title, "title");
    auto& closeBtn = AddButton(*s.layout.header, "Close", "关闭");
    closeBtn.SetIcon("close");
    closeBtn.onClick.AddForever(close);
    s.obj->SetActive(false);
    return s;
}

// Rounds the way trades do before printing, so the shown price is the one charged: 12.34 gives
// "12.3".
std::string StockOneDecimal(double v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.1f", StockRound1(v));
    return buf;
}

// A whole number of shares from typed text: digits only, at most nine of them.
bool StockParseShares(const std::string& text, long long& out) {
    // Nine digits reach 999999999 at most, so stoll cannot throw for range. Signs, spaces and
    // points fail the digit test, so "-5" and "1.5" are refused.
    if (text.empty() || text.size() > 9) return false;
    for (char ch : text)
        if (ch < '0' || ch > '9') return false;
    out = std::stoll(text);
    return true;
}

}  // namespace

// ---- a row ----

void StockRow::Bind(Stock& s) {
    // The row's widgets must be set before this runs, because the first refresh writes to them.
    // From then on the stock's two events keep the row current.
    stock = &s;
    buySub_ = s.BuyCountChangeEvent.Add([this] { Refresh(); });
    floatSub_ = s.FloatEvent.Add([this] { Refresh(); });
    Refresh();
}

void StockRow::Refresh() {
    // Forget clears the pointer before the row is destroyed, so a late refresh stops here.
    if (!stock || !stock->so) return;
    const Stock& s = *stock;
    const StockControllerSO& so = *s.so;
    pick->SetText(s.data->sname);
    price->SetText(StockOneDecimal(s.save.currentPrice));
    const float before = s.PreviousPrice();
    // Without a previous price, which comes back as -1, the change counts as 0. Rounding removes
    // float noise: 10.3 after 10.0 gives exactly one step of 0.3.
    const double diff = before > 0 ? StockRound1(s.save.currentPrice - before) : 0.0;
    if (diff > 0) {
        change->SetText("▲+" + StockOneDecimal(diff));
        change->SetColor(so.riseColor);
    } else if (diff < 0) {
        // The minus sign comes from the number itself, so a fall of 0.4 reads "▼-0.4"; only a rise
        // needs its sign added.
        change->SetText("▼" + StockOneDecimal(diff));
        change->SetColor(so.fallColor);
    } else {
        change->SetText("0");
        change->SetColor(so.normalColor);
    }
    // The badge keeps its cell in the row when hidden: an empty text on no colour.
    auto* badgeBg = badge->gameObject().GetComponent<engine::Panel>();
    if (s.status == StockSo::Status::limitUP) {
        badge->SetText(so.limitUpStr);
        if (badgeBg) badgeBg->SetColor(so.riseBgColor);
    } else if (s.status == StockSo::Status::limitDown) {
        badge->SetText(so.limitDownStr);
        if (badgeBg) badgeBg->SetColor(so.fallBgColor);
    } else {
        badge->SetText("");
        if (badgeBg) badgeBg->SetColor("");
    }
    room->SetText(std::to_string(so.tradeMaxVolume - s.save.buyCount));
    held->SetText(std::to_string(s.save.buyCount));
    value->SetText(std::to_string(s.save.GetCurrentTotalVal()));
}

// Forget also calls this directly before destroying the object, so it has to tolerate a second
// run.
void StockRow::OnDestroy() {
    buySub_.Reset();
    floatSub_.Reset();
}

// ---- the trading panel ----

bool StockCanvasTradePanel::IsOpen() const {
    return panel && panel->ActiveSelf();
}

void StockCanvasTradePanel::Show(Mode m, const std::string& titleText, int avail,
                                 const char* label) {
    mode = m;
    // Must be set before SetAmount, which clamps to it. Raising a negative count to 0 keeps that
    // clamp's range valid.
    availableCount = std::max(0, avail);
    title->SetText(titleText);
    available->SetText((m == Mode::buy ? "可买入：" : "可卖出：") + std::to_string(availableCount) +
                       "股");
    amountLabel->SetText(label);
    input->SetText("");
    SetAmount(0);
    panel->SetActive(true);
}

// On a limit-up day it warns and returns false without showing the panel, though the stock is
// already set by then. Otherwise the amount on offer is the room left under the cap: with a cap of
// 1000 and 300 held, 700.
bool StockCanvasTradePanel::OpenBuy(Stock& s) {
    stock = &s;
    amount = 0;
    if (s.status == StockSo::Status::limitUP) {
        WarningController::Warn(s.so->limitUpCantBuyStr);
        return false;
    }
    Show(Mode::buy, s.data->sname + " 剩余股份", s.so->tradeMaxVolume - s.save.buyCount,
         "准备买入");
    return true;
}

// The mirror of OpenBuy: limit-down refuses, and the amount on offer is what is held.
bool StockCanvasTradePanel::OpenSell(Stock& s) {
    stock = &s;
    amount = 0;
    if (s.status == StockSo::Status::limitDown) {
        WarningController::Warn(s.so->limitFallCantSellStr);
        return false;
    }
    Show(Mode::sell, s.data->sname + " 持有股份", s.save.buyCount, "准备卖出");
    return true;
}

// The amount, its price and the confirm button change together here, so they cannot disagree. An
// amount of 0 leaves confirming disabled.
void StockCanvasTradePanel::SetAmount(int a) {
    amount = std::clamp(a, 0, availableCount);
    price = stock ? StockController::TradePrice(*stock, amount) : 0;
    amountText->SetText(std::to_string(amount) + "股");
    priceText->SetText(std::to_string(price) + "元");
    confirm->SetInteractable(amount > 0);
}

void StockCanvasTradePanel::Input(const std::string& text) {
    // An emptied field leaves the amount chosen earlier as it was.
    if (text.empty() || !stock) return;
    long long typed = 0;
    if (!StockParseShares(text, typed)) {
        WarningController::Warn("请输入0到" + std::to_string(availableCount) +
                                "之间的整数股数（10股为一手）。");
        return;
    }
    // The field itself is not rewritten, so it can read 26 while the amount beside it shows 30.
    SetAmount(StockController::LotAmount(typed, availableCount));
}

void StockCanvasTradePanel::Step(int delta) {
    if (!stock) return;
    // Steps keep whole lots even when the room left is not a multiple of ten.
    const int next = std::clamp(amount + delta, 0, availableCount);
    // Only the very last step may end off a lot. With 57 available, +10 from 50 stops at 57; -10
    // from there gives 47, which is cut to 40.
    SetAmount(next % 10 == 0 || next == availableCount ? next : next - next % 10);
    // Brings the typed field in line with the amount the buttons produced.
    input->SetText(std::to_string(amount));
}

void StockCanvasTradePanel::ConfirmBuy() {
    if (!stock || amount <= 0) return;
    // A refused purchase, for a limit or for lack of money, leaves the panel open with the amount
    // intact.
    if (!StockController::Buy(*stock, amount)) return;
    engine().PlaySound("coin");
    Close();
}

void StockCanvasTradePanel::ConfirmSell() {
    if (!stock || amount <= 0) return;
    // The controller checks the limit and the holding again; if it refuses, the panel stays open.
    if (!StockController::Sell(*stock, amount)) return;
    engine().PlaySound("coin");
    Close();
}

void StockCanvasTradePanel::Close() {
    if (panel) panel->SetActive(false);
    // A trade may have used up the room or the shares, so the market's buttons are judged again.
    if (StockCanvas::ins && stock) StockCanvas::ins->JudgeBtns();
}

// ---- the chart ----

bool StockGraphPanel::IsOpen() const {
    return panel && panel->ActiveSelf();
}

void StockGraphPanel::Fill(engine::Chart& chart, const Stock& s) {
    // Clearing first keeps the points of an earlier opening from piling up. A history of 10, 11,
    // 12 is then drawn as 12 at x = 0, 11 at 1 and 10 at 2.
    chart.ClearSeries("main");
    const auto& h = s.save.historyPrice;
    const int n = std::min<int>(static_cast<int>(h.size()), s.so->historyPriceListLength);
    for (int x = 0; x < n; ++x)
        chart.AddPoint("main", static_cast<float>(x),
                       h[h.size() - 1 - static_cast<std::size_t>(x)]);
}

void StockGraphPanel::Open(Stock& s) {
    stock = &s;
    title->SetText(s.data->sname + " 股票近" + std::to_string(s.so->historyPriceListLength) +
                   "日走势图");
    panel->SetActive(true);
    // The coroutine runs on this component, which sits on a holder object apart from the panel
    // being shown.
    StartCoroutine(FillLater());
}

engine::Co StockGraphPanel::FillLater() {
    co_await engine::Seconds{kFillDelay};
    // During the delay the panel may have been closed or the stock forgotten. If another stock was
    // opened meanwhile, its prices are the ones drawn, because the pointer is read only now.
    if (stock && IsOpen()) Fill(*chart, *stock);
}

void StockGraphPanel::Close() {
    if (panel) panel->SetActive(false);
}

// ---- the market ----

void StockCanvas::Awake() {
    // The first canvas to wake stays the shared one, and OnDestroy clears the pointer only for
    // that one.
    if (!ins) ins = this;
}

void StockCanvas::OnDestroy() {
    Unsubscribe();
    if (ins == this) ins = nullptr;
}

bool StockCanvas::IsOpen() const {
    // The weekend sheet counts as open too. The checks for null cover a canvas whose sheets are
    // not built yet.
    return (market && market->ActiveSelf()) || (closed && closed->ActiveSelf());
}

StockRow* StockCanvas::RowOf(const Stock* s) const {
    for (StockRow* r : rows)
        if (r->stock == s) return r;
    return nullptr;
}

void StockCanvas::Open() {
    if (!ins || !StockController::ins) return;
    StockCanvas& c = *ins;
    // Stays false until the rows are usable, so callers of Ready can wait out the frame in
    // between.
    c.ready_ = false;
    // The weekday list's sixth and seventh entries are the weekend.
    const int day = GameTime::TimeForTheGame ? GameTime::TimeForTheGame->dayOfWeekIndex : 0;
    // Without a game clock the day falls back to index 0, a weekday, and the market opens.
    if (day == 5 || day == 6) {
        c.market->SetActive(false);
        c.closed->SetActive(true);
        // The weekend sheet needs no rows, so it is ready at once.
        c.ready_ = true;
        return;
    }
    c.closed->SetActive(false);
    c.market->SetActive(true);
    c.StartCoroutine(c.BuildRowsNextFrame());
}

engine::Co StockCanvas::BuildRowsNextFrame() {
    co_await engine::NextFrame{};
    // In the frame that passed, the market may have been closed again or the controller may have
    // gone.
    if (!StockController::ins || !market->ActiveSelf()) co_return;
    auto& stocks = StockController::ins->stocks;
    // Rows are kept only if each is bound to the stock at the same position in the controller's
    // list. One mismatch discards them all, since a loaded game brings its own Stock objects.
    bool same = rows.size() == stocks.size();
    for (std::size_t i = 0; same && i < rows.size(); ++i) same = rows[i]->stock == stocks[i].get();
    if (!same) Forget();
    if (rows.empty()) {
        for (auto& sp : stocks) {
            Stock& s = *sp;
            auto& obj = AddPanel(*rowsHolder, "Row_" + s.save.id, "row", "stocks-row");
            auto& row = obj.AddComponent<StockRow>();
            row.pick = &AddButton(obj, "Pick", "", "stocks-name");
            row.price = &AddText(obj, "Price", "", "stocks-num");
            row.change = &AddText(obj, "Change", "", "stocks-num");
            auto& badge = AddPanel(obj, "Badge", "row", "stocks-badge");
            row.badge = &AddText(badge, "Text", "", "small");
            row.room = &AddText(obj, "Room", "", "stocks-num small");
            row.held = &AddText(obj, "Held", "", "stocks-num");
            row.value = &AddText(obj, "Value", "", "stocks-num");
            // The click handler keeps this raw address, so the row must not outlive its stock.
            Stock* sp2 = &s;
            row.pick->onClick.AddForever([this, sp2] { Choose(sp2); });
            // Comes after every widget is assigned, because binding refreshes the row at once.
            row.Bind(s);
            rows.push_back(&row);
        }
    } else {
        for (StockRow* r : rows) r->Refresh();
    }
    // Each opening subscribes afresh, so old subscriptions go first; otherwise every event would
    // compute the total several times.
    Unsubscribe();
    for (auto& sp : stocks) {
        totalSubs_.push_back(sp->BuyCountChangeEvent.Add([this] { CalculateTotalVal(); }));
        totalSubs_.push_back(sp->FloatEvent.Add([this] { CalculateTotalVal(); }));
    }
    CalculateTotalVal();
    // Each opening starts with nothing chosen, which also disables the three trading buttons.
    Choose(nullptr);
    ready_ = true;
}

void StockCanvas::Unsubscribe() {
    totalSubs_.clear();
}

void StockCanvas::Forget() {
    // The stocks of the game that ended are gone: nothing may point at them.
    if (trade) trade->stock = nullptr;
    if (graph) graph->stock = nullptr;
    for (StockRow* r : rows) {
        // The order matters: subscriptions are released first, then the pointer is cleared, then
        // the object goes, so no event can reach a row with a stale stock.
        r->OnDestroy();
        r->stock = nullptr;
        r->gameObject().Destroy();
    }
    rows.clear();
    chosen = nullptr;
    Unsubscribe();
}

void StockCanvas::Choose(Stock* s) {
    chosen = s;
    // The extra test on s keeps a null choice from highlighting a row whose own stock is null.
    for (StockRow* r : rows)
        r->gameObject().GetComponent<engine::Panel>()->SetStyleClass(
            r->stock == s && s ? "stocks-row chosen" : "stocks-row");
    chosenText->SetText(s ? "已选：" + s->data->sname : "点击股票名称选择一只股票");
    JudgeBtns();
}

// Price limits are not considered here: on a limit-up day the buy button still works and OpenBuy
// explains the refusal. Buying is off once the cap is reached, selling while nothing is held.
void StockCanvas::JudgeBtns() {
    const bool have = chosen && chosen->so;
    chartBtn->SetInteractable(have);
    buyBtn->SetInteractable(have && chosen->save.buyCount < chosen->so->tradeMaxVolume);
    sellBtn->SetInteractable(have && chosen->save.buyCount != 0);
}

void StockCanvas::CalculateTotalVal() {
    // With no controller the total reads 0 instead of failing.
    const long long v = StockController::ins ? StockController::ins->TotalVal() : 0;
    total->SetText("持仓总值：" + std::to_string(v) + "元");
    // The event behind this call may have changed the shares held, and the buy and sell buttons
    // depend on them.
    JudgeBtns();
}

void StockCanvas::OpenStockGraphPanel() {
    if (chosen) graph->Open(*chosen);
}

void StockCanvas::OpenBuy() {
    if (chosen) trade->OpenBuy(*chosen);
}

void StockCanvas::OpenSell() {
    if (chosen) trade->OpenSell(*chosen);
}

// Also closes the trade and chart panels, which would otherwise stay on screen. The total stops
// listening until the next opening, while the rows keep their own subscriptions and follow prices
// even when hidden.
void StockCanvas::Close() {
    if (trade) trade->Close();
    if (graph) graph->Close();
    if (market) market->SetActive(false);
    if (closed) closed->SetActive(false);
    Unsubscribe();
}

// Stores the widget pointers that the other methods use mostly without checking, so a widget
// dropped here needs its uses removed as well. The click handlers capture component pointers by
// value because they run long after this function has returned.
void BuildStockScreens(engine::Engine& e) {
    auto& canvas = engine::CreateKeptObject(e, std::string(StockIds::Canvas));
    canvas.AddComponent<engine::Canvas>();
    auto& app = canvas.AddComponent<StockCanvas>();
    StockCanvas* ap = &app;

    StockSheet market = StockMakeSheet(
        canvas, "Market", "梧桐证券", [ap] { ap->Close(); }, "stocks stocks-market");
    app.market = market.obj;
    app.total = &AddText(*market.layout.controls, "Total", "", "stocks-total");
    app.chosenText = &AddText(*market.layout.controls, "Chosen", "", "small");
    AddText(*market.layout.controls, "Hint", "每日收盘后价格变动，10股为一手。", "small");
    auto& head = AddPanel(*market.layout.rows, "Head", "row", "stocks-row stocks-head");
    // These seven headings follow the order in which BuildRowsNextFrame adds a row's seven cells;
    // change both together.
    for (const char* h : {"股票", "现价", "涨跌", "状态", "可买", "持有", "市值"})
        AddText(head, h, h, "small stocks-num");
    app.rowsHolder = &AddPanel(*market.layout.rows, "Stocks", "column", "stocks-list");
    app.chartBtn = &AddButton(*market.layout.buttons, "Chart", "走势图");
    app.chartBtn->onClick.AddForever([ap] { ap->OpenStockGraphPanel(); });
    app.sellBtn = &AddButton(*market.layout.buttons, "Sell", "卖出");
    app.sellBtn->onClick.AddForever([ap] { ap->OpenSell(); });
    app.buyBtn = &AddButton(*market.layout.buttons, "Buy", "买入", "primary");
    app.buyBtn->onClick.AddForever([ap] { ap->OpenBuy(); });

    StockSheet closed = StockMakeSheet(canvas, "Closed", "梧桐证券", [ap] { ap->Close(); });
    app.closed = closed.obj;
    AddText(*closed.layout.controls, "Note", "今天是周末，股市休市。\n请在周一至周五再来交易。",
            "stocks-closed");
    auto& ok = AddButton(*closed.layout.buttons, "Ok", "知道了", "primary");
    ok.onClick.AddForever([ap] { ap->Close(); });

    // The component lives on its own holder, so hiding the sheet does not deactivate the object
    // that carries it.
    auto& tradeHolder = canvas.CreateChild("TradeHolder");
    auto& trade = tradeHolder.AddComponent<StockCanvasTradePanel>();
    StockCanvasTradePanel* tp = &trade;
    StockSheet ts = StockMakeSheet(
        canvas, "Trade", "", [tp] { tp->Close(); }, "stocks stocks-trade");
    trade.panel = ts.obj;
    // StockMakeSheet created this text under the name "Title". It starts empty, and Show fills it
    // for each opening.
    trade.title = ts.layout.header->Find("Title")->GetComponent<engine::Text>();
    trade.available = &AddText(*ts.layout.controls, "Available", "", "stocks-total");
    trade.input = &ts.layout.controls->CreateChild("Amount").AddComponent<engine::InputField>();
    trade.input->SetPlaceholder("输入股数（10股一手）");
    trade.input->onEndEdit.AddForever([tp](const std::string& t) { tp->Input(t); });
    auto& steps = AddPanel(*ts.layout.controls, "Steps", "row", "stocks-steps");
    // The sign goes into the widget name as a letter: -100 becomes "StepM100" and 10 becomes
    // "StepP10". Each handler copies its own d, since the loop variable moves on.
    for (int d : {-100, -10, 10, 100}) {
        auto& b =
            AddButton(steps, "Step" + std::string(d < 0 ? "M" : "P") + std::to_string(std::abs(d)),
                      MyMath::SymbolNumber(d));
        b.onClick.AddForever([tp, d] { tp->Step(d); });
    }
    auto& line = AddPanel(*ts.layout.controls, "Line", "row", "stocks-line");
    trade.amountLabel = &AddText(line, "Label", "", "small");
    trade.amountText = &AddText(line, "Shares", "0", "stocks-num");
    AddText(line, "PriceLabel", "金额", "small");
    trade.priceText = &AddText(line, "Price", "0", "stocks-num");
    auto& cancel = AddButton(*ts.layout.buttons, "Cancel", "取消");
    cancel.onClick.AddForever([tp] { tp->Close(); });
    trade.confirm = &AddButton(*ts.layout.buttons, "Confirm", "确认", "primary");
    // One button serves both directions, so the mode is read at the click and not when the handler
    // is attached.
    trade.confirm->onClick.AddForever([tp] {
        if (tp->mode == StockCanvasTradePanel::Mode::buy)
            tp->ConfirmBuy();
        else
            tp->ConfirmSell();
    });
    app.trade = &trade;

    auto& graphHolder = canvas.CreateChild("GraphHolder");
    auto& graph = graphHolder.AddComponent<StockGraphPanel>();
    StockGraphPanel* gp = &graph;
    StockSheet gs = StockMakeSheet(
        canvas, "Graph", "", [gp] { gp->Close(); }, "stocks stocks-graph");
    graph.panel = gs.obj;
    graph.title = gs.layout.header->Find("Title")->GetComponent<engine::Text>();
    graph.chart = &gs.layout.rows->CreateChild("Chart").AddComponent<engine::Chart>();
    graph.chart->SetStyleClass("stocks-chart");
    auto& back = AddButton(*gs.layout.buttons, "Back", "返回");
    back.onClick.AddForever([gp] { gp->Close(); });
    app.graph = &graph;

    // The phone uses the same static entry, so the weekend check applies there too.
    PhoneCanvas::RegisterApp(std::string(StockIds::AppId), "梧桐证券", [] { StockCanvas::Open(); });
}

// Does nothing when no canvas exists.
void CloseStockScreens() {
    if (StockCanvas::ins) StockCanvas::ins->Close();
}

}  // namespace lifesim
