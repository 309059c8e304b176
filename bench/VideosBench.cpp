// Cost of the daily update of own videos: 500 published videos, each drawing its views, buzz,
// popularity, freshness and income, as the clock's daily tick runs them. With the 200 songs on
// sale the day's passive income is budgeted at 2 ms.
#include <benchmark/benchmark.h>

#include "BenchGame.h"
#include "core/GameTime.h"
#include "core/PropertyController.h"
#include "videos/PlayerVideoController.h"

namespace {

void BM_DailyUpdate500Videos(benchmark::State& state) {
    bench::BenchGame game("133700000000000071");
    auto& c = *lifesim::PlayerVideoController::ins;
    if (auto* pc = lifesim::PropertyController::Property)
        pc->Popularity->SetBasicValue(30000 - pc->Popularity->basicValue);
    const char* games[] = {"game_candy", "game_angler", "game_rail", "game_harbour",
                           "game_dragonboat"};
    for (int i = 0; i < 500; ++i)
        c.NewVideo("视频" + std::to_string(i), games[i % 5], 1000 * (i % 60), 0, 0, 0,
                   lifesim::GameTime::AllMinute, 100,
                   lifesim::GameTime::AllMinute - 1440 * (i % 40), true);
    long long views = 0;
    for (auto _ : state) {
        state.PauseTiming();
        // A day on from the last update, with freshness and popularity as they were.
        for (auto& [k, v] : c.videos) {
            v->lastCheckTime = lifesim::GameTime::AllMinute - 1440;
            v->fresh = 100;
            v->playAmount = 0;
        }
        if (auto* pc = lifesim::PropertyController::Property)
            pc->Popularity->SetBasicValue(30000 - pc->Popularity->basicValue);
        state.ResumeTiming();
        c.CalculateAllVideoDataForEveryDay();
        state.PauseTiming();
        views = 0;
        for (auto& [k, v] : c.videos) views += v->playAmount;
        state.ResumeTiming();
    }
    state.counters["views_per_day"] = static_cast<double>(views);
}
BENCHMARK(BM_DailyUpdate500Videos)->Unit(benchmark::kMicrosecond);

}  // namespace
