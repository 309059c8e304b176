// Timed sequences: waits of a frame or of seconds on the engine clock, owned by their component
// and stopped with it.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "EngineTestSupport.h"
#include "engine/Coroutine.h"

namespace {
using engine::Co;
using engine::GameObject;
using engine::NextFrame;
using engine::Seconds;
using ::testing::ElementsAre;

// Sets a flag when the sequence's frame is destroyed, whether it finished or was stopped.
struct FrameGuard {
    // Written through when the sequence's frame dies, so the bool it points to must outlive that
    // frame.
    bool* destroyed;
    ~FrameGuard() { *destroyed = true; }
};

// Holds the sequences under test. Each one writes to log as it passes a point, so a test can read
// the exact order in which pieces ran, and a "never" entry shows a resume that should not have
// happened.
class Sequencer : public engine::Component {
public:
    std::vector<std::string> log;

    // The name is taken by value so that it is copied into the coroutine frame; a reference to the
    // caller's temporary would dangle after the first wait. With n = 3 it logs name0 at the start,
    // name1 and name2 on the next two resumes, and "done" on the third.
    Co Frames(std::string name, int n) {
        for (int i = 0; i < n; ++i) {
            log.push_back(name + std::to_string(i));
            co_await NextFrame();
        }
        log.push_back(name + " done");
    }
    Co Timed(float seconds) {
        log.push_back("wait at " + std::to_string(engine().FrameCount()));
        co_await Seconds{seconds};
        log.push_back("woke at " + std::to_string(engine().FrameCount()));
    }
    // The guard is a local of the coroutine, so it lives in the frame. No test here runs for 100
    // seconds, so the flag can only be set by the sequence being stopped.
    Co Guarded(bool* destroyed) {
        FrameGuard g{destroyed};
        log.push_back("guarded start");
        co_await Seconds{100.0f};
        log.push_back("guarded end");
    }
    // Stops every sequence of this component (itself included) from inside one of them.
    Co Stopper() {
        log.push_back("stopper");
        co_await NextFrame();
        // Stopping cannot destroy this frame while its code is still running. It goes on to the
        // next co_await and is not resumed after that.
        StopAllCoroutines();
        log.push_back("stopper after stop");
        co_await NextFrame();
        log.push_back("stopper never");
    }
    Co Outer() {
        log.push_back("outer start");
        // The inner sequence runs up to its own first wait inside this call, so "inner0" is logged
        // before the next line.
        StartCoroutine(Frames("inner", 2));
        log.push_back("outer started inner");
        co_await NextFrame();
        log.push_back("outer end");
    }
    Co DisablesSelf() {
        log.push_back("disabling");
        co_await NextFrame();
        SetEnabled(false);
        log.push_back("after disable");
        co_await NextFrame();
        log.push_back("never");
    }
};

class CoroutineTest : public enginetest::EngineTest {
protected:
    Sequencer& Make() { return engine.Create("Seq").AddComponent<Sequencer>(); }
};

// Three waits need three resumes, so the five extra steps also show that a finished sequence is
// dropped and not resumed again.
TEST_F(CoroutineTest, NextFrameResumesOncePerFrame) {
    Sequencer& s = Make();
    s.StartCoroutine(s.Frames("a", 3));
    EXPECT_THAT(s.log, ElementsAre("a0")) << "runs at once up to its first wait";
    Steps(1);
    EXPECT_THAT(s.log, ElementsAre("a0", "a1"));
    Steps(5);
    EXPECT_THAT(s.log, ElementsAre("a0", "a1", "a2", "a done"));
    EXPECT_EQ(s.RunningCoroutines(), 0u);
}

// The wait ends on the first frame at which the seconds have passed. With steps of 0.1, 0.5 s
// takes five steps and 0.55 s takes six; a wait of 0 still ends one frame later, not at once.
TEST_F(CoroutineTest, SecondsWaitOnTheEngineClock) {
    struct Case {
        float seconds;
        float dt;
        int wakeFrame;  // started after frame 1
    };
    const Case cases[] = {{0.5f, 0.1f, 6}, {0.55f, 0.1f, 7}, {1.0f, 0.25f, 5}, {0.0f, 0.1f, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE("wait " + std::to_string(c.seconds) + " s at " + std::to_string(c.dt));
        GameObject& obj = engine.Create("Timed");
        auto& s = obj.AddComponent<Sequencer>();
        // The frame count keeps growing from case to case because the engine is shared, so the
        // expected frames are worked out from the count at the start and not from fixed numbers.
        engine.Step(c.dt);
        std::string started = "wait at " + std::to_string(engine.FrameCount());
        s.StartCoroutine(s.Timed(c.seconds));
        for (int i = 0; i < 20; ++i) engine.Step(c.dt);
        // Taking off the 20 steps gives the frame of the start, which wakeFrame counts as 1. For
        // wakeFrame 6 the expected frame is therefore the start plus 5.
        EXPECT_THAT(s.log, ElementsAre(started, "woke at " + std::to_string(engine.FrameCount() -
                                                                            20 + c.wakeFrame - 1)));
        obj.Destroy();
        // A step of zero seconds lets the destruction finish before the next case creates its
        // object.
        engine.Step(0);
    }
}

// Hiding the object or its parent stops sequences just as disabling the component does. Two
// sequences run, one waiting for seconds and one for frames, so both kinds of wait are covered.
TEST_F(CoroutineTest, SequenceStopsWhenItsComponentIsDisabledOrDestroyed) {
    struct Case {
        const char* what;
        std::function<void(Sequencer&)> stop;
    };
    const Case cases[] = {
        {"component disabled", [](Sequencer& s) { s.SetEnabled(false); }},
        {"object hidden", [](Sequencer& s) { s.gameObject().SetActive(false); }},
        {"parent hidden", [](Sequencer& s) { s.gameObject().Parent()->SetActive(false); }},
        {"object destroyed", [](Sequencer& s) { s.gameObject().Destroy(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        GameObject& parent = engine.Create("Parent");
        auto& s = parent.CreateChild("Seq").AddComponent<Sequencer>();
        bool destroyed = false;
        s.StartCoroutine(s.Guarded(&destroyed));
        s.StartCoroutine(s.Frames("f", 100));
        Steps(2);
        c.stop(s);
        Steps(1);
        EXPECT_TRUE(destroyed) << "the stopped sequence's frame is freed";
        // After the destroy case the object is gone and s refers to freed memory, so the component
        // may be looked at only if its object can still be found.
        if (engine.FindByName("Seq")) {
            EXPECT_EQ(s.RunningCoroutines(), 0u);
            EXPECT_THAT(s.log, ElementsAre("guarded start", "f0", "f1", "f2"));
            // Enabling again does not bring the sequences back.
            s.SetEnabled(true);
            // All three switches are turned on again, whichever one the case turned off, so only
            // the stop itself can explain that the log stays the same.
            s.gameObject().SetActive(true);
            parent.SetActive(true);
            Steps(2);
            EXPECT_THAT(s.log, ElementsAre("guarded start", "f0", "f1", "f2"));
        }
        parent.Destroy();
        Steps(1);
    }
}

// StartCoroutine refuses before the first run: not even "a0", normally logged at once, appears.
TEST_F(CoroutineTest, DisabledComponentStartsNothing) {
    Sequencer& s = Make();
    s.SetEnabled(false);
    s.StartCoroutine(s.Frames("a", 2));
    Steps(2);
    EXPECT_TRUE(s.log.empty());
}

// Sequences are resumed in the order they were started, so the stopper goes first in the step.
// "f1" is missing because the others are skipped within that same frame, not from the next one on.
TEST_F(CoroutineTest, StopAllFromInsideARunningSequenceIsSafe) {
    Sequencer& s = Make();
    bool destroyed = false;
    s.StartCoroutine(s.Stopper());
    s.StartCoroutine(s.Guarded(&destroyed));
    s.StartCoroutine(s.Frames("f", 5));
    Steps(3);
    // The stopping sequence runs on to its next wait, then every sequence is gone.
    EXPECT_THAT(s.log, ElementsAre("stopper", "guarded start", "f0", "stopper after stop"));
    EXPECT_TRUE(destroyed);
    EXPECT_EQ(s.RunningCoroutines(), 0u);
}

// Here the stop comes while StartCoroutine is still running the new sequence for the first time,
// before it has reached a wait. It must still count as stopped, so it is not resumed later.
TEST_F(CoroutineTest, StopAllFromTheFirstRunOfASequenceIsSafe) {
    Sequencer& s = Make();
    s.StartCoroutine(s.Frames("f", 5));
    struct Local {
        static Co StopAtOnce(Sequencer& owner) {
            owner.log.push_back("stop at once");
            owner.StopAllCoroutines();
            co_await NextFrame();
            owner.log.push_back("never");
        }
    };
    s.StartCoroutine(Local::StopAtOnce(s));
    Steps(2);
    EXPECT_THAT(s.log, ElementsAre("f0", "stop at once"));
    EXPECT_EQ(s.RunningCoroutines(), 0u);
}

// A stop covers the sequences that exist when it is called, not those started later. In the first
// step "old1" runs, then the stop, then "new0" at once; the next two steps give "new1" and "new
// done".
TEST_F(CoroutineTest, SequenceStartedAfterAStopFromInsideKeepsRunning) {
    Sequencer& s = Make();
    s.StartCoroutine(s.Frames("old", 5));
    struct Local {
        static Co Restart(Sequencer& owner) {
            co_await NextFrame();
            owner.StopAllCoroutines();
            owner.StartCoroutine(owner.Frames("new", 2));
            owner.log.push_back("restarted");
        }
    };
    s.StartCoroutine(Local::Restart(s));
    Steps(4);
    EXPECT_THAT(s.log, ElementsAre("old0", "old1", "new0", "restarted", "new1", "new done"));
    EXPECT_EQ(s.RunningCoroutines(), 0u);
}

// "outer end" comes before "inner1" because the outer sequence was started first and keeps its
// place, even though the inner one reached its first wait earlier.
TEST_F(CoroutineTest, SequenceMayStartAnother) {
    Sequencer& s = Make();
    s.StartCoroutine(s.Outer());
    EXPECT_THAT(s.log, ElementsAre("outer start", "inner0", "outer started inner"));
    Steps(1);
    EXPECT_THAT(s.log,
                ElementsAre("outer start", "inner0", "outer started inner", "outer end", "inner1"));
    Steps(2);
    EXPECT_EQ(s.log.back(), "inner done");
    EXPECT_EQ(s.RunningCoroutines(), 0u);
}

TEST_F(CoroutineTest, SequenceStartedDuringTheFrameWaitsForTheNextOne) {
    // Started from inside another sequence's resume: it runs to its first wait at once and
    // must not be resumed a second time in the same frame.
    Sequencer& s = Make();
    struct Local {
        static Co Starter(Sequencer& owner) {
            co_await NextFrame();
            owner.StartCoroutine(owner.Frames("late", 3));
        }
    };
    s.StartCoroutine(Local::Starter(s));
    Steps(1);
    EXPECT_THAT(s.log, ElementsAre("late0"));
    Steps(1);
    EXPECT_THAT(s.log, ElementsAre("late0", "late1"));
}

// The sequence that disables its component finishes its current stretch, while the other one, due
// later in the same frame, no longer logs "f1".
TEST_F(CoroutineTest, SequenceMayDisableItsOwnComponent) {
    Sequencer& s = Make();
    s.StartCoroutine(s.DisablesSelf());
    s.StartCoroutine(s.Frames("f", 5));
    Steps(3);
    EXPECT_THAT(s.log, ElementsAre("disabling", "f0", "after disable"));
    EXPECT_EQ(s.RunningCoroutines(), 0u);
}

class SceneChanger : public engine::Component {
public:
    bool* loaded = nullptr;
    // The right side of the assignment is evaluated first, so the loaded member is read through
    // this after Load has returned. The component must therefore outlive the call, even though the
    // scene change destroys it.
    Co LoadLater(std::string scene) {
        co_await Seconds{0.1f};
        *loaded = engine().scenes().Load(scene);
    }
};

// The flag is a local of the test because the component that reports through it is gone by the
// time it is checked. The changer is created while EngineRoom is current, so moving to EngineTown
// takes it away.
TEST_F(CoroutineTest, SequenceMayLoadTheSceneThatDestroysIt) {
    UseTestScenes();
    ASSERT_TRUE(engine.scenes().Load("EngineRoom"));
    GameObject& obj = engine.Create("Changer");
    auto& changer = obj.AddComponent<SceneChanger>();
    bool loaded = false;
    changer.loaded = &loaded;
    changer.StartCoroutine(changer.LoadLater("EngineTown"));
    Steps(10);
    EXPECT_TRUE(loaded);
    EXPECT_EQ(engine.scenes().CurrentName(), "EngineTown");
    EXPECT_EQ(engine.FindByName("Changer"), nullptr);
}

}  // namespace
