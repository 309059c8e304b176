// The scratch card as a player meets it: the authored table and its refusals, where a draw lands
// (never from 0), the frequencies over many cards, buying with and without the money, the share
// to scratch before collecting, the card that stays bought, and the kiosk's hours.
#include <cmath>

#include "core/GameTime.h"
#include "core/PropertyController.h"
#include "engine/Random.h"
#include "lottery/Lottery.h"
#include "lottery/LotteryData.h"
#include "support/GameTestSupport.h"

namespace gametest {
namespace {

using lifesim::Lottery;
using lifesim::LotteryData;
using lifesim::LotteryProbability;

// ---- the table ----

TEST(LotteryTable, ShippedTableIsTheSquaresCard) {
    EnsureRealData();
    ASSERT_TRUE(LotteryData::ins);
    const LotteryData& d = *LotteryData::ins;
    EXPECT_EQ(d.price, 5);
    EXPECT_FLOAT_EQ(d.completeProgress, 0.8f);
    EXPECT_EQ(d.openHour, 9);
    EXPECT_EQ(d.closeHour, 21);
    // This check stops the test at once, so front() and back() below are not called on an empty
    // list.
    ASSERT_EQ(d.probability.size(), 7u);
    EXPECT_EQ(d.probability.front().reward, 0);  // the losing row first: the draw starts at 1
    EXPECT_EQ(d.probability.back().reward, 10000);
    // The whole sentence is compared, so a change in how either number is formatted fails here as
    // well.
    EXPECT_EQ(lifesim::LotteryProbabilityChange(d.probability),
              "总概率为：100.000。当前权重为：3.82");
}

TEST(LotteryTable, BadTablesAreRefusedWithTheirPlace) {
    // The four plain keys are kept without braces so that a case can append its own probability
    // list and stay valid elsewhere. The last two cases damage these keys themselves and therefore
    // spell out the whole object.
    const std::string good =
        R"("price": 5, "completeProgress": 0.8, "openHour": 9, "closeHour": 21, "closedText": "关门了")";
    struct Case {
        const char* what;
        std::string json;
        const char* error;  // a part of the one error line, or none
    };
    const Case cases[] = {
        {"good",
         "{" + good +
             R"(, "probability": [{"reward": 0, "probability": 50}, {"reward": 5, "probability": 50}]})",
         nullptr},
        {"zero total weight",
         "{" + good +
             R"(, "probability": [{"reward": 0, "probability": 0}, {"reward": 5, "probability": 0}]})",
         "lottery.json: probability: the weights add up to 0"},
        {"total below the draw's start",
         "{" + good + R"(, "probability": [{"reward": 5, "probability": 0.5}]})",
         "probability: the weights must add up to more than 1"},
        {"negative weight",
         "{" + good +
             R"(, "probability": [{"reward": 0, "probability": 90}, {"reward": 5, "probability": -1}]})",
         "probability[1].probability: a weight cannot be negative"},
        {"negative prize", "{" + good + R"(, "probability": [{"reward": -5, "probability": 90}]})",
         "probability[0].reward: a prize cannot be negative"},
        {"no rows", "{" + good + R"(, "probability": []})", "probability: expected a list"},
        {"unknown key in a row",
         "{" + good + R"(, "probability": [{"reward": 0, "probability": 90, "weight": 1}]})",
         "probability[0].weight: unknown key"},
        {"whole card to scratch",
         R"({"price": 5, "completeProgress": 1, "openHour": 9, "closeHour": 21, "closedText": "x",
             "probability": [{"reward": 0, "probability": 90}]})",
         "completeProgress"},
        {"hours reversed",
         R"({"price": 5, "completeProgress": 0.8, "openHour": 21, "closeHour": 9, "closedText": "x",
             "probability": [{"reward": 0, "probability": 90}]})",
         "closeHour: an hour after openHour"},
    };
    for (const Case& c : cases) {
        engine::DataErrors errors;
        // A fresh target and a fresh error list per case keep one table's values and complaints
        // out of the next.
        LotteryData d;
        lifesim::ReadLotteryData(engine::Json::parse(c.json), "data/lottery/lottery.json", d,
                                 errors);
        if (c.error) {
            // One mistake must give one line. Zero weights show why this matters: a total of 0 is
            // also not above 1, yet the two messages must not appear together.
            ASSERT_EQ(errors.Lines().size(), 1u) << c.what << "\n" << Joined(errors);
            EXPECT_NE(errors.Lines()[0].find(c.error), std::string::npos)
                << c.what << ": " << errors.Lines()[0];
        } else {
            EXPECT_TRUE(errors.Empty()) << c.what << "\n" << Joined(errors);
        }
    }
}

TEST(LotteryTable, ADrawLandsOnTheFirstRowWhoseRunningSumExceedsIt) {
    // The running sums are 72.79, 88.79, 96.79 and 99.29. A row wins when its sum is strictly
    // above r, so 72.79 falls through to row 1, 99.2 reaches row 3, and 99.29 exceeds nothing and
    // gives -1.
    const std::vector<LotteryProbability> rows = {{0, 72.79f}, {2, 16}, {5, 8}, {20, 2.5f}};
    struct Case {
        float r;
        int row;
    };
    for (const Case c : {Case{1.0f, 0}, Case{72.7f, 0}, Case{72.79f, 1}, Case{88.78f, 1},
                         Case{88.8f, 2}, Case{99.2f, 3}, Case{99.29f, -1}, Case{150.0f, -1}})
        EXPECT_EQ(lifesim::LotteryRowFor(rows, c.r), c.row) << "r = " << c.r;
    // A first row of weight 1 or less lies wholly below the draw's start.
    const std::vector<LotteryProbability> small = {{1000, 1.0f}, {0, 99}};
    engine::Random random(3);
    // The first sum is 1.0 and a draw is at least 1, so the strict comparison cannot choose row 0
    // and the prize of 1000 stays out of reach.
    for (int i = 0; i < 2000; ++i) ASSERT_EQ(lifesim::LotteryDraw(small, random), 1);
}

TEST(LotteryTable, FrequenciesOverManyCardsFollowTheWeights) {
    EnsureRealData();
    const auto& rows = LotteryData::ins->probability;
    engine::Random random(20260101);
    constexpr int kCards = 100000;
    std::vector<int> hits(rows.size(), 0);
    // Draws that no running sum exceeds come back as -1. They are counted apart because -1 cast to
    // size_t would index far outside hits.
    int none = 0;
    for (int i = 0; i < kCards; ++i) {
        const int row = lifesim::LotteryDraw(rows, random);
        if (row < 0)
            ++none;
        else
            ++hits[static_cast<std::size_t>(row)];
    }
    // The draw runs over [1, total]: the first row loses the part of its weight below 1.
    double total = 0;
    for (const auto& p : rows) total += p.probability;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        // Both the first weight and the total lose 1. With a total of 100, a later row of weight 8
        // would be expected on 8/99 of the cards, about 0.081, rather than 0.08.
        const double weight = i == 0 ? rows[i].probability - 1.0 : rows[i].probability;
        const double expected = weight / (total - 1.0);
        // The tolerance of 0.005 is 500 cards in 100000, more than three standard deviations even
        // for a row with a chance of one half.
        EXPECT_NEAR(static_cast<double>(hits[i]) / kCards, expected, 0.005) << "row " << i;
    }
    // Landing past the last sum is tolerated as a rounding edge, but on fewer than 100 of the
    // 100000 cards.
    EXPECT_LT(none, kCards / 1000);
}

// ---- the panel in a running game ----

class LotteryTest : public GameFixture {
protected:
    LotteryTest() : GameFixture("lottery") {}
    void SetUp() override {
        GameFixture::SetUp();
        // SetBasicValue is handed the difference to the wanted amount, so the purse ends at 100
        // whatever it held before. The later checks for 95 rest on this.
        Money().SetBasicValue(100 - Money().finalValue);
        // Noon lies inside the selling hours of 9 to 21, so the clock does not get in the way of
        // tests about the card itself.
        lifesim::GameTime::hour = 12;
    }
    lifesim::Property& Money() { return *lifesim::PropertyController::GetPropertyByField("Money"); }
    Lottery& L() { return *Lottery::ins; }
    // The event is queued just as input from a player would be, and one frame runs so that the
    // panel has handled it before the test reads the progress.
    void Scratch(float f) {
        engine::InputEvent e;
        e.type = engine::InputEvent::Type::Scratch;
        e.id = L().surface->Id();
        e.value = f;
        engine_->Inputs().Push(e);
        Frames(1);
    }
    // The frame after Show gives the panel time to prepare its card; the first test asserts that
    // Preparing() is over by then.
    void Open() {
        L().Show();
        Frames(1);
    }
};

TEST_F(LotteryTest, ABoughtCardIsCollectedOnceMoreThanTheShareIsScratched) {
    Open();
    ASSERT_FALSE(L().Preparing());
    EXPECT_TRUE(L().cover->ActiveSelf());
    EXPECT_FALSE(L().surface->CanReceiveInput());
    const std::string shown = L().surface->Text();
    // The card is drawn at random, so the expected text is worked out from the drawn prize: thanks
    // for 0 or less, otherwise the amount with 元.
    EXPECT_EQ(shown, L().currentPrice <= 0 ? "谢谢惠顾" : std::to_string(L().currentPrice) + "元");

    // Scratching before buying does nothing: the cover hides the card.
    Scratch(0.9f);
    EXPECT_EQ(L().Progress(), 0.0f);
    Click(L().buyButton->Id());
    ASSERT_TRUE(L().Bought());
    EXPECT_EQ(Money().finalValue, 95);
    EXPECT_FALSE(L().cover->ActiveSelf());
    EXPECT_FALSE(L().buyButton->Interactable());

    std::vector<int> rows;
    // The handler gathers the row of every reward event. Comparing the list with a single entry at
    // the end shows that collecting fired once and that the early click at 0.8 fired nothing.
    auto sub = L().GetRewardEvent.Add([&](int row) { rows.push_back(row); });
    // Prize and row are copied before collecting, because the panel then moves on to another card
    // with values of its own.
    const int prize = L().currentPrice;
    const int row = L().rewardIndex;
    Scratch(0.8f);  // exactly the share is not enough
    EXPECT_FALSE(L().collectButton->Interactable());
    Click(L().collectButton->Id());
    EXPECT_TRUE(L().Bought());
    Scratch(0.81f);
    EXPECT_TRUE(L().collectButton->Interactable());
    Click(L().collectButton->Id());
    EXPECT_FALSE(L().Bought());
    EXPECT_EQ(Money().finalValue, 95 + std::max(0, prize));
    EXPECT_EQ(rows, std::vector<int>{row});
    // The next card comes a frame later, under a fresh cover.
    EXPECT_TRUE(L().Preparing() || L().cover->ActiveSelf());
    Frames(1);
    EXPECT_TRUE(L().cover->ActiveSelf());
    EXPECT_EQ(L().Progress(), 0.0f);
    EXPECT_EQ(L().surface->Fraction(), 0.0f);
}

TEST_F(LotteryTest, OnlyAPrizePaysAndSoundsTheCoin) {
    for (const int prize : {0, 20}) {
        Open();
        Click(L().buyButton->Id());
        ASSERT_TRUE(L().Bought());
        // The prize is overwritten after buying, which makes the losing and the winning round
        // certain instead of leaving them to the draw.
        L().currentPrice = prize;
        const int money = Money().finalValue;
        Scratch(0.9f);
        (void)engine_->TakeChanges();
        // The changes gathered so far were taken just before this click, so a sound made while
        // buying or scratching cannot be counted as the coin.
        Click(L().collectButton->Id());
        int coins = 0;
        for (const auto& s : engine_->TakeChanges().sounds) coins += s.id == "coin";
        EXPECT_EQ(coins, prize > 0 ? 1 : 0) << prize;
        EXPECT_EQ(Money().finalValue, money + prize);
        // This frame lets the following card be prepared before the loop opens the panel again.
        Frames(1);
    }
}

TEST_F(LotteryTest, BuyingWithoutFiveYuanWarnsAndKeepsTheCover) {
    // One yuan below the price of 5 is the closest balance that must still be refused.
    Money().SetBasicValue(4 - Money().finalValue);
    Open();
    Click(L().buyButton->Id());
    EXPECT_FALSE(L().Bought());
    EXPECT_EQ(Money().finalValue, 4);
    EXPECT_TRUE(L().cover->ActiveSelf());
    EXPECT_FALSE(Warnings().empty());
}

TEST_F(LotteryTest, ABoughtCardStaysBoughtWhenThePanelIsReopened) {
    Open();
    Click(L().buyButton->Id());
    ASSERT_TRUE(L().Bought());
    const int prize = L().currentPrice;
    const int row = L().rewardIndex;
    const std::string text = L().surface->Text();
    // A redraw could hit the same row by chance, so prize, row and text alone would not prove that
    // the card was kept. The partial scratch of 0.4 must survive the reopening too.
    Scratch(0.4f);
    L().Hide();
    Frames(2);
    Open();
    Frames(2);
    EXPECT_TRUE(L().Bought());
    EXPECT_EQ(L().currentPrice, prize);
    EXPECT_EQ(L().rewardIndex, row);
    EXPECT_EQ(L().surface->Text(), text);
    EXPECT_FLOAT_EQ(L().Progress(), 0.4f);
    EXPECT_EQ(Money().finalValue, 95);
    // Paid once: the buy button stays off until the card is collected.
    Click(L().buyButton->Id());
    EXPECT_EQ(Money().finalValue, 95);
    Scratch(0.95f);
    Click(L().collectButton->Id());
    ASSERT_FALSE(L().Bought());
}

TEST_F(LotteryTest, TheKioskSellsFromNineToNine) {
    lifesim::LotteryKiosk kiosk;
    struct Case {
        int hour;
        bool open;
    };
    for (const Case c : {Case{8, false}, Case{9, true}, Case{20, true}, Case{21, false}}) {
        // The panel is closed first, or one opened at 9 or 20 would still count as open at 21.
        L().Hide();
        lifesim::GameTime::hour = c.hour;
        // Warnings pile up over the cases, so the check is for exactly one more than before.
        const auto before = Warnings().size();
        kiosk.OnTip();
        EXPECT_EQ(L().IsOpen(), c.open) << c.hour;
        if (!c.open) {
            ASSERT_EQ(Warnings().size(), before + 1) << c.hour;
            EXPECT_EQ(Warnings().back(), LotteryData::ins->closedText);
        }
    }
}

// ---- the console ----

class LotteryConsoleTest : public ScriptFixture {
protected:
    LotteryConsoleTest() : ScriptFixture("Village1", 5) {}
};

TEST_F(LotteryConsoleTest, BuyScratchAndCollectAtTheKiosk) {
    int status = 0;
    // Nine commands give nine answers, so out[n] belongs to the command at position n, counted
    // from 0. The collect at 4 comes before any scratching and the last scratch asks for 2; both
    // must be errors.
    auto out =
        Run("game.new\nprop.add Money 100\ntime.add 600\nlottery.buy\nlottery.collect\n"
            "lottery.scratch 0.5\nlottery.scratch 0.9\nlottery.collect\nlottery.scratch 2\n",
            &status);
    ASSERT_EQ(out.size(), 9u);
    EXPECT_EQ(out[3]["bought"], true) << out[3].dump();
    EXPECT_TRUE(out[4].contains("error"));
    EXPECT_EQ(out[5]["canCollect"], false);
    EXPECT_EQ(out[6]["canCollect"], true);
    EXPECT_EQ(out[7]["bought"], false);
    EXPECT_EQ(out[7]["collected"], out[6]["prize"]);
    EXPECT_TRUE(out[8].contains("error"));
    // The status reports the failed commands although the script ran on to its end after the first
    // of them.
    EXPECT_EQ(status, 1);
}

}  // namespace
}  // namespace gametest
