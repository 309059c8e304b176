// Cost of a stream on the game thread: one real minute (3,600 frames) of a stream with 10,000
// viewers — comment and tip draws, the comment list, the stream page's widgets and the state
// diff the browser is sent every frame. Budget: 2 ms of CPU per real second, 120 ms per minute.
#include <benchmark/benchmark.h>

#include "BenchGame.h"
#include "live/Live.h"
#include "server/Publisher.h"

namespace {

void BM_StreamRealMinute10kViewers(benchmark::State& state) {
    bench::BenchGame game("133700000000000061");
    engine::Engine& e = game.Game().Engine();
    auto& page = lifesim::LiveStartPage::Create(e);
    server::Publisher pub;
    // No popularity, so no ramp: the room holds exactly the 10,000 set below.
    lifesim::LivingPage& live = *page.living;
    double now = 0;
    long long comments = 0;
    for (auto _ : state) {
        state.PauseTiming();
        if (live.Living()) live.CloseLiving();
        live.StartLive(nullptr, &lifesim::LiveController::ins->live, 0.1f);
        e.Step(1.0f / 60);
        live.livingVisitorsCount = 10000;
        live.RecomputeInterval();
        pub.Publish(e, now, true);
        const long long before = live.commentCount;
        state.ResumeTiming();
        for (int f = 0; f < 3600; ++f) {
            e.Step(1.0f / 60);
            now += 1.0 / 60;
            benchmark::DoNotOptimize(pub.Publish(e, now));
        }
        comments = live.commentCount - before;
    }
    state.counters["comments_per_minute"] = static_cast<double>(comments);
}
BENCHMARK(BM_StreamRealMinute10kViewers)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
