// The written order of the work that follows the clock: what runs on the minute advance, on the
// hourly tick and on the daily tick, and in which order. A subsystem takes its slot here instead
// of listening to the clock's events directly, so the order never depends on who subscribed
// first; within one slot, listeners run in the order they subscribed.
//
// The clock runs each table as part of raising its event: the minute table with Event2, the
// hourly table with Event3For60m, the daily table with EventForPerDay, each before the event's
// own listeners (the displays). The events, their names and their raising order are unchanged.
#pragma once

#include <array>
#include <cstddef>
#include <string_view>

#include "engine/Event.h"

namespace lifesim {

// The enumerators' order is the running order.
enum class MinuteWork : int {
    buffs,
    illness,
    itemUseIntervals,  // the item spoiling the player notices: use intervals count minutes
    streaming,
    takeout,
    passersBy,
    pets,
    internetCafe,
};
inline constexpr std::array<std::string_view, 8> kMinuteOrder = {
    "buffs",      "illness", "item use intervals", "streaming", "takeout",
    "passers-by", "pets",    "internet café"};

enum class HourlyWork : int {
    inspiration,
    itemQuality,  // perishable items lose quality by the hour
    houseCleanliness,
    gameBoosting,
    petsRoom,
    lighting,  // the scene's lighting scenario for the new hour
};
inline constexpr std::array<std::string_view, 6> kHourlyOrder = {
    "inspiration", "item quality", "house cleanliness", "game boosting", "pets' room", "lighting"};

enum class DailyWork : int {
    ageing,
    guilds,
    videos,
    musicSales,
    videoGames,
    gameBoosting,  // the day's new orders, after the games' popularity moved
    stocks,
    bank,
    fundraising,
    rentAndPrices,
    groupChat,
    achievements,
};
inline constexpr std::array<std::string_view, 12> kDailyOrder = {
    "ageing", "guilds", "videos",      "music sales",     "video games", "game boosting",
    "stocks", "bank",   "fundraising", "rent and prices", "group chat",  "achievements"};

class TickOrder {
public:
    // The listener list of one slot (minutes added / whole hours / nothing).
    static engine::Event<int>& Minute(MinuteWork slot);
    static engine::Event<int>& Hourly(HourlyWork slot);
    static engine::Event<>& Daily(DailyWork slot);

    // Runs every slot of a table in its order; the clock calls these.
    static void RunMinute(int minutes);
    static void RunHourly(int hours);
    static void RunDaily();

    // Drops every listener of every slot (the game is torn down).
    static void Clear();
};

}  // namespace lifesim
