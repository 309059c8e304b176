// Cost of the character core's clock: one game year of minute advances with the property
// controller, buffs and clock listeners live, and the cost of one minute.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <memory>

#include "behaviours/BehaviourCatalog.h"
#include "core/BuffController.h"
#include "core/GameControllers.h"
#include "core/GameTime.h"
#include "core/GlobalData.h"
#include "core/PropertyController.h"
#include "engine/Engine.h"
#include "engine/Kvs.h"
#include "engine/Log.h"
#include "items/ItemData.h"
#include "save/KvsOperation.h"

namespace {

// A fresh game on a temporary save root, with a few timed buffs running.
class BenchGame {
public:
    BenchGame() {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "lifesim-bench-XXXXXX").string();
        if (::mkdtemp(pattern.data())) root_ = pattern;
        engine::KvsStore::SetRoot(root_);
        engine::Log::SetQuietInfo(true);
        const std::string data = LIFESIM_SOURCE_DIR "/data";
        engine::DataErrors errors;
        if (!lifesim::GlobalData::ins) lifesim::GlobalData::LoadAll(data, errors);
        if (!lifesim::BehaviourCatalog::ins) lifesim::LoadBehaviourData(data, errors);
        if (!lifesim::ItemGlobalData::ins) lifesim::LoadItemData(data, errors);
        if (!errors.Empty()) std::abort();
        engine_ = std::make_unique<engine::Engine>(3);
        lifesim::KvsOperation::CurrentSaveKey = "133700000000000001";
        if (!lifesim::CreateGameControllers(*engine_)) std::abort();
        for (const char* id : {"buff_hot_spring", "buff_cold", "buff_coffee"})
            lifesim::BuffController::ins->NewBuff(lifesim::GlobalData::ins->FindBuffData(id));
    }
    ~BenchGame() {
        lifesim::DestroyGameControllers(*engine_);
        engine_.reset();
        std::error_code ec;
        std::filesystem::remove_all(root_, ec);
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

private:
    std::filesystem::path root_;
    std::unique_ptr<engine::Engine> engine_;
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
