// Tweens: timing on the engine clock, completion once, and ending with their owner.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "EngineTestSupport.h"
#include "engine/Tween.h"
#include "engine/Ui.h"

namespace {
using engine::GameObject;
using ::testing::ElementsAre;

// Steps the engine clock by hand and checks when tweens apply values, when they report done and
// when they vanish. Each tween belongs to an object, and killing it or destroying that object ends
// it without the done call.
class TweenTest : public enginetest::EngineTest {};

// Starts a tween from inside a frame, as game code does.
class Starter : public engine::Component {
public:
    float duration = 1.0f;
    // Minus one stands for "not yet", which the test rules out before it subtracts.
    double startedAt = -1, doneAt = -1;
    std::vector<float> values;
    void Start() override {
        startedAt = engine().Time();
        engine().tweens().To(
            gameObject(), duration, [this](float t) { values.push_back(t); },
            [this] { doneAt = engine().Time(); });
    }
};

TEST_F(TweenTest, TweenEndsWhenItsDurationHasPassedOnTheEngineClock) {
    auto& s = engine.Create("Obj").AddComponent<Starter>();
    s.duration = 1.0f;
    // Quarter seconds add up exactly in binary, so four steps make 1.0 and the values are 0.25 to
    // 1.0. The remaining steps must add nothing.
    for (int i = 0; i < 10; ++i) engine.Step(0.25f);
    ASSERT_GE(s.doneAt, 0.0);
    EXPECT_DOUBLE_EQ(s.doneAt - s.startedAt, 1.0);
    EXPECT_THAT(s.values, ElementsAre(0.25f, 0.5f, 0.75f, 1.0f));
    EXPECT_EQ(engine.tweens().Running(), 0u);
}

TEST_F(TweenTest, MotionKeepsItsStartTimeAndCallsDoneOnce) {
    GameObject& canvas = engine.Create("Canvas");
    auto& panel = canvas.AddComponent<engine::Panel>();
    engine.Step(0.5f);
    int done = 0;
    engine.tweens().PlayMotion(panel, "fadeUp", 0.2f, [&] { ++done; });
    EXPECT_EQ(panel.CurrentMotion().name, "fadeUp");
    EXPECT_DOUBLE_EQ(panel.CurrentMotion().start, 0.5);
    for (int i = 0; i < 5; ++i) engine.Step(0.1f);
    EXPECT_EQ(done, 1);
}

TEST_F(TweenTest, TweensEndWithoutDoneWhenKilledOrTheirOwnerGoes) {
    GameObject& a = engine.Create("A");
    GameObject& b = engine.Create("B");
    int applied = 0, done = 0;
    auto id = engine.tweens().To(
        a, 1.0f, [&](float) { ++applied; }, [&] { ++done; });
    engine.tweens().To(b, 1.0f, {}, [&] { ++done; });
    engine.tweens().To(b, 1.0f, {}, [&] { ++done; });
    // One frame applies one value. The 20 later frames cover two seconds, well past the duration,
    // so a surviving tween would show.
    engine.Step(0.1f);
    engine.tweens().Kill(id);
    b.Destroy();
    for (int i = 0; i < 20; ++i) engine.Step(0.1f);
    EXPECT_EQ(applied, 1);
    EXPECT_EQ(done, 0);
    EXPECT_EQ(engine.tweens().Running(), 0u);
}

TEST_F(TweenTest, DoneMayStartTheNextTween) {
    GameObject& a = engine.Create("A");
    std::vector<std::string> steps;
    // The callback adds a tween while another is finishing, so the engine must cope with its set
    // of tweens changing at that moment.
    engine.tweens().To(a, 0.1f, {}, [&] {
        steps.push_back("first");
        engine.tweens().To(a, 0.1f, {}, [&] { steps.push_back("second"); });
    });
    engine.Step(0.1f);
    EXPECT_THAT(steps, ElementsAre("first"));
    engine.Step(0.1f);
    EXPECT_THAT(steps, ElementsAre("first", "second"));
}

}  // namespace
