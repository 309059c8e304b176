// Cost of one engine frame and of the client messages with a populated scene: 200 drawn objects
// and 300 widgets.
#include <benchmark/benchmark.h>

#include "engine/Engine.h"
#include "engine/Physics.h"
#include "engine/Ui.h"
#include "server/Publisher.h"

namespace {

// A component that does a little work each frame, as game components do.
class Spinner : public engine::Component {
public:
    // The turn is scaled by the frame time, so at 60 frames a second a spinner gains 0.5 degrees a
    // frame. The value changes on every frame, which gives the publisher moved objects to report
    // without any input.
    void Update(float dt) override {
        auto r = gameObject().LocalRotation();
        r.y += 30.0f * dt;
        gameObject().SetLocalRotation(r);
    }
};

// The scene the benchmarks in this namespace share. Each benchmark builds its own, outside the
// timed loop. The constructor ends with one frame and one publish, so the publisher already knows
// the full scene and the timed calls deal with changes to it.
struct Populated {
    engine::Engine engine{1};
    server::Publisher pub;
    std::vector<engine::Widget*> texts;
    engine::GameObject* mover = nullptr;

    Populated() {
        for (int i = 0; i < 200; ++i) {
            auto& o = engine.Create("Obj" + std::to_string(i));
            // The objects stand on a grid of 20 columns and 10 rows. The row comes from an integer
            // division made before the cast: object 45 stands at x 5, z 2.
            o.SetLocalPosition({float(i % 20), 0.0f, float(i / 20)});
            o.SetShapes({engine::Shape{"box", {1, 1, 1}, {0, 0.5f, 0}, {0, 0, 0}, "#c9a27e", 1, ""},
                         engine::Shape{"sphere", {0.3f, 0.3f, 0.3f}, {0, 1.2f, 0}, {0, 0, 0},
                                       "#6f9a5b", 1, ""}});
            // Of the 200 objects 50 get a collider, 25 of those being triggers, and 20 get a
            // spinner.
            if (i % 4 == 0) {
                auto& c = o.AddComponent<engine::Collider>();
                c.isTrigger = i % 8 == 0;
            }
            if (i % 10 == 0) o.AddComponent<Spinner>();
        }
        mover = &engine.Create("Player");
        mover->AddTag("Player");
        mover->AddComponent<engine::CharacterController>();
        auto& canvas = engine.Create("Canvas");
        canvas.AddComponent<engine::Canvas>();
        for (int p = 0; p < 30; ++p) {
            auto& panel = canvas.CreateChild("Panel" + std::to_string(p));
            panel.AddComponent<engine::Panel>().SetStyleClass("card");
            // Three buttons and six texts in each of 30 panels, plus the panels themselves, make
            // the 300 widgets.
            for (int k = 0; k < 9; ++k) {
                auto& w = panel.CreateChild("W" + std::to_string(k));
                if (k % 3 == 0) w.AddComponent<engine::Button>().SetText("按钮" + std::to_string(k));
                else texts.push_back(&w.AddComponent<engine::Text>());
                // The last entry of texts is the widget made just above, since a k with remainder
                // 1 takes the else branch. Texts with remainder 2 are left unset.
                if (k % 3 == 1) texts.back()->SetText("体力：<color=#E0A030>100</color>");
            }
        }
        engine.Step(1.0f / 60);
        pub.Publish(engine, 0, true);
    }
};

void BM_EngineFrame(benchmark::State& state) {
    Populated p;
    for (auto _ : state) {
        p.engine.Step(1.0f / 60);
        benchmark::DoNotOptimize(p.engine.FrameCount());
    }
}
BENCHMARK(BM_EngineFrame)->Unit(benchmark::kMicrosecond);

void BM_FrameAndPublish(benchmark::State& state) {
    Populated p;
    double now = 0;
    for (auto _ : state) {
        p.engine.Step(1.0f / 60);
        // The publisher is told a time that advances with the frames, so its own pacing decides
        // which frames pay for a diff.
        now += 1.0 / 60;
        benchmark::DoNotOptimize(p.pub.Publish(p.engine, now));
    }
}
BENCHMARK(BM_FrameAndPublish)->Unit(benchmark::kMicrosecond);

void BM_FullSnapshot(benchmark::State& state) {
    Populated p;
    std::size_t bytes = 0;
    for (auto _ : state) {
        std::string s = p.pub.Snapshot();
        bytes = s.size();
        benchmark::DoNotOptimize(s);
    }
    state.counters["bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_FullSnapshot)->Unit(benchmark::kMicrosecond);

void BM_DiffOneWidget(benchmark::State& state) {
    Populated p;
    std::size_t bytes = 0;
    int n = 0;
    for (auto _ : state) {
        // The counter makes each text differ from the one before, so every iteration has exactly
        // this one widget changed by the benchmark.
        p.texts[17]->SetText("金钱：" + std::to_string(++n));
        std::string d = p.pub.Publish(p.engine, 0, true);
        bytes = d.size();
        benchmark::DoNotOptimize(d);
    }
    state.counters["bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_DiffOneWidget)->Unit(benchmark::kMicrosecond);

}  // namespace
