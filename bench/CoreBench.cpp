// Cost of the character core's clock: one game year of minute advances with the property
// controller, buffs and clock listeners live, and the cost of one minute.
#include <benchmark/benchmark.h>

#include "BenchGame.h"
#include "core/BuffController.h"
#include "core/GameTime.h"
#include "core/GlobalData.h"
#include "core/PropertyController.h"

namespace {

// A fresh game with a few timed buffs running.
class BenchGame : public bench::BenchGame {
public:
    BenchGame() : bench::BenchGame("133700000000000001") {
        for (const char* id : {"buff_hot_spring", "buff_cold", "buff_coffee"})
            lifesim::BuffController::ins->NewBuff(lifesim::GlobalData::ins->FindBuffData(id));
    }
    // Keeps the character alive and out of the extremes, as eating and sleeping would.
    void Care() {
        auto* pc = lifesim::PropertyController::Property;
        pc->Action->SetBasicValue(100);
        pc->Sleep->SetBasicValue(-24);
        pc->Tire->SetBasicValue(-100);
        pc->Clean->SetBasicValue(30);
        pc->Mood->SetBasicValue(10);
    }
};

// 518,400 minutes, each through SetTime(1), plus the natural drain every 60, as the real-time
// path does it.
void BM_GameYear(benchmark::State& state) {
    BenchGame game;
    auto* clock = lifesim::GameTime::TimeForTheGame;
    for (auto _ : state) {
        for (int day = 0; day < 360; ++day) {
            for (int m = 1; m <= 1440; ++m) {
                clock->SetTime(1);
                if (m % 60 == 0) lifesim::PropertyController::PropertyChangeIn60M();
            }
            game.Care();
        }
    }
    state.counters["game_minutes_per_s"] = benchmark::Counter(
        518400.0 * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_GameYear)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_SetTimeOneMinute(benchmark::State& state) {
    BenchGame game;
    auto* clock = lifesim::GameTime::TimeForTheGame;
    long long n = 0;
    for (auto _ : state) {
        clock->SetTime(1);
        if (++n % 1440 == 0) game.Care();
    }
}
BENCHMARK(BM_SetTimeOneMinute);

}  // namespace
