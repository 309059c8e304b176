// The frame function's order and the change tracking the publisher reads after each frame.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>

#include "EngineTestSupport.h"
#include "engine/Tween.h"
#include "engine/Ui.h"

namespace {
using engine::Co;
using engine::GameObject;
using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::Not;
using ::testing::UnorderedElementsAre;

class FrameTest : public enginetest::EngineTest {};

// Writes every call of a frame into the journal.
class Recorder : public engine::Component {
public:
    explicit Recorder(enginetest::Journal& j) : j_(j) {}
    void Start() override {
        j_.push_back("Start");
        StartCoroutine(Sequence());
    }
    void FixedUpdate(float) override { j_.push_back("FixedUpdate"); }
    void Update(float) override { j_.push_back("Update"); }
    void LateUpdate(float) override { j_.push_back("LateUpdate"); }
    void OnDestroy() override { j_.push_back("OnDestroy"); }
    Co Sequence() {
        co_await engine::NextFrame();
        j_.push_back("sequence");
    }

private:
    enginetest::Journal& j_;
};

TEST_F(FrameTest, OneFrameRunsItsPhasesInTheWrittenOrder) {
    GameObject& canvas = engine.Create("Canvas");
    canvas.AddComponent<engine::Canvas>();
    auto& button = canvas.CreateChild("B").AddComponent<engine::Button>();
    auto sub = button.onClick.Add([&] { journal.push_back("input"); });
    GameObject& obj = engine.Create("Obj");
    obj.AddComponent<Recorder>(journal);
    engine.tweens().To(obj, 10.0f, [&](float) {
        if (std::count(journal.begin(), journal.end(), "tween") == 0) journal.push_back("tween");
    });
    engine::InputEvent click;
    click.type = engine::InputEvent::Type::Click;
    click.id = "Canvas/B";
    engine.Inputs().Push(click);
    engine.Step(0.02f);  // exactly one fixed step
    obj.Destroy();
    engine.Step(0.02f);
    EXPECT_THAT(journal, ElementsAre("input", "Start", "FixedUpdate", "Update", "tween",
                                     "LateUpdate",  // first frame
                                     "FixedUpdate", "Update", "sequence", "LateUpdate",
                                     "OnDestroy"));  // second frame, destroyed at its end
}

TEST_F(FrameTest, BadFrameTimesCountAsZero) {
    for (float dt :
         {-1.0f, std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity()}) {
        engine.Step(dt);
        EXPECT_EQ(engine.Time(), 0.0);
        EXPECT_EQ(engine.DeltaTime(), 0.0f);
    }
    EXPECT_EQ(engine.FrameCount(), 3u);
}

class ChangesTest : public enginetest::EngineTest {};

TEST_F(ChangesTest, ChangedObjectAppearsOnceAndDestroyedOnesAreGone) {
    GameObject& canvas = engine.Create("Canvas");
    canvas.AddComponent<engine::Canvas>();
    auto& label = canvas.CreateChild("Label").AddComponent<engine::Text>();
    GameObject& box = engine.Create("Box");
    GameObject& lid = box.CreateChild("Lid");
    auto first = engine.TakeChanges();
    EXPECT_THAT(first.dirty, Contains(label.gameObject().Id()));
    EXPECT_TRUE(first.camera) << "the first publish carries the camera";
    EXPECT_THAT(engine.TakeChanges().dirty, IsEmpty()) << "taken changes are not repeated";

    label.SetText("一");
    label.SetText("二");
    label.SetInteractable(false);
    label.SetText("二");  // no change
    box.SetLocalPosition({1, 0, 0});
    auto changes = engine.TakeChanges();
    EXPECT_THAT(changes.dirty, UnorderedElementsAre(label.gameObject().Id(), box.Id()));
    EXPECT_THAT(changes.gone, IsEmpty());
    EXPECT_FALSE(changes.camera);

    // Changed again after being taken: listed again.
    label.SetText("三");
    EXPECT_THAT(engine.TakeChanges().dirty, ElementsAre(label.gameObject().Id()));

    const std::uint32_t boxId = box.Id(), lidId = lid.Id();
    box.Destroy();
    EXPECT_THAT(engine.TakeChanges().gone, IsEmpty()) << "not before the end of the frame";
    engine.Step(1.0f / 60.0f);
    changes = engine.TakeChanges();
    EXPECT_THAT(changes.gone, UnorderedElementsAre(boxId, lidId));
    EXPECT_THAT(changes.dirty, Not(Contains(boxId)));
}

TEST_F(ChangesTest, CameraLookAvatarAndVolumesReportRealChangesOnly) {
    engine.TakeChanges();
    engine::CameraState cam = engine.Camera();
    engine.SetCamera(cam);
    auto c = engine.TakeChanges();
    EXPECT_FALSE(c.camera);
    cam.fov = 40;
    engine.SetCamera(cam);
    GameObject& avatar = engine.Create("Avatar");
    engine.SetAvatar(&avatar);
    engine.SetVolume("music", 2.0f);
    engine.PlaySound("coin", 0.5f);
    c = engine.TakeChanges();
    EXPECT_TRUE(c.camera);
    EXPECT_TRUE(c.avatar);
    EXPECT_TRUE(c.volumes);
    EXPECT_FLOAT_EQ(engine.Volume("music"), 1.0f) << "volumes stay in [0, 1]";
    ASSERT_EQ(c.sounds.size(), 1u);
    EXPECT_EQ(c.sounds[0].id, "coin");
    engine.SetVolume("sound", std::numeric_limits<float>::quiet_NaN());
    EXPECT_FLOAT_EQ(engine.Volume("sound"), 1.0f);
    c = engine.TakeChanges();
    EXPECT_FALSE(c.camera);
    EXPECT_FALSE(c.avatar);
    EXPECT_TRUE(c.sounds.empty());
}

}  // namespace
