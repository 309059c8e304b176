// The markets over time: a year of daily moves of the eight stocks, and one daily tick of the
// finance slots (the market's move, then the bank's loan check and investment drift with a loan
// outstanding and an investment running), alone and with fundraising's 60 open orders: the whole
// finance share of a day. Budget: the whole tick under 0.2 ms.
#include <benchmark/benchmark.h>

#include "BenchGame.h"
#include "bank/AtmController.h"
#include "charity/RaiseFundController.h"
#include "core/GameTime.h"
#include "core/TickOrder.h"
#include "stocks/StockController.h"

namespace {

void BM_StockMarketYear(benchmark::State& state) {
    bench::BenchGame game("133700000000000131");
    auto& market = *lifesim::StockController::ins;
    for (auto _ : state) {
        for (int day = 0; day < 365; ++day) market.FloatAll();
        benchmark::DoNotOptimize(market.TotalVal());
    }
    state.counters["days_per_s"] =
        benchmark::Counter(365.0, benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_StockMarketYear)->Unit(benchmark::kMillisecond);

void BM_FinanceDailyTick(benchmark::State& state) {
    bench::BenchGame game("133700000000000132");
    auto& atm = *lifesim::AtmController::Ins;
    // Both records running, the loan never due while measured.
    atm.loan = {1300, 1 << 30, lifesim::LoanStatus::有贷款};
    atm.invest = {100000, 100000, lifesim::InvestStatus::理财中};
    lifesim::GameTime::AllMinute = 0;
    const auto saved = lifesim::AtmController::Save();
    (void)saved;
    lifesim::AtmController::LoadFromSlot();
    auto& stocks = lifesim::TickOrder::Daily(lifesim::DailyWork::stocks);
    auto& bank = lifesim::TickOrder::Daily(lifesim::DailyWork::bank);
    for (auto _ : state) {
        stocks.Raise();
        bank.Raise();
        // The investment stays large enough to drift for the whole run.
        if (atm.invest.currentInvestMoney < 1000) atm.invest.currentInvestMoney = 100000;
    }
    state.counters["stocks"] = static_cast<double>(lifesim::StockController::ins->stocks.size());
}
BENCHMARK(BM_FinanceDailyTick)->Unit(benchmark::kMicrosecond);

void BM_WholeFinanceDailyTick(benchmark::State& state) {
    bench::BenchGame game("133700000000000133");
    auto& atm = *lifesim::AtmController::Ins;
    atm.loan = {1300, 1 << 30, lifesim::LoanStatus::有贷款};
    atm.invest = {100000, 100000, lifesim::InvestStatus::理财中};
    lifesim::GameTime::AllMinute = 0;
    (void)lifesim::AtmController::Save();
    lifesim::AtmController::LoadFromSlot();
    auto& funds = *lifesim::RaiseFundController::ins;
    std::vector<lifesim::RaiseFund> open;
    for (int i = 0; i < 60; ++i) open.push_back({{i % 12, i % 13, i % 12}, 1000, 1000000, 10, 0});
    auto& stocks = lifesim::TickOrder::Daily(lifesim::DailyWork::stocks);
    auto& bank = lifesim::TickOrder::Daily(lifesim::DailyWork::bank);
    auto& fundraising = lifesim::TickOrder::Daily(lifesim::DailyWork::fundraising);
    for (auto _ : state) {
        // Other donors complete about half the orders a day: each day starts from the 60 again.
        state.PauseTiming();
        funds.orders.clear();
        for (const auto& o : open) funds.orders.push_back(std::make_shared<lifesim::RaiseFund>(o));
        if (atm.invest.currentInvestMoney < 1000) atm.invest.currentInvestMoney = 100000;
        state.ResumeTiming();
        stocks.Raise();
        bank.Raise();
        fundraising.Raise();
        benchmark::DoNotOptimize(funds.orders.size());
    }
}
BENCHMARK(BM_WholeFinanceDailyTick)->Unit(benchmark::kMicrosecond);

}  // namespace
