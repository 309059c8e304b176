// The stock market as a player meets it: the stocks built at their start values, the daily move
// (limits, the ceiling and floor, targets reached and redrawn, the history kept), ten years of the
// authored market, trading in lots through the panel (refusals, the cap, selling what is held),
// the closed weekend, the chart, the save file and the authored record refused or survived.
#include <algorithm>

#include "behaviours/Computer.h"
#include "core/GameServices.h"
#include "core/GameTime.h"
#include "core/PropertyController.h"
#include "core/TickOrder.h"
#include "engine/Random.h"
#include "phone/PhoneCanvas.h"
#include "stocks/StockCanvas.h"
#include "stocks/StockController.h"
#include "stocks/StockData.h"
#include "support/GameTestSupport.h"

namespace gametest {
namespace {

using lifesim::PropertyController;
using lifesim::Stock;
using lifesim::StockCanvas;
using lifesim::StockController;
using lifesim::StockControllerSO;
using Status = lifesim::StockSo::Status;

// Boots the real game in its own save slot and checks the stock market on three levels: the price
// records, the screen and the console. A test writes prices, targets or holdings straight into a
// stock's save, then moves the day on or sends widget events through the engine's input queue, and
// reads the result back from the same records and from widget texts. The rules are shared between
// tests, so a test that changes them goes through OwnRules, which swaps in a private copy. Screen
// helpers need OpenMarket first, because Pick and Type look widgets up on the open canvas.
// References to stocks end with a Restart.
class StocksTest : public GameFixture {
protected:
    StocksTest() : GameFixture("stocks") {}

    // The lookup's result is dereferenced at once, so field must be a name the property controller
    // knows.
    lifesim::Property& P(const char* field) {
        return *PropertyController::GetPropertyByField(field);
    }
    int Money() { return P("Money").finalValue; }
    // SetBasicValue takes a change, not a new total, so the difference is passed: with 300 in
    // hand, SetMoney(100) sends -200.
    void SetMoney(int v) { P("Money").SetBasicValue(v - Money()); }
    // The instance is read again on each call, so after a Restart this gives the new game's
    // controller.
    StockController& C() { return *StockController::ins; }
    // at() throws on an index past the end, so a short market stops the test instead of reading
    // beyond the list.
    Stock& S(int i) { return *C().stocks.at(static_cast<std::size_t>(i)); }
    // A copy of the market's record the test may change, used by every stock.
    StockControllerSO& OwnRules() {
        // The copy is made on the first call only. Later calls return the same object, so changes
        // add up within a test.
        if (!own_) {
            own_ = std::make_unique<StockControllerSO>(*StockControllerSO::ins);
            C().so = own_.get();
            // Each stock carries its own pointer to the rules beside the controller's. With only
            // the controller switched, the stocks would go on moving by the authored values.
            for (auto& s : C().stocks) s->so = own_.get();
        }
        return *own_;
    }
    // The daily draw lands on its mean: the move is factor × the bound towards the target.
    void ExactMoves(float lower, float upper, float factor) {
        // The mean of the daily move is the factor times the bound on the target's side. With
        // bounds of -0.2 and 0.2 and a factor of 0.5 a price of 10 heading for 20 moves by 10 % to
        // 11.0.
        auto& r = OwnRules();
        r.smallValFloatingArea = {lower, upper};
        // Small enough that the spread does not show in the price, but still above 0, which the
        // data check demands.
        r.GaussianVariance = 1e-7f;
        r.GaussianMeanFactor = factor;
    }
    // A weekday for the market screen (the new game's first day may fall on a weekend).
    void ToWeekday() {
        while (lifesim::GameTime::JudgeIfWeekend())
            lifesim::GameTime::TimeForTheGame->SetTime(1440);
    }
    // The weekday comes first because the weekend shows the closed panel, which has no stocks to
    // pick.
    void OpenMarket() {
        ToWeekday();
        StockCanvas::Open();
        Frames(2);
        // An ASSERT leaves only this helper. The calling test is marked as failed but runs on, so
        // look at this line first when later widget checks fail too.
        ASSERT_TRUE(StockCanvas::ins->Ready());
    }
    // Needs the open market: the row is looked up by the stock's address and must exist.
    void Pick(Stock& s) { Click(StockCanvas::ins->RowOf(&s)->pick->Id()); }
    // Sends the text as a single event to the trade panel's input, then steps one frame so that
    // the amount and price are worked out before the test reads them.
    void Type(const std::string& text) {
        engine::InputEvent e;
        e.type = engine::InputEvent::Type::TextInput;
        e.id = StockCanvas::ins->trade->input->Id();
        e.text = text;
        engine_->Inputs().Push(e);
        Frames(1);
    }
    // Fails the test on a console error. A refusal by the market is an answer with a "refused"
    // entry, not an error, so it passes here and the caller has to look for it.
    engine::Json Run(const std::string& line) {
        auto r = game_->Console().Run(line);
        EXPECT_TRUE(r.error.empty()) << line << ": " << r.error;
        return r.answer.value_or(engine::Json());
    }
    // Outlives the game that points to it: TearDown resets the game before the fixture's members
    // are destroyed.
    std::unique_ptr<StockControllerSO> own_;
};

TEST_F(StocksTest, ANewGameHasEveryStockAtItsStartValueWithATargetAndTheTvReadsIt) {
    const auto& so = *StockControllerSO::ins;
    // Checked first, because the loop uses the authored list's indexes on the game's stocks.
    ASSERT_EQ(C().stocks.size(), so.stocks.size());
    for (std::size_t i = 0; i < so.stocks.size(); ++i) {
        const Stock& s = S(static_cast<int>(i));
        EXPECT_EQ(s.save.id, so.stocks[i].id);
        EXPECT_FLOAT_EQ(s.save.currentPrice, so.stocks[i].startVal);
        ASSERT_EQ(s.save.historyPrice.size(), 1u);
        EXPECT_EQ(s.status, Status::normal);
        // A target equal to the price would give the stock no direction to move in from the first
        // day.
        EXPECT_NE(s.save.nextPrice, s.save.currentPrice);
        // The 0.06 is slack around the target bounds. A start value of 5 with bounds of -0.35 and
        // 0.45 allows targets from 3.19 to 7.31.
        EXPECT_GE(s.save.nextPrice, so.stocks[i].startVal * (1 + so.nextValFloatingArea.x) - 0.06);
        EXPECT_LE(s.save.nextPrice, so.stocks[i].startVal * (1 + so.nextValFloatingArea.y) + 0.06);
    }
    // Goes through the service interface instead of the controller, so this also shows that the
    // market has registered itself there.
    auto* news = lifesim::GameServices::Current().stockMarket;
    ASSERT_NE(news, nullptr);
    EXPECT_EQ(news->StockCount(), 8);
    EXPECT_EQ(news->StockName(0), "梧桐电子");
    EXPECT_EQ(news->NextAboveCurrent(0), S(0).save.nextPrice > S(0).save.currentPrice);
}

// Runs one Float per case with the random spread taken out, so price, limit mark and target can be
// given as exact numbers.
TEST_F(StocksTest, TheDailyMoveMarksLimitsCutsAtTheBoundsAndRedrawsReachedTargets) {
    struct Case {
        const char* what;
        // The factor scales the 0.2 bound, c is the price before the move and n the target it
        // heads for.
        float factor, c, n;
        float price;
        Status status;
        bool redrawn;
    };
    // With a factor of 0.5 the move is 10 %, which counts as a limit; 0.4 gives 8 %, which does
    // not. At the ceiling 990 would become 1089 and is cut to 999, a rise of 0.9 %, so the mark
    // goes. At the floor 1.05 would become 0.945 and is cut to 1. A price equal to its target is
    // not below it, so it takes the downward branch and leaves the target behind.
    const Case cases[] = {
        {"a full rise is limit-up", 0.5f, 10, 20, 11.0f, Status::limitUP, false},
        {"a full fall is limit-down", 0.5f, 10, 5, 9.0f, Status::limitDown, false},
        {"below the threshold stays normal", 0.4f, 10, 20, 10.8f, Status::normal, false},
        {"the ceiling cuts the rise and its limit mark", 0.5f, 990, 999, 999.0f, Status::normal,
         true},
        {"the floor cuts the fall", 0.5f, 1.05f, 1, 1.0f, Status::normal, true},
        {"passing the target draws a new one", 0.5f, 10, 10.5f, 11.0f, Status::limitUP, true},
        {"a price on its target falls and draws nothing", 0.5f, 10, 10, 9.0f, Status::limitDown,
         false},
    };
    ExactMoves(-0.2f, 0.2f, 0.5f);
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        // Changes the copy that ExactMoves installed, so the bounds and the small spread stay in
        // force.
        OwnRules().GaussianMeanFactor = k.factor;
        Stock& s = S(0);
        s.save.currentPrice = k.c;
        s.save.nextPrice = k.n;
        // Starts a fresh history, so that the previous case's prices have no part in this one.
        s.save.historyPrice = {k.c};
        int floated = 0;
        // Declared after the counter it writes to by reference, so it goes out of scope before the
        // counter does.
        auto sub = s.FloatEvent.Add([&] { ++floated; });
        s.Float();
        EXPECT_FLOAT_EQ(s.save.currentPrice, k.price);
        EXPECT_EQ(s.status, k.status);
        // Exact comparison is meant here: a target that was not redrawn keeps the very value
        // written above.
        EXPECT_EQ(s.save.nextPrice != k.n, k.redrawn) << "target " << s.save.nextPrice;
        if (k.redrawn) {
            EXPECT_NE(s.save.nextPrice, s.save.currentPrice);
        }
        EXPECT_EQ(s.save.historyPrice.back(), s.save.currentPrice);
        // One move tells its listeners once, also when it was cut at a bound or drew a new target.
        EXPECT_EQ(floated, 1);
    }
}

TEST_F(StocksTest, HistoryKeepsTheLastFifteenDaysAndTheDailySlotMovesEveryStock) {
    const float first = S(0).save.historyPrice.front();
    // Uses the game's daily slot instead of FloatAll, so it also proves that the market is hooked
    // into it. The start value plus 14 moves makes 15 entries, still with nothing dropped.
    for (int d = 0; d < 14; ++d) lifesim::TickOrder::RunDaily();
    ASSERT_EQ(S(0).save.historyPrice.size(), 15u);
    EXPECT_EQ(S(0).save.historyPrice.front(), first);
    // The sixteenth price pushes out the oldest one, so the length stays at 15 and the front
    // changes.
    lifesim::TickOrder::RunDaily();
    EXPECT_EQ(S(0).save.historyPrice.size(), 15u);
    EXPECT_NE(S(0).save.historyPrice.front(), first);
    for (auto& s : C().stocks) {
        EXPECT_EQ(s->save.historyPrice.size(), 15u);
        EXPECT_EQ(s->save.historyPrice.back(), s->save.currentPrice);
    }
}

TEST_F(StocksTest, TenYearsOfTheAuthoredMarketStayPositiveAndNeverRunAway) {
    // Seeding here makes the run repeatable, whatever number of draws starting the game has used.
    engine::Random::Global().Seed(20261225);
    const auto& so = *StockControllerSO::ins;
    // Counts, for each stock, the days that ended on the floor or the ceiling. The limit further
    // down is 365 of the 3650 days, a tenth.
    std::vector<int> pinned(C().stocks.size(), 0);
    for (int day = 0; day < 3650; ++day) {
        C().FloatAll();
        for (std::size_t i = 0; i < C().stocks.size(); ++i) {
            const auto& s = C().stocks[i]->save;
            // ASSERT stops at the first bad day, which names the stock and day once instead of
            // repeating the failure for the rest of the ten years.
            ASSERT_GE(s.currentPrice, so.stockMinPrice) << s.id << " day " << day;
            ASSERT_LE(s.currentPrice, so.stockMaxPrice) << s.id << " day " << day;
            ASSERT_GE(s.nextPrice, so.stockMinPrice);
            ASSERT_LE(s.nextPrice, so.stockMaxPrice);
            if (s.currentPrice <= so.stockMinPrice || s.currentPrice >= so.stockMaxPrice)
                ++pinned[i];
        }
    }
    // A market that drifts to a bound and stays there is broken even when every price is legal.
    for (std::size_t i = 0; i < pinned.size(); ++i)
        EXPECT_LT(pinned[i], 365) << C().stocks[i]->save.id << " sat on a bound too long";
}

TEST_F(StocksTest, TypedSharesRoundToLotsHalvesToEvenAndStopAtWhatIsAvailable) {
    struct Case {
        long long typed;
        int available, amount;
    };
    // Lots hold ten shares. 5 is half a lot and goes to the even 0, 15 is 1.5 lots and goes to 2,
    // 25 is 2.5 and also goes to 2, 35 is 3.5 and goes to 4. The result is then held to what is
    // available, and zero or less gives 0.
    const Case cases[] = {{7, 5000, 10},  {5, 5000, 0},   {15, 5000, 20},
                          {25, 5000, 20}, {35, 5000, 40}, {100, 10, 10},
                          {0, 5000, 0},   {-20, 5000, 0}, {120, 5000, 120}};
    for (const Case& k : cases)
        EXPECT_EQ(StockController::LotAmount(k.typed, k.available), k.amount) << k.typed;
}

TEST_F(StocksTest, BuyingAndSellingThroughThePanelMovesSharesAndMoney) {
    SetMoney(100000);
    Stock& s = S(0);
    s.save.currentPrice = 18.3f;  // 18.3 × 10 must cost 183, not 182
    s.save.historyPrice = {18.3f};
    OpenMarket();
    auto& c = *StockCanvas::ins;
    // No stock is chosen yet, so there is nothing to buy.
    EXPECT_FALSE(c.buyBtn->Interactable());
    Pick(s);
    EXPECT_TRUE(c.buyBtn->Interactable());
    EXPECT_FALSE(c.sellBtn->Interactable());
    Click(c.buyBtn->Id());
    ASSERT_TRUE(c.trade->IsOpen());
    EXPECT_EQ(c.trade->title->Text(), "梧桐电子 剩余股份");
    EXPECT_EQ(c.trade->amountLabel->Text(), "准备买入");
    Type("15");
    // 15 is one and a half lots, and the half goes to the even number of lots, 2.
    EXPECT_EQ(c.trade->amountText->Text(), "20股");
    // As a float 18.3 is slightly less than 18.3, so 20 shares come to just under 366. Cutting off
    // the fraction would charge 365.
    EXPECT_EQ(c.trade->priceText->Text(), "366元");
    Click(c.trade->confirm->Id());
    EXPECT_FALSE(c.trade->IsOpen());
    EXPECT_EQ(s.save.buyCount, 20);
    EXPECT_EQ(Money(), 100000 - 366);
    EXPECT_EQ(c.RowOf(&s)->held->Text(), "20");
    EXPECT_EQ(c.total->Text(), "持仓总值：366元");

    // Selling more than held sells what is held.
    Click(c.sellBtn->Id());
    EXPECT_EQ(c.trade->title->Text(), "梧桐电子 持有股份");
    Type("500");
    EXPECT_EQ(c.trade->amount, 20);
    Click(c.trade->confirm->Id());
    EXPECT_EQ(s.save.buyCount, 0);
    // Selling at the unchanged price brings back exactly what was paid: trading has no fee.
    EXPECT_EQ(Money(), 100000);
    EXPECT_FALSE(c.sellBtn->Interactable());
}

// Walks one stock through each reason for refusing a trade and checks after each that shares and
// money stay put. The steps build on each other, so the holding and the buttons are set up again
// in between.
TEST_F(StocksTest, TradingRefusalsChangeNothing) {
    Stock& s = S(1);
    SetMoney(100000);
    OpenMarket();
    auto& c = *StockCanvas::ins;
    Pick(s);

    // The cap: with 4990 held, 100 typed buys 10.
    s.save.buyCount = 4990;
    Click(c.buyBtn->Id());
    // 5000 is the most that can be held of a stock, which leaves room for 10.
    Type("100");
    EXPECT_EQ(c.trade->amount, 10);
    Click(c.trade->confirm->Id());
    EXPECT_EQ(s.save.buyCount, 5000);
    c.JudgeBtns();
    EXPECT_FALSE(c.buyBtn->Interactable());
    s.save.buyCount = 0;
    // The holding was written past the screen, so the buttons must be judged again. Otherwise Buy
    // would still be disabled from the full holding and the next click would open nothing.
    c.JudgeBtns();

    // Five shares round to none: confirming does nothing.
    Click(c.buyBtn->Id());
    Type("5");
    EXPECT_EQ(c.trade->amount, 0);
    EXPECT_FALSE(c.trade->confirm->Interactable());
    // Called directly because the button is disabled: the method has to turn down an amount of 0
    // by itself.
    c.trade->ConfirmBuy();
    EXPECT_TRUE(c.trade->IsOpen());
    EXPECT_EQ(s.save.buyCount, 0);

    // Text that is no whole number of shares is refused with a message.
    for (const char* bad : {"abc", "-10", "1e3", "9999999999"}) {
        const int before = c.trade->amount;
        // "1e3" is a number but not plain digits, and "9999999999" is plain digits but more than a
        // 32-bit int can hold.
        Type(bad);
        EXPECT_EQ(c.trade->amount, before) << bad;
        EXPECT_NE(Warnings().back().find("整数股数"), std::string::npos) << bad;
    }

    // Not enough money: the property warning, nothing bought.
    SetMoney(10);
    // Even at the floor price of 1 a hundred shares cost 100, so 10 is too little whatever the
    // stock's price is.
    Type("100");
    Click(c.trade->confirm->Id());
    EXPECT_TRUE(c.trade->IsOpen());
    EXPECT_EQ(s.save.buyCount, 0);
    EXPECT_EQ(Money(), 10);
    // The refused purchase left the panel open, and the limit checks below need to see that it
    // does not open.
    c.trade->Close();

    // Limit-up refuses buying, limit-down selling, with the authored texts.
    s.status = Status::limitUP;
    Click(c.buyBtn->Id());
    EXPECT_FALSE(c.trade->IsOpen());
    EXPECT_EQ(Warnings().back(), "该股票涨停不能买入！");
    s.status = Status::limitDown;
    s.save.buyCount = 10;
    // Enables Sell for the ten shares just written, so the refusal below comes from the limit and
    // not from a disabled button.
    c.JudgeBtns();
    Click(c.sellBtn->Id());
    EXPECT_FALSE(c.trade->IsOpen());
    EXPECT_EQ(Warnings().back(), "该股票跌停不能卖出！");
    EXPECT_EQ(s.save.buyCount, 10);
}

TEST_F(StocksTest, RowsShowTheDayAndTheWeekendShowsTheClosedPanel) {
    ExactMoves(-0.2f, 0.2f, 0.5f);
    Stock& s = S(2);
    s.save.currentPrice = 10;
    s.save.nextPrice = 20;
    s.save.historyPrice = {10};
    OpenMarket();
    auto* row = StockCanvas::ins->RowOf(&s);
    // With a single price in the history there is no previous day to compare with, so the row
    // shows no change and no badge.
    EXPECT_EQ(row->change->Text(), "0");
    EXPECT_EQ(row->badge->Text(), "");
    // No frame is stepped before the row is read: it updates itself during the move.
    s.Float();
    EXPECT_EQ(row->price->Text(), "11.0");
    EXPECT_EQ(row->change->Text(), "▲+1.0");
    EXPECT_EQ(row->change->Color(), OwnRules().riseColor);
    EXPECT_EQ(row->badge->Text(), "涨停");
    StockCanvas::ins->Close();

    while (!lifesim::GameTime::JudgeIfWeekend()) lifesim::GameTime::TimeForTheGame->SetTime(1440);
    StockCanvas::Open();
    Frames(2);
    EXPECT_TRUE(StockCanvas::ins->closed->ActiveSelf());
    EXPECT_FALSE(StockCanvas::ins->market->ActiveSelf());
    // The console keeps the same opening days as the screen. It answers with a refusal instead of
    // an error.
    auto r = game_->Console().Run("stock.buy stk_wutong_elec 1");
    ASSERT_TRUE(r.answer);
    EXPECT_TRUE(r.answer->contains("refused"));
}

TEST_F(StocksTest, ThePhoneAppAndTheComputerSoftwareOpenTheMarket) {
    ToWeekday();
    ASSERT_TRUE(lifesim::PhoneCanvas::OpenApp("stocks"));
    Frames(2);
    EXPECT_TRUE(StockCanvas::ins->market->ActiveSelf());
    EXPECT_EQ(StockCanvas::ins->rows.size(), 8u);
    // Closed again so that the second half proves the computer opens the market by itself.
    StockCanvas::ins->Close();
    ASSERT_TRUE(lifesim::Computer::HasWindow("stocks"));
    ASSERT_TRUE(lifesim::Computer::Ensure(*engine_).OpenWindow("stocks"));
    Frames(2);
    EXPECT_TRUE(StockCanvas::ins->market->ActiveSelf());
}

TEST_F(StocksTest, TheChartFillsTheHistoryNewestFirstAfterAMoment) {
    // More than 15 days, so the chart is drawn from a history that has already dropped its oldest
    // prices.
    for (int d = 0; d < 20; ++d) C().FloatAll();
    OpenMarket();
    auto& c = *StockCanvas::ins;
    Pick(S(3));
    Click(c.chartBtn->Id());
    ASSERT_TRUE(c.graph->IsOpen());
    EXPECT_EQ(c.graph->title->Text(), "松岭文旅 股票近15日走势图");
    // The click has stepped one frame only, and the line is not filled yet. The series may be
    // missing altogether or exist without points.
    const auto* before = c.graph->chart->Find("main");
    EXPECT_TRUE(!before || before->points.empty());
    // Half a second at 60 frames a second.
    Frames(30);
    const auto* main = c.graph->chart->Find("main");
    ASSERT_NE(main, nullptr);
    const auto& h = S(3).save.historyPrice;
    ASSERT_EQ(main->points.size(), 15u);
    // The chart runs backwards through the history: point 0 is today's price at the back of the
    // list, point 14 the oldest at its front.
    EXPECT_EQ(main->points[0].x, 0);
    EXPECT_EQ(main->points[0].y, h.back());
    EXPECT_EQ(main->points[14].y, h.front());
    engine::Json j;
    c.graph->chart->WriteJson(j);
    EXPECT_EQ(j["type"], "chart");
    EXPECT_EQ(j["series"]["main"].size(), 15u);
}

TEST_F(StocksTest, AGameEndingWithAStockChosenAndItsPanelOpenLeavesNothingBehind) {
    OpenMarket();
    Pick(S(0));
    Click(StockCanvas::ins->buyBtn->Id());
    ASSERT_TRUE(StockCanvas::ins->trade->IsOpen());
    Restart();  // the old game's stocks are freed while the screen still knew them
    // The screen keeps plain pointers to stocks, so a choice that outlived the old game would
    // point to freed memory.
    EXPECT_EQ(StockCanvas::ins->chosen, nullptr);
    EXPECT_TRUE(StockCanvas::ins->rows.empty());
    OpenMarket();
    EXPECT_EQ(StockCanvas::ins->rows.size(), 8u);
}

TEST_F(StocksTest, PricesHoldingsAndHistoryOutliveASave) {
    for (int d = 0; d < 3; ++d) C().FloatAll();
    S(4).save.buyCount = 120;
    // A copy, not a reference, because the restart frees the stock it is taken from.
    const auto saved = S(4).save;
    const Status status = S(4).status;
    SaveAndRestart();
    EXPECT_EQ(S(4).save.buyCount, 120);
    EXPECT_EQ(S(4).save.currentPrice, saved.currentPrice);
    EXPECT_EQ(S(4).save.nextPrice, saved.nextPrice);
    EXPECT_EQ(S(4).save.historyPrice, saved.historyPrice);
    // The limit mark is not among the saved fields. It has to come out the same when it is worked
    // out again from the loaded prices.
    EXPECT_EQ(S(4).status, status);
}

TEST_F(StocksTest, ADamagedRecordStartsAnewAndAStockNoLongerTradedIsDropped) {
    // Covers each error line that names this file. That includes the line about the dropped stock
    // checked below, since Logged searches the same error lines that the guard inspects at the
    // end.
    ExpectErrorLine("/Stock.kvs");
    WriteSlotFile("Stock.kvs", R"({"stock": [
        {"id": "stk_wutong_elec", "currentPrice": -3, "nextPrice": 5, "buyCount": 10,
         "historyPrice": [5]},
        {"id": "stk_qiwu_wine", "currentPrice": 20, "nextPrice": 25, "buyCount": 30,
         "historyPrice": [18, 20]},
        {"id": "stk_gone", "currentPrice": 20, "nextPrice": 25, "buyCount": 70,
         "historyPrice": [20]}]})");
    Restart();
    // The negative price spoils only its own record: this stock returns to its start value with no
    // shares, while the next one keeps its 30.
    EXPECT_FLOAT_EQ(S(0).save.currentPrice, 32.5f);
    EXPECT_EQ(S(0).save.buyCount, 0);
    EXPECT_EQ(S(1).save.buyCount, 30);
    EXPECT_EQ(S(1).status, Status::limitUP);  // 20 / 18 is above the 10 % limit
    EXPECT_EQ(C().Find("stk_gone"), nullptr);
    EXPECT_TRUE(Logged("\"stk_gone\" is no longer traded; its 70 shares are dropped"));

    // Here the list itself has the wrong type, so no single record can be kept and the whole
    // market starts anew.
    WriteSlotFile("Stock.kvs", R"({"stock": "broken"})");
    Restart();
    EXPECT_EQ(C().stocks.size(), 8u);
    EXPECT_EQ(S(1).save.buyCount, 0);
}

TEST_F(StocksTest, TheConsoleListsBuysAndSellsAndRefusesBadLots) {
    SetMoney(100000);
    ToWeekday();
    auto listed = Run("stocks");
    ASSERT_EQ(listed["stocks"].size(), 8u);
    EXPECT_EQ(listed["stocks"][0]["name"], "梧桐电子");
    // The console counts in lots of ten, so 3 means 30 shares.
    auto bought = Run("stock.buy stk_qinghe_farm 3");
    EXPECT_EQ(bought["bought"], 30);
    EXPECT_EQ(C().Find("stk_qinghe_farm")->save.buyCount, 30);
    auto sold = Run("stock.sell stk_qinghe_farm 1");
    EXPECT_EQ(sold["sold"], 10);
    EXPECT_EQ(C().Find("stk_qinghe_farm")->save.buyCount, 20);
    // 501 lots would be 5010 shares, more than the 5000 that can be held. These commands end in a
    // console error, unlike a trade the closed market refuses.
    for (const char* bad : {"stock.buy stk_qinghe_farm 0", "stock.buy stk_qinghe_farm -1",
                            "stock.buy stk_qinghe_farm 501", "stock.buy stk_qinghe_farm x",
                            "stock.buy stk_none 1", "stock.sell stk_qinghe_farm"})
        EXPECT_FALSE(game_->Console().Run(bad).error.empty()) << bad;
}

// Needs no game: the record is parsed and checked on its own. Each case changes one thing in a
// good record, which must still be read without errors, so that the complaint can only come from
// the check after it.
TEST(StockData, RefusesRecordsTheDailyMoveCannotFinish) {
    struct Case {
        const char* what;
        const char* market;  // merged into a good record
        // Null keeps the good record's single stock.
        const char* stocks;
        const char* line;
    };
    // A factor of 1.5 on the 0.11 bound would put the daily mean at 0.165, outside the range it is
    // drawn from. Targets between 0.1 and 0.3 above the price would leave the market no way down.
    const Case cases[] = {
        {"a start value of 0", "{}", R"([{"id": "a", "sname": "甲", "startVal": 0}])",
         "s.json: stocks[0].startVal: must be a price above 0"},
        {"reversed daily bounds", R"({"smallValFloatingArea": [0.1, -0.1]})", nullptr,
         "s.json: market.smallValFloatingArea: its bounds are reversed"},
        {"reversed target bounds", R"({"nextValFloatingArea": [0.4, -0.3]})", nullptr,
         "s.json: market.nextValFloatingArea: its bounds are reversed"},
        {"targets that only rise", R"({"nextValFloatingArea": [0.1, 0.3]})", nullptr,
         "s.json: market.nextValFloatingArea: must allow a fall and a rise"},
        {"no spread", R"({"GaussianVariance": 0})", nullptr,
         "s.json: market.GaussianVariance: must be above 0"},
        {"a mean outside the bounds", R"({"GaussianMeanFactor": 1.5})", nullptr,
         "s.json: market.GaussianMeanFactor: moves the daily mean outside"},
        {"a repeated id", "{}",
         R"([{"id": "a", "sname": "甲", "startVal": 5}, {"id": "a", "sname": "乙", "startVal": 6}])",
         "s.json: stocks[1].id: repeats \"a\""},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        engine::Json doc = engine::Json::parse(R"({"market": {"nextValFloatingArea": [-0.35, 0.45],
            "smallValFloatingArea": [-0.11, 0.11], "GaussianVariance": 0.04},
            "stocks": [{"id": "a", "sname": "甲", "startVal": 5}]})");
        // Replaces only the keys the case names, so the other market values stay good.
        doc["market"].update(engine::Json::parse(k.market));
        if (k.stocks) doc["stocks"] = engine::Json::parse(k.stocks);
        StockControllerSO so;
        engine::DataErrors errors;
        lifesim::ReadStockData(doc, "s.json", so, errors);
        EXPECT_TRUE(errors.Empty()) << errors.Lines().front();
        lifesim::CheckStockData(so, "s.json", errors);
        bool found = false;
        // Searches the whole list, because one bad value may break more than one rule.
        for (const auto& l : errors.Lines()) found = found || l.find(k.line) != std::string::npos;
        EXPECT_TRUE(found) << (errors.Empty() ? "no errors" : errors.Lines().front());
    }
}

}  // namespace
}  // namespace gametest
