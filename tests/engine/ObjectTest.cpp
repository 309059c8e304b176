// Object tree lifecycle: enable/disable order, deferred Awake and Start, deferred destroy, and
// changes to the tree made from inside the frame.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "EngineTestSupport.h"

namespace {
using engine::GameObject;
using enginetest::Probe;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Checks in which order components get their callbacks as objects are shown, hidden, moved and
// destroyed. Probe components add entries such as "a.Awake" to a shared journal, and each test
// changes the tree, runs frames with Steps where needed, and compares the journal, clearing it
// between phases. The onUpdate and onDestroy hooks let a test change the tree in the middle of a
// frame. Tests that call BuildTree share one small tree through the fixture's pointers.
class ObjectTest : public enginetest::EngineTest {
protected:
    // Root(a, b) with children C1(c1) and C2(c2), C2 with child G(g); built while Root is hidden
    // so that nothing has run yet.
    void BuildTree() {
        root = &engine.Create("Root");
        // Must come before the first AddComponent, because on an active object that call runs
        // Awake and OnEnable at once.
        root->SetActive(false);
        root->AddComponent<Probe>(journal, "a");
        root->AddComponent<Probe>(journal, "b");
        c1 = &root->CreateChild("C1");
        c1->AddComponent<Probe>(journal, "c1");
        c2 = &root->CreateChild("C2");
        c2->AddComponent<Probe>(journal, "c2");
        g = &c2->CreateChild("G");
        g->AddComponent<Probe>(journal, "g");
    }
    // These four stay null until BuildTree has run, so a test must call it before using them.
    GameObject* root = nullptr;
    GameObject* c1 = nullptr;
    GameObject* c2 = nullptr;
    GameObject* g = nullptr;
};

TEST_F(ObjectTest, EnableRunsParentFirstDisableRunsChildrenFirstInReverse) {
    BuildTree();
    EXPECT_THAT(journal, IsEmpty()) << "nothing runs on a hidden object";

    root->SetActive(true);
    // Awake and OnEnable run as a pair for one component before the next has its turn. An object's
    // own components go first, in the order they were added, and then its children.
    EXPECT_THAT(journal,
                ElementsAre("a.Awake", "a.OnEnable", "b.Awake", "b.OnEnable", "c1.Awake",
                            "c1.OnEnable", "c2.Awake", "c2.OnEnable", "g.Awake", "g.OnEnable"));
    journal.clear();

    root->SetActive(false);
    EXPECT_THAT(journal, ElementsAre("g.OnDisable", "c2.OnDisable", "c1.OnDisable", "b.OnDisable",
                                     "a.OnDisable"));
    journal.clear();

    // Awake ran once: showing again only enables.
    root->SetActive(true);
    EXPECT_THAT(journal, ElementsAre("a.OnEnable", "b.OnEnable", "c1.OnEnable", "c2.OnEnable",
                                     "g.OnEnable"));
}

TEST_F(ObjectTest, ChildWithItsOwnFlagOffStaysSilentWhileItsParentTurns) {
    BuildTree();
    // Turning C2 off silences G too, although G's own flag is still on.
    c2->SetActive(false);
    root->SetActive(true);
    root->SetActive(false);
    EXPECT_THAT(journal, ElementsAre("a.Awake", "a.OnEnable", "b.Awake", "b.OnEnable", "c1.Awake",
                                     "c1.OnEnable", "c1.OnDisable", "b.OnDisable", "a.OnDisable"));
    journal.clear();

    // Switching the child on under a hidden parent changes nothing yet.
    c2->SetActive(true);
    EXPECT_THAT(journal, IsEmpty());
    root->SetActive(true);
    // C2 and G get their Awake only now, the first time that they and all their parents are on;
    // the others woke earlier and are just enabled.
    EXPECT_THAT(journal, ElementsAre("a.OnEnable", "b.OnEnable", "c1.OnEnable", "c2.Awake",
                                     "c2.OnEnable", "g.Awake", "g.OnEnable"));
}

TEST_F(ObjectTest, DisabledComponentAwakesWithItsObjectButIsNotEnabled) {
    GameObject& obj = engine.Create("Obj");
    obj.SetActive(false);
    auto& p = obj.AddComponent<Probe>(journal, "p");
    p.SetEnabled(false);
    // Awake depends on the object being active, OnEnable on the component's own flag as well, so
    // only Awake runs here.
    obj.SetActive(true);
    EXPECT_THAT(journal, ElementsAre("p.Awake"));
    Steps(2);
    EXPECT_THAT(journal, ElementsAre("p.Awake")) << "no Start or Update while disabled";

    p.SetEnabled(true);
    Steps(2);
    // Start was still owed after the two frames spent disabled, and it runs once before the first
    // Update.
    EXPECT_THAT(journal, ElementsAre("p.Awake", "p.OnEnable", "p.Start", "p.Update", "p.Update"));
}

TEST_F(ObjectTest, MovingUnderAHiddenParentDisablesAndBackEnables) {
    GameObject& hidden = engine.Create("Hidden");
    hidden.SetActive(false);
    GameObject& shown = engine.Create("Shown");
    GameObject& item = shown.CreateChild("Item");
    item.AddComponent<Probe>(journal, "item");
    // Drops the Awake and OnEnable entries written when the component was added to a visible
    // object.
    journal.clear();

    item.SetParent(hidden);
    EXPECT_THAT(journal, ElementsAre("item.OnDisable"));
    // Coming back under a visible parent enables the component without a second Awake.
    item.SetParent(shown);
    EXPECT_THAT(journal, ElementsAre("item.OnDisable", "item.OnEnable"));
    EXPECT_EQ(item.Path(), "Shown/Item");
}

TEST_F(ObjectTest, StartRunsOnceBeforeTheFirstUpdate) {
    GameObject& obj = engine.Create("Obj");
    obj.AddComponent<Probe>(journal, "p");
    EXPECT_THAT(journal, ElementsAre("p.Awake", "p.OnEnable")) << "Start waits for a frame";
    Steps(2);
    EXPECT_THAT(journal, ElementsAre("p.Awake", "p.OnEnable", "p.Start", "p.Update", "p.Update"));
    journal.clear();

    obj.SetActive(false);
    obj.SetActive(true);
    Steps(1);
    // Hiding and showing an object that has already started brings no second Start.
    EXPECT_THAT(journal, ElementsAre("p.OnDisable", "p.OnEnable", "p.Update"));
}

TEST_F(ObjectTest, ComponentEnabledDuringAFrameStartsAtTheNextOne) {
    GameObject& obj = engine.Create("Obj");
    // Added before the driver so that the Update walk reaches it first, which is what makes the
    // timing below visible.
    auto& late = obj.AddComponent<Probe>(journal, "late");
    late.SetEnabled(false);
    auto& driver = obj.AddComponent<Probe>(journal, "driver");
    Steps(1);
    journal.clear();

    driver.onUpdate = [&](float) {
        // The guard enables it once, in the first of the two frames, so the second frame's
        // driver.Update adds no further entry.
        if (!late.Enabled()) late.SetEnabled(true);
    };
    Steps(2);
    // "late" comes first in the walk but was not started when the first Update walk reached it.
    EXPECT_THAT(journal, ElementsAre("driver.Update", "late.OnEnable", "late.Start", "late.Update",
                                     "driver.Update"));
}

TEST_F(ObjectTest, ObjectHiddenBeforeItsFirstFrameStartsWhenShownAgain) {
    GameObject& obj = engine.Create("Obj");
    obj.AddComponent<Probe>(journal, "p");
    obj.SetActive(false);
    Steps(2);
    // The object was hidden before any frame ran, so two frames pass without Start; it is still
    // owed and comes once the object is shown.
    EXPECT_THAT(journal, ElementsAre("p.Awake", "p.OnEnable", "p.OnDisable"));
    obj.SetActive(true);
    Steps(1);
    EXPECT_THAT(journal, ElementsAre("p.Awake", "p.OnEnable", "p.OnDisable", "p.OnEnable",
                                     "p.Start", "p.Update"));
}

TEST_F(ObjectTest, DestroyWaitsForTheEndOfTheFrameAndRunsChildrenFirst) {
    GameObject& killer = engine.Create("Killer");
    auto& k = killer.AddComponent<Probe>(journal, "killer");
    GameObject& victim = engine.Create("Victim");
    victim.AddComponent<Probe>(journal, "v1");
    victim.AddComponent<Probe>(journal, "v2");
    GameObject& child = victim.CreateChild("Child");
    child.AddComponent<Probe>(journal, "child");
    // The ids are copied now because the references to both objects are no longer valid after the
    // frame that destroys them.
    const std::uint32_t victimId = victim.Id(), childId = child.Id();
    Steps(1);
    // Takes away the changes recorded so far, so that the list read at the end covers only the
    // destroying frame.
    engine.TakeChanges();
    journal.clear();

    bool foundDuringFrame = false;
    k.onUpdate = [&](float) {
        // The killer was created first and so updates before the victim, which shows that the
        // victim still gets its Update after being destroyed.
        engine.FindById(victimId)->Destroy();
        engine.FindById(victimId)->Destroy();  // twice is the same as once
        foundDuringFrame = engine.FindByName("Child") != nullptr;
    };
    Steps(1);
    EXPECT_TRUE(foundDuringFrame);
    // The victim still updates in the frame it was destroyed in, then goes children first.
    EXPECT_THAT(journal, ElementsAre("killer.Update", "v1.Update", "v2.Update", "child.Update",
                                     "child.OnDisable", "child.OnDestroy", "v2.OnDisable",
                                     "v2.OnDestroy", "v1.OnDisable", "v1.OnDestroy"));
    EXPECT_EQ(engine.FindById(victimId), nullptr);
    EXPECT_EQ(engine.FindById(childId), nullptr);
    EXPECT_EQ(engine.SceneRoot().Children().size(), 1u);
    auto changes = engine.TakeChanges();
    // The child is reported as gone along with its parent, though only the parent was destroyed by
    // name.
    EXPECT_THAT(changes.gone, ::testing::UnorderedElementsAre(victimId, childId));
}

TEST_F(ObjectTest, HiddenObjectThatNeverAwokeIsDestroyedSilently) {
    GameObject& obj = engine.Create("Obj");
    obj.SetActive(false);
    obj.AddComponent<Probe>(journal, "p");
    // The component never had its Awake, so it gets no OnDisable or OnDestroy either.
    obj.Destroy();
    Steps(1);
    EXPECT_THAT(journal, IsEmpty());
    EXPECT_TRUE(engine.SceneRoot().Children().empty());
}

TEST_F(ObjectTest, UpdateMayCreateAndDestroyObjects) {
    GameObject& spawner = engine.Create("Spawner");
    auto& s = spawner.AddComponent<Probe>(journal, "spawner");
    Steps(1);
    journal.clear();

    int frame = 0;
    s.onUpdate = [&](float) {
        ++frame;
        if (frame == 1) {
            // A new object awakes at once, starts with the next frame and misses this Update.
            GameObject& made = engine.Create("Made");
            auto& m = made.AddComponent<Probe>(journal, "made");
            // Runs while destroyed objects are being removed at the end of frame 2. The
            // replacement wakes there, between made.OnDestroy and spawner.OnDisable, and waits for
            // frame 3 to start.
            m.onDestroy = [&] { engine.Create("Replacement").AddComponent<Probe>(journal, "rep"); };
        } else if (frame == 2) {
            engine.FindByName("Made")->Destroy();
            // The spawner destroys itself from inside its own Update, which works because removal
            // waits for the end of the frame.
            spawner.Destroy();
        }
    };
    Steps(3);
    EXPECT_THAT(journal,
                ElementsAre("spawner.Update", "made.Awake", "made.OnEnable",  // frame 1
                            "made.Start", "spawner.Update", "made.Update",    // frame 2
                            "made.OnDisable", "made.OnDestroy", "rep.Awake", "rep.OnEnable",
                            "spawner.OnDisable", "spawner.OnDestroy",  // end of frame 2
                            "rep.Start", "rep.Update"));               // frame 3
    EXPECT_EQ(engine.FindByName("Made"), nullptr);
    EXPECT_NE(engine.FindByName("Replacement"), nullptr);
}

TEST_F(ObjectTest, OnDestroyMayDestroyOtherObjects) {
    GameObject& a = engine.Create("A");
    auto& pa = a.AddComponent<Probe>(journal, "a");
    GameObject& b = engine.Create("B");
    b.AddComponent<Probe>(journal, "b");
    GameObject& bChild = b.CreateChild("BChild");
    bChild.AddComponent<Probe>(journal, "bchild");
    // Destroying an object that goes in the same flush anyway, and one that does not.
    pa.onDestroy = [&] {
        bChild.Destroy();
        b.Destroy();
    };
    Steps(1);
    journal.clear();
    // Destroyed before BChild, so A's callbacks come first and its onDestroy hook runs while
    // BChild still exists.
    a.Destroy();
    bChild.Destroy();
    Steps(1);
    EXPECT_THAT(journal,
                ElementsAre("a.Update", "b.Update", "bchild.Update", "a.OnDisable", "a.OnDestroy",
                            "bchild.OnDisable", "bchild.OnDestroy", "b.OnDisable", "b.OnDestroy"));
    EXPECT_TRUE(engine.SceneRoot().Children().empty());
}

TEST_F(ObjectTest, FindWalksRelativePathsAndSkipsDestroyedObjects) {
    GameObject& top = engine.Create("Top");
    GameObject& mid = top.CreateChild("Mid");
    mid.SetActive(false);
    GameObject& leaf = mid.CreateChild("Leaf");
    EXPECT_EQ(top.Find("Mid/Leaf"), &leaf) << "inactive objects are found";
    EXPECT_EQ(top.Find("Mid/Nope"), nullptr);
    EXPECT_EQ(leaf.Path(), "Top/Mid/Leaf");
    EXPECT_EQ(engine.FindByName("Leaf"), &leaf);
    mid.Destroy();
    // Destroy takes effect at the end of a frame, so one must pass before the lookups can fail.
    // Leaf goes along with Mid, and neither reference may be used afterwards.
    Steps(1);
    EXPECT_EQ(top.Find("Mid"), nullptr);
    EXPECT_EQ(engine.FindByName("Leaf"), nullptr);
}

TEST_F(ObjectTest, MovingUnderOwnChildIsRefused) {
    AllowError("cannot move under its own child");
    GameObject& top = engine.Create("Top");
    GameObject& child = top.CreateChild("Child");
    // Accepting this would make Top and Child each other's parent and cut both off from the scene
    // root, so the tree has to stay as it was.
    top.SetParent(child);
    EXPECT_EQ(child.Parent(), &top);
    EXPECT_EQ(top.Parent(), &engine.SceneRoot());
    // The refusal is reported exactly once.
    EXPECT_EQ(TakeErrors().size(), 1u);
}

}  // namespace
