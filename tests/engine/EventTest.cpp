// Multicast events: changing the listener list while raising, and subscription lifetimes.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "EngineTestSupport.h"
#include "engine/Event.h"

namespace {
using engine::Event;
using engine::Subscription;
using ::testing::ElementsAre;

TEST(EventTest, ListenersRemovedDuringARaiseAreNotCalledAndTheOthersAreCalledOnce) {
    struct Case {
        const char* what;
        int remover;  // the listener that removes
        int removed;  // the listener it removes
        std::vector<int> firstRaise;
        std::vector<int> secondRaise;
    };
    const Case cases[] = {
        {"a later listener", 0, 2, {0, 1, 3}, {0, 1, 3}},
        {"itself", 1, 1, {0, 1, 2, 3}, {0, 2, 3}},
        {"an earlier listener", 2, 0, {0, 1, 2, 3}, {1, 2, 3}},
        {"the last listener", 3, 3, {0, 1, 2, 3}, {0, 1, 2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Event<int> ev;
        std::vector<int> calls;
        std::vector<Subscription> subs(4);
        for (int i = 0; i < 4; ++i) {
            subs[i] = ev.Add([&, i](int) {
                calls.push_back(i);
                if (i == c.remover) subs[c.removed].Reset();
            });
        }
        ev.Raise(1);
        EXPECT_EQ(calls, c.firstRaise);
        calls.clear();
        ev.Raise(2);
        EXPECT_EQ(calls, c.secondRaise);
        EXPECT_EQ(ev.Count(), 3u);
    }
}

TEST(EventTest, ListenerAddedDuringARaiseWaitsForTheNextOne) {
    Event<> ev;
    std::vector<std::string> calls;
    std::optional<Subscription> late;
    Subscription first = ev.Add([&] {
        calls.push_back("first");
        if (!late) late.emplace(ev.Add([&] { calls.push_back("late"); }));
    });
    Subscription second = ev.Add([&] { calls.push_back("second"); });
    ev.Raise();
    EXPECT_THAT(calls, ElementsAre("first", "second"));
    calls.clear();
    ev.Raise();
    EXPECT_THAT(calls, ElementsAre("first", "second", "late"));
}

TEST(EventTest, NestedRaiseSeesRemovalsOfTheOuterOne) {
    Event<int> ev;
    std::vector<std::string> calls;
    Subscription a, b;
    a = ev.Add([&](int depth) {
        calls.push_back("a" + std::to_string(depth));
        if (depth == 0) ev.Raise(1);
    });
    b = ev.Add([&](int depth) {
        calls.push_back("b" + std::to_string(depth));
        b.Reset();  // removed in the inner raise: the outer one must not call it again
    });
    ev.Raise(0);
    EXPECT_THAT(calls, ElementsAre("a0", "a1", "b1"));
}

TEST(EventTest, SubscriptionRemovesItsListenerWhenDroppedAndSurvivesItsEvent) {
    int calls = 0;
    auto ev = std::make_unique<Event<>>();
    {
        Subscription s = ev->Add([&] { ++calls; });
        EXPECT_TRUE(s.Active());
        ev->Raise();
    }
    ev->Raise();
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(ev->Empty());

    // Moving hands the registration over; the moved-from handle removes nothing.
    Subscription moved;
    {
        Subscription s = ev->Add([&] { ++calls; });
        moved = std::move(s);
    }
    ev->Raise();
    EXPECT_EQ(calls, 2);

    // The event goes first: the handle becomes inactive and dropping it is harmless.
    ev.reset();
    EXPECT_FALSE(moved.Active());
    moved.Reset();
}

TEST(EventTest, ListenerMayDestroyTheEventItIsCalledFrom) {
    auto ev = std::make_unique<Event<>>();
    std::vector<std::string> calls;
    Subscription a = ev->Add([&] {
        calls.push_back("a");
        ev.reset();
    });
    Subscription b = ev->Add([&] { calls.push_back("b"); });
    ev->Raise();
    // The raise that was under way finishes with the listeners it started with.
    EXPECT_THAT(calls, ElementsAre("a", "b"));
}

TEST(EventTest, ClearDuringARaiseStopsTheRest) {
    Event<> ev;
    std::vector<int> calls;
    ev.AddForever([&] {
        calls.push_back(0);
        ev.Clear();
    });
    std::uint64_t id = ev.AddForever([&] { calls.push_back(1); });
    ev.Raise();
    ev.Raise();
    EXPECT_THAT(calls, ElementsAre(0));
    ev.Remove(id);  // already gone: nothing happens
    EXPECT_TRUE(ev.Empty());
}

// Removals inside a raise wait for it to end before their entries go: the counts must not, and
// a listener added after a clear inside the raise must outlive the clean-up.
TEST(EventTest, CountsFollowRemovalsAtOnceAndAListenerAddedAfterAClearInARaiseStays) {
    Event<> ev;
    std::vector<std::string> calls;
    std::vector<std::size_t> counts;
    std::uint64_t second = 0;
    ev.AddForever([&] {
        calls.push_back("first");
        ev.Remove(second);
        counts.push_back(ev.Count());
        ev.Clear();
        counts.push_back(ev.Count());
        ev.AddForever([&] { calls.push_back("late"); });
        counts.push_back(ev.Count());
    });
    second = ev.AddForever([&] { calls.push_back("second"); });
    ev.Raise();
    EXPECT_THAT(counts, ElementsAre(1u, 0u, 1u));
    EXPECT_EQ(ev.Count(), 1u);
    ev.Raise();
    EXPECT_THAT(calls, ElementsAre("first", "late"));
}

class ListenerTest : public enginetest::EngineTest {};

// A component that listens only while it is enabled.
class Listener : public engine::Component {
public:
    explicit Listener(Event<>& ev) : ev_(ev) {}
    int heard = 0;
    void OnEnable() override {
        ListenWhileEnabled(ev_.Add([this] { ++heard; }));
    }

private:
    Event<>& ev_;
};

TEST_F(ListenerTest, ComponentStopsListeningWhenDisabledOrDestroyed) {
    Event<> ev;
    engine::GameObject& obj = engine.Create("Obj");
    auto& l = obj.AddComponent<Listener>(ev);
    ev.Raise();
    obj.SetActive(false);
    ev.Raise();
    obj.SetActive(true);
    ev.Raise();
    EXPECT_EQ(l.heard, 2);
    EXPECT_EQ(ev.Count(), 1u) << "enabling again must not pile up listeners";
    obj.Destroy();
    Steps(1);
    EXPECT_TRUE(ev.Empty());
    ev.Raise();
}

}  // namespace
