// The clock's written order: each table runs in its order, whatever order its slots were
// subscribed in, inside the clock's own event order.
#include <gtest/gtest.h>

#include <iostream>
#include <string>
#include <vector>

#include "CoreTestSupport.h"
#include "core/TickOrder.h"

namespace {

using lifesim::GameTime;
using lifesim::TickOrder;

class TickOrderTest : public coretest::CoreTest {
protected:
    std::vector<engine::Subscription> subs;
    std::vector<std::string> log;
};

TEST_F(TickOrderTest, TheDailyTickRunsItsTableInOrder) {
    // Subscribed the wrong way round, and the event's own listener before all of them.
    subs.push_back(GameTime::EventForPerDay.Add([this] { log.push_back("EventForPerDay"); }));
    for (std::size_t i = lifesim::kDailyOrder.size(); i-- > 0;)
        subs.push_back(TickOrder::Daily(static_cast<lifesim::DailyWork>(i)).Add([this, i] {
            log.push_back(std::string(lifesim::kDailyOrder[i]));
        }));
    Clock().SetTime(1440);
    std::cout << "daily order:";
    for (const auto& name : log) std::cout << " " << name << ";";
    std::cout << "\n";
    std::vector<std::string> expected(lifesim::kDailyOrder.begin(), lifesim::kDailyOrder.end());
    expected.push_back("EventForPerDay");
    EXPECT_EQ(log, expected);
}

TEST_F(TickOrderTest, EveryTableRunsWithItsEventInTheClocksOrder) {
    auto probe = [this](std::string name) {
        return [this, name](auto...) { log.push_back(name); };
    };
    // Later slots first, and the last slot's second listener before its first.
    subs.push_back(TickOrder::Minute(lifesim::MinuteWork::internetCafe).Add(probe("café 1")));
    subs.push_back(TickOrder::Minute(lifesim::MinuteWork::internetCafe).Add(probe("café 2")));
    subs.push_back(TickOrder::Minute(lifesim::MinuteWork::itemUseIntervals).Add(probe("items")));
    subs.push_back(TickOrder::Minute(lifesim::MinuteWork::buffs).Add(probe("buffs")));
    subs.push_back(TickOrder::Hourly(lifesim::HourlyWork::petsRoom).Add(probe("pets' room")));
    subs.push_back(TickOrder::Hourly(lifesim::HourlyWork::inspiration).Add(probe("inspiration")));
    subs.push_back(TickOrder::Daily(lifesim::DailyWork::achievements).Add(probe("achievements")));
    subs.push_back(TickOrder::Daily(lifesim::DailyWork::ageing).Add(probe("ageing")));
    subs.push_back(GameTime::Event1.Add(probe("Event1")));
    subs.push_back(GameTime::Event2.Add(probe("Event2")));
    subs.push_back(GameTime::EventForPerDay.Add(probe("EventForPerDay")));
    subs.push_back(GameTime::Event1For60m.Add(probe("Event1For60m")));
    subs.push_back(GameTime::Event3For60m.Add(probe("Event3For60m")));
    Clock().SetTime(1440);
    const std::vector<std::string> expected = {
        "Event1",      "buffs",      "items",        "café 1",         "café 2",
        "Event2",      "ageing",     "achievements", "EventForPerDay", "Event1For60m",
        "inspiration", "pets' room", "Event3For60m"};
    EXPECT_EQ(log, expected);

    // The game's end drops every slot's listeners with the clock's.
    game_->EndGame();
    EXPECT_TRUE(TickOrder::Minute(lifesim::MinuteWork::internetCafe).Empty());
    EXPECT_TRUE(TickOrder::Hourly(lifesim::HourlyWork::petsRoom).Empty());
    EXPECT_TRUE(TickOrder::Daily(lifesim::DailyWork::ageing).Empty());
}

}  // namespace
