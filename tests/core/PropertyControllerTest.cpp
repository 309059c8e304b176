// The property controller on the real data: the 33 fields, lookups, checks and their warning
// texts, part dispatch, influences, the hourly drain, sleepiness and inspiration.
#include <gtest/gtest.h>

#include <set>

#include "CoreTestSupport.h"
#include "engine/Random.h"

namespace {

using coretest::CoreTest;
using lifesim::BaseDataValueEnum;
using lifesim::MyMathSymbol;
using lifesim::PropertyController;

// Drives the property controller inside a running game that the CoreTest fixture starts from the
// real data. Tests change values by signed differences, on a property itself or through the
// controller's static functions, and then look at what follows: influences on other properties,
// warnings, clock work and the saved file. Those static functions act on the current game's
// controller, so they depend on a game being in progress. Time moves in two ways, RunSeconds for
// real time and SetTime for skipped minutes, and they do not set off the same work.
TEST_F(CoreTest, FieldsFollowTheFixedOrderWithTheirNames) {
    ASSERT_EQ(PC().AllProperty.size(), 33u);
    EXPECT_EQ(PC().AllProperty.front().get(), PC().Action);
    EXPECT_EQ(PC().AllProperty[5].get(), PC().Money);
    EXPECT_EQ(PC().AllProperty.back().get(), PC().lumbar);
    std::set<std::string> names;
    for (std::size_t i = 0; i < 33; ++i) {
        // FieldNames and AllProperty run in parallel, with Money at index 5 in both, so a field
        // added to one must be added to the other at the same place.
        EXPECT_EQ(PC().AllProperty[i]->ID(), PropertyController::FieldNames[i]);
        names.insert(PC().AllProperty[i]->Record().dataName);
    }
    // pNames holds the same 33 display names (in its own order).
    EXPECT_EQ(names, std::set<std::string>(PropertyController::pNames.begin(),
                                           PropertyController::pNames.end()));
    EXPECT_STREQ(PropertyController::pNames[1], "干净");
    EXPECT_STREQ(PropertyController::pNames[16], "心情");
}

TEST_F(CoreTest, NewGameStartsFromTheInitialValuesAndInfluences) {
    EXPECT_EQ(P("Money").finalValue, 500);
    EXPECT_EQ(P("Action").finalValue, 100);
    EXPECT_EQ(P("Mood").finalValue, 70);
    EXPECT_EQ(P("immunity").finalValue, 30);
    // 体力上限 100 caps 体力 at 100 although the record allows 999.
    EXPECT_EQ(P("Action").maxVal, 100);
    // Talent 10 leaves gain rates at 100 %.
    EXPECT_EQ(P("Music").addValueRate, 100);
    EXPECT_EQ(P("Strength").addValueRate, 100);
    // 心情 70 lifts inspiration gains by 12 %.
    EXPECT_EQ(P("Inspiration").addValueRate, 112);
    // No authored initial value may lie on the caution side of its limit, or a new game would open
    // with a caution already set.
    for (auto& p : PC().AllProperty) EXPECT_FALSE(p->ifInCautionStatus) << p->ID();
}

TEST_F(CoreTest, MoneyCheckAndItsWarning) {
    EXPECT_TRUE(PropertyController::JudgeIfHaveEnoughMoney(500));
    // The amount is a difference: 500 - 400 leaves 100, which still meets a need of exactly 100.
    // The next step to 99 is the first to fail and so the one that warns.
    PropertyController::SetMoney(-400);
    EXPECT_TRUE(PropertyController::JudgeIfHaveEnoughMoney(100));
    PropertyController::SetMoney(-1);
    EXPECT_FALSE(PropertyController::JudgeIfHaveEnoughMoney(100));
    EXPECT_EQ(Warnings(), std::vector<std::string>{"需要金钱≥100\n当前值：99"});
}

TEST_F(CoreTest, ValueChecksWarnOnlyWhenAsked) {
    // Leaves 100 - 96 = 4, which fails a need of 10 and meets a need of 4 further down.
    P("Action").SetBasicValue(-96);
    EXPECT_FALSE(PropertyController::JudgeIfHaveEnoughValue(PC().Action, 10, false));
    EXPECT_FALSE(PropertyController::JudgeIfHaveEnoughValue(Rec("Action"),
                                                            MyMathSymbol::greaterEqual, 10, false));
    EXPECT_TRUE(Warnings().empty());
    EXPECT_FALSE(PropertyController::JudgeIfHaveEnoughValue(PC().Action, 10, true));
    EXPECT_FALSE(PropertyController::JudgeIfHaveEnoughValue(Rec("Mood"), MyMathSymbol::greaterEqual,
                                                            80, true));
    EXPECT_TRUE(
        PropertyController::JudgeIfHaveEnoughValue(Rec("Mood"), MyMathSymbol::less, 80, true));
    // Exactly the needed value is enough, and says nothing.
    EXPECT_TRUE(PropertyController::JudgeIfHaveEnoughValue(PC().Action, 4, true));
    EXPECT_TRUE(PropertyController::JudgeIfHaveEnoughValue(Rec("Action"), 4, true));
    // The two failed checks that asked for a warning appear in call order. The form without a
    // symbol writes the need after a colon, the form with one writes the symbol before the number.
    EXPECT_EQ(Warnings(),
              (std::vector<std::string>{"需要体力：10\n当前值：4", "需要心情≥80\n当前值：70"}));
}

TEST_F(CoreTest, SetDispatchesByPart) {
    struct Case {
        BaseDataValueEnum part;
        // Here rate stands for the property's rate and gain for its addValueRate, both in percent
        // with 100 as neutral.
        int basic, extra, rate, gain, max, min;
    };
    // Music starts at basic 0, bounds 0..9999.
    const Case cases[] = {
        {BaseDataValueEnum::当前值, 0, 0, 100, 100, 9999, 0},
        {BaseDataValueEnum::基础值, 5, 0, 100, 100, 9999, 0},
        {BaseDataValueEnum::额外值, 0, 5, 100, 100, 9999, 0},
        {BaseDataValueEnum::总值百分比, 0, 0, 105, 100, 9999, 0},
        {BaseDataValueEnum::基础值收益率, 0, 0, 100, 105, 9999, 0},
        {BaseDataValueEnum::最大值, 0, 0, 100, 100, 10004, 0},
        {BaseDataValueEnum::最小值, 0, 0, 100, 100, 9999, 5},
    };
    // Each row adds 5 to one part and checks the other parts too, so a value sent to the wrong
    // part shows up. The first row expects no change at all: the current value is derived and
    // cannot be set.
    for (const auto& c : cases) {
        SCOPED_TRACE(lifesim::BaseDataValueName(c.part));
        // Set adds to what is there, so every row needs a new game to start from the same
        // defaults.
        Restart();
        auto& m = P("Music");
        PropertyController::Set(5, &m, c.part);
        EXPECT_EQ(m.basicValue, c.basic);
        EXPECT_EQ(m.extraValue, c.extra);
        EXPECT_EQ(m.rate, c.rate);
        EXPECT_EQ(m.addValueRate, c.gain);
        EXPECT_EQ(m.maxVal, c.max);
        EXPECT_EQ(m.minVal, c.min);
    }
}

TEST_F(CoreTest, LookupsFallBackToTheFirstPropertyAndWarnWithoutAController) {
    // A record that belongs to no property. The lookup answers with the first property instead of
    // null, so a caller cannot tell from the result that nothing matched.
    lifesim::PropertyDataBase stranger;
    EXPECT_EQ(PropertyController::GetProperty(&stranger), PC().Action);
    EXPECT_EQ(PropertyController::GetProperty(Rec("lumbar")), PC().lumbar);
    EXPECT_EQ(PropertyController::Format(PC().Money, 50), "金钱+50");
    std::vector<lifesim::PComVals> vals(2);
    vals[1].property = const_cast<lifesim::PropertyDataBase*>(Rec("Money"));
    EXPECT_EQ(PropertyController::GetPropertyDataIndex(PC().Money, vals), 1);
    // Mood is not in the list, yet the answer is 0, the same as for a match in the first place.
    EXPECT_EQ(PropertyController::GetPropertyDataIndex(PC().Mood, vals), 0);

    // From here on there is no controller, and the calls must answer with null, false or 0 instead
    // of reaching into a finished game.
    game_->EndGame();
    EXPECT_EQ(PropertyController::GetProperty(Rec("Money")), nullptr);
    EXPECT_FALSE(PropertyController::JudgeIfHaveEnoughMoney(1));
    PropertyController::SetMoney(5);
    // One warning each from the lookup, the money check and SetMoney.
    EXPECT_EQ(Warnings(), std::vector<std::string>(3, PropertyController::BrokenWarning));
    EXPECT_EQ(PropertyController::VoiceForMusic(100), 0.0f);
}

TEST_F(CoreTest, InfluencesApplyOnlyTheirDifference) {
    auto& action = P("Action");
    P("MaxAction").SetBasicValue(20);
    EXPECT_EQ(action.maxVal, 120);
    // 100 + 50 would be 150, but the raised upper bound cuts it to 120.
    action.SetBasicValue(50);
    EXPECT_EQ(action.basicValue, 120);

    // 疲劳 over 300 lowers the stamina rate; only differences move it.
    auto& tire = P("Tire");
    tire.SetBasicValue(400);
    EXPECT_EQ(action.rate, 90);
    // Fatigue is now 500 and the influence grows from -10 to -25, so the rate moves by the
    // difference of -15, from 90 to 75.
    tire.SetBasicValue(100);
    EXPECT_EQ(action.rate, 75);
    action.SetRate(5);  // another modifier stays when the influence moves
    // Fatigue falls to 0 and the influence gives its 25 back: 75 + 5 + 25 = 105. Setting the rate
    // anew from 100 would lose the 5 of the other modifier.
    tire.SetBasicValue(-500);
    EXPECT_EQ(action.rate, 105);
    // The field applied remembers what this influence has put into its target so far, which is
    // what the next difference is taken from.
    EXPECT_EQ(tire.InflencePropertyList.at(0).applied, 0);

    P("BrainTalent").SetBasicValue(50);  // talent 60: +50 % on five skills
    for (const char* f : {"Music", "Develop", "VideoClip", "Talk", "Manage"})
        EXPECT_EQ(P(f).addValueRate, 150) << f;
    // The gain is scaled before it is stored: 10 at 150 % adds 15.
    P("Music").SetBasicValue(10);
    EXPECT_EQ(P("Music").basicValue, 15);
}

TEST_F(CoreTest, NaturalDrainFollowsOnlyRealTime) {
    // 90 real seconds move the clock by 90 minutes, which holds one whole hour, so the drain has
    // run once: Action loses 2 from 100.
    RunSeconds(90);
    EXPECT_EQ(lifesim::GameTime::AllMinute, 480 + 90);
    EXPECT_EQ(P("Action").basicValue, 98);
    EXPECT_EQ(P("Clean").basicValue, 79);
    EXPECT_EQ(P("Tire").basicValue, 1);
    Clock().SetTime(300);  // time skipped by an action drains nothing
    EXPECT_EQ(P("Action").basicValue, 98);
    EXPECT_EQ(P("Clean").basicValue, 79);
}

TEST_F(CoreTest, SleepinessRisesOncePerHour) {
    PC().StartSleepEvent();
    // The second start must not subscribe again, or every hour would count twice.
    PC().StartSleepEvent();
    EXPECT_EQ(lifesim::GameTime::SleepTimerEvent.Count(), 1u);
    Clock().SetTime(60);
    EXPECT_EQ(P("Sleep").finalValue, 1);
    // 150 minutes give two hours, taking the value from 1 to 3, and leave 30 minutes over.
    Clock().SetTime(150);  // two whole hours, 30 minutes carried
    EXPECT_EQ(P("Sleep").finalValue, 3);
    EXPECT_EQ(Clock().Nature60M_SleepTimer, 30);
    PC().StopSleepEvent();  // an action that must not make the character sleepier
    Clock().SetTime(120);
    EXPECT_EQ(P("Sleep").finalValue, 3);
    PC().StartSleepEvent();
    // The 30 minutes left over are still there after the pause, so another 30 complete an hour.
    Clock().SetTime(30);
    EXPECT_EQ(P("Sleep").finalValue, 4);
}

TEST_F(CoreTest, InspirationDrawsOncePerHourOfTheTick) {
    auto& insp = P("Inspiration");
    insp.SetAddValueRate(-12);  // back to 100 % so the draws add as they are
    // Seeding twice with the same number lets the test make the draws itself and then compare. The
    // sums agree only if RandomInspiration takes one draw per hour, in the same way, from the same
    // source.
    engine_->Rng().Seed(99);
    int expected = 0;
    for (int i = 0; i < 3; ++i) expected += PC().RandomIspFormat(0);
    engine_->Rng().Seed(99);
    PC().RandomInspiration(3);
    EXPECT_EQ(insp.basicValue, expected);

    // Deep depression leaves nothing to draw: the range collapses to 0.
    P("depression").SetBasicValue(600);
    for (int i = 0; i < 20; ++i) EXPECT_EQ(PC().RandomIspFormat(P("depression").finalValue), 0);
    // Every draw of a well character stays within the authored range.
    for (int i = 0; i < 200; ++i) {
        int d = PC().RandomIspFormat(0);
        ASSERT_GE(d, 0);
        ASSERT_LE(d, 3);
    }
}

TEST_F(CoreTest, SingingFactor) {
    P("Voice").SetBasicValue(490);  // 500
    EXPECT_NEAR(PropertyController::VoiceForMusic(200), 200.0f, 0.01f);
    // The extra part has no bounds, so the voice falls to 500 - 600 = -100. The factor stops at 0
    // and does not turn the result negative.
    P("Voice").SetExtraValue(-600);
    EXPECT_EQ(PropertyController::VoiceForMusic(200), 0.0f);
}

TEST_F(CoreTest, PropertiesRoundTripThroughTheirFile) {
    PropertyController::SetMoney(1234);
    P("Tire").SetBasicValue(350);
    P("Cook").SetExtraValue(40);  // never saved
    SaveAndRestart();
    // 500 + 1234 = 1734.
    EXPECT_EQ(P("Money").basicValue, 1734);
    EXPECT_EQ(P("Tire").basicValue, 350);
    EXPECT_EQ(P("Cook").extraValue, 0);
    EXPECT_EQ(P("Action").rate, 95);  // the fatigue influence is rebuilt from the loaded value
    // The file holds one number per property and no caution flag, so the flag has to be worked out
    // again on loading.
    EXPECT_TRUE(P("Tire").ifInCautionStatus);
    auto saved = ReadSlotJson("Property.kvs");
    EXPECT_EQ(saved["Money"], 1734);
    EXPECT_EQ(saved.size(), 33u);
}

TEST_F(CoreTest, DamagedPropertyFileKeepsTheGoodValues) {
    ExpectErrorLine("Property.kvs");
    // The damaged file is put in place between two games, so the second start is the one that
    // reads it.
    game_->EndGame();
    WriteSlotFile("Property.kvs", R"({"Money": "lots", "Mood": 12, "Tire": 1.5})");
    Start();
    // A text and a fraction both count as unusable, so Money and Tire go back to their initial
    // values 500 and 0, while Mood keeps its saved 12. One bad entry does not reject the file.
    EXPECT_EQ(P("Money").basicValue, 500);
    EXPECT_EQ(P("Mood").basicValue, 12);
    // A loaded value is tested against its caution limit without waiting for a change.
    EXPECT_TRUE(P("Mood").ifInCautionStatus);
    EXPECT_EQ(P("Tire").basicValue, 0);
    EXPECT_TRUE(Logged("Property.kvs: Money: expected a whole number"));
    EXPECT_TRUE(Logged("Property.kvs: Tire: expected a whole number"));
}

}  // namespace
