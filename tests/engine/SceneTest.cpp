// Scene loading: files and prefabs, errors with their exact places, background loads with progress
// and delayed activation, and objects that survive a scene change.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "EngineTestSupport.h"
#include "engine/Physics.h"
#include "engine/Ui.h"

namespace {
using engine::GameObject;
using engine::Json;
using enginetest::Probe;
using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::Not;
namespace fs = std::filesystem;

// Runs the scene loader against whole scene files and against single JSON objects. Whole files go
// through Load, LoadAsync or CheckAll, while Build takes one parsed object and a holder to hang it
// under. Probe components write their lifecycle calls into the shared journal, so a test steps the
// engine, then compares the journal to see who ran and in what order. Problems come back as text
// lines, through TakeErrors or a local DataErrors. Tests that generate files must write them and
// call SetContentDir before loading.
class SceneTest : public enginetest::EngineTest {
protected:
    // Selects the test scenes before the test body, so Load("EngineRoom") resolves. A test with
    // files of its own switches the folder afterwards with SetContentDir.
    void SetUp() override { UseTestScenes(); }
    void TearDown() override {
        // The base class is torn down first, while the folder still exists; the files go last. The
        // path stays empty in tests that never asked for a folder, and then nothing is deleted.
        EngineTest::TearDown();
        if (!tempDir_.empty()) fs::remove_all(tempDir_);
    }

    // A content folder of its own, for files that are generated or too broken to keep in
    // tests/data.
    std::string TempContent() {
        // The folder is made on the first call and reused after that, so several WriteScene calls
        // and the SetContentDir call of one test all mean the same place.
        if (tempDir_.empty()) {
            // mkdtemp overwrites the trailing X characters in place, so it needs a writable
            // buffer. After the call the string holds the real path.
            std::string pattern = (fs::temp_directory_path() / "lifesim-scenes-XXXXXX").string();
            if (!::mkdtemp(pattern.data())) ADD_FAILURE() << "no temporary folder";
            tempDir_ = pattern;
            // Scene files sit in a scenes folder below the content folder. WriteScene relies on it
            // being there, because opening an output stream does not create folders.
            fs::create_directories(tempDir_ / "scenes");
        }
        return tempDir_.string();
    }
    void WriteScene(const std::string& name, const std::string& text) {
        // The stream is a temporary, so it is flushed and closed at the end of this statement and
        // the file is complete before a load can read it. Writing the same name again replaces the
        // text.
        std::ofstream(fs::path(TempContent()) / "scenes" / (name + ".json")) << text;
    }

    // Empty means no folder was made yet; both TempContent and TearDown test for that.
    fs::path tempDir_;
};

TEST_F(SceneTest, LoadsObjectsPrefabsAndLookByName) {
    ASSERT_TRUE(engine.scenes().Load("EngineRoom"));
    EXPECT_EQ(engine.scenes().CurrentName(), "EngineRoom");
    EXPECT_EQ(engine.Look().sky, "#b0c8e0");
    EXPECT_FLOAT_EQ(engine.Look().ambient, 0.5f);

    GameObject* crate = engine.SceneRoot().Find("Crate");
    ASSERT_NE(crate, nullptr);
    EXPECT_EQ(crate->Label(), "箱子");
    EXPECT_TRUE(crate->HasTag("prop"));
    // A fatal check, because the next line indexes the first shape.
    ASSERT_EQ(crate->Shapes().size(), 1u);
    EXPECT_EQ(crate->Shapes()[0].color, "#a8845c");
    ASSERT_NE(crate->Find("Lid"), nullptr);

    // The instance's own keys win over the prefab's; the rest comes from the prefab.
    GameObject* big = engine.SceneRoot().Find("BigCrate");
    ASSERT_NE(big, nullptr);
    EXPECT_EQ(big->Label(), "大箱子");
    EXPECT_EQ(big->LocalPosition(), glm::vec3(2, 0, 1));
    EXPECT_EQ(big->LocalScale(), glm::vec3(2));
    // Exactly one tag is expected, so a list merged from prefab and instance would fail here.
    EXPECT_THAT(big->Tags(), ElementsAre("big"));
    EXPECT_EQ(big->Shapes().size(), 1u);
    EXPECT_NE(big->Find("Lid"), nullptr);
    GameObject* keeper = engine.SceneRoot().Find("Keeper");
    ASSERT_NE(keeper, nullptr);
    ASSERT_EQ(keeper->Components().size(), 1u);
    // This name is the prefix of the probe's journal lines below.
    EXPECT_EQ(keeper->GetComponent<Probe>()->ProbeName(), "keeper");

    // A hidden object's components have not run; the shown ones awoke and start with a frame.
    EXPECT_THAT(journal, ElementsAre("keeper.Awake", "keeper.OnEnable"));
    // Awake and OnEnable were already in the journal before this frame, so the load itself runs
    // them. The frame then adds Start and the first Update together.
    Steps(1);
    EXPECT_THAT(journal,
                ElementsAre("keeper.Awake", "keeper.OnEnable", "keeper.Start", "keeper.Update"));
    // Find also reaches objects that are switched off, which is what makes this check possible.
    EXPECT_FALSE(engine.SceneRoot().Find("Sleeper")->ActiveSelf());
    EXPECT_NE(engine.FindWidget("Canvas/Menu/Ok"), nullptr);
}

TEST_F(SceneTest, EveryObjectOfTheNewSceneExistsWhenTheFirstAwakeRuns) {
    std::vector<std::string> seen;
    // The hook runs from inside a probe's Awake and looks up four names from different parts of
    // the scene. If objects were woken while the scene was still being built, the line for "first"
    // would lack the names that come later, such as Last.
    onProbeAwake = [&](Probe& p) {
        std::string line = p.ProbeName() + ":";
        for (const char* name : {"First", "Inner", "Last", "Ok"})
            if (engine.FindByName(name)) line += std::string(" ") + name;
        seen.push_back(line);
    };
    ASSERT_TRUE(engine.scenes().Load("EngineTown"));
    // Three probes wake, and all three lines list the same four names. The order of the lines is
    // the order of waking.
    EXPECT_THAT(seen, ElementsAre("first: First Inner Last Ok", "inner: First Inner Last Ok",
                                  "last: First Inner Last Ok"));
}

TEST_F(SceneTest, LoadingReplacesTheSceneAndKeepsObjectsMarkedToSurvive) {
    ASSERT_TRUE(engine.scenes().Load("EngineRoom"));
    GameObject& hud = engine.Create("Hud");
    hud.AddComponent<Probe>(journal, "hud");
    // Marker sits below BigCrate and not at the top of the scene, so marking it tests that
    // survival applies to the whole tree it belongs to.
    GameObject& marked = engine.SceneRoot().Find("BigCrate")->CreateChild("Marker");
    engine.DontDestroyOnLoad(hud);
    engine.DontDestroyOnLoad(marked);  // takes its whole top object along
    std::vector<std::string> events;
    // A minus marks the scene that goes and a plus the one that arrives, so one list shows the
    // names passed to both events and their order.
    auto unloading = engine.scenes().SceneUnloading().Add(
        [&](const std::string& s) { events.push_back("-" + s); });
    auto loaded =
        engine.scenes().SceneLoaded().Add([&](const std::string& s) { events.push_back("+" + s); });
    // Gets the Start calls of hud and keeper out of the way. After the clear, the journal holds
    // what the load alone causes.
    Steps(1);
    journal.clear();

    ASSERT_TRUE(engine.scenes().Load("EngineTown"));
    EXPECT_THAT(events, ElementsAre("-EngineRoom", "+EngineTown"));
    // The old scene is fully disabled and destroyed before the first new Awake. No hud line may
    // appear: an object that survives is neither disabled nor woken again.
    EXPECT_THAT(journal,
                ElementsAre("keeper.OnDisable", "keeper.OnDestroy", "first.Awake", "first.OnEnable",
                            "inner.Awake", "inner.OnEnable", "last.Awake", "last.OnEnable"));
    EXPECT_EQ(engine.FindByName("Keeper"), nullptr);
    // Comparing addresses shows that the survivor is the same object and not a rebuilt copy, so
    // references held by game code stay good.
    EXPECT_EQ(engine.FindByName("Hud"), &hud);
    // Surviving objects hang below the persistent root, outside the tree that a load replaces.
    EXPECT_EQ(hud.Parent(), &engine.PersistentRoot());
    ASSERT_NE(engine.FindByName("BigCrate"), nullptr);
    EXPECT_EQ(engine.FindByName("Marker"), &marked);
    // Widget lookup must follow the change of scene: the path from the old canvas no longer
    // resolves, and the new canvas answers under its own path.
    EXPECT_EQ(engine.FindWidget("Canvas/Menu/Ok"), nullptr);
    EXPECT_NE(engine.FindWidget("Canvas/Ok"), nullptr);
    journal.clear();
    Steps(1);
    // Contains and not an exact list, because the probes of the new scene write to the journal in
    // this frame too.
    EXPECT_THAT(journal, Contains("hud.Update"));
}

TEST_F(SceneTest, BrokenSceneFailsWithEveryProblemAtItsPlaceAndKeepsTheOldScene) {
    // The error lines that name this file are part of the test.
    AllowError("EngineBroken.json");
    ASSERT_TRUE(engine.scenes().Load("EngineRoom"));
    // Drops the lines written while EngineRoom loaded, so the empty journal checked below speaks
    // for the failed load alone.
    journal.clear();
    EXPECT_FALSE(engine.scenes().Load("EngineBroken"));
    const std::string f = "data/scenes/EngineBroken.json: ";
    // One failed load yields all five lines, so reading goes on after a problem. They come in
    // document order, objects by index and then ui, and objects[1] gives two lines because a bad
    // field does not end the check of its object.
    EXPECT_THAT(TakeErrors(),
                ElementsAre(f + "objects[0].children[0].components[1].type: unknown component "
                                "type \"Teleporter\"",
                            f + "objects[1].pos: expected [x, y, z]",
                            f + "objects[1].shapes[0].colour: unknown key",
                            f + "objects[2].prefab: prefab \"engine_missing\" is not defined",
                            f + "ui[0].children[0].type: unknown widget type \"dial\""));
    EXPECT_EQ(engine.scenes().CurrentName(), "EngineRoom");
    EXPECT_NE(engine.FindByName("Keeper"), nullptr);
    EXPECT_EQ(engine.FindByName("Shelf"), nullptr);
    // The broken scene's components never ran, the old scene's were left alone.
    EXPECT_THAT(journal, IsEmpty());
    EXPECT_EQ(engine.PersistentRoot().Children().size(), 0u) << "nothing staged is left behind";
}

TEST_F(SceneTest, BrokenFilesAreRefusedWithAClearLine) {
    std::string dir = TempContent();
    // A working scene is loaded first, so that the refused loads below have something to leave
    // untouched.
    WriteScene("Good", R"({"name": "Good", "objects": [{"name": "Kept"}]})");
    engine.scenes().SetContentDir(dir);
    ASSERT_TRUE(engine.scenes().Load("Good"));

    struct Case {
        const char* scene;
        // A null text makes the loop skip writing, so the load meets a file that does not exist.
        const char* text;  // nullptr: no file
        const char* error;
    };
    // The place "(top)" is used when no key can be named: a file that is absent, text that does
    // not parse, or a root that is not an object. Otherwise the place is the path to the key, as
    // in look.ambient. The number 1e999 is too large for a double and is refused as invalid JSON.
    // Messages begin with data/scenes/ although these files lie in a temporary folder.
    const Case cases[] = {
        {"Nope", nullptr, "data/scenes/Nope.json: (top): no such scene"},
        {"../Good", nullptr, "data/scenes/../Good.json: (top): no such scene"},
        {"Cut", R"({"name": "Cut", "objects": [)",
         "data/scenes/Cut.json: (top): is not valid JSON"},
        {"Huge", R"({"name": "Huge", "look": {"sun": 1e999}})",
         "data/scenes/Huge.json: (top): is not valid JSON"},
        {"List", R"([{"name": "A"}])", "data/scenes/List.json: (top): expected an object"},
        {"Named", R"({"name": 5})", "data/scenes/Named.json: name: expected a text"},
        {"Dim", R"({"look": {"ambient": "bright"}})",
         "data/scenes/Dim.json: look.ambient: expected a number"},
        {"Typo", R"({"objets": [{"name": "A"}]})", "data/scenes/Typo.json: objets: unknown key"},
        {"Flat", R"({"objects": {"name": "A"}})",
         "data/scenes/Flat.json: objects: expected a list"},
        {"Nameless", R"({"objects": [{"pos": [0, 0, 0]}]})",
         "data/scenes/Nameless.json: objects[0].name: is missing"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.scene);
        if (c.text) WriteScene(c.scene, c.text);
        EXPECT_FALSE(engine.scenes().Load(c.scene));
        // Taking the lines also empties the store, so a row does not see the errors of the row
        // before it.
        auto errors = TakeErrors();
        // Matching a part of the line leaves room for further detail after the fixed text.
        EXPECT_THAT(errors, Contains(HasSubstr(c.error)));
        // Checked after each row, since a single refused load that cleared the name or the objects
        // would otherwise be hidden by the rows after it.
        EXPECT_EQ(engine.scenes().CurrentName(), "Good");
        EXPECT_NE(engine.FindByName("Kept"), nullptr);
    }
}

TEST_F(SceneTest, MaterialSlotsRecolourTheirShapesTogether) {
    GameObject& holder = engine.Create("Holder");
    engine::DataErrors errors;
    // The file and place arguments are the prefix of any message, errors collects the messages,
    // and the final flag chooses whether the JSON is read as a widget or as a plain object.
    GameObject* obj =
        engine.scenes().Build(Json::parse(R"({"name": "Sofa", "shapes": [
            {"kind": "box", "color": "#111111", "slot": 0},
            {"kind": "box", "color": "#222222"},
            {"kind": "box", "color": "#111111", "slot": 0},
            {"kind": "box", "color": "#333333", "slot": 2}]})"),
                              holder, "data/scenes/T.json", "objects[0]", errors, false);
    ASSERT_NE(obj, nullptr);
    ASSERT_TRUE(errors.Lines().empty());
    // The count is the highest slot plus one and not the number of slots in use: slots 0 and 2
    // give 3, with slot 1 empty.
    EXPECT_EQ(obj->SlotCount(), 3);
    // Shapes 0 and 2 share slot 0, so this one call changes both. The checks below read them back
    // separately.
    EXPECT_TRUE(obj->SetSlotColor(0, "#abcdef"));
    EXPECT_FALSE(obj->SetSlotColor(1, "#abcdef"));  // no shape in slot 1
    EXPECT_EQ(obj->Shapes()[0].color, "#abcdef");
    EXPECT_EQ(obj->Shapes()[1].color, "#222222");  // shapes without a slot keep theirs
    EXPECT_EQ(obj->Shapes()[2].color, "#abcdef");
    EXPECT_EQ(obj->SlotColor(2), "#333333");
    // A slot beyond the last one reads as an empty text and is not an error.
    EXPECT_EQ(obj->SlotColor(5), "");
}

TEST_F(SceneTest, LayersAreReadByNumberOrName) {
    GameObject& holder = engine.Create("Holder");
    // An inactive holder keeps whatever is built below it from running.
    holder.SetActive(false);
    engine::DataErrors errors;
    GameObject* wall =
        engine.scenes().Build(Json::parse(R"({"name": "W", "layer": "Wall"})"), holder,
                              "data/scenes/T.json", "objects[0]", errors, false);
    GameObject* three = engine.scenes().Build(Json::parse(R"({"name": "N", "layer": 3})"), holder,
                                              "data/scenes/T.json", "objects[1]", errors, false);
    // Fatal, because both pointers are used below.
    ASSERT_TRUE(wall && three);
    EXPECT_TRUE(errors.Lines().empty());
    // A name is looked up and gives the engine's own constant, while a number is taken as it
    // stands.
    EXPECT_EQ(wall->Layer(), engine::kLayerWall);
    EXPECT_EQ(three->Layer(), 3);
}

TEST_F(SceneTest, ObjectErrorsNameTheFieldAndTheProblem) {
    // Built straight into a hidden holder, as the checker does.
    GameObject& holder = engine.Create("Holder");
    holder.SetActive(false);
    struct Case {
        const char* json;
        // Passed to Build as its last argument. It decides which keys are known, so the same JSON
        // can be right for one kind and wrong for the other.
        bool widget;
        const char* error;
    };
    // Values are not converted or rounded to fit: the text "1" is no coordinate, and a layer of
    // 2.5 is refused. Places grow with the nesting, so a stray tint on C, inside B, inside A, is
    // reported at objects[0].children[0].children[0].tint. For widgets the type matters as well:
    // min is read on a slider but is an unknown key on a button.
    const Case cases[] = {
        {R"({"name": "A", "pos": ["1", 0, 0]})", false, "objects[0].pos: expected [x, y, z]"},
        {R"({"name": "A", "rot": [0, 0, 0, 0]})", false, "objects[0].rot: expected [x, y, z]"},
        {R"({"name": "A", "scale": 2})", false, "objects[0].scale: expected [x, y, z]"},
        {R"({"name": "A", "layer": 40})", false,
         "objects[0].layer: must be 0 to 31 or a layer name"},
        {R"({"name": "A", "layer": "Ceiling"})", false,
         "objects[0].layer: unknown layer name \"Ceiling\""},
        {R"({"name": "A", "layer": 2.5})", false,
         "objects[0].layer: must be 0 to 31 or a layer name"},
        {R"({"name": "A", "active": "yes"})", false, "objects[0].active: expected true or false"},
        {R"({"name": "A", "shapes": [{"kind": "pyramid"}]})", false,
         "objects[0].shapes[0].kind: unknown shape \"pyramid\""},
        {R"({"name": "A", "shapes": [{"kind": "box", "slot": 32}]})", false,
         "objects[0].shapes[0].slot: expected a material slot 0-31"},
        {R"({"name": "A", "shapes": {"kind": "box"}})", false,
         "objects[0].shapes: expected a list"},
        {R"({"name": "A", "components": [{"name": "x"}]})", false,
         "objects[0].components[0].type: is missing"},
        {R"({"name": "A", "components": [{"type": "Probe", "nmae": "x"}]})", false,
         "objects[0].components[0].nmae: unknown key"},
        {R"({"name": "A", "children": [{"name": "B", "children": [{"name": "C", "tint": 1}]}]})",
         false, "objects[0].children[0].children[0].tint: unknown key"},
        {R"({"prefab": 3})", false, "objects[0].prefab: expected a prefab name"},
        {R"({"name": "A", "type": "slider", "min": "low"})", true,
         "objects[0].min: expected a number"},
        {R"({"name": "A", "type": "button", "min": 0})", true, "objects[0].min: unknown key"},
        {R"({"name": "A", "type": "input", "limit": 2.5})", true,
         "objects[0].limit: expected a whole number"},
        {R"({"name": "A", "children": [{"name": "T", "type": "toggle", "group": "G"}]})", true,
         "objects[0].children[0].group: no toggle group \"G\" beside this toggle"},
        {R"({"name": "A", "label": "x"})", true, "objects[0].label: unknown key"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.json);
        // A fresh collector for each row lets the check below ask for exactly one line. A single
        // mistake must not cause follow-up messages.
        engine::DataErrors errors;
        engine.scenes().Build(Json::parse(c.json), holder, "data/scenes/T.json", "objects[0]",
                              errors, c.widget);
        EXPECT_THAT(errors.Lines(), ElementsAre(std::string("data/scenes/T.json: ") + c.error));
    }
    // Some rows contain components, yet none may wake, because the holder is inactive.
    EXPECT_THAT(journal, IsEmpty());
}

TEST_F(SceneTest, BackgroundLoadWaitsAtNinetyPercentUntilActivationIsAllowed) {
    ASSERT_TRUE(engine.scenes().Load("EngineRoom"));
    Steps(1);
    journal.clear();
    std::vector<std::string> seenAtAwake;
    // Records whether an object from the end of the scene is already there when the first probe
    // wakes, this time for a scene that was built over frames.
    onProbeAwake = [&](Probe& p) {
        if (p.ProbeName() == "first")
            seenAtAwake.push_back(engine.FindByName("Last") ? "Last there" : "Last missing");
    };

    auto op = engine.scenes().LoadAsync("EngineTown");
    // Set before the next frame, so the load cannot activate before the test has looked at the
    // waiting state.
    op->allowSceneActivation = false;
    EXPECT_FALSE(op->isDone);
    Steps(5);
    // With activation held back, progress stops at 0.9 however many frames pass. The rest is the
    // activation itself.
    EXPECT_FLOAT_EQ(op->progress, 0.9f);
    EXPECT_FALSE(op->isDone);
    // The old scene plays on; the staged one is neither running nor reachable.
    EXPECT_EQ(engine.scenes().CurrentName(), "EngineRoom");
    EXPECT_THAT(journal, Contains("keeper.Update"));
    EXPECT_THAT(journal, Not(Contains(HasSubstr("first."))));
    // The waiting scene must stay hidden from lookup by name, from lookup by widget path and from
    // the full widget list, which are checked one after the other.
    EXPECT_EQ(engine.FindByName("First"), nullptr);
    EXPECT_EQ(engine.FindWidget("Canvas/Ok"), nullptr);
    EXPECT_NE(engine.FindWidget("Canvas/Menu/Ok"), nullptr);
    for (engine::Widget* w : engine.AllWidgets()) EXPECT_NE(w->Id(), "Canvas/Ok");
    journal.clear();

    op->allowSceneActivation = true;
    // A single frame on purpose: activation, Start and the first Update all have to fit into it,
    // as the journal below demands.
    engine.Step(1.0f / 60.0f);
    EXPECT_TRUE(op->isDone);
    EXPECT_FALSE(op->failed);
    EXPECT_FLOAT_EQ(op->progress, 1.0f);
    EXPECT_EQ(engine.scenes().CurrentName(), "EngineTown");
    EXPECT_EQ(engine.FindByName("Keeper"), nullptr);
    EXPECT_THAT(seenAtAwake, ElementsAre("Last there"));
    // The old scene went before the new one woke, and the new one started in the same frame.
    EXPECT_THAT(journal, ElementsAre("keeper.OnDisable", "keeper.OnDestroy", "first.Awake",
                                     "first.OnEnable", "inner.Awake", "inner.OnEnable",
                                     "last.Awake", "last.OnEnable", "first.Start", "inner.Start",
                                     "last.Start", "first.Update", "inner.Update", "last.Update"));
    EXPECT_NE(engine.FindWidget("Canvas/Ok"), nullptr);
    // Nothing from the staging may remain below the persistent root, or it would survive later
    // scene changes.
    EXPECT_EQ(engine.PersistentRoot().Children().size(), 0u);
}

TEST_F(SceneTest, BackgroundLoadReportsProgressOverSeveralFrames) {
    Json objects = Json::array();
    // The number of objects is tied to how much the loader builds in a frame. 150 must be too many
    // for the first frame but few enough to finish within four, so a change to that amount can
    // fail the checks below from either side.
    for (int i = 0; i < 150; ++i) objects.push_back({{"name", "Obj" + std::to_string(i)}});
    WriteScene("Big", Json{{"name", "Big"}, {"objects", objects}}.dump());
    engine.scenes().SetContentDir(TempContent());

    auto op = engine.scenes().LoadAsync("Big");
    op->allowSceneActivation = false;
    // The first sample is taken before any frame has run, so it must be 0. The four steps below
    // bring the list to five.
    std::vector<float> progress{op->progress};
    for (int i = 0; i < 4; ++i) {
        engine.Step(1.0f / 60.0f);
        progress.push_back(op->progress);
    }
    ASSERT_EQ(progress.size(), 5u);
    EXPECT_FLOAT_EQ(progress[0], 0.0f);
    // Progress may stand still between two frames but must not fall.
    for (std::size_t i = 1; i < progress.size(); ++i) EXPECT_GE(progress[i], progress[i - 1]);
    EXPECT_GT(progress[1], 0.0f);
    EXPECT_LT(progress[1], 0.9f);
    EXPECT_FLOAT_EQ(progress.back(), 0.9f);
    EXPECT_FALSE(op->isDone);
    op->allowSceneActivation = true;
    engine.Step(1.0f / 60.0f);
    EXPECT_TRUE(op->isDone);
    // All the generated objects arrive as direct children of the scene root, with no extra level
    // left over from staging.
    EXPECT_EQ(engine.SceneRoot().Children().size(), 150u);
}

TEST_F(SceneTest, FailedBackgroundLoadKeepsTheOldScene) {
    AllowError("EngineBroken.json");
    ASSERT_TRUE(engine.scenes().Load("EngineRoom"));
    auto op = engine.scenes().LoadAsync("EngineBroken");
    Steps(3);
    // A failed load counts as done too, so code that waits for isDone has to look at failed before
    // it relies on the new scene. Progress never reaches 1 in that case.
    EXPECT_TRUE(op->isDone);
    EXPECT_TRUE(op->failed);
    EXPECT_LT(op->progress, 1.0f);
    EXPECT_EQ(engine.scenes().CurrentName(), "EngineRoom");
    EXPECT_NE(engine.FindByName("Keeper"), nullptr);
    // The same number of problems as the direct load of this file gives.
    EXPECT_EQ(TakeErrors().size(), 5u);

    auto missing = engine.scenes().LoadAsync("Nowhere");
    // A missing file is known at once, so the operation is done and failed before a frame has run.
    EXPECT_TRUE(missing->isDone);
    EXPECT_TRUE(missing->failed);
    // An exact list, which also shows that the earlier TakeErrors left nothing behind.
    EXPECT_THAT(TakeErrors(), ElementsAre("data/scenes/Nowhere.json: (top): no such scene"));
}

TEST_F(SceneTest, LoadWhileABackgroundLoadWaitsDoesNotWaitForIt) {
    auto op = engine.scenes().LoadAsync("EngineTown");
    op->allowSceneActivation = false;
    Steps(2);
    // The direct load goes ahead although another scene is staged and waiting, and it does not
    // finish or cancel that one.
    ASSERT_TRUE(engine.scenes().Load("EngineRoom"));
    EXPECT_EQ(engine.scenes().CurrentName(), "EngineRoom");
    EXPECT_FALSE(op->isDone);
    // The waiting load still finishes when it is allowed to.
    op->allowSceneActivation = true;
    // The waiting scene now replaces the one loaded after it was requested: what counts is the
    // moment of activation and not the order of the requests.
    Steps(1);
    EXPECT_TRUE(op->isDone);
    EXPECT_EQ(engine.scenes().CurrentName(), "EngineTown");
}

TEST_F(SceneTest, CheckAllReportsEveryBrokenFileWithoutRunningAnything) {
    AllowError("EngineBroken.json");
    ASSERT_TRUE(engine.scenes().Load("EngineRoom"));
    journal.clear();
    // Remembered so that the check can be shown to add nothing to the running scene.
    const std::size_t before = engine.SceneRoot().Children().size();
    engine::DataErrors errors;
    engine.scenes().CheckAll(errors);
    const std::string f = "data/scenes/EngineBroken.json: ";
    // Each expected line is looked up by itself, so the order in which files are checked does not
    // matter.
    for (const std::string& e :
         {f + "objects[0].children[0].components[1].type: unknown component type \"Teleporter\"",
          f + "objects[1].pos: expected [x, y, z]", f + "objects[1].shapes[0].colour: unknown key",
          f + "objects[2].prefab: prefab \"engine_missing\" is not defined",
          f + "ui[0].children[0].type: unknown widget type \"dial\""})
        EXPECT_THAT(errors.Lines(), Contains(e));
    // The sound files must not be mentioned at all, which catches false alarms that the search
    // above would miss.
    for (const std::string& line : errors.Lines()) {
        EXPECT_THAT(line, Not(HasSubstr("EngineRoom.json")));
        EXPECT_THAT(line, Not(HasSubstr("EngineTown.json")));
        EXPECT_THAT(line, Not(HasSubstr("engine_props.json")));
    }
    EXPECT_THAT(journal, IsEmpty()) << "checking builds hidden objects only";
    EXPECT_EQ(engine.SceneRoot().Children().size(), before);
    EXPECT_TRUE(engine.PersistentRoot().Children().empty());
}

TEST_F(SceneTest, CheckAllWantsTheSceneNameToMatchItsFile) {
    // The file is Plaza.json but the name inside is Square, which is the mismatch to be reported.
    WriteScene("Plaza", R"({"name": "Square"})");
    WriteScene("Fine", R"({"name": "Fine", "objects": []})");
    engine.scenes().SetContentDir(TempContent());
    engine::DataErrors errors;
    engine.scenes().CheckAll(errors);
    // The list is exact, so the matching file Fine.json must produce no line.
    EXPECT_THAT(errors.Lines(),
                ElementsAre("data/scenes/Plaza.json: name: must match the file name \"Plaza\""));
}

}  // namespace
