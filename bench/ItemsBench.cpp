// The game year of the character core again, now with 40 perishable items counting down in the
// bag and use intervals running, and the cost of saving and loading the props file.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "BenchGame.h"
#include "core/BuffController.h"
#include "core/GameTime.h"
#include "core/GlobalData.h"
#include "core/PropertyController.h"
#include "items/GamePropsController.h"

namespace {

using lifesim::GamePropsController;

const char* const kTimed[] = {"med_throat", "med_stomach", "goods_wetwipes", "goods_handwarmer"};

// A fresh game on a temporary save root: buffs running, 40 perishables and four kinds of
// items with use intervals in the bag.
class ItemsBenchGame : public bench::BenchGame {
public:
    ItemsBenchGame() : bench::BenchGame("133700000000000002") {
        for (const char* id : {"buff_hot_spring", "buff_cold", "buff_coffee"})
            lifesim::BuffController::ins->NewBuff(lifesim::GlobalData::ins->FindBuffData(id));
        for (int i = 0; i < 40; ++i)
            Buy(bench::kPerishables[i % std::size(bench::kPerishables)], 1);
        for (const char* id : kTimed) Buy(id, 50);
    }

    void Care() { KeepAliveAndRestock(); }

    // Uses one unit of a kind with a use interval whenever that kind is free again.
    void UseSomething(int minute) {
        const char* id = kTimed[static_cast<std::size_t>(minute / 30) % std::size(kTimed)];
        if (GamePropsController::FindIntervalProp(id)) return;
        auto rec = GamePropsController::FindPropInPlayerBag(GamePropsController::FindPropData(id));
        if (!rec) return;
        rec->UsedAfterBehavior();
        ++uses;
        if (rec->Count() < 5) Buy(id, 45);
    }

    long long uses = 0;
};

// 518,400 minutes, each through SetTime(1), plus the natural drain every 60, as the real-time
// path does it; an item is used every half hour when its interval allows.
void BM_GameYearWithItems(benchmark::State& state) {
    ItemsBenchGame game;
    auto* clock = lifesim::GameTime::TimeForTheGame;
    long long intervalMinutes = 0, perishableMinutes = 0;
    for (auto _ : state) {
        for (int day = 0; day < 360; ++day) {
            for (int m = 1; m <= 1440; ++m) {
                clock->SetTime(1);
                if (m % 60 == 0) lifesim::PropertyController::PropertyChangeIn60M();
                if (m % 30 == 0) game.UseSomething(m);
                intervalMinutes +=
                    static_cast<long long>(GamePropsController::ins->allUseIntervalProp.size());
            }
            game.Care();
            for (const auto& rec : GamePropsController::allOwnedProps)
                perishableMinutes += rec->ListensQualityPeriod() ? 1440 : 0;
        }
    }
    double minutes = 518400.0 * static_cast<double>(state.iterations());
    state.counters["game_minutes_per_s"] = benchmark::Counter(minutes, benchmark::Counter::kIsRate);
    state.counters["live_perishables"] = static_cast<double>(perishableMinutes) / minutes;
    state.counters["live_intervals"] = static_cast<double>(intervalMinutes) / minutes;
    state.counters["uses"] =
        static_cast<double>(game.uses) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_GameYearWithItems)->Unit(benchmark::kMillisecond)->Iterations(3);

// The whole props file: 40 perishables, four stacks and a dozen garments written and read back.
void BM_PropsSaveAndLoad(benchmark::State& state) {
    ItemsBenchGame game;
    auto* bag = GamePropsController::defaultPlayerBag.get();
    for (int i = 0; i < 12; ++i)
        GamePropsController::AddItem(GamePropsController::FindPropData("cloth_top_shirt"), bag,
                                     {"mat_sky"});
    for (auto _ : state) {
        if (!GamePropsController::ins->Save()) std::abort();
        GamePropsController::ins->file_PropsController.reset();
        GamePropsController::ins->InitialAllOwnedProps();
    }
    state.counters["records"] = static_cast<double>(GamePropsController::allOwnedProps.size());
}
BENCHMARK(BM_PropsSaveAndLoad)->Unit(benchmark::kMillisecond);

}  // namespace
