// A furnished room: 200 placed pieces of every kind in a grid over a large room. Loading them all
// when the room is entered (budget 5 ms), and one drag frame of the placement tool over them: the
// ray onto a surface and the overlap check of the moved piece against every piece, wall and floor
// (budget 0.5 ms).
#include <benchmark/benchmark.h>

#include "BenchGame.h"
#include "core/GameServices.h"
#include "engine/Physics.h"
#include "furniture/DecorateCanvas.h"
#include "furniture/FurnitureController.h"

namespace {

constexpr int kPieces = 200;

// Home_Small treated as a room, with 200 pieces standing in it in rows, each on its own square.
void FurnishRoom(engine::Engine& e) {
    lifesim::GameServices::Current().houseOfScene = [](const std::string& s) {
        return s == "Home_Small" ? s : std::string();
    };
    std::vector<const lifesim::FurnitureDB*> kinds;
    for (const auto& g : lifesim::FurnitureCatalogueData::ins->allFurniture)
        for (const auto& f : g.furs) kinds.push_back(&f);
    auto& store = lifesim::FurnitureController::ins->AllFurSaveData;
    store.clear();
    for (int i = 0; i < kPieces; ++i) {
        auto s = std::make_shared<lifesim::FurnitureSave>();
        s->id = kinds[static_cast<std::size_t>(i) % kinds.size()]->id;
        s->Position = {-9.1f + 1.3f * (i % 15), 0.1f, -9.1f + 1.3f * (i / 15)};
        s->storageScene = "Home_Small";
        store.push_back({"bench_" + std::to_string(i), s});
    }
    if (!e.scenes().Load("Home_Small")) std::abort();
    e.Step(1.0f / 60);
}

void BM_FurnitureLoadRoomOf200(benchmark::State& state) {
    bench::BenchGame game("133700000000000121");
    engine::Engine& e = game.Game().Engine();
    FurnishRoom(e);
    std::size_t loaded = 0;
    for (auto _ : state) {
        state.PauseTiming();
        if (auto* old = lifesim::FurnitureRoom::ins) {
            for (auto* p : old->AllFurnitureInScene) p->Root->Destroy();
            old->gameObject().Destroy();
        }
        e.Step(1.0f / 60);
        lifesim::FurnitureRoom::OnSceneStarted(e);
        auto* room = lifesim::FurnitureRoom::ins;
        room->loading = true;  // as its start does, without the frame-by-frame walk
        state.ResumeTiming();
        room->LoadAllNow();
        loaded = room->AllFurnitureInScene.size();
    }
    state.counters["pieces"] = static_cast<double>(loaded);
}
BENCHMARK(BM_FurnitureLoadRoomOf200)->Unit(benchmark::kMillisecond);

void BM_FurnitureDragFrameAmong200(benchmark::State& state) {
    bench::BenchGame game("133700000000000122");
    engine::Engine& e = game.Game().Engine();
    FurnishRoom(e);
    for (int i = 0; i < 4; ++i) e.Step(1.0f / 60);
    auto* room = lifesim::FurnitureRoom::ins;
    room->LoadAllNow();
    auto& deco = *lifesim::DecorateCanvas::ins;
    deco.ToDecorate();
    deco.OpenDetailInfo(*lifesim::FurnitureCatalogueData::ins->Find("fur_sofa_fabric"));
    if (!deco.Preview()) std::abort();
    auto& tool = *lifesim::SetFurnitureTool::ins;
    int i = 0;
    for (auto _ : state) {
        // Over the pieces and the floor between them, as a finger sweeps the room.
        const float x = -9.5f + 0.16f * static_cast<float>(i % 120);
        const float z = -9.5f + 0.19f * static_cast<float>((i / 120) % 100);
        tool.Drag({x, 8, z}, {0, -1, 0});
        benchmark::DoNotOptimize(tool.ifCanPlace);
        ++i;
    }
    state.counters["pieces"] = static_cast<double>(room->AllFurnitureInScene.size());
}
BENCHMARK(BM_FurnitureDragFrameAmong200)->Unit(benchmark::kMicrosecond);

}  // namespace
