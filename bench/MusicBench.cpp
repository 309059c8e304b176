// Cost of the producer job's daily update: 200 songs on sale, each gathering its day's
// downloads, freshness and popularity. With the published videos' growth the whole daily tick
// of both careers must stay within 2 ms.
#include <benchmark/benchmark.h>

#include "BenchGame.h"
#include "core/GameTime.h"
#include "core/TickOrder.h"
#include "music/PlayerMusicController.h"

namespace {

void BM_MusicSalesDay200Songs(benchmark::State& state) {
    bench::BenchGame game("133700000000000071");
    lifesim::PlayerMusicController& lib = *lifesim::PlayerMusicController::ins;
    for (int i = 0; i < 200; ++i) {
        lifesim::Music m;
        m.name = "歌" + std::to_string(i);
        m.score = 500 + i * 50;
        const std::string key = "bench" + std::to_string(i);
        lib.AddMusic(key, m);
        lifesim::MusicProducerMusic& r = *lib.Sale(key);
        r.price = 5 + i % 20;
        lib.SetIfShelf(r, true);
    }
    lifesim::PropertyController::Property->Popularity->SetBasicValue(5000);
    for (auto _ : state) {
        state.PauseTiming();
        // A whole day since the last check, as the clock's daily tick finds it.
        for (auto& r : lib.allMusicProducerMusic) {
            r.lastCheckTime = lifesim::GameTime::AllMinute - 24 * 60;
            r.fresh = 100;
        }
        lib.mpSave = 0;
        state.ResumeTiming();
        lifesim::TickOrder::Daily(lifesim::DailyWork::musicSales).Raise();
    }
    state.counters["balance"] = static_cast<double>(lib.mpSave);
}
BENCHMARK(BM_MusicSalesDay200Songs)->Unit(benchmark::kMicrosecond);

}  // namespace
