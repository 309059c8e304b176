// A game day of courier work in town: the takeout slot of the minute advance run 1,440 times with
// an order offered every minute (each with its route estimate, row event and countdown), the
// oldest ones running out after their half hour. Budget: at least 1 M game minutes per CPU second.
#include <benchmark/benchmark.h>

#include "BenchGame.h"
#include "core/GameTime.h"
#include "core/TickOrder.h"
#include "takeout/TakeoutController.h"

namespace {

void BM_TakeoutGameDayInTown(benchmark::State& state) {
    bench::BenchGame game("133700000000000091");
    engine::Engine& e = game.Game().Engine();
    if (!e.scenes().Load("Village1")) std::abort();
    for (int i = 0; i < 3; ++i) e.Step(1.0f / 60);
    auto& c = *lifesim::TakeoutController::ins;
    lifesim::TakeoutControllerSo rules = *c.so;
    for (auto& r : rules.randomOrderUpdates) r.ramdomRatePerMinuteUpdate = 1.0f;
    c.so = &rules;
    lifesim::TakeoutController::SetSignUpStutas(lifesim::SignUpStutas::yes);
    lifesim::TakeoutController::StartUpdateOrder();
    auto& slot = lifesim::TickOrder::Minute(lifesim::MinuteWork::takeout);
    std::size_t live = 0;
    for (auto _ : state) {
        for (int m = 0; m < 1440; ++m) {
            lifesim::GameTime::hour = m / 60;
            slot.Raise(1);
        }
        live = c.save.orders.size();
    }
    state.counters["game_minutes_per_s"] =
        benchmark::Counter(1440.0, benchmark::Counter::kIsIterationInvariantRate);
    state.counters["orders_open"] = static_cast<double>(live);
}
BENCHMARK(BM_TakeoutGameDayInTown)->Unit(benchmark::kMillisecond);

}  // namespace
