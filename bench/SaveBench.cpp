// The whole-game save and the load of a slot that has played a game month: a save runs at every
// scene change and must not show (10 ms), a load sits behind the loading bar (100 ms).
#include <benchmark/benchmark.h>

#include "BenchGame.h"
#include "clothing/PlayerCloth.h"
#include "core/GameTime.h"
#include "core/PropertyController.h"
#include "engine/Engine.h"
#include "items/GamePropsController.h"
#include "save/SaveSlots.h"

namespace {

constexpr const char* kSlot = "133800000000000777";

// A game a month in: its starting things, a month of days gone by, saved once.
std::unique_ptr<bench::BenchGame> PlayedMonth() {
    auto g = std::make_unique<bench::BenchGame>(kSlot);
    lifesim::Game& game = g->Game();
    if (!game.Engine().scenes().Load("Home_Small")) std::abort();
    for (int i = 0; i < 3; ++i) game.Engine().Step(1.0f / 60.0f);
    lifesim::GamePropsController::GiveNewGameProps(lifesim::PlayerGender::boy);
    for (int day = 0; day < 30; ++day) lifesim::GameTime::TimeForTheGame->SetTime(1440);
    if (!game.SaveGame()) std::abort();
    return g;
}

// Between two scene changes the clock and some values move; the rest of the game stands.
void BM_SaveWholeGame(benchmark::State& state) {
    auto g = PlayedMonth();
    for (auto _ : state) {
        state.PauseTiming();
        lifesim::GameTime::TimeForTheGame->SetTime(15);
        lifesim::PropertyController::GetPropertyByField("Money")->SetBasicValue(1);
        state.ResumeTiming();
        if (!g->Game().SaveGame()) state.SkipWithError("the save failed");
    }
}
BENCHMARK(BM_SaveWholeGame)->Unit(benchmark::kMillisecond);

void BM_LoadSavedGame(benchmark::State& state) {
    auto g = PlayedMonth();
    for (auto _ : state) {
        if (!g->Game().StartGame(kSlot, false)) state.SkipWithError("the load failed");
    }
}
BENCHMARK(BM_LoadSavedGame)->Unit(benchmark::kMillisecond);

// The start page's entry for that slot.
void BM_ReadSlotSummary(benchmark::State& state) {
    auto g = PlayedMonth();
    for (auto _ : state) benchmark::DoNotOptimize(lifesim::SaveSlots::Read(kSlot, "Money"));
}
BENCHMARK(BM_ReadSlotSummary)->Unit(benchmark::kMicrosecond);

}  // namespace
