// Boosting orders: the tuning's abilities and draws, the day's new orders, taking with the
// deposit, completion by relative proficiency, expiry, the slot file, the board and its console.
#include <fstream>

#include "behaviours/BehaviourTestSupport.h"
#include "behaviours/Computer.h"
#include "boost/BoostBoard.h"
#include "boost/PowerLeveler.h"
#include "games/BuildInGameController.h"
#include "housing/HouseController.h"

namespace behtest {
namespace {

using namespace lifesim;

// The shipped tuning with one key changed, read as at start-up; installs nothing.
std::vector<std::string> TuningErrors(const char* key, const char* value) {
    // Starts from the shipped file, so that the changed key is the sole difference and an error
    // can be put down to it.
    std::ifstream in(kDataDir + "/boost/boost.json");
    engine::Json j = engine::Json::parse(in);
    // An empty value removes the key, which is a different case from giving it an empty JSON list.
    if (*value)
        j[key] = engine::Json::parse(value);
    else
        j.erase(key);
    // The reader takes a data directory rather than a text, so the changed JSON goes into a
    // temporary one with the same boost/boost.json path inside.
    TempDir dir;
    dir.Write("boost/boost.json", j.dump());
    engine::DataErrors errors;
    BoostCatalogue().read(dir.path.string(), errors);
    BoostCatalogue().resolve(errors);
    BoostCatalogue().check(errors);
    // False is what keeps the running tuning in place; the end of the test below relies on it.
    BoostCatalogue().finish(false);
    return errors.Lines();
}

// The unchanged surety goes through first and must give no error, which proves the rest of the
// file good. Each case then breaks one key and looks for the error line that names the file, the
// key and the reason.
TEST(BoostData, BadTuningIsRefusedWithItsPlace) {
    EnsureData();
    EXPECT_TRUE(TuningErrors("surety", "150").empty());
    const struct {
        const char* key;
        const char* value;  // empty: the key left out
        const char* line;
    } kCases[] = {
        {"completeAverage", "[]", "data/boost/boost.json: completeAverage: a curve needs"},
        {"price", "[[250, 200], [30, 60]]",
         "data/boost/boost.json: price: curve keys must be sorted"},
        {"price", "", "data/boost/boost.json: price: is missing"},
        {"completeAbilities", "[]",
         "data/boost/boost.json: completeAbilities: a list of abilities"},
        {"priceFloatRange", "[1.25, 0.85]",
         "data/boost/boost.json: priceFloatRange: the low end lies above the high end"},
        {"randomNewOrderRange", "", "data/boost/boost.json: randomNewOrderRange: required"},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(std::string(c.key) + " " + c.value);
        const auto lines = TuningErrors(c.key, c.value);
        bool found = false;
        // A position of 0 makes this a prefix match: the end of the message may be reworded, and
        // other errors may stand beside the expected one.
        for (const auto& l : lines) found = found || l.rfind(c.line, 0) == 0;
        EXPECT_TRUE(found) << (lines.empty() ? "(no error)" : lines.front());
    }
    // A refused file leaves the running tuning as it was.
    ASSERT_NE(PowerLevelerSo::ins, nullptr);
    EXPECT_EQ(PowerLevelerSo::ins->surety, 150);
}

class BoostTest : public BehaviourTest {
protected:
    const PowerLevelerSo& So() { return *PowerLevelerSo::ins; }
    PowerLevelerController& C() { return *PowerLevelerController::ins; }
    // An offered order for 《糖果方阵》 asking `proficiency`.
    PLOrder& Offer(int proficiency, int price = 300) {
        // Built by hand instead of drawn, so game, price and proficiency are known. The list holds
        // pointers, so the returned reference survives later additions, but it dangles as soon as
        // the order is completed, expires or is cleared.
        auto o = std::make_unique<PLOrder>();
        o->gameID = "game_candy";
        o->proficiency = proficiency;
        o->price = price;
        o->countDown = So().CDBeforeGet;
        C().pLOrders.push_back(std::move(o));
        return *C().pLOrders.back();
    }
    BuildInGame& Candy() { return *BuildInGameController::ins->Find("game_candy"); }
};

TEST_F(BoostTest, AbilitiesAndDrawsFollowTheTuning) {
    struct Case {
        int p, orderP;
        const char* ability;
    };
    // The steps are relative to what the order asks: for 200, thirty percent is 60, so 140 still
    // counts as 胜任, 259 is the last value that does, and 260 is the first 轻松. 5000 shows that the
    // top step has no upper end.
    const Case cases[] = {{0, 200, "吃力"},   {140, 200, "胜任"}, {200, 200, "胜任"},
                          {259, 200, "胜任"}, {260, 200, "轻松"}, {5000, 200, "轻松"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.p << " for " << c.orderP);
        ASSERT_NE(So().Ability(c.p, c.orderP), nullptr);
        EXPECT_EQ(So().Ability(c.p, c.orderP)->str, c.ability);
    }
    // The draws are random, so each is checked against its limits many times rather than against
    // one value.
    for (int i = 0; i < 200; ++i) {
        const float c = So().GetCompelte(100, 100);
        // The limit holds in both directions, as an hour may also set the order back.
        EXPECT_LE(std::abs(c), So().maxCompletePerHour);
        // Holds only if the draw is rounded to one decimal.
        EXPECT_FLOAT_EQ(c * 10, std::round(c * 10));
        const int p = So().GetNewProficiency(3000);
        EXPECT_GE(p, So().minProficiency);
        EXPECT_LE(p, 3000);
        const float base = So().price.Evaluate(250);
        const int price = So().GetNewPrice(250);
        // The price may float from 0.85 to 1.25 times the curve's value, with one yuan of slack
        // below for rounding down: a base of 200 would allow 169 to 250.
        EXPECT_GE(price, static_cast<int>(base * 0.85f) - 1);
        EXPECT_LE(price, static_cast<int>(base * 1.25f));
    }
}

TEST_F(BoostTest, EachDayBringsNewOrdersThatWaitTheirHours) {
    C().pLOrders.clear();
    C().InitOrder();
    const std::size_t n = C().pLOrders.size();
    EXPECT_GE(n, 2u);
    EXPECT_LE(n, 5u);
    for (const auto& o : C().pLOrders) {
        EXPECT_FALSE(o->ifOrder);
        EXPECT_EQ(o->countDown, 24);
        EXPECT_EQ(o->completeRate, 0);
        ASSERT_NE(o->Game(), nullptr);
        EXPECT_GE(o->proficiency, 30);
        EXPECT_LE(o->proficiency, o->Game()->GetData()->maxProficiencyNeck);
    }
    // An offered order not taken expires without a penalty.
    const int pop = Val("Popularity");
    // SetTime moves the clock on by the given minutes: 23 hours take the countdown from 24 to 1,
    // and the 60 minutes further down use up the last hour.
    Clock().SetTime(23 * 60);
    EXPECT_GE(C().pLOrders.size(), n);
    // Only the first n are looked at, because orders added meanwhile stand behind them with
    // countdowns of their own.
    for (std::size_t i = 0; i < n; ++i) EXPECT_EQ(C().pLOrders[i]->countDown, 1);
    Clock().SetTime(60);
    EXPECT_EQ(Val("Popularity"), pop);
    for (const auto& o : C().pLOrders) EXPECT_GT(o->countDown, 0);
}

TEST_F(BoostTest, TakingPaysTheDepositAndRestartsTheClock) {
    PLOrder& o = Offer(200);
    // Set low so that the restart to 48 on taking can be told from a countdown left alone.
    o.countDown = 2;
    // One yuan short of the deposit of 150. The refusal must change neither the order nor the
    // money, and must tell the player.
    SetVal("Money", 149);
    EXPECT_FALSE(o.GetOrder());
    EXPECT_FALSE(o.ifOrder);
    EXPECT_EQ(Val("Money"), 149);
    ASSERT_FALSE(Warnings().empty());
    SetVal("Money", 1000);
    ASSERT_TRUE(o.GetOrder());
    EXPECT_TRUE(o.ifOrder);
    EXPECT_EQ(o.countDown, 48);
    EXPECT_EQ(Val("Money"), 850);
}

TEST_F(BoostTest, CompletionPaysPriceAndDepositAndExpiryCostsPopularity) {
    SetVal("Money", 1000);
    PLOrder& done = Offer(200, 300);
    ASSERT_TRUE(done.GetOrder());
    const int pop = Val("Popularity");
    // SetComplete adds to the rate. At 99.9 the order stays open; the next 0.1 reaches 100 and
    // pays the price of 300 plus the deposit of 150.
    done.SetComplete(99.9f);
    EXPECT_FLOAT_EQ(done.completeRate, 99.9f);
    done.SetComplete(0.1f);
    EXPECT_EQ(Val("Money"), 850 + 450);
    EXPECT_EQ(Val("Popularity"), pop + 5);
    EXPECT_EQ(WarningController::Recent().back().text, "已完成订单！获得金钱：450、人气：5");
    // The completed order has left the list, so its reference must not be used from here on.
    EXPECT_TRUE(C().pLOrders.empty());

    PLOrder& late = Offer(200, 300);
    ASSERT_TRUE(late.GetOrder());
    SetVal("Popularity", 100);
    // The alley room's rent would fall on the day this crosses; it is not this account's.
    lifesim::HouseController::ins->GetHouseByID("Home_Small")->PayRentTime = 1 << 30;
    // Read after the deposit was paid: the equal amount at the end shows that an expired order
    // does not give it back.
    const int money = Val("Money");
    // Compares addresses without reading through the pointer, so it can still be asked about an
    // order that has been removed.
    auto has = [&](const PLOrder* o) {
        for (const auto& p : C().pLOrders)
            if (p.get() == o) return true;
        return false;
    };
    Clock().SetTime(47 * 60);
    // Must hold before the countdown is read, since the reference is valid only while the order is
    // listed.
    ASSERT_TRUE(has(&late));
    EXPECT_EQ(late.countDown, 1);
    Clock().SetTime(60);
    EXPECT_FALSE(has(&late));
    EXPECT_EQ(Val("Popularity"), 80);
    EXPECT_EQ(Val("Money"), money);
}

TEST_F(BoostTest, PlayingAdvancesByRelativeProficiency) {
    struct Case {
        int proficiency;  // the character's, for an order asking 200
        int hours;
        bool completes;
        float lo, hi;  // the completion left when it does not
    };
    // Far above: about 25 an hour, done in five hours and paid; far below: about −10 an hour,
    // a set-back with nothing paid; at the requirement about 10 an hour.
    const Case cases[] = {{1000, 5, true, 0, 0}, {0, 5, false, -75, -25}, {200, 3, false, 8, 52}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.proficiency);
        SetVal("Money", 5000);
        // With a single order in the list, an empty list means that this one was completed.
        C().pLOrders.clear();
        PLOrder& o = Offer(200, 300);
        ASSERT_TRUE(o.GetOrder());
        Candy().proficiency = c.proficiency;
        // The argument is one less than the hours played: 4 plays five hours, 0 a single one.
        o.Play(c.hours - 1);
        EXPECT_EQ(C().pLOrders.empty(), c.completes);
        // Completed: 5000 less 150, plus 300 and the 150 back, is 5300. Otherwise only the deposit
        // is gone, leaving 4850.
        EXPECT_EQ(Val("Money"), c.completes ? 5000 + 300 : 5000 - 150);
        // A completed order no longer exists, so its rate cannot be read.
        if (c.completes) continue;
        // The bands are wide because each hour is drawn: five hours at about −10 centre on −50,
        // three at about 10 on 30. The rate may fall below zero.
        EXPECT_GE(o.completeRate, c.lo);
        EXPECT_LE(o.completeRate, c.hi);
    }
}

TEST_F(BoostTest, TheSlotKeepsTheOrdersAndDropsADamagedOne) {
    C().pLOrders.clear();
    PLOrder& a = Offer(120, 250);
    a.completeRate = 12.5f;
    SetVal("Money", 1000);
    ASSERT_TRUE(a.GetOrder());
    Offer(300, 400);
    SaveAndRestart();
    // Read through the controller again, as the references from before the restart no longer
    // count. The order of the list is kept.
    ASSERT_EQ(C().pLOrders.size(), 2u);
    EXPECT_FLOAT_EQ(C().pLOrders[0]->completeRate, 12.5f);
    EXPECT_TRUE(C().pLOrders[0]->ifOrder);
    EXPECT_EQ(C().pLOrders[0]->countDown, 48);
    EXPECT_EQ(C().pLOrders[1]->price, 400);

    auto j = ReadSlotJson("PowerLeveler.kvs");
    j["PL"][0]["gameID"] = "game_gone";
    WriteSlotFile("PowerLeveler.kvs", j.dump());
    // Announced before the restart, because the line is reported while the slot loads.
    ExpectErrorLine("PL[0]: names the game \"game_gone\", which the library no longer has");
    Restart();
    // Only the damaged entry is dropped; the second order moves up to index 0, known by its price
    // of 400.
    ASSERT_EQ(C().pLOrders.size(), 1u);
    EXPECT_EQ(C().pLOrders[0]->price, 400);
}

TEST_F(BoostTest, AnOrderWithANumberOutOfRangeIsDroppedNotWrapped) {
    const struct {
        const char* field;
        const char* value;
    } kCases[] = {
        {"price", "5000000000"},         // would wrap into a positive 32-bit price
        {"countDown", "4294967344"},     // would wrap into 48
        {"proficiency", "-4294967096"},  // would wrap into 200
        {"proficiency", "200.5"},
    };
    SetVal("Money", 1000);
    for (const auto& c : kCases) {
        SCOPED_TRACE(std::string(c.field) + " " + c.value);
        // The previous round leaves its surviving order behind, which would shift the indexes.
        C().pLOrders.clear();
        Offer(200, 300);
        Offer(300, 400);
        SaveAndRestart();
        auto j = ReadSlotJson("PowerLeveler.kvs");
        // Parsed so that the slot holds a real JSON number, not a string, and the range check is
        // what refuses it.
        j["PL"][0][c.field] = engine::Json::parse(c.value);
        WriteSlotFile("PowerLeveler.kvs", j.dump());
        ExpectErrorLine("PL[0]: " + std::string(c.field) + ": expected a whole number from");
        Restart();
        ASSERT_EQ(C().pLOrders.size(), 1u);
        EXPECT_EQ(C().pLOrders[0]->price, 400);
    }
}

TEST_F(BoostTest, TheBoardTakesAndPlaysOnAComputerThatRunsTheGame) {
    C().pLOrders.clear();
    // Built here because Offer makes orders for one game only. It goes in first, so it is order 0
    // and the other one is order 1 in the console commands below.
    auto sky = std::make_unique<PLOrder>();
    sky->gameID = "game_skyarena";
    sky->proficiency = 100;
    sky->price = 500;
    sky->countDown = 24;
    C().pLOrders.push_back(std::move(sky));
    Offer(200, 300);
    SetVal("Money", 1000);
    EXPECT_EQ(game_->Console().Run("orders").error, "no computer is open: tap a computer first");
    Computer::Ensure(*engine_).Open(ComputerType::初级电脑);
    auto list = Console("orders");
    ASSERT_EQ(list["orders"].size(), 2u);
    EXPECT_EQ(list["orders"][1]["game"], "《糖果方阵》");
    EXPECT_EQ(list["orders"][1]["ability"], "吃力");
    ASSERT_TRUE(BoostBoard::ins->IsOpen());
    auto rows = BoostBoard::ins->Rows();
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[1]->proficiencyText->Text(), "200/<color=#E05040>吃力</color>");
    EXPECT_EQ(rows[1]->countDownText->Text(), "24时");
    EXPECT_EQ(rows[1]->completeText->Text(), "0.0%");
    // 《天穹竞技场》 needs a high-end machine: its row cannot be taken here.
    auto refused = Console("order.take 0");
    EXPECT_TRUE(refused.contains("refused"));
    EXPECT_FALSE(C().pLOrders[0]->ifOrder);
    auto taken = Console("order.take 1");
    EXPECT_EQ(taken["money"], 850);
    EXPECT_TRUE(C().pLOrders[1]->ifOrder);
    // Fetched anew, since taking an order moves its row to the accepted area and restarts its
    // countdown.
    rows = BoostBoard::ins->Rows();
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[1]->order, C().pLOrders[1].get());
    EXPECT_EQ(rows[1]->gameObject().Parent(), BoostBoard::ins->acceptedArea);
    EXPECT_EQ(rows[1]->countDownText->Text(), "48时");

    // Playing for the order runs the play action of its game.
    Candy().ifBuy = true;
    // Ten times what the order asks, so the hour is sure to move it forward, yet at about 25 an
    // hour it cannot complete and leave the list.
    Candy().proficiency = 2000;
    Click(rows[1]->playBtn->Id());
    // The click is handled in the next frame; the panel is not there before.
    Frames(1);
    ASSERT_TRUE(Panel().Ready());
    EXPECT_EQ(Panel().data->ID, "beh_play_game");
    ASSERT_TRUE(ConfirmByTap());
    EXPECT_EQ(Candy().playTime, 1);
    ASSERT_EQ(C().pLOrders.size(), 2u);
    EXPECT_GT(C().pLOrders[1]->completeRate, 0);
}

}  // namespace
}  // namespace behtest
