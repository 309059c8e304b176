// Cost of fundraising's share of the daily tick: 60 open orders filled by other donors and the
// day's new order, as the clock's daily tick runs them (budget, with the markets' share of the
// finance tick: 0.2 ms); and of laying one scratch card (its draw over the prize table).
#include <benchmark/benchmark.h>

#include "BenchGame.h"
#include "charity/RaiseFundController.h"
#include "core/TickOrder.h"
#include "engine/Random.h"
#include "lottery/LotteryData.h"

namespace {

void BM_DailyTick60FundraisingOrders(benchmark::State& state) {
    bench::BenchGame game("133700000000000091");
    auto& c = *lifesim::RaiseFundController::ins;
    std::vector<lifesim::RaiseFund> orders;
    c.orders.clear();
    // Other donors complete about half the orders a day: each run starts from the 60 again.
    for (int i = 0; i < 60; ++i) orders.push_back({{i % 12, i % 13, i % 12}, 1000, 1000000, 10, 0});
    for (auto _ : state) {
        state.PauseTiming();
        c.orders.clear();
        for (const auto& o : orders) c.orders.push_back(std::make_shared<lifesim::RaiseFund>(o));
        state.ResumeTiming();
        lifesim::TickOrder::Daily(lifesim::DailyWork::fundraising).Raise();
        benchmark::DoNotOptimize(c.orders.size());
    }
}
BENCHMARK(BM_DailyTick60FundraisingOrders)->Unit(benchmark::kMicrosecond);

void BM_ScratchCardDraw(benchmark::State& state) {
    bench::BenchGame game("133700000000000092");
    const auto& rows = lifesim::LotteryData::ins->probability;
    engine::Random random(5);
    for (auto _ : state) benchmark::DoNotOptimize(lifesim::LotteryDraw(rows, random));
}
BENCHMARK(BM_ScratchCardDraw);

}  // namespace
