// Snapshots and diffs: a new client sees everything, later messages carry only what changed.
#include <gtest/gtest.h>

#include "engine/Engine.h"
#include "engine/Ui.h"
#include "server/Publisher.h"

namespace {

using engine::Json;

// GoogleTest builds a new fixture for each test, so engine and publisher start fresh together. The
// publisher remembers what it has already sent, so the order of Publish calls within a test
// decides what the next diff contains.
struct PublisherFixture : ::testing::Test {
    engine::Engine engine{1};
    server::Publisher pub;

    // Passing true forces the publish, so repeated calls at time 0 are not held back by the rate
    // limit. An empty message becomes a null Json because parsing an empty string would throw.
    // Each call also uses up the pending changes, which is why tests call it bare to set a
    // baseline.
    Json Diff() {
        std::string m = pub.Publish(engine, 0, true);
        return m.empty() ? Json() : Json::parse(m);
    }
    engine::Widget& AddWidget(engine::GameObject& parent, const std::string& name) {
        auto& obj = parent.CreateChild(name);
        return obj.AddComponent<engine::Button>();
    }
};

TEST_F(PublisherFixture, SnapshotHoldsObjectsAndWidgetsParentFirst) {
    auto& room = engine.Create("Room");
    room.SetShapes({engine::Shape{}});
    auto& bed = room.CreateChild("Bed");
    bed.SetLabel("床");
    auto& canvas = engine.Create("Canvas");
    canvas.AddComponent<engine::Canvas>();
    AddWidget(canvas, "Ok").SetText("确定");
    pub.Publish(engine, 0, true);

    Json snap = Json::parse(pub.Snapshot());
    EXPECT_EQ(snap["t"], "snapshot");
    // Four game objects were made, but the canvas and its button are reported under "ui" only,
    // which leaves Room and Bed here.
    ASSERT_EQ(snap["objects"].size(), 2u);
    EXPECT_EQ(snap["objects"][0]["name"], "Room");
    EXPECT_EQ(snap["objects"][0]["parent"], 0);
    EXPECT_EQ(snap["objects"][1]["parent"], room.Id());
    EXPECT_EQ(snap["objects"][1]["label"], "床");
    ASSERT_EQ(snap["ui"].size(), 2u);
    EXPECT_EQ(snap["ui"][0]["id"], "Canvas");
    EXPECT_EQ(snap["ui"][1]["id"], "Canvas/Ok");
    EXPECT_EQ(snap["ui"][1]["parent"], "Canvas");
    EXPECT_EQ(snap["ui"][1]["text"], "确定");
}

TEST_F(PublisherFixture, NothingChangedSendsNothing) {
    engine.Create("Room");
    Diff();
    EXPECT_TRUE(pub.Publish(engine, 0, true).empty());
    engine.Step(1.0f / 60);
    EXPECT_TRUE(pub.Publish(engine, 0, true).empty());
}

TEST_F(PublisherFixture, DiffCarriesOnlyTheChangedWidget) {
    auto& canvas = engine.Create("Canvas");
    canvas.AddComponent<engine::Canvas>();
    std::vector<engine::Widget*> ws;
    for (int i = 0; i < 50; ++i) ws.push_back(&AddWidget(canvas, "B" + std::to_string(i)));
    // Sends the canvas and all 50 buttons, so that only the later text change is pending.
    Diff();
    ws[7]->SetText("新的文字");
    std::string raw = pub.Publish(engine, 0, true);
    Json d = Json::parse(raw);
    ASSERT_EQ(d["ui"].size(), 1u);
    EXPECT_EQ(d["ui"][0]["id"], "Canvas/B7");
    EXPECT_FALSE(d.contains("objects"));
    // The raw string is kept so its byte size can be bounded as well as its content.
    EXPECT_LT(raw.size(), 300u);
}

TEST_F(PublisherFixture, RemovedObjectsAndWidgetsAreListedAsGone) {
    auto& box = engine.Create("Box");
    auto& canvas = engine.Create("Canvas");
    canvas.AddComponent<engine::Canvas>();
    AddWidget(canvas, "Msg");
    Diff();
    // The id is read before Destroy so that box is not touched once the object may be gone.
    std::uint32_t boxId = box.Id();
    box.Destroy();
    canvas.Find("Msg")->Destroy();
    engine.Step(1.0f / 60);
    Json d = Diff();
    // Objects are reported gone by numeric id, widgets by their path.
    EXPECT_EQ(d["gone"], Json::array({boxId}));
    EXPECT_EQ(d["uiGone"], Json::array({"Canvas/Msg"}));
    Json snap = Json::parse(pub.Snapshot());
    EXPECT_TRUE(snap["objects"].empty());
    EXPECT_EQ(snap["ui"].size(), 1u);
}

TEST_F(PublisherFixture, RenamedPanelMovesItsChildrenToNewIds) {
    auto& canvas = engine.Create("Canvas");
    canvas.AddComponent<engine::Canvas>();
    auto& panel = canvas.CreateChild("Old");
    panel.AddComponent<engine::Panel>();
    AddWidget(panel, "Btn");
    Diff();
    panel.SetName("New");
    Json d = Diff();
    std::vector<std::string> ids, gone;
    for (auto& w : d["ui"]) ids.push_back(w["id"]);
    for (auto& g : d["uiGone"]) gone.push_back(g);
    // A widget's id is its path, so renaming the panel also turns "Canvas/Old/Btn" into
    // "Canvas/New/Btn", though the button itself was never touched. Parents come before children.
    EXPECT_EQ(ids, (std::vector<std::string>{"Canvas/New", "Canvas/New/Btn"}));
    EXPECT_EQ(gone.size(), 2u);
    Json snap = Json::parse(pub.Snapshot());
    // Canvas, New and New/Btn; leftover entries under the old path would make it five.
    EXPECT_EQ(snap["ui"].size(), 3u);
}

TEST_F(PublisherFixture, StagedSceneObjectsAppearOnlyWhenActivated) {
    Diff();  // the camera and scene look of a new engine
    auto& staging = engine.PersistentRoot().CreateChild("__loading_X");
    staging.SetActive(false);
    auto& tree = staging.CreateChild("Tree");
    tree.CreateChild("Leaves");
    EXPECT_TRUE(Diff().is_null());
    // Only Tree is moved out of the inactive parent, yet Leaves must appear with it.
    tree.SetParent(engine.SceneRoot());
    Json d = Diff();
    ASSERT_EQ(d["objects"].size(), 2u);
    EXPECT_EQ(d["objects"][0]["name"], "Tree");
    EXPECT_EQ(d["objects"][1]["name"], "Leaves");
}

TEST_F(PublisherFixture, RateLimitedUnlessForced) {
    auto& box = engine.Create("Box");
    EXPECT_FALSE(pub.Publish(engine, 1.0).empty());
    box.SetLocalPosition({1, 0, 0});
    EXPECT_TRUE(pub.Publish(engine, 1.01).empty());  // too soon; the change waits
    // The box has not moved since the refused call, so a message here proves the change was kept.
    // The gap from the last send is now 0.05, against 0.01 before.
    EXPECT_FALSE(pub.Publish(engine, 1.05).empty());
}

TEST_F(PublisherFixture, WaitNextHandsOutMissedDiffsOrAsksForASnapshot) {
    auto& box = engine.Create("Box");
    Diff();
    std::uint64_t seq = pub.Seq();
    box.SetLocalPosition({1, 0, 0});
    Diff();
    box.SetLocalPosition({2, 0, 0});
    Diff();
    std::vector<std::string> out;
    // Starts as true so that the later false shows WaitNext wrote it.
    bool needSnapshot = true;
    ASSERT_TRUE(pub.WaitNext(seq, out, needSnapshot, std::chrono::milliseconds(10)));
    EXPECT_FALSE(needSnapshot);
    EXPECT_EQ(out.size(), 2u);
    out.clear();
    // The caller is already up to date and no other thread publishes, so the wait runs out and
    // returns false.
    EXPECT_FALSE(pub.WaitNext(pub.Seq(), out, needSnapshot, std::chrono::milliseconds(10)));
    // Every position differs from the one before, starting with 2 to 0, so each pass yields a real
    // diff. The old seq ends up 302 diffs behind, too far to be served one by one.
    for (int i = 0; i < 300; ++i) {
        box.SetLocalPosition({float(i), 0, 0});
        Diff();
    }
    ASSERT_TRUE(pub.WaitNext(seq, out, needSnapshot, std::chrono::milliseconds(10)));
    EXPECT_TRUE(needSnapshot);
}

}  // namespace

namespace {

// The music and the quality are state a reconnecting page must get again; the bank rides on
// every snapshot, never on a diff.
TEST_F(PublisherFixture, MusicQualityAndTheSoundBankReachNewAndOldPages) {
    engine.SetAudioBank(R"({"effects":{"tap":[]},"tunes":{}})");
    engine.SetMusic({"home", 1.0f, 0.5f});
    engine.SetQuality(2);
    Json d = Diff();
    // 1.0 and 0.5 are exact in both float and double, so the equality check is not upset by
    // rounding.
    EXPECT_EQ(d["music"], (Json{{"id", "home"}, {"vol", 1.0}, {"ramp", 0.5}}));
    EXPECT_EQ(d["settings"]["quality"], 2);
    EXPECT_FALSE(d.contains("audioBank"));

    Json snap = Json::parse(pub.Snapshot());
    EXPECT_EQ(snap["music"]["id"], "home");
    EXPECT_EQ(snap["settings"]["quality"], 2);
    EXPECT_EQ(snap["audioBank"]["effects"].size(), 1u);

    // Unchanged: nothing sent; the same quality again is no change either.
    engine.SetQuality(2);
    EXPECT_TRUE(pub.Publish(engine, 0, true).empty());
    engine.SetMusic({"", 0.0f, 0.0f});
    d = Diff();
    EXPECT_EQ(d["music"]["id"], "");
    // Music and settings are tracked apart: changing one does not send the other again.
    EXPECT_FALSE(d.contains("settings"));
    EXPECT_EQ(Json::parse(pub.Snapshot())["music"]["id"], "");
}

}  // namespace
