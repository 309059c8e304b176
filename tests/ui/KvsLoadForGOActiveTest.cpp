// The flag-driven show/hide component: first time, target reached, target not reached, Change and
// ChangeNoClose, both flag files, and the failures it logs.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "engine/Kvs.h"
#include "save/KvsOperation.h"
#include "ui/KvsLoadForGOActive.h"
#include "ui/UiTestSupport.h"

namespace lifesim::test {
namespace {

// Builds a panel with two parts from JSON, lets the component compare a stored number with its
// target, and checks what is shown, what is written and how often finalSetEvent is raised. Build
// does the common work and runs one frame, so the start check is over when it returns. Tests that
// need a stored value must write it before calling Build. The store root and the save key are
// global, so SetUp points them at a fresh temporary folder and TearDown resets them.
class KvsLoadForGOActiveTest : public UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        std::string pattern =
            (std::filesystem::temp_directory_path() / "lifesim-flag-XXXXXX").string();
        // mkdtemp creates the folder and replaces the X's inside the buffer it is given, so
        // pattern holds the real path only after this call.
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        root_ = pattern;
        engine::KvsStore::SetRoot(root_);
        // The key becomes part of the progress file's path, so it must be set before Progress() is
        // used for saving or loading.
        KvsOperation::CurrentSaveKey = "133800000000000005";
        RegisterUiComponents(engine->scenes().Registry());
    }
    void TearDown() override {
        // Key and root outlive the fixture, and a leftover value would reach the next test.
        KvsOperation::CurrentSaveKey.clear();
        engine::KvsStore::SetRoot({});
        std::error_code ec;
        // With an error_code the removal reports failure instead of throwing, so the base TearDown
        // still runs.
        std::filesystem::remove_all(root_, ec);
        UiTest::TearDown();
    }

    // A panel with two parts and the component on it, built as a scene builds it.
    KvsLoadForGOActive& Build(const std::string& file, bool targetActive, bool showInStart = true) {
        engine::DataErrors errs;
        engine::Json ui = engine::Json::parse(R"({
            "name": "Hint", "type": "canvas", "children": [
                {"name": "Line", "type": "panel"}, {"name": "Arrow", "type": "panel"}]})");
        // With 0 as the initial and 2 as the target value, a stored 1 is neither and covers the
        // in-between case.
        ui["components"] = engine::Json::array({{{"type", "KvsLoadForGOActive"},
                                                 {"Key", "SeenHint"},
                                                 {"InitialValue", 0},
                                                 {"TargetValue", 2},
                                                 {"GOs", {"Line", "Arrow"}},
                                                 {"File", file},
                                                 {"TargetActive", targetActive},
                                                 {"IfShowInStart", showInStart}}});
        engine->scenes().Build(ui, engine->SceneRoot(), "test.json", "ui[0]", errs, true);
        EXPECT_TRUE(errs.Empty()) << (errs.Empty() ? "" : errs.Lines().front());
        // The lookup goes by name, so an earlier Hint must be destroyed before Build is called
        // again.
        auto* c = engine->FindByName("Hint")->GetComponent<KvsLoadForGOActive>();
        // Subscribed before the frame below, otherwise an event raised by the start check would be
        // missed.
        raised_ = c->finalSetEvent.Add([this] { ++raised; });
        engine->Step(0.0f);
        return *c;
    }
    bool Active(const char* name) { return engine->FindByName(name)->ActiveSelf(); }
    std::string Progress() const { return KvsOperation::KvsGameProgressFile(); }

    // Counts across builds, so a test that calls Build repeatedly has to reset it.
    int raised = 0;
    engine::Subscription raised_;
    std::filesystem::path root_;
};

TEST_F(KvsLoadForGOActiveTest, JudgeOnStartFollowsTheStoredFlag) {
    struct Case {
        const char* stored;  // null: no key yet
        bool targetActive;
        bool shown;
        int raised;
    };
    // First time: the opposite of the target, InitialValue written; at the target; elsewhere.
    const Case cases[] = {
        {nullptr, false, true, 0},
        {nullptr, true, false, 0},
        {"2", false, false, 1},
        {"2", true, true, 1},
        {"1", false, true, 0},
        {"1", true, false, 0},
    };
    // A stored "2" with " off" equals the target: both parts are hidden and the event is raised
    // once. A stored "1" with " off" misses it, so the parts take the opposite state, shown, and
    // no event comes.
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.stored ? c.stored : "none") + (c.targetActive ? " on" : " off"));
        // Clears what the previous case stored; without this the cases with no key would find one.
        std::filesystem::remove_all(root_ / "rootSave");
        if (c.stored) {
            ASSERT_TRUE(engine::KvsStore::Save(Progress(), "SeenHint", std::atoi(c.stored)));
        }
        raised = 0;
        Build("游戏进度", c.targetActive);
        EXPECT_EQ(Active("Line"), c.shown);
        EXPECT_EQ(Active("Arrow"), c.shown);
        EXPECT_EQ(raised, c.raised);
        // The fallback of -1 would reveal a missing key. Reading 0 in the first-time cases
        // therefore proves that InitialValue was written, and in the others the stored number must
        // be unchanged.
        EXPECT_EQ(engine::KvsStore::Load<int>(Progress(), "SeenHint", -1),
                  c.stored ? std::atoi(c.stored) : 0);
        engine->FindByName("Hint")->Destroy();
        // Completes the destruction now, so the next round's lookup by name meets the new Hint.
        engine->FlushDestroyed();
    }
}

TEST_F(KvsLoadForGOActiveTest, ChangeWritesAtOnceAndChangeNoCloseLeavesTheObjects) {
    auto& c = Build("协议", false);
    ASSERT_TRUE(Active("Line"));
    EXPECT_TRUE(c.ChangeNoClose());
    EXPECT_TRUE(Active("Line"));
    EXPECT_EQ(raised, 1);
    // No frame has run since the call, so the value was saved immediately.
    EXPECT_EQ(engine::KvsStore::Load<int>("Agreement.kvs", "SeenHint", -1), 2);
    // The shared agreement file, not the slot's.
    EXPECT_FALSE(engine::KvsStore::FileExists(Progress()));
    EXPECT_TRUE(c.Change());
    EXPECT_FALSE(Active("Line"));
    EXPECT_FALSE(Active("Arrow"));
    // The flag already stood at 2, yet Change raised the event again; reaching the target twice is
    // not filtered out.
    EXPECT_EQ(raised, 2);
}

TEST_F(KvsLoadForGOActiveTest, WithoutIfShowInStartNothingIsReadOrWritten) {
    Build("游戏进度", false, false);
    // The parts keep their authored state, whereas a first-time check would also have created the
    // file.
    EXPECT_TRUE(Active("Line"));
    EXPECT_FALSE(engine::KvsStore::FileExists(Progress()));
}

TEST_F(KvsLoadForGOActiveTest, AGameFlagWithoutAGameOrADamagedFlagIsLogged) {
    // Set before Build, because the start check runs inside it and may already log.
    errorsExpected = true;
    KvsOperation::CurrentSaveKey.clear();
    auto& c = Build("游戏进度", false);
    EXPECT_FALSE(c.Judge());
    // With an empty key the slot's part of the path is empty, hence the double slash. No file may
    // appear there.
    EXPECT_FALSE(engine::KvsStore::FileExists("rootSave//GameProgress.kvs"));
    // Taking the errors also empties the list, so the count at the end covers just the damaged
    // flag.
    ASSERT_FALSE(TakeErrors().empty());

    KvsOperation::CurrentSaveKey = "133800000000000005";
    ASSERT_TRUE(engine::KvsStore::SaveJson(Progress(), "SeenHint", "yes"));
    // Change hides Line, since the target state is off. Line being active after Judge then shows
    // that a damaged value counts as not reaching the target.
    c.Change();  // shown state known, then a damaged value comes back
    ASSERT_TRUE(engine::KvsStore::SaveJson(Progress(), "SeenHint", "yes"));
    EXPECT_FALSE(c.Judge());
    EXPECT_TRUE(Active("Line"));
    const auto logged = TakeErrors();
    ASSERT_EQ(logged.size(), 1u);
    EXPECT_NE(logged[0].find("not a whole number"), std::string::npos);
}

TEST_F(KvsLoadForGOActiveTest, AuthoringFaultsAreDataErrors) {
    engine::DataErrors errs;
    engine::Json ui = engine::Json::parse(R"({"name": "Bad", "type": "panel", "components": [
        {"type": "KvsLoadForGOActive", "Key": "", "File": "设置"}]})");
    engine->scenes().Build(ui, engine->SceneRoot(), "test.json", "ui[0]", errs, true);
    // The empty Key and the unknown File value give one error each; the first does not stop the
    // second from being found.
    ASSERT_EQ(errs.Lines().size(), 2u);
}

}  // namespace
}  // namespace lifesim::test
