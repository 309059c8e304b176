// A scene change from leaving one scene to standing in the next: the loading scene, the
// background load, the whole-game save and the arrival. Frames of one second make the bar's
// designed two seconds two frames, so what is measured is the work, not the wait.
#include <benchmark/benchmark.h>

#include "BenchGame.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/Scenes.h"
#include "scenes/SceneData.h"
#include "scenes/TheScene.h"

namespace {

using namespace lifesim;

void BM_SceneChange(benchmark::State& state) {
    bench::BenchGame g("133700000000000777");
    engine::Engine& e = g.Game().Engine();
    // Scenes without the entrance asked for log it on every arrival; that is not measured.
    auto previous = engine::Log::SetSink([](engine::LogLevel, std::string_view) {});
    if (!e.scenes().Load("Home_Small")) std::abort();
    e.Step(1.0f / 60.0f);
    const bool town = e.scenes().HasScene("Village1");
    for (auto _ : state) {
        const std::string here = e.scenes().CurrentName();
        const std::string target = town && here != "Village1" ? "Village1" : "Home_Small";
        auto& obj = e.Create("BenchDoor");
        auto& door = obj.AddComponent<ChangeScene>();
        door.nextSceneName = target;
        door.nextScenedata = FindSceneRecord(target);
        const auto* names = SceneEntrances(target);
        door.nextScenePosStr = names && !names->empty() ? *names->begin() : "Entry";
        if (!door.LoadTransation()) state.SkipWithError("the door refused");
        for (int i = 0; i < 100 && MySceneLoader::Busy(); ++i) e.Step(1.0f);
        e.Step(1.0f / 60.0f);  // the arrival's first frame
    }
    engine::Log::SetSink(std::move(previous));
}
BENCHMARK(BM_SceneChange)->Unit(benchmark::kMillisecond);

}  // namespace
