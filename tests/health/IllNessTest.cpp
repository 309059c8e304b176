// One illness record on its own: levels, Set's bounds and events, the hourly worsening.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/TickOrder.h"
#include "health/IllNess.h"

using lifesim::CharacterIllData;
using lifesim::IllDataBase;
using lifesim::IllForSave;
using lifesim::IllLevel;
using lifesim::IllNess;
using lifesim::TickOrder;

namespace {

// A step of 100 per level and a cap of 999 keep the arithmetic below easy to follow. The tests
// hand IllNess the address of this record, so it has to stay in scope as long as the illness does.
IllDataBase Record() {
    IllDataBase d;
    d.ID = "ill_test";
    d.dataName = "测试病";
    d.illValue = 100;
    d.maxValue = 999;
    return d;
}

// Records the order of the four events.
struct Events {
    std::vector<std::string> seen;
    std::vector<engine::Subscription> subs;
    // The listeners capture this, so the recorder must stay where it was built; a copy or a move
    // would leave them writing to the old object.
    explicit Events(IllNess& i) {
        subs.push_back(i.GetIlledEvent.Add([this] { seen.push_back("illed"); }));
        subs.push_back(i.InIllLevelChangeEvent.Add([this] { seen.push_back("level"); }));
        subs.push_back(i.IllCuredEvent.Add([this] { seen.push_back("cured"); }));
        subs.push_back(i.ValueChangeEvent.Add([this] { seen.push_back("value"); }));
    }
};

}  // namespace

TEST(IllNess, LevelIsWholeStepsCappedAtSevere) {
    struct Case {
        int value;
        IllLevel level;
    };
    // The level is the value divided by the step, without the remainder and capped at 4: 399 / 100
    // gives 3, while 999 / 100 gives 9 and still counts as 重症.
    const Case cases[] = {{0, IllLevel::无},     {99, IllLevel::无},    {100, IllLevel::初期},
                          {250, IllLevel::中期}, {399, IllLevel::后期}, {400, IllLevel::重症},
                          {999, IllLevel::重症}};
    for (const auto& c : cases) EXPECT_EQ(IllNess::LevelOf(c.value, 100), c.level) << c.value;
    EXPECT_EQ(IllNess::ValueFormula(950, 100, 999), 999);
    EXPECT_EQ(IllNess::ValueFormula(5, -10, 999), 0);
}

TEST(IllNess, SetKeepsBoundsAndRaisesItsEventsInOrder) {
    const IllDataBase d = Record();
    struct Case {
        int from, delta, to;
        std::vector<std::string> events;
        bool listening;
    };
    // Crossing 100 upwards raises both illed and level, but falling below it raises cured without
    // level. From 950, +100 is cut to 999 and the level stays severe, so value is the one event
    // left.
    const Case cases[] = {
        {90, 20, 110, {"illed", "level", "value"}, true},
        {110, -20, 90, {"cured", "value"}, false},
        {950, 100, 999, {"value"}, true},
        {5, -10, 0, {"value"}, false},
        {150, 100, 250, {"level", "value"}, true},
        {40, 0, 40, {}, false},  // a zero delta does nothing at all
    };
    for (const auto& c : cases) {
        IllNess ill(CharacterIllData{&d, 0});
        ill.Begin(IllForSave{c.from, 25});
        // Subscribed after Begin, so the list holds what Set raises and nothing from loading.
        Events ev(ill);
        ill.Set(c.delta);
        EXPECT_EQ(ill.ill.value, c.to) << c.from << "+" << c.delta;
        EXPECT_EQ(ev.seen, c.events) << c.from << "+" << c.delta;
        EXPECT_EQ(ill.Listening(), c.listening) << c.from << "+" << c.delta;
    }
}

TEST(IllNess, CuringDropsTheGatheredMinutes) {
    const IllDataBase d = Record();
    IllNess ill(CharacterIllData{&d, 0});
    ill.Begin(IllForSave{110, 0});
    // Forty minutes are short of a full hour, so they are gathered and the value stays at 110.
    TickOrder::RunMinute(40);
    EXPECT_EQ(ill.ill.illTimerInIll, 40);
    ill.Set(-20);
    EXPECT_EQ(ill.ill.illTimerInIll, 0);
    TickOrder::RunMinute(120);  // well: no worsening
    EXPECT_EQ(ill.ill.value, 90);
    EXPECT_EQ(ill.ill.illTimerInIll, 0);
}

TEST(IllNess, WorsensEachHourByItsWholeSteps) {
    const IllDataBase d = Record();
    struct Case {
        int from;
        std::vector<int> advances;
        int value, gathered;
    };
    // 150 minutes from 250 are two full hours at 2 steps, +4, with 30 minutes left over. 30 and 31
    // make 61: one hour, +2, and 1 minute left.
    const Case cases[] = {
        {250, {60}, 252, 0},     {250, {150}, 254, 30}, {250, {30, 29}, 250, 59},
        {250, {30, 31}, 252, 1}, {900, {60}, 909, 0},  // severe stays level 4, the worsening keeps
                                                       // growing
        {995, {60}, 999, 0},                           // stops at maxValue
        {100, {600}, 110, 0},  // one step per hour, counted on the value at the advance
        {99, {600}, 99, 0},    // not ill: nothing gathers
    };
    for (const auto& c : cases) {
        IllNess ill(CharacterIllData{&d, 0});
        ill.Begin(IllForSave{c.from, 0});
        // Run as separate advances, so that minutes gathered in one must carry over into the next.
        for (int m : c.advances) TickOrder::RunMinute(m);
        EXPECT_EQ(ill.ill.value, c.value) << c.from;
        EXPECT_EQ(ill.ill.illTimerInIll, c.gathered) << c.from;
    }
}

TEST(IllNess, FallingIllStartsTheWorseningAndLoadingKeepsIt) {
    const IllDataBase d = Record();
    IllNess ill(CharacterIllData{&d, 0});
    ill.Begin(IllForSave{90, 0});
    TickOrder::RunMinute(60);
    EXPECT_EQ(ill.ill.value, 90);
    ill.Set(20);
    TickOrder::RunMinute(60);
    // 90 + 20 makes 110, and the hour after it adds one step: 111. The hour spent at 90 left
    // nothing behind.
    EXPECT_EQ(ill.ill.value, 111);

    // A loaded ill record listens at once and goes on with its gathered minutes.
    IllNess loaded(CharacterIllData{&d, 0});
    loaded.Begin(IllForSave{300, 50});
    EXPECT_EQ(loaded.level, IllLevel::后期);
    EXPECT_EQ(loaded.initialLoadValue, 300);
    TickOrder::RunMinute(10);
    // The 50 loaded minutes and these 10 complete an hour, which adds the 3 steps of 300.
    EXPECT_EQ(loaded.ill.value, 303);
}
