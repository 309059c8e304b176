// Cost of the day's passive income of both careers at the computer: 500 published videos each
// drawing views, buzz, popularity, freshness and income, and 200 songs on sale each gathering
// downloads, freshness and popularity, as the clock's daily tick runs them. Budget: 2 ms.
#include <benchmark/benchmark.h>

#include "BenchGame.h"
#include "core/GameTime.h"
#include "core/PropertyController.h"
#include "core/TickOrder.h"
#include "music/PlayerMusicController.h"
#include "videos/PlayerVideoController.h"

namespace {

void SetPopularity(int target) {
    if (auto* pc = lifesim::PropertyController::Property)
        pc->Popularity->SetBasicValue(target - pc->Popularity->basicValue);
}

void BM_DailyTick500Videos200Songs(benchmark::State& state) {
    bench::BenchGame game("133700000000000071");
    const int now = lifesim::GameTime::AllMinute;
    auto& videos = *lifesim::PlayerVideoController::ins;
    const char* games[] = {"game_candy", "game_angler", "game_rail", "game_harbour",
                           "game_dragonboat"};
    for (int i = 0; i < 500; ++i)
        videos.NewVideo("视频" + std::to_string(i), games[i % 5], 1000 * (i % 60), 0, 0, 0, now,
                        100, now - 1440 * (i % 40), true);
    auto& songs = *lifesim::PlayerMusicController::ins;
    for (int i = 0; i < 200; ++i) {
        lifesim::Music m;
        m.name = "歌" + std::to_string(i);
        m.score = 500 + i * 50;
        const std::string key = "bench" + std::to_string(i);
        songs.AddMusic(key, m);
        lifesim::MusicProducerMusic& r = *songs.Sale(key);
        r.price = 5 + i % 20;
        songs.SetIfShelf(r, true);
    }
    long long views = 0;
    for (auto _ : state) {
        state.PauseTiming();
        // A whole day since the last update, with freshness and popularity as they were.
        for (auto& [k, v] : videos.videos) {
            v->lastCheckTime = now - 1440;
            v->fresh = 100;
            v->playAmount = 0;
        }
        for (auto& r : songs.allMusicProducerMusic) {
            r.lastCheckTime = now - 1440;
            r.fresh = 100;
        }
        songs.mpSave = 0;
        SetPopularity(30000);
        state.ResumeTiming();
        lifesim::TickOrder::Daily(lifesim::DailyWork::videos).Raise();
        lifesim::TickOrder::Daily(lifesim::DailyWork::musicSales).Raise();
        state.PauseTiming();
        views = 0;
        for (auto& [k, v] : videos.videos) views += v->playAmount;
        state.ResumeTiming();
    }
    state.counters["views_per_day"] = static_cast<double>(views);
    state.counters["song_balance"] = static_cast<double>(songs.mpSave);
}
BENCHMARK(BM_DailyTick500Videos200Songs)->Unit(benchmark::kMicrosecond);

}  // namespace
