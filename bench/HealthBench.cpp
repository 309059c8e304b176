// A game year with every illness active and worsening by the hour, 60 perishables counting down
// in the bag, and the treatments a player would take to keep the illnesses in check.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "BenchGame.h"
#include "core/GameTime.h"
#include "core/PropertyController.h"
#include "health/Hospital.h"
#include "health/IllNess.h"
#include "items/GamePropsController.h"

namespace {

using lifesim::GamePropsController;
using lifesim::IllNessController;

class HealthBenchGame : public bench::BenchGame {
public:
    HealthBenchGame() : bench::BenchGame("133700000000000003") {
        for (int i = 0; i < 60; ++i)
            Buy(bench::kPerishables[i % std::size(bench::kPerishables)], 1);
        MakeIll();
    }

    // Every illness between its first and its severe stage, through its property as the game's
    // actions raise them.
    static void MakeIll() {
        int k = 0;
        for (const auto& ill : IllNessController::ins->AllIll) {
            const int want = 150 + 30 * (k++);
            auto* p = lifesim::PropertyController::GetPropertyByField(ill->Data().propertyId);
            p->SetBasicValue(want - p->finalValue);
        }
    }

    // A day's care: eating, sleeping, and a visit to the doctors that brings every illness back
    // to its early stage, so all ten keep worsening; spoiled food is replaced.
    void Care() {
        KeepAliveAndRestock();
        MakeIll();
    }
};

// 518,400 minutes, each through SetTime(1), plus the natural drain every 60.
void BM_GameYearWithIllnesses(benchmark::State& state) {
    HealthBenchGame game;
    state.counters["owned_perishables"] =
        static_cast<double>(GamePropsController::allOwnedProps.size());
    auto* clock = lifesim::GameTime::TimeForTheGame;
    long long illMinutes = 0, perishableMinutes = 0;
    for (auto _ : state) {
        for (int day = 0; day < 360; ++day) {
            for (int m = 1; m <= 1440; ++m) {
                clock->SetTime(1);
                if (m % 60 == 0) lifesim::PropertyController::PropertyChangeIn60M();
            }
            for (const auto& ill : IllNessController::ins->AllIll)
                illMinutes += ill->Listening() ? 1440 : 0;
            for (const auto& rec : GamePropsController::allOwnedProps)
                perishableMinutes += rec->ListensQualityPeriod() ? 1440 : 0;
            game.Care();
        }
    }
    const double minutes = 518400.0 * static_cast<double>(state.iterations());
    state.counters["game_minutes_per_s"] = benchmark::Counter(minutes, benchmark::Counter::kIsRate);
    state.counters["pass_outs"] = lifesim::PassOut::Count();
    state.counters["live_illnesses"] = static_cast<double>(illMinutes) / minutes;
    state.counters["live_perishables"] = static_cast<double>(perishableMinutes) / minutes;
}
BENCHMARK(BM_GameYearWithIllnesses)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
