// Buffs: timed buffs by name with interval and duration timers, property buffs across caution
// periods, withdrawal of unsaved parts, and "/Buff.kvs".
#include <gtest/gtest.h>

#include "CoreTestSupport.h"

namespace {

using coretest::CoreTest;
using coretest::CoreUnstartedTest;
using lifesim::BaseDataValueEnum;
using lifesim::Buff;
using lifesim::BuffData;
using lifesim::BuffType;

// Buff records made by the test, pointing at the real property records.
class BuffRecords : public CoreTest {
protected:
    // Builds a record whose ID and BName are both the given id. The result stays usable after
    // later calls because records owns each object through a pointer, so growing the vector moves
    // only the pointers. An interval or duration of -1 means the buff has none.
    BuffData& Make(const char* id,
                   std::vector<std::tuple<const char*, BaseDataValueEnum, engine::Curve>> changes,
                   int interval, int duration, bool initial, BuffType kind = BuffType::普通) {
        auto d = std::make_unique<BuffData>();
        d->ID = id;
        d->BName = id;
        d->interval = interval;
        d->duration = duration;
        d->ifSetInitial = initial;
        d->ifNeedSave = true;
        d->Btype = kind;
        for (auto& [target, part, curve] : changes) {
            lifesim::BuffVal bv;
            bv.pId = target;
            bv.p = lifesim::GlobalData::ins->FindProperty(target);
            bv.valueType = part;
            bv.curve = curve;
            d->propertys.push_back(std::move(bv));
        }
        records.push_back(std::move(d));
        return *records.back();
    }
    // A curve with a single key gives the same amount at any source value, so expected numbers in
    // these tests need no interpolation.
    static engine::Curve Const(float v) { return engine::Curve({{0, v}}); }

    // Creates the property buff directly instead of through Buffs(), so a test can tie a record to
    // a source of its choice. The buff gets the record by address, so d must outlive it; records
    // lasts as long as the fixture, longer than a test's local pointer.
    std::shared_ptr<lifesim::PropertyBuff> Attach(const BuffData& d, const char* source) {
        auto b = std::make_shared<lifesim::PropertyBuff>(&d, nullptr, &P(source));
        b->Attach();
        return b;
    }

    std::vector<std::unique_ptr<BuffData>> records;
};

// With no initial application, a jump of 150 minutes covers two whole intervals of 60 and carries
// 30 over. The next 30 minutes complete the third, so one long jump counts the same as many short
// ones.
TEST_F(BuffRecords, IntervalAppliesEveryIntervalCovered) {
    auto& d = Make("t_interval", {{"Cook", BaseDataValueEnum::基础值, Const(1)}}, 60, -1, false);
    Buff* b = Buffs().NewBuff(&d);
    Clock().SetTime(150);
    EXPECT_EQ(P("Cook").basicValue, 2);
    EXPECT_EQ(b->saveData->intervalTimer, 30);
    Clock().SetTime(30);
    EXPECT_EQ(P("Cook").basicValue, 3);
    EXPECT_EQ(b->saveData->intervalTimer, 0);
}

// The initial amount of 5 is given once. A second NewBuff with the same record returns the running
// buff and sets both timers to zero, without giving the initial amount again.
TEST_F(BuffRecords, StartingARunningBuffOnlyRestartsItsTimers) {
    auto& d = Make("t_again", {{"Cook", BaseDataValueEnum::基础值, Const(5)}}, 60, 120, true);
    Buff* b = Buffs().NewBuff(&d);
    EXPECT_EQ(P("Cook").basicValue, 5);
    Clock().SetTime(45);
    EXPECT_EQ(Buffs().NewBuff(&d), b);
    EXPECT_EQ(P("Cook").basicValue, 5);
    EXPECT_EQ(b->saveData->durationTimer, 0);
    EXPECT_EQ(b->saveData->intervalTimer, 0);
    // Without the restart the count would stand at 45 + 45 = 90, past the interval of 60, and Cook
    // would already be 10.
    Clock().SetTime(45);
    EXPECT_EQ(P("Cook").basicValue, 5);  // 45 minutes since the restart: no interval yet
    EXPECT_EQ(Buffs().NewBuff(nullptr), nullptr);
}

// After 100 minutes one interval has applied and 40 minutes are carried over. The jump of 30 would
// reach 130, but the buff ends at 120, exactly where its second interval completes, so the total
// is 2.
TEST_F(BuffRecords, DurationEndsTheBuffAndItAppliesNothingAfterwards) {
    auto& d = Make("t_duration", {{"Cook", BaseDataValueEnum::基础值, Const(1)}}, 60, 120, false);
    Buff* b = Buffs().NewBuff(&d);
    int deleted = 0;
    auto sub = b->DeleteBuffEvent.Add([&] { ++deleted; });
    Clock().SetTime(50);
    Clock().SetTime(50);
    EXPECT_EQ(P("Cook").basicValue, 1);
    EXPECT_NE(Buffs().FindBuff("t_duration"), nullptr);
    Clock().SetTime(30);
    EXPECT_EQ(deleted, 1);
    EXPECT_EQ(P("Cook").basicValue, 2);  // the interval ending on its last minute still applies
    EXPECT_EQ(Buffs().FindBuff("t_duration"), nullptr);
    // The saved entry has to go together with the live buff, or the next save would write an ended
    // buff back.
    for (const auto& s : Buffs().AllBuffSave) EXPECT_NE(s->ID, "t_duration");
    Clock().SetTime(600);
    EXPECT_EQ(P("Cook").basicValue, 2);
}

// However the time is cut up, 240 minutes at one application per 60 must give four applications,
// the one on the closing minute included, and no more when the clock runs past the end.
TEST_F(CoreTest, EveryIntervalABuffRunsAppliesItsLastIncluded) {
    // The hot spring: 4 hours, -5 fatigue each hour.
    const BuffData* spring = lifesim::GlobalData::ins->FindBuffData("buff_hot_spring");
    // These checks pin the authored numbers that the expected 4 * 5 rests on, so a change in the
    // data fails here and not as a puzzling total further down.
    ASSERT_NE(spring, nullptr);
    ASSERT_EQ(spring->duration, 240);
    ASSERT_EQ(spring->interval, 60);
    struct Case {
        const char* how;
        std::vector<int> advances;
    };
    // Each row adds up to at least 240 minutes. In the two-jump row, 150 covers two intervals and
    // leaves 30, and the jump of 300 counts only for the remaining 90, which gives the other two.
    const Case cases[] = {{"hour by hour", {60, 60, 60, 60}},
                          {"one action over the whole buff", {480}},
                          {"past its end in two jumps", {150, 300}},
                          {"minute by minute", std::vector<int>(300, 1)}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        // SetBasicValue takes a change, not a target, so the current value is subtracted to land
        // on 200 whatever the previous case left behind.
        P("Tire").SetBasicValue(200 - P("Tire").basicValue);
        P("Sleep").SetBasicValue(-P("Sleep").basicValue);  // sleepiness stays out of its caution
        Buffs().NewBuff(spring);
        for (int m : c.advances) Clock().SetTime(m);
        EXPECT_EQ(P("Tire").basicValue, 200 - 4 * 5);
        // The buff must also be gone before the next case, since NewBuff on a running one would
        // only restart its timers.
        EXPECT_EQ(Buffs().FindBuff("buff_hot_spring"), nullptr);
    }
}

// Without an interval each part applies once, at the start: Action goes from 100 to 110 and the
// Music gain rate from 100 to 150. At 60 minutes the extra value and the rate are taken back,
// while the basic value is not.
TEST_F(BuffRecords, ExpiredTimedBuffWithdrawsItsUnsavedParts) {
    auto& d = Make("t_extra",
                   {{"Action", BaseDataValueEnum::额外值, Const(10)},
                    {"Sleep", BaseDataValueEnum::基础值, Const(5)},
                    {"Music", BaseDataValueEnum::基础值收益率, Const(50)}},
                   -1, 60, true);
    Buffs().NewBuff(&d);
    EXPECT_EQ(P("Action").finalValue, 110);
    EXPECT_EQ(P("Music").addValueRate, 150);
    Clock().SetTime(60);
    EXPECT_EQ(P("Action").extraValue, 0);
    EXPECT_EQ(P("Music").addValueRate, 100);
    EXPECT_EQ(P("Sleep").basicValue, 6);  // 5 from the buff, 1 from the hour: a stored gain stays
}

TEST_F(CoreTest, PropertyBuffRunsOnlyWhileItsSourceIsInCaution) {
    // 干净 below 30: every hour 心情 -1 and 皮肤病 +1 (authored).
    auto& clean = P("Clean");
    clean.SetBasicValue(-60);  // 20
    ASSERT_TRUE(clean.ifInCautionStatus);
    // Two whole hours apply and 30 minutes are left on the count.
    Clock().SetTime(150);
    EXPECT_EQ(P("Mood").basicValue, 68);
    EXPECT_EQ(P("skin").basicValue, 2);
    clean.SetBasicValue(40);  // leaves caution: the count stops
    Clock().SetTime(600);
    EXPECT_EQ(P("skin").basicValue, 2);
    clean.SetBasicValue(-40);  // re-enters: counting restarts from 0, not from 30
    Clock().SetTime(50);
    // Had the earlier 30 minutes been kept, the count would be 80 by now and a third application
    // would show.
    EXPECT_EQ(P("skin").basicValue, 2);
    Clock().SetTime(10);
    EXPECT_EQ(P("skin").basicValue, 3);
}

// With neither interval nor duration, the source's changes trigger the buff. Three changes, the
// last to the extra value, take 2 each, so Cook goes from 100 to 94 regardless of the size or
// direction of each change.
TEST_F(BuffRecords, ChangeDrivenPropertyBuffAppliesItsWholeAmountEachTime) {
    auto& d = Make("t_onchange", {{"Cook", BaseDataValueEnum::基础值, Const(-2)}}, -1, -1, false,
                   BuffType::属性);
    P("Cook").SetBasicValue(100);
    auto b = Attach(d, "Talk");
    P("Talk").SetBasicValue(1);
    P("Talk").SetBasicValue(0);
    P("Talk").SetExtraValue(3);
    EXPECT_EQ(P("Cook").basicValue, 94);
    EXPECT_FALSE(P("Talk").ifInCautionStatus);  // in or out of caution alike
}

TEST_F(BuffRecords, LeavingCautionWithdrawsUnsavedPartsAndKeepsStoredOnes) {
    // Source: 便意 above 80. Amount from the curve at the source's value.
    auto& d = Make("t_urge",
                   {{"Talk", BaseDataValueEnum::基础值, Const(-1)},
                    {"Action", BaseDataValueEnum::总值百分比, Const(-10)}},
                   60, -1, false, BuffType::属性);
    auto b = Attach(d, "Shit");
    P("Shit").SetBasicValue(70);  // 90
    // Two intervals pass, so the -10 on the rate adds up to -20 and Talk loses 2.
    Clock().SetTime(120);
    EXPECT_EQ(P("Action").rate, 80);
    EXPECT_EQ(P("Talk").basicValue, 8);
    P("Shit").SetBasicValue(-50);
    // Both withdrawals of 10 come back at once: what is undone is the accumulated amount, not just
    // the last application.
    EXPECT_EQ(P("Action").rate, 100);
    EXPECT_EQ(P("Talk").basicValue, 8);
    EXPECT_FALSE(b->TimersRunning());
}

TEST_F(BuffRecords, PropertyBuffDurationEndsOneCautionPeriodOnly) {
    auto& d = Make("t_period", {{"Cook", BaseDataValueEnum::基础值, Const(1)}}, 60, 120, false,
                   BuffType::属性);
    auto b = Attach(d, "Shit");
    P("Shit").SetBasicValue(70);
    Clock().SetTime(60);
    Clock().SetTime(60);
    // The source is still in caution during this third hour, but the duration of 120 is used up,
    // so nothing is applied.
    Clock().SetTime(60);
    EXPECT_EQ(P("Cook").basicValue, 2);  // the second interval applies as the duration ends
    EXPECT_FALSE(b->TimersRunning());
    P("Shit").SetBasicValue(-70);
    P("Shit").SetBasicValue(70);  // a new caution period starts the timers again
    EXPECT_TRUE(b->TimersRunning());
    Clock().SetTime(60);
    EXPECT_EQ(P("Cook").basicValue, 3);
}

// Coffee changes a stored value (Sleep, -4) and an unsaved one (Action, +10 extra). A load must
// reapply only the second, because the saved Sleep already contains the loss.
TEST_F(CoreTest, TimedBuffsSurviveAReloadWithoutDoublingStoredChanges) {
    P("Sleep").SetBasicValue(10);
    const BuffData* coffee = lifesim::GlobalData::ins->FindBuffData("buff_coffee");
    ASSERT_NE(coffee, nullptr);
    Buffs().NewBuff(coffee);
    EXPECT_EQ(P("Sleep").basicValue, 6);
    EXPECT_EQ(P("Action").extraValue, 10);
    Clock().SetTime(50);
    SaveAndRestart();
    // The buff is looked up again because the restart rebuilds the game's objects.
    Buff* b = Buffs().FindBuff("buff_coffee");
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->saveData->durationTimer, 50);
    EXPECT_EQ(P("Action").extraValue, 10);  // rebuilt: extras are never saved
    EXPECT_EQ(P("Sleep").basicValue, 6);    // not taken off a second time
    SaveAndRestart();
    EXPECT_EQ(P("Sleep").basicValue, 6);
    // The restored 50 minutes count towards the duration: with these 130 the buff has run 180 and
    // ends.
    Clock().SetTime(130);
    EXPECT_EQ(Buffs().FindBuff("buff_coffee"), nullptr);
    EXPECT_EQ(P("Action").extraValue, 0);
    auto saved = ReadSlotJson("Buff.kvs");
    ASSERT_TRUE(saved["buff"].is_array());
}

// The value of Clean is saved, the progress of its hourly count is not. Fifty minutes before the
// save and fifty after therefore do not add up to an application.
TEST_F(CoreTest, PropertyBuffsRestartFromTheLoadedValues) {
    P("Clean").SetBasicValue(-60);
    Clock().SetTime(50);
    SaveAndRestart();
    EXPECT_TRUE(P("Clean").ifInCautionStatus);
    Clock().SetTime(50);  // the caution period restarted at the load
    EXPECT_EQ(P("skin").basicValue, 0);
    Clock().SetTime(10);
    EXPECT_EQ(P("skin").basicValue, 1);
}

// The file has to be in place before Start() loads it. Of its four entries, the unknown ID is kept
// but does not run, the one without an ID is dropped, and of the two with the same ID the first
// wins.
TEST_F(CoreUnstartedTest, UnknownAndDamagedBuffRecordsAreKeptOrDropped) {
    ExpectErrorLine("Buff.kvs");
    WriteSlotFile("Buff.kvs", R"({"buff": [
        {"ID": "buff_gone", "durationTimer": 5, "intervalTimer": 1},
        {"durationTimer": 3},
        {"ID": "buff_cold", "durationTimer": 100, "intervalTimer": 90},
        {"ID": "buff_cold", "durationTimer": 1, "intervalTimer": 1}]})");
    Start();
    EXPECT_TRUE(Logged("\"buff_gone\" is not defined"));
    EXPECT_TRUE(Logged("saved twice"));
    Buff* cold = Buffs().FindBuff("buff_cold");
    ASSERT_NE(cold, nullptr);
    // 90 comes from the first buff_cold entry; the duplicate would have given 1.
    EXPECT_EQ(cold->saveData->intervalTimer, 90);
    EXPECT_EQ(Buffs().FindBuff("buff_gone"), nullptr);
    Clock().SetTime(30);  // 120 minutes: 咽喉炎 +2, 免疫力低 +1
    EXPECT_EQ(P("throat").basicValue, 2);
    ASSERT_TRUE(game_->SaveGame());
    auto saved = ReadSlotJson("Buff.kvs")["buff"];
    ASSERT_EQ(saved.size(), 2u);
    EXPECT_EQ(saved[0]["ID"], "buff_gone");  // written back for a later version of the data
    EXPECT_EQ(saved[1]["ID"], "buff_cold");
}

// The object names a valid buff, yet nothing is taken from it, because the entries must come in an
// array. The game still starts.
TEST_F(CoreUnstartedTest, BuffFileOfTheWrongShapeLoadsNothing) {
    ExpectErrorLine("Buff.kvs");
    WriteSlotFile("Buff.kvs", R"({"buff": {"ID": "buff_cold"}})");
    Start();
    EXPECT_TRUE(Logged("not a list"));
    EXPECT_EQ(Buffs().FindBuff("buff_cold"), nullptr);
}

}  // namespace
