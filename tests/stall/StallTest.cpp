// The street stall as a player meets it: the catalogue text and its bad lines, wholesale buying,
// shelving and its limits, the guests' buy / refuse / haggle outcomes around their tolerance,
// `Hot` and its decay, closing at stamina 0, and the stock kept in the slot.
#include <algorithm>
#include <climits>
#include <map>

#include "behaviours/BehaviourDialog.h"
#include "core/GameTime.h"
#include "core/PropertyController.h"
#include "engine/Random.h"
#include "stall/GroundStall.h"
#include "stall/StallData.h"
#include "support/GameTestSupport.h"
#include "weather/WeatherController.h"

namespace gametest {
namespace {

using lifesim::GroundStallCanvas;
using lifesim::GroundStallData;
using lifesim::GroundStallGuest;
using lifesim::GroundStallStuff;
using lifesim::GroundStallStuffFormat;
using lifesim::PropertyController;

// ---- the catalogue text ----

TEST(StallStuffText, ShippedCatalogueHasTheSixGoods) {
    EnsureRealData();
    ASSERT_TRUE(GroundStallData::ins);
    const auto& s = GroundStallData::ins->stuff;
    // The size is asserted, not just expected, because `s[0]` and `s[5]` are read next and a
    // shorter catalogue must end the test here.
    ASSERT_EQ(s.size(), 6u);
    EXPECT_EQ(s[0].Key, "GroundStall01");
    EXPECT_EQ(s[0].Name, "气球");
    EXPECT_EQ(s[5].Name, "盲盒公仔");
    EXPECT_EQ(s[5].Price, 25);
    // The six weights add up to 100, so in the shipped text a `SaleRate` reads as a percentage,
    // although the reader itself only asks for a total of at least 2.
    int total = 0;
    for (const auto& f : s) total += f.SaleRate;
    EXPECT_EQ(total, 100);
    ASSERT_TRUE(GroundStallData::ins->haggle);
}

// The expected row count and the expected error are independent. A line with a bad value is
// dropped and its neighbours are kept, a short line is dropped without any error, and a total
// weight that is too low is reported while the row stays.
TEST(StallStuffText, LinesAreReadOrRefused) {
    const std::string head = "Key,Name,Price,Wholesale,SaleRate,MaxBuyCount\r\n";
    struct Case {
        const char* what;
        std::string text;
        std::size_t rows;
        const char* error;  // a part of the one error line, or none
    };
    const Case cases[] = {
        {"trailing line break", head + "01,气球,3,10,25,3\r\n02,手环,5,10,22,4\r\n", 2, nullptr},
        {"blank line inside", head + "01,气球,3,10,25,3\r\n\r\n02,手环,5,10,22,4", 2, nullptr},
        {"short line", head + "01,气球,3\r\n02,手环,5,10,22,4\r\n", 1, nullptr},
        {"negative price", head + "01,气球,-3,10,25,3\r\n02,手环,5,10,22,4\r\n", 1,
         "StallStuff.csv: line 2.Price: a wholesale price cannot be negative"},
        {"not a number", head + "01,气球,3,ten,25,3\r\n02,手环,5,10,22,4\r\n", 1,
         "line 2.Wholesale: \"ten\" is not a whole number"},
        {"zero lot", head + "01,气球,3,0,25,3\r\n02,手环,5,10,22,4\r\n", 1,
         "line 2.Wholesale: a wholesale lot holds at least 1 unit"},
        {"duplicate key", head + "01,气球,3,10,25,3\r\n01,手环,5,10,22,4\r\n", 1,
         "line 3.Key: duplicate key"},
        {"weights below 2", head + "01,气球,3,10,1,3\r\n", 1, "at least 2"},
        {"header only", head, 0, "no goods"},
        {"empty file", "", 0, "header"},
    };
    for (const Case& c : cases) {
        // A new collector for every case, as the check below counts its lines.
        engine::DataErrors errors;
        const auto rows = lifesim::ReadStallStuff(c.text, "data/stall/StallStuff.csv", errors);
        EXPECT_EQ(rows.size(), c.rows) << c.what;
        if (c.error) {
            // One mistake must give exactly one line, with no further errors following from it.
            // The assertion also guards the read of `Lines()[0]`.
            ASSERT_EQ(errors.Lines().size(), 1u) << c.what << "\n" << Joined(errors);
            EXPECT_NE(errors.Lines()[0].find(c.error), std::string::npos)
                << c.what << ": " << errors.Lines()[0];
        } else {
            EXPECT_TRUE(errors.Empty()) << c.what << "\n" << Joined(errors);
        }
    }
}

// ---- the panel in a running game ----

class StallTest : public GameFixture {
protected:
    StallTest() : GameFixture("stall") {}

    void SetUp() override {
        GameFixture::SetUp();
        // Rain would close the stall and stretch the waits for guests, so the weather is fixed
        // before each test.
        lifesim::WeatherController::Weather.Today = lifesim::WeatherType::晴天;
        // `SetBasicValue` is given a change, not a target: later tests pass `-Money() + 29` and
        // then find 29. The 100 here is therefore added to the stamina that opening the stall
        // needs.
        P("Action").SetBasicValue(100);
        P("Money").SetBasicValue(1000);
    }
    void TearDown() override {
        // The stall is left while the catalogue it was opened with is still in place and before
        // the base fixture ends the game.
        if (GroundStallCanvas::ins && GroundStallCanvas::ins->IsOpen())
            GroundStallCanvas::ins->Leave();
        // `original_` is set only by `OneGoods`, hence the flag. The haggling dialogue was moved
        // out of the shared catalogue and has to go back, and the global pointer must leave `own_`
        // before the fixture is destroyed, or later tests would follow a dangling pointer.
        if (swapped_) {
            original_->haggle = std::move(own_.haggle);
            GroundStallData::ins = original_;
        }
        GameFixture::TearDown();
    }

    lifesim::Property& P(const char* field) {
        return *PropertyController::GetPropertyByField(field);
    }
    int Money() { return P("Money").finalValue; }
    // Looked up on each call, so after a restart in the middle of a test it yields the canvas that
    // is current then. References taken from it earlier must not be used past that point.
    GroundStallCanvas& C() { return *GroundStallCanvas::ins; }
    GroundStallStuff& Row(std::size_t i) { return *C().AllStuff.at(i); }

    // A catalogue of one goods (all guests want it), wholesale 10 a unit in lots of 20.
    void OneGoods(int maxBuy = 1) {
        // To be called once per test and before `Open()`: a second call would record `own_` as the
        // original, and the shipped catalogue would be lost to the tests that follow.
        original_ = GroundStallData::ins;
        // The weight of 2 is the lowest total that the catalogue reader accepts without an error.
        // With a single row, each guest's choice is certain.
        own_.stuff = {{"GroundStall01", 0, "测试货", 10, 20, 2, maxBuy}};
        own_.openHour = original_->openHour;
        own_.closeHour = original_->closeHour;
        own_.maxSalePrice = original_->maxSalePrice;
        own_.closedText = original_->closedText;
        own_.rainText = original_->rainText;
        own_.hawkLines = original_->hawkLines;
        own_.haggle = std::move(original_->haggle);  // given back after the test
        GroundStallData::ins = &own_;
        swapped_ = true;
        // Comes after the pointer was switched, so that the rows fetched from the canvas
        // afterwards belong to `own_`.
        C().Forget();
    }
    // A failed assertion in a helper leaves only the helper; the calling test goes on.
    void Open() { ASSERT_TRUE(C().OpenGroundStallCanvas()); }
    // Types into the row's inputs and taps its shelve button, as the player does.
    bool Shelve(GroundStallStuff& r, const std::string& count, const std::string& price) {
        r.countInput->Submit(count);
        r.priceInput->Submit(price);
        Click(r.onShelfButton->Id());
        // This is the row's state after the tap, not whether the tap did anything: for a row
        // already on the shelf a refused attempt would also give true. The tests call it on rows
        // that are off the shelf.
        return r.IfOnShelf;
    }
    // Warnings pile up during a test, so the newest one is the answer to the last action; with
    // none shown the result is empty.
    std::string LastWarning() {
        auto w = Warnings();
        return w.empty() ? "" : w.back();
    }

    // A member and not a local of `OneGoods`, because the global pointer refers to it until
    // `TearDown`.
    GroundStallData own_;
    GroundStallData* original_ = nullptr;
    bool swapped_ = false;
};

TEST_F(StallTest, OpeningNeedsStaminaAndTheStallsHours) {
    // A change this large takes the stamina to its bottom whatever the new game gave. The refusal
    // has to be told to the player, not only returned.
    P("Action").SetBasicValue(-100000);
    EXPECT_FALSE(C().OpenGroundStallCanvas());
    EXPECT_FALSE(C().IsOpen());
    EXPECT_FALSE(Warnings().empty());

    // The hour is a static that outlives the test, so it is kept here and put back at the end. 7
    // and 23 are closed and 8 is open, which pins the opening hour from both sides.
    const int hour = lifesim::GameTime::hour;
    lifesim::GameTime::hour = 23;
    EXPECT_EQ(GroundStallCanvas::WhyClosed(), GroundStallData::ins->closedText);
    lifesim::GameTime::hour = 7;
    EXPECT_EQ(GroundStallCanvas::WhyClosed(), GroundStallData::ins->closedText);
    lifesim::GameTime::hour = 8;
    EXPECT_EQ(GroundStallCanvas::WhyClosed(), "");
    // The hour is still 8, within the opening times, so the rain alone is the reason here.
    lifesim::WeatherController::Weather.Today = lifesim::WeatherType::雨天;
    EXPECT_EQ(GroundStallCanvas::WhyClosed(), GroundStallData::ins->rainText);
    lifesim::GameTime::hour = hour;
}

TEST_F(StallTest, WholesaleBuyingCostsALotAndIsRefusedWhenShort) {
    Open();
    GroundStallStuff& balloon = Row(0);  // 3 元, lots of 10
    const int before = Money();
    Click(balloon.buyButton->Id());
    EXPECT_EQ(balloon.ThisStuff.Count, 10);
    // One tap buys a whole lot: 10 units at 3 each cost 30.
    EXPECT_EQ(Money(), before - 30);
    EXPECT_EQ(balloon.countText->Text(), "拥有数量：10");

    // Leaves exactly 29, one short of the 30 a lot costs. The refused tap must change neither the
    // stock nor the money.
    P("Money").SetBasicValue(-Money() + 29);
    Click(balloon.buyButton->Id());
    EXPECT_EQ(balloon.ThisStuff.Count, 10);
    EXPECT_EQ(Money(), 29);
    EXPECT_FALSE(Warnings().empty());
}

TEST_F(StallTest, ShelvingChecksStockTypedNumbersAndTheTwentyUnitLimit) {
    Open();
    GroundStallStuff& a = Row(0);
    GroundStallStuff& b = Row(1);
    // The numbers typed are fine, so the warning shows that the missing stock is what is refused.
    EXPECT_FALSE(Shelve(a, "1", "5"));
    EXPECT_EQ(LastWarning(), "请先批发一些该物品");
    Click(a.buyButton->Id());
    Click(a.buyButton->Id());  // 20 balloons
    Click(b.buyButton->Id());  // 10 bracelets

    struct Typed {
        const char* count;
        const char* price;
    };
    // The counts are zero, one more than the 20 owned, and no number. The prices are a fraction,
    // nothing, zero, a negative, one that is too high, and one too large for a 32-bit int, which
    // must be refused and not wrap round to a price that fits.
    for (const Typed t :
         {Typed{"0", "5"}, Typed{"21", "5"}, Typed{"abc", "5"}, Typed{"3", "1.5"}, Typed{"3", ""},
          Typed{"3", "0"}, Typed{"3", "-4"}, Typed{"3", "10000"}, Typed{"3", "99999999999"}}) {
        // The number of warnings is compared, since earlier refusals have already left some: each
        // bad entry must add its own.
        const std::size_t shown = Warnings().size();
        EXPECT_FALSE(Shelve(a, t.count, t.price)) << t.count << " at " << t.price;
        EXPECT_GT(Warnings().size(), shown) << t.count << " at " << t.price;
    }
    EXPECT_TRUE(C().AllOnSaleStuff.empty());

    // The limit counts units, not kinds: 15 + 6 is refused, 15 + 5 fits.
    ASSERT_TRUE(Shelve(a, "15", "5"));
    EXPECT_EQ(a.priceText->Text(), "5￥");
    EXPECT_EQ(a.saleCountText->Text(), "15");
    // 10 bracelets are in stock, so 6 would be allowed by the stock; only 15 + 6 = 21 is over the
    // limit.
    EXPECT_FALSE(Shelve(b, "6", "8"));
    EXPECT_EQ(LastWarning(), "最多只能上架20个物品");
    EXPECT_TRUE(Shelve(b, "5", "8"));
    // 15 + 5 = 20: the limit itself is still allowed.
    EXPECT_EQ(C().ShelvedUnits(), 20);
    ASSERT_EQ(C().AllOnSaleStuff.size(), 2u);
    // The shelf list points at the canvas's own rows, in the order they were shelved.
    EXPECT_EQ(C().AllOnSaleStuff[0], &a);

    // Shelving keeps the stock; taking a row off frees its units.
    EXPECT_EQ(a.ThisStuff.Count, 20);
    Click(a.offShelfButton->Id());
    EXPECT_FALSE(a.IfOnShelf);
    EXPECT_EQ(C().ShelvedUnits(), 5);
}

// Each round works out the expected outcome from the tolerance the guest drew, then compares
// money, `Hot` and the bubble with it. The totals per price show afterwards that every possible
// outcome did occur.
TEST_F(StallTest, GuestsBuyRefuseOrHaggleAroundTheirTolerance) {
    // Wholesale 10: a guest accepts up to a draw in [10, 25).
    OneGoods(1);
    Open();
    GroundStallStuff& r = Row(0);
    // Four prices of 150 rounds sell at most 600 single units, so the stock cannot run out and
    // turn a sale into something else.
    r.ThisStuff.Count = 1000;
    // A fixed seed makes the counts repeatable. The generator is a local, so the global pointer to
    // it is cleared at the end of the test.
    engine::Random rng(7);
    engine::Random::SetGlobal(&rng);
    struct Case {
        int price;
        bool alwaysBuys;
        bool neverBuys;
    };
    // Tolerances are whole numbers from 10 to 24. At 10 every guest can pay, at 16 some can, at 24
    // only a guest who drew exactly 24, and at 25 nobody.
    for (const Case c : {Case{10, true, false}, Case{16, false, false}, Case{24, false, false},
                         Case{25, false, true}}) {
        std::map<std::string, int> seen;
        // A unit left over from the previous price would keep that price, because the loop shelves
        // only when the row is off the shelf.
        if (r.IfOnShelf) r.OffShelf();
        for (int i = 0; i < 150; ++i) {
            // A sale takes the single unit off the shelf, so the next round has to put one up
            // again.
            if (!r.IfOnShelf) {
                ASSERT_TRUE(Shelve(r, "1", std::to_string(c.price)));
            }
            const int money = Money();
            // Set back to 500 each round, far from both 0 and 999, so that no gain or loss is cut
            // off by the bounds.
            const int hot = C().Hot.Hot = 500;
            GroundStallGuest& g = C().GuestCome();
            C().StopGuestCome();  // the guests here come when the test calls them
            ASSERT_GE(g.AcceptMaxStuffPrice, 10);
            ASSERT_LT(g.AcceptMaxStuffPrice, 25);
            // A price equal to the tolerance is still paid: at 16 a guest who drew 16 buys and one
            // who drew 15 does not.
            if (g.AcceptMaxStuffPrice >= c.price) {
                ++seen["buy"];
                EXPECT_EQ(Money(), money + c.price);
                EXPECT_GE(C().Hot.Hot, hot + 5);
                EXPECT_LE(C().Hot.Hot, hot + 10);
                EXPECT_EQ(g.bubble, "客人购买了1个测试货。收银" + std::to_string(c.price) + "￥");
                EXPECT_FALSE(r.IfOnShelf);  // the one unit on the shelf is gone
            } else if (g.IfNormal) {
                ++seen["refuse"];
                EXPECT_EQ(g.bubble, "客人看了一眼测试货，觉得价格太贵了");
                EXPECT_GE(C().Hot.Hot, hot - 20);
                EXPECT_LE(C().Hot.Hot, hot - 10);
                EXPECT_EQ(Money(), money);
            } else {
                ++seen["haggle"];
                // An unanswered haggler is held by the canvas and stops the guest loop; the answer
                // sets it going again.
                EXPECT_EQ(C().Haggling(), &g);
                EXPECT_FALSE(C().GuestLoopRunning());
                EXPECT_EQ(g.FlowContent(),
                          "客人想买1个测试货，但是觉得太贵了，希望能便宜点，降价到每个" +
                              std::to_string(g.AcceptMaxStuffPrice) + "￥，是否同意？");
                // Answered directly, without the dialogue. The loss of 25 to 40 is measured from
                // before the guest came, so it covers the whole visit.
                g.DisagreeFlow();
                EXPECT_GE(C().Hot.Hot, hot - 40);
                EXPECT_LE(C().Hot.Hot, hot - 25);
                EXPECT_TRUE(C().GuestLoopRunning());
                // The answer restarted the loop, and the dialogue of this haggler may still be
                // running; both are stopped so that the next round starts with neither.
                C().StopGuestCome();
                lifesim::BehaviourDialog::ins->StopAll();
            }
        }
        if (c.alwaysBuys) {
            EXPECT_EQ(seen["buy"], 150) << c.price;
        }
        if (c.neverBuys) {
            EXPECT_EQ(seen["buy"], 0) << c.price;
        }
        if (!c.alwaysBuys) {
            // Refusing is the likelier of the two (0.6), haggling happens too.
            EXPECT_GT(seen["refuse"], seen["haggle"]) << c.price;
            EXPECT_GT(seen["haggle"], 0) << c.price;
        }
        if (!c.alwaysBuys && !c.neverBuys) {
            EXPECT_GT(seen["buy"], 0) << c.price;
        }
    }
    engine::Random::SetGlobal(nullptr);
}

TEST_F(StallTest, HagglingRunsTheDialogueAndAgreeingSellsAtTheGuestsPrice) {
    OneGoods(3);
    Open();
    GroundStallStuff& r = Row(0);
    // Stock and shelf hold 2 while a guest may want 3, so the wanted count has to be cut to what
    // is there.
    r.ThisStuff.Count = 2;
    C().StopGuestCome();
    engine::Random rng(3);
    engine::Random::SetGlobal(&rng);
    // Priced above every tolerance: each guest refuses or haggles; wait for a haggler.
    GroundStallGuest* g = nullptr;
    // The seed is fixed and the loop is bounded, so a missing haggler fails the assertion below
    // and does not hang the test.
    for (int i = 0; i < 100 && !g; ++i) {
        if (!r.IfOnShelf) {
            ASSERT_TRUE(Shelve(r, "2", "30"));
        }
        GroundStallGuest& guest = C().GuestCome();
        if (!guest.IfNormal) g = &guest;
    }
    // Cleared before the next assertion: a failing one returns at once and would leave the global
    // pointing at a dead local.
    engine::Random::SetGlobal(nullptr);
    ASSERT_TRUE(g);
    // Wanting up to 3 but only 2 on the shelf.
    EXPECT_LE(g->StuffCount, 2);
    auto* dialog = lifesim::BehaviourDialog::ins;
    ASSERT_TRUE(dialog);
    ASSERT_TRUE(dialog->Runner() && dialog->Runner()->Running());
    ASSERT_TRUE(dialog->IsOpen());
    EXPECT_EQ(dialog->say->Text(), g->FlowContent());
    Click(dialog->next->Id());
    ASSERT_TRUE(dialog->Runner()->MenuOpen());
    // Taken after the haggler came and before the answer, so the differences belong to the
    // agreement alone. Count and price are copied because the guest is gone by the end of the
    // test.
    const int money = Money();
    const int hot = C().Hot.Hot;
    const int count = g->StuffCount;
    const int accept = g->AcceptMaxStuffPrice;
    Click(dialog->options->Find("Option0")->GetComponent<engine::Button>()->Id());  // 同意
    // Paid at the guest's own price for every unit, not at the 30 on the shelf.
    EXPECT_EQ(Money(), money + accept * count);
    EXPECT_EQ(r.ThisStuff.Count, 2 - count);
    // Agreeing raises `Hot` by at least 10, unless the upper bound of 999 cuts the gain.
    EXPECT_GE(C().Hot.Hot, std::min(999, hot + 10));
    EXPECT_TRUE(C().GuestLoopRunning());
    // At 60 frames a second, 160 frames are about 2.67 s, just past the 2.5 s the slower guests
    // stay.
    Frames(160);  // the answered guest goes after a second, the others after 2.5
    EXPECT_TRUE(C().guests.empty());
    EXPECT_EQ(C().Haggling(), nullptr);
}

TEST_F(StallTest, AGuestWantingGoodsNotOnTheShelfCoolsTheStall) {
    OneGoods(1);
    Open();
    // Nothing was shelved, and the 2 left is less than the guest's disappointment costs, so the
    // result shows the lower bound.
    C().Hot.Hot = 2;
    GroundStallGuest& g = C().GuestCome();
    EXPECT_EQ(g.bubble, "客人想购买测试货，但是没有");
    EXPECT_EQ(C().Hot.Hot, 0);  // never below 0
}

TEST_F(StallTest, HotStaysInBoundsAndSetsTheGuestWait) {
    Open();
    C().HandleHot(5000);
    EXPECT_EQ(C().Hot.Hot, 999);
    EXPECT_EQ(C().hotBar->Value(), 999.0f);
    EXPECT_EQ(C().hotText->Text(), "人气：999");
    C().HandleHot(-5000);
    EXPECT_EQ(C().Hot.Hot, 0);
    C().HandleHot(INT_MIN);
    EXPECT_EQ(C().Hot.Hot, 0);
    C().HandleHot(INT_MAX);
    EXPECT_EQ(C().Hot.Hot, 999);

    struct Case {
        int hot, hour;
        float base;
    };
    // The expected values fit 16 - Hot / 100 seconds, times a factor for the hour: 1 at 17, 20 and
    // 23, 1.5 at 10 and 16, and 4 at 0 and 3. So 500 at 16 o'clock gives 11 × 1.5 = 16.5, and an
    // hour later 11.
    for (const Case c :
         {Case{999, 20, 6.01f}, Case{0, 20, 16.0f}, Case{0, 10, 24.0f}, Case{0, 3, 64.0f},
          Case{500, 23, 11.0f}, Case{500, 0, 44.0f}, Case{500, 16, 16.5f}, Case{500, 17, 11.0f}})
        EXPECT_NEAR(GroundStallCanvas::GuestWaitBase(c.hot, c.hour), c.base, 1e-3f)
            << c.hot << " at " << c.hour;

    // Waits stay at least 5 s, four times as long in rain.
    const int hour = lifesim::GameTime::hour;
    lifesim::GameTime::hour = 20;
    C().Hot.Hot = 999;
    // The wait is random, so many draws are checked. With 999 at 20 o'clock the base is 6.01 s,
    // and the top of 10.01 s is 4 s above it.
    for (int i = 0; i < 200; ++i) {
        const float w = C().NextGuestWait();
        EXPECT_GE(w, 5.0f);
        EXPECT_LE(w, 10.01f + 1e-3f);
    }
    lifesim::WeatherController::Weather.Today = lifesim::WeatherType::雨天;
    for (int i = 0; i < 200; ++i) {
        const float w = C().NextGuestWait();
        // Rain multiplies the finished wait, floor included: 5 × 4 = 20 and 10.01 × 4 = 40.04.
        EXPECT_GE(w, 20.0f);
        EXPECT_LE(w, 40.04f + 1e-2f);
    }
    lifesim::GameTime::hour = hour;
}

TEST_F(StallTest, HotFadesByTheDaysAwayInOneStep) {
    Open();
    // One visit is opened and left first so that the slot has a stall file for the loop to edit.
    C().Leave();
    Frames(30);
    const int y = lifesim::GameTime::year, m = lifesim::GameTime::month, d = lifesim::GameTime::day;
    struct Case {
        int daysAgo, hot, left;
    };
    // Each day away takes a fifth of the stored value, not of what the day before left: 100 after
    // three days is 40, where daily fading would give about 51. What remains is rounded up, so 999
    // × 0.4 = 399.6 gives 400 and 7 × 0.2 = 1.4 gives 2. From five days on nothing is left.
    for (const Case c : {Case{0, 100, 100}, Case{1, 100, 80}, Case{3, 100, 40}, Case{3, 999, 400},
                         Case{4, 7, 2}, Case{5, 100, 0}, Case{9, 999, 0}}) {
        // Days back within the 30-day month of the clock.
        const int all = y * 360 + (m - 1) * 30 + (d - 1) - c.daysAgo;
        // The day number is counted from zero and turned back into a date with months and days
        // from 1. One day before 1/1 of a year is its day number minus one, which comes out as
        // month 12, day 30 of the year before.
        const std::string last = std::to_string(all / 360) + "/" +
                                 std::to_string((all % 360) / 30 + 1) + "/" +
                                 std::to_string(all % 30 + 1);
        auto file = ReadSlotJson("GroundStall.kvs");
        ASSERT_TRUE(file.is_object());
        file["Hot"] = {{"Hot", c.hot}, {"LastGroundStallTime", last}};
        WriteSlotFile("GroundStall.kvs", file.dump());
        // Restarted without saving first, so that the edited file is what the game reads.
        Restart();
        P("Action").SetBasicValue(100);
        Open();
        EXPECT_EQ(C().Hot.Hot, c.left) << c.daysAgo << " days, " << c.hot;
        C().Leave();
        Frames(30);
        // Leaving stamps today's date, so the same days away are not charged again at the next
        // opening.
        EXPECT_EQ(ReadSlotJson("GroundStall.kvs")["Hot"]["LastGroundStallTime"],
                  lifesim::GameTime::TimeFormatYMD_Current());
    }
}

TEST_F(StallTest, TheStallClosesItselfWhenStaminaRunsOut) {
    Open();
    Click(Row(0).buyButton->Id());
    ASSERT_TRUE(Shelve(Row(0), "4", "5"));
    Frames(60);
    EXPECT_TRUE(C().IsOpen());
    P("Action").SetBasicValue(-100000);
    // Nobody calls `Leave()` here: a little over a second of frames is enough for the stall to
    // notice and close.
    Frames(61);
    EXPECT_FALSE(C().IsOpen());
    EXPECT_TRUE(C().AllOnSaleStuff.empty());
    EXPECT_FALSE(Row(0).IfOnShelf);
    Frames(30);
    // The panel stays active for a moment after the stall counts as closed, hence the extra frames
    // before this check.
    EXPECT_FALSE(C().panel->ActiveSelf());
    const auto file = ReadSlotJson("GroundStall.kvs");
    // The 4 shelved units were never taken from the stock, so all 10 of the lot are in the file.
    EXPECT_EQ(file["GroundStall01"], 10);
    EXPECT_EQ(file["Hot"]["LastGroundStallTime"], lifesim::GameTime::TimeFormatYMD_Current());
}

TEST_F(StallTest, HawkingCostsStaminaAndRaisesHotByTalk) {
    Open();
    // Starting from 0, the value afterwards is the gain itself.
    C().Hot.Hot = 0;
    const int action = P("Action").finalValue;
    const int tire = P("Tire").finalValue;
    Click(engine_->FindWidget("GroundStallCanvas/Stall/Buttons/Hawk")->Id());
    EXPECT_EQ(P("Action").finalValue, action - 5);
    EXPECT_GT(P("Tire").finalValue, tire);
    const int talk = P("Talk").finalValue;
    // The gain is the talk skill held between 50 and 200: a skill of 10 gives 50, 120 gives 120
    // and 300 gives 200.
    EXPECT_EQ(C().Hot.Hot, std::clamp(talk, 50, 200));

    // Leaves 4, one short of the 5 a call costs. The refused tap takes no part of it and does not
    // raise `Hot`.
    P("Action").SetBasicValue(-P("Action").finalValue + 4);
    const int hot = C().Hot.Hot;
    Click(engine_->FindWidget("GroundStallCanvas/Stall/Buttons/Hawk")->Id());
    EXPECT_EQ(P("Action").finalValue, 4);
    EXPECT_EQ(C().Hot.Hot, hot);
}

TEST_F(StallTest, StockIsKeptAcrossSaveAndReload) {
    Open();
    Click(Row(2).buyButton->Id());  // 手机壳 ×5
    Click(Row(2).buyButton->Id());
    C().HandleHot(300);
    const int hot = C().Hot.Hot;
    C().Leave();
    Frames(30);
    SaveAndRestart();
    P("Action").SetBasicValue(100);
    Open();
    // Two lots of 5 were bought, and the text of the row has to follow the loaded count as well.
    EXPECT_EQ(Row(2).ThisStuff.Count, 10);
    EXPECT_EQ(Row(2).countText->Text(), "拥有数量：10");
    EXPECT_EQ(Row(0).ThisStuff.Count, 0);
    EXPECT_EQ(C().Hot.Hot, hot);  // closed today: no decay
}

TEST_F(StallTest, ADamagedStallFileGivesDefaultsAndSaysSo) {
    Open();
    C().Leave();
    Frames(30);
    WriteSlotFile("GroundStall.kvs",
                  R"({"GroundStall01": "many", "GroundStall02": 7, "Hot": {"Hot": "hot"}})");
    Restart();
    P("Action").SetBasicValue(100);
    ExpectErrorLine("GroundStall01: a damaged count");
    ExpectErrorLine("Hot: a damaged record");
    Open();
    // Damage stays with its own entry: the unreadable count becomes 0 while its neighbour keeps 7.
    // The `Hot` record falls back as a whole, with today as its date, so no fading is worked out
    // from a missing one.
    EXPECT_EQ(Row(0).ThisStuff.Count, 0);
    EXPECT_EQ(Row(1).ThisStuff.Count, 7);
    EXPECT_EQ(C().Hot.Hot, 0);
    EXPECT_EQ(C().Hot.LastGroundStallTime, lifesim::GameTime::TimeFormatYMD_Current());
}

}  // namespace
}  // namespace gametest
