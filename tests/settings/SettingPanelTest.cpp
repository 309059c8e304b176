// The settings panel played by taps: its fragments in a game and on the start page, its sliders,
// the way out of a stuck spot with its count-down, and the way back to the start page, which
// saves and tears the game down so that the next game finds nothing of it.
#include "core/GameServices.h"
#include "core/GameTime.h"
#include "core/PropertyController.h"
#include "engine/Scenes.h"
#include "save/KvsOperation.h"
#include "settings/AudioController.h"
#include "settings/SettingController.h"
#include "settings/SettingData.h"
#include "settings/SettingPanel.h"
#include "support/GameTestSupport.h"
#include "world/PlayerAvatar.h"
#include "world/WorldData.h"

namespace gametest {
namespace {

using lifesim::Setting;
using lifesim::SettingController;

const char* const kPanelSlot = "133700000000000903";
const std::string kPanel(lifesim::SettingIds::Panel);

class SettingPanelTest : public GameFixture {
protected:
    SettingPanelTest() : GameFixture(kPanelSlot) { scene_ = "Home_Small"; }

    engine::Widget* W(const std::string& id) { return engine_->FindWidget(id); }
    bool Shown(const std::string& id) {
        engine::Widget* w = W(id);
        return w && w->gameObject().ActiveInHierarchy();
    }
    std::string Text(const std::string& id) {
        engine::Widget* w = W(id);
        return w ? w->Text() : "<none>";
    }
    // Whole seconds of real time, a second a frame.
    void Seconds(int n) {
        for (int i = 0; i < n; ++i) engine_->Step(1.0f);
    }
};

TEST_F(SettingPanelTest, TheMainInterfaceButtonOpensEveryFragmentAndTheSlidersChangeTheRecord) {
    ASSERT_TRUE(Shown(std::string(lifesim::SettingIds::OpenBtn)));
    Click(std::string(lifesim::SettingIds::OpenBtn));
    ASSERT_TRUE(Shown(kPanel));
    for (const char* frag : {"Rows/Picture", "Rows/Camera", "Controls/Sound", "Controls/Game"})
        EXPECT_TRUE(Shown(kPanel + "/Body/" + frag)) << frag;

    // The sliders start from the stored record.
    const auto& d = SettingController::saveData;
    auto value = [&](const std::string& id) {
        return static_cast<engine::Slider*>(W(id))->Value();
    };
    const std::string music = kPanel + "/Body/Controls/Sound/Music/Slider";
    const std::string quality = kPanel + "/Body/Rows/Picture/Quality/Slider";
    const std::string distance = kPanel + "/Body/Rows/Camera/Distance/Slider";
    EXPECT_FLOAT_EQ(value(music), d.musicValue);
    EXPECT_FLOAT_EQ(value(quality), static_cast<float>(d.qualityLevel));

    Slide(music, 0.25f);
    Slide(kPanel + "/Body/Controls/Sound/Effects/Slider", 0.5f);
    Slide(quality, 2.0f);
    Slide(kPanel + "/Body/Rows/Camera/Sensitivity/Slider", 2.0f);
    Slide(distance, 1.0f);
    EXPECT_FLOAT_EQ(d.musicValue, 0.25f);
    EXPECT_FLOAT_EQ(engine_->Volume("music"), 0.25f);
    EXPECT_FLOAT_EQ(engine_->Volume("sound"), 0.5f);
    EXPECT_EQ(d.qualityLevel, 2);
    EXPECT_EQ(engine_->Quality(), 2);
    EXPECT_EQ(Text(kPanel + "/Body/Rows/Picture/Quality/Name"), "高");
    EXPECT_FLOAT_EQ(d.camSensiValue, 2.0f);
    // The camera takes the distance at once, and the game's services hand both to the camera.
    EXPECT_FLOAT_EQ(lifesim::FollowCamera::Find(*engine_)->midRig.radius,
                    lifesim::WorldData::ins->camera.midRig_max.radius);
    EXPECT_FLOAT_EQ(lifesim::GameServices::Current().cameraDistance(), 1.0f);
    EXPECT_FLOAT_EQ(lifesim::GameServices::Current().cameraSensitivity(), 2.0f);

    // Nothing is written until 保存.
    EXPECT_FALSE(std::filesystem::exists(root_.path / "Setting.kvs"));
    Click(kPanel + "/Buttons/Save");
    auto file = ReadJsonFile(root_.path / "Setting.kvs");
    EXPECT_EQ(file["save"]["musicValue"], 0.25);
    EXPECT_EQ(file["save"]["qualityLevel"], 2);

    Click(kPanel + "/Header/Close");
    EXPECT_FALSE(Shown(kPanel));
}

TEST_F(SettingPanelTest, BackToNormalPlaceGoesToARandomEntranceThenCountsDown) {
    lifesim::PlayerMove* p = lifesim::PlayerMove::PlayerIns;
    ASSERT_TRUE(p);
    const std::vector<std::array<float, 4>> entrances = {{1.0f, 0.0f, 1.0f, 90.0f},
                                                         {-1.0f, 0.0f, -1.5f, 180.0f}};
    lifesim::GameServices::Current().sceneEntrances = [&] { return entrances; };
    Click(std::string(lifesim::SettingIds::OpenBtn));
    const std::string btn = kPanel + "/Body/Controls/Game/Stuck/BackToNormalPlace";
    const std::string countDown = kPanel + "/Body/Controls/Game/Stuck/CountDown";
    ASSERT_FALSE(Shown(countDown));

    std::set<int> seen;
    for (int trial = 0; trial < 24; ++trial) {
        p->gameObject().SetWorldPosition({3.0f, 5.0f, 3.0f});  // stuck on a wardrobe
        Click(btn);
        const glm::vec3 at = p->gameObject().WorldPosition();
        int which = -1;
        for (int i = 0; i < 2; ++i)
            if (glm::distance(at, glm::vec3(entrances[i][0], entrances[i][1], entrances[i][2])) <
                0.05f)
                which = i;
        ASSERT_NE(which, -1) << "trial " << trial << " not at an entrance: " << at.x << " " << at.y
                             << " " << at.z;
        EXPECT_FLOAT_EQ(p->gameObject().LocalRotation().y, entrances[which][3]);
        seen.insert(which);
        if (trial > 0) {
            Seconds(Setting::ins->countDownForFlash);
            continue;
        }
        // The count-down: 60, one a second, the button asleep until it hides.
        EXPECT_TRUE(Shown(countDown));
        EXPECT_EQ(Text(countDown), "60秒");
        EXPECT_FALSE(W(btn)->Interactable());
        Seconds(1);
        EXPECT_EQ(Text(countDown), "59秒");
        // A tap while it counts moves nothing.
        p->gameObject().SetWorldPosition({3.0f, 5.0f, 3.0f});
        Click(btn);
        EXPECT_FLOAT_EQ(p->gameObject().WorldPosition().y, 5.0f);
        // Closing the panel does not stop it.
        Click(kPanel + "/Header/Close");
        Seconds(57);
        Click(std::string(lifesim::SettingIds::OpenBtn));
        EXPECT_EQ(Text(countDown), "2秒");
        Seconds(2);
        EXPECT_FALSE(Shown(countDown));
        EXPECT_TRUE(W(btn)->Interactable());
        // The rest only draws entrances: a short count-down between them.
        Setting::ins->countDownForFlash = 1;
    }
    // Each entrance equally likely: 24 draws miss one with chance 2^-23.
    EXPECT_EQ(seen.size(), 2u);
}

TEST_F(SettingPanelTest, WithoutEntrancesTheAvatarGoesBackToWhereTheSceneStartedIt) {
    lifesim::PlayerMove* p = lifesim::PlayerMove::PlayerIns;
    ASSERT_TRUE(p);
    // A scene that names no entrance (the home has its Entry).
    lifesim::GameServices::Current().sceneEntrances = [] {
        return std::vector<std::array<float, 4>>{};
    };
    const glm::vec3 start = p->gameObject().WorldPosition();
    p->gameObject().SetWorldPosition(start + glm::vec3(2.0f, 3.0f, 0.0f));
    Setting::ins->BackToNormalPlace();
    EXPECT_LT(glm::distance(p->gameObject().WorldPosition(), start), 0.01f);
    EXPECT_EQ(Setting::ins->CountDownLeft(), Setting::ins->countDownForFlash);
}

TEST_F(SettingPanelTest, BackToStartSavesThenTearsTheGameDownAndOpensTheStartPage) {
    const int money = lifesim::PropertyController::Property->Money->finalValue;
    lifesim::PropertyController::SetMoney(1234);
    const int changed = lifesim::PropertyController::Property->Money->finalValue;
    lifesim::GameTime::TimeForTheGame->SetTime(90);
    const int minute = lifesim::GameTime::AllMinute;
    Click(std::string(lifesim::SettingIds::OpenBtn));
    Click(kPanel + "/Body/Controls/Game/BackToStart");
    // Leaving the game passes no music.
    EXPECT_EQ(lifesim::BGMusic::ins->Target(), "");
    // The start page's loading scene saves on its first frame and tears down on the next.
    Frames(1);
    ASSERT_EQ(engine_->scenes().CurrentName(), "TransitionForStart");
    auto time = ReadSlotJson("Time.kvs");
    ASSERT_TRUE(time.is_object());
    EXPECT_EQ(time["时间"], minute);
    EXPECT_EQ(ReadSlotJson("Property.kvs")["Money"], changed);
    Frames(2);
    EXPECT_FALSE(game_->GameRunning());
    EXPECT_FALSE(lifesim::PropertyController::Property);
    EXPECT_FALSE(lifesim::GameTime::TimeForTheGame);
    EXPECT_FALSE(lifesim::PlayerMove::PlayerIns);
    EXPECT_FALSE(Shown(kPanel));
    EXPECT_FALSE(Shown(std::string(lifesim::SettingIds::OpenBtn)));
    for (int i = 0; i < 600 && engine_->scenes().CurrentName() != "Start"; ++i) Frames(1);
    EXPECT_EQ(engine_->scenes().CurrentName(), "Start");
    Frames(60);
    EXPECT_EQ(lifesim::BGMusic::ins->Target(), "start");

    // The start page shows only what belongs there.
    Click("StartCanvas/Menu/Settings");
    EXPECT_TRUE(Shown(kPanel + "/Body/Controls/Sound"));
    EXPECT_TRUE(Shown(kPanel + "/Body/Rows/Camera"));
    EXPECT_FALSE(Shown(kPanel + "/Body/Controls/Game"));
    // No camera here: moving the distance changes nothing.
    const float distance = SettingController::saveData.vCamValue;
    Slide(kPanel + "/Body/Rows/Camera/Distance/Slider", distance > 0.5f ? 0.0f : 1.0f);
    EXPECT_FLOAT_EQ(SettingController::saveData.vCamValue, distance);
    Click(kPanel + "/Header/Close");

    // A new game finds nothing of the first.
    auto r = game_->Console().Run("agree");
    ASSERT_TRUE(r.error.empty()) << r.error;
    r = game_->Console().Run("newgame");
    ASSERT_TRUE(r.error.empty()) << r.error;
    ASSERT_TRUE(game_->GameRunning());
    EXPECT_NE(lifesim::KvsOperation::CurrentSaveKey, kPanelSlot);
    EXPECT_EQ(lifesim::PropertyController::Property->Money->finalValue, money);
    EXPECT_LT(lifesim::GameTime::AllMinute, minute);
}

// The console's way: the same save and teardown, and the music it leaves playing.
TEST_F(SettingPanelTest, TheConsoleGoesToTheStartPageAndTellsTheMusic) {
    auto r = game_->Console().Run("tostart");
    ASSERT_TRUE(r.error.empty()) << r.error;
    EXPECT_EQ((*r.answer)["scene"], "Start");
    EXPECT_FALSE(game_->GameRunning());
    EXPECT_TRUE(std::filesystem::exists(SlotFile("Time.kvs")));
    Frames(90);
    auto m = game_->Console().Run("music");
    ASSERT_TRUE(m.error.empty()) << m.error;
    EXPECT_EQ((*m.answer)["clip"], "start");
    EXPECT_EQ((*m.answer)["target"], "start");
    EXPECT_EQ(game_->Console().Run("music now").error, "usage: music");
}

}  // namespace
}  // namespace gametest
