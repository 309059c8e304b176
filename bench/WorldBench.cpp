// The town at play: a running game whose avatar came out of the alley room through the loading
// scene and stands (or walks) in Village1 with every object, the HUD and the main interface live.
// One frame (budget 0.5 ms), the same with the server's publishing, the page's snapshot on
// connecting, and the change from the town into the market and back.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "BenchGame.h"
#include "core/GameTime.h"
#include "core/PropertyController.h"
#include "engine/Engine.h"
#include "engine/Input.h"
#include "engine/Json.h"
#include "engine/Log.h"
#include "engine/Scenes.h"
#include "scenes/SceneData.h"
#include "scenes/TheScene.h"
#include "server/Publisher.h"
#include "world/BasicCanvas.h"
#include "world/PlayerAvatar.h"

namespace {

using namespace lifesim;

constexpr float kFrame = 1.0f / 60.0f;

// Walks through a door of the current scene to `entrance` of `target`: the loading scene in
// one-second frames (its designed two seconds become two frames), then the arrival's first frame.
bool ChangeTo(engine::Engine& e, const std::string& target, const std::string& entrance) {
    auto& obj = e.Create("BenchDoor");
    auto& door = obj.AddComponent<ChangeScene>();
    door.nextSceneName = target;
    door.nextScenedata = FindSceneRecord(target);
    door.nextScenePosStr = entrance;
    if (!door.LoadTransation()) return false;
    for (int i = 0; i < 100 && MySceneLoader::Busy(); ++i) e.Step(1.0f);
    e.Step(kFrame);
    return !MySceneLoader::Busy() && e.scenes().CurrentName() == target;
}

// A game in the town as a player has it: the first scene is the alley room, then out of its door
// into the street in front of it.
class Town : public bench::BenchGame {
public:
    Town() : bench::BenchGame("133700000000000778") {
        engine::Engine& e = Game().Engine();
        if (!e.scenes().Load("Home_Small")) std::abort();
        e.Step(kFrame);
        if (!ChangeTo(e, "Village1", "Door_HomeSmall")) return;
        for (int i = 0; i < 30; ++i) e.Step(kFrame);  // landed, camera settled, starts run
        ready_ = PlayerMove::PlayerIns && !PlayerMove::PlayerIns->Hidden() && BasicCanvas::Go &&
                 TheScene::ins && e.scenes().CurrentName() == "Village1" && AtDoor();
        if (ready_) start_ = PlayerMove::PlayerIns->gameObject().WorldPosition();
    }
    // Why the set-up is unusable, or null.
    const char* Problem() const {
        return ready_
                   ? nullptr
                   : "the avatar did not arrive at the room's door in Village1 with the interface";
    }
    // The avatar stands on the street at the entrance it came out of, not where it was indoors.
    static bool AtDoor() {
        for (const auto* p : PostionForEntrance::AllPositionInScene) {
            if (p->PostionStr != "Door_HomeSmall") continue;
            const glm::vec3 d = PlayerMove::PlayerIns->gameObject().WorldPosition() -
                                p->gameObject().WorldPosition();
            return std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z) < 0.5f;
        }
        return false;
    }
    // Keeps the character fed and rested, as play would, so no faint or hospital trip is timed.
    static void Care() {
        auto* pc = PropertyController::Property;
        pc->Action->SetBasicValue(100);
        pc->Sleep->SetBasicValue(-24);
        pc->Tire->SetBasicValue(-100);
        pc->Clean->SetBasicValue(30);
        pc->Mood->SetBasicValue(10);
    }
    // With `walking`, the stick goes forward and back half a second each way along the street, so
    // the avatar, its animator, the camera, the minimap and the tips near it all move.
    void Frame(long long n, bool walking) {
        engine::Engine& e = Game().Engine();
        if (walking && n % 30 == 0) {
            engine::InputEvent in;
            in.type = engine::InputEvent::Type::Joystick;
            in.axis = {0.0f, (n / 30) % 2 == 0 ? 1.0f : -1.0f};
            e.Inputs().Push(in);
        }
        if (n % 3600 == 0) Care();
        e.Step(kFrame);
        if (walking && n % 30 == 29) {
            const glm::vec3 d = PlayerMove::PlayerIns->gameObject().WorldPosition() - start_;
            reach_ = std::max(reach_, std::sqrt(d.x * d.x + d.z * d.z));
        }
    }
    // How far the walking avatar got from where it arrived (0 while it stands).
    float Reach() const { return reach_; }
    // False when something took the avatar out of the town (a door, closing time).
    bool StillInTown() {
        return !MySceneLoader::Busy() && Game().Engine().scenes().CurrentName() == "Village1";
    }

private:
    bool ready_ = false;
    glm::vec3 start_{0.0f};
    float reach_ = 0.0f;
};

// Scenes without an entrance asked for log it; the measured loops log nothing of interest.
class QuietLog {
public:
    QuietLog() : previous_(engine::Log::SetSink([](engine::LogLevel, std::string_view) {})) {}
    ~QuietLog() { engine::Log::SetSink(std::move(previous_)); }

private:
    engine::Log::Sink previous_;
};

void BM_Village1Frame(benchmark::State& state) {
    QuietLog quiet;
    Town town;
    if (auto* p = town.Problem()) return state.SkipWithError(p);
    const bool walking = state.range(0) != 0;
    long long n = 0;
    for (auto _ : state) town.Frame(n++, walking);
    if (!town.StillInTown()) state.SkipWithError("the avatar left the town");
    state.counters["walked_m"] = town.Reach();
    state.SetLabel(walking ? "walking" : "standing");
}
BENCHMARK(BM_Village1Frame)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// As the program runs: every frame offers the publisher its diff, which goes out at most 30 times
// a second, so every other frame of 60 pays for one.
void BM_Village1FrameWithPublish(benchmark::State& state) {
    QuietLog quiet;
    Town town;
    if (auto* p = town.Problem()) return state.SkipWithError(p);
    const bool walking = state.range(0) != 0;
    server::Publisher pub;
    engine::Engine& e = town.Game().Engine();
    pub.Publish(e, 0, true);
    double now = 0;
    long long n = 0;
    std::size_t bytes = 0;
    for (auto _ : state) {
        town.Frame(n++, walking);
        now += kFrame;
        std::string diff = pub.Publish(e, now);
        bytes += diff.size();
        benchmark::DoNotOptimize(diff);
    }
    if (!town.StillInTown()) state.SkipWithError("the avatar left the town");
    state.counters["diff_bytes_per_frame"] =
        benchmark::Counter(static_cast<double>(bytes), benchmark::Counter::kAvgIterations);
    state.SetLabel(walking ? "walking" : "standing");
}
BENCHMARK(BM_Village1FrameWithPublish)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// What a page receives when it connects to the town.
void BM_Village1FullSnapshot(benchmark::State& state) {
    QuietLog quiet;
    Town town;
    if (auto* p = town.Problem()) return state.SkipWithError(p);
    server::Publisher pub;
    pub.Publish(town.Game().Engine(), 0, true);
    std::size_t bytes = 0;
    for (auto _ : state) {
        std::string s = pub.Snapshot();
        bytes = s.size();
        benchmark::DoNotOptimize(s);
    }
    const auto snap = engine::Json::parse(pub.Snapshot(), nullptr, false);
    if (snap.is_discarded()) return state.SkipWithError("the snapshot is not JSON");
    state.counters["bytes"] = static_cast<double>(bytes);
    state.counters["objects"] = static_cast<double>(snap["objects"].size());
    state.counters["widgets"] = static_cast<double>(snap["ui"].size());
}
BENCHMARK(BM_Village1FullSnapshot)->Unit(benchmark::kMicrosecond);

// The whole-game save every scene change makes once the bar is full, in the town; most of it
// is waiting for the disk, so CPU time is the work.
void BM_Village1WholeGameSave(benchmark::State& state) {
    QuietLog quiet;
    Town town;
    if (auto* p = town.Problem()) return state.SkipWithError(p);
    for (auto _ : state)
        if (!town.Game().SaveGame()) return state.SkipWithError("the save failed");
}
BENCHMARK(BM_Village1WholeGameSave)->Unit(benchmark::kMillisecond);

// From leaving through a door to standing at the arrival, the designed wait excluded: town to
// market (arg 0) or market to town (arg 1); the way back is not timed.
void BM_SceneChangeTownToShop(benchmark::State& state) {
    QuietLog quiet;
    Town town;
    if (auto* p = town.Problem()) return state.SkipWithError(p);
    engine::Engine& e = town.Game().Engine();
    const bool intoTown = state.range(0) != 0;
    const std::string shop = "Shop_Market";
    const std::string shopDoor = "Door_Market";
    auto entrance = [](const std::string& scene) {
        const auto* names = SceneEntrances(scene);
        return names && !names->empty() ? *names->begin() : std::string("Entry");
    };
    const std::string inShop = entrance(shop);
    if (intoTown && !ChangeTo(e, shop, inShop)) return state.SkipWithError("the market refused");
    for (auto _ : state) {
        const bool ok = intoTown ? ChangeTo(e, "Village1", shopDoor) : ChangeTo(e, shop, inShop);
        state.PauseTiming();
        // The market closes at 23:00 and every change takes game minutes: on to the next morning.
        if (GameTime::hour >= 21)
            GameTime::TimeForTheGame->SetTime((24 - GameTime::hour + 8) * 60 - GameTime::minute);
        Town::Care();
        const bool back = intoTown ? ChangeTo(e, shop, inShop) : ChangeTo(e, "Village1", shopDoor);
        state.ResumeTiming();
        if (!ok || !back) return state.SkipWithError("a door refused (closed?)");
    }
    state.SetLabel(intoTown ? "Shop_Market -> Village1" : "Village1 -> Shop_Market");
}
BENCHMARK(BM_SceneChangeTownToShop)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace
