// The slots of the clock's written order.
#include "core/TickOrder.h"

namespace lifesim {

namespace {
// Holds one listener list per slot and raises them in index order. The arrays take their length
// from the name tables, and the accessors index them by enumerator without a check, so an
// enumerator added without its name would reach past the end.
std::array<engine::Event<int>, kMinuteOrder.size()> g_minute;
std::array<engine::Event<int>, kHourlyOrder.size()> g_hourly;
std::array<engine::Event<>, kDailyOrder.size()> g_daily;
}  // namespace

engine::Event<int>& TickOrder::Minute(MinuteWork slot) {
    return g_minute[static_cast<std::size_t>(slot)];
}
engine::Event<int>& TickOrder::Hourly(HourlyWork slot) {
    return g_hourly[static_cast<std::size_t>(slot)];
}
engine::Event<>& TickOrder::Daily(DailyWork slot) {
    return g_daily[static_cast<std::size_t>(slot)];
}

void TickOrder::RunMinute(int minutes) {
    for (const auto& slot : g_minute) slot.Raise(minutes);
}
void TickOrder::RunHourly(int hours) {
    for (const auto& slot : g_hourly) slot.Raise(hours);
}
void TickOrder::RunDaily() {
    for (const auto& slot : g_daily) slot.Raise();
}

void TickOrder::Clear() {
    // Empties the lists but keeps the slots, so new listeners can subscribe afterwards.
    for (auto& slot : g_minute) slot.Clear();
    for (auto& slot : g_hourly) slot.Clear();
    for (auto& slot : g_daily) slot.Clear();
}

}  // namespace lifesim
