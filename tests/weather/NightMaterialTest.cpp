// Night materials glow from nightTime until dawnTime; lighting scenarios switch every object of
// a name; the light channel the client draws by follows the chosen scenario, the rain and the
// quality level.
#include <gtest/gtest.h>

#include "core/GameTime.h"
#include "engine/Engine.h"
#include "engine/Scenes.h"
#include "settings/SettingController.h"
#include "support/GameTestSupport.h"
#include "weather/LightMapSetting.h"
#include "weather/MyNightMaterial.h"
#include "weather/WeatherController.h"

namespace {

using engine::Json;
using lifesim::GameTime;
using lifesim::MyNightMaterial;
using lifesim::WeatherController;
using lifesim::WeatherType;

TEST(NightMaterialHours, GlowsFromNightTimeUntilDawnTime) {
    struct Case {
        int hour, night, dawn;
        bool glows;
    };
    const Case cases[] = {
        {17, 18, 6, false},
        {18, 18, 6, true},
        {23, 18, 6, true},
        {0, 18, 6, true},
        {5, 18, 6, true},
        {6, 18, 6, false},
        {12, 18, 6, false},
        // The clock's own night: 19 until 4.
        {18, 19, 4, false},
        {19, 19, 4, true},
        {3, 19, 4, true},
        {4, 19, 4, false},
        // Night at midnight: glows from 0 until dawn only.
        {0, 24, 5, true},
        {23, 24, 5, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.hour) + " in " + std::to_string(c.night) + "–" +
                     std::to_string(c.dawn));
        EXPECT_EQ(MyNightMaterial::Glows(c.hour, c.night, c.dawn), c.glows);
    }
}

class NightLightTest : public gametest::GameFixture {
protected:
    NightLightTest() : GameFixture("133700000000000920") { scene_ = "Home_Small"; }

    // A street lamp with a glowing part, as the town's lamps are built.
    engine::GameObject& Lamp(const glm::vec3& at) {
        auto& lamp = engine_->Create("StreetLamp", &engine_->SceneRoot());
        lamp.SetLocalPosition(at);
        auto& glow = lamp.CreateChild("LampGlow");
        engine::Shape bulb;
        bulb.emissive = "#101010";  // a faint glow of its own by day
        glow.SetShapes({bulb, engine::Shape{}});
        auto& m = glow.AddComponent<MyNightMaterial>();
        m.nightTime = 18;
        m.dawnTime = 6;
        return glow;
    }
    void ToHour(int hour) {
        GameTime& clock = *GameTime::TimeForTheGame;
        const int now = GameTime::hour * 60 + GameTime::minute;
        int to = hour * 60;
        if (to <= now) to += 1440;
        clock.SetTime(to - now);
        Frames(1);
    }
    const Json& Channel() { return engine_->Channels().at("light"); }
};

TEST_F(NightLightTest, ALampGlowsAtNightAndTakesBackItsOwnLookAtDawn) {
    ASSERT_EQ(GameTime::hour, 8);
    auto& glow = Lamp({3, 0, 4});
    Frames(1);
    EXPECT_FALSE(glow.GetComponent<MyNightMaterial>()->Glowing());
    EXPECT_EQ(glow.Shapes()[0].emissive, "#101010");
    struct Step {
        int hour;
        bool glows;
    };
    for (const Step& s : {Step{17, false}, Step{18, true}, Step{0, true}, Step{5, true},
                          Step{6, false}, Step{18, true}}) {
        SCOPED_TRACE(s.hour);
        ToHour(s.hour);
        EXPECT_EQ(glow.GetComponent<MyNightMaterial>()->Glowing(), s.glows);
        EXPECT_EQ(glow.Shapes()[0].emissive, s.glows ? "#ffd27a" : "#101010");
        EXPECT_EQ(glow.Shapes()[1].emissive, s.glows ? "#ffd27a" : "");
        // Glowing street lamps are where the client puts its few lamp lights.
        EXPECT_EQ(Channel()["lamps"].size(), s.glows ? 1u : 0u);
    }
    EXPECT_EQ(Channel()["lamps"][0], Json::array({3.0, 0.0, 4.0}));
}

TEST_F(NightLightTest, AScenarioSwitchesEveryObjectOfTheName) {
    auto& a = Lamp({0, 0, 0});
    auto& b = Lamp({8, 0, 0});
    auto& window = engine_->Create("LitWindow", &engine_->SceneRoot());
    window.SetShapes({engine::Shape{}});
    lifesim::MyLightMapSettingScenario rainyDay;
    rainyDay.MLSGOs = {{"LampGlow", true, true, "#ffeeaa"},
                       {"LitWindow", true, true, "#ffcc66"},
                       {"StreetLamp", false, std::nullopt, "#ffd27a"}};
    rainyDay.AllChange(engine_->SceneRoot());
    for (auto* glow : {&a, &b}) {
        EXPECT_TRUE(glow->GetComponent<MyNightMaterial>()->Glowing());
        EXPECT_EQ(glow->Shapes()[0].emissive, "#ffd27a");  // the lamp's own glow colour
        EXPECT_FALSE(glow->Parent()->ActiveSelf());
    }
    EXPECT_EQ(window.Shapes()[0].emissive, "#ffcc66");
    rainyDay.MLSGOs = {{"LitWindow", true, false, "#ffcc66"}};
    rainyDay.AllChange(engine_->SceneRoot());
    EXPECT_EQ(window.Shapes()[0].emissive, "");
}

TEST_F(NightLightTest, TheClientIsToldTheScenarioAtSceneStartAndOnTheHour) {
    Frames(1);
    EXPECT_EQ(Channel()["scene"], "Home_Small");
    EXPECT_EQ(Channel()["look"]["scenario"], "白天");
    EXPECT_EQ(Channel()["look"]["sun"]["intensity"], 1.1);
    EXPECT_EQ(Channel()["look"]["fog"]["on"], false);
    // Indoors the rain does not fall.
    WeatherController::Weather.Today = WeatherType::雨天;
    ToHour(10);
    EXPECT_EQ(Channel()["look"]["scenario"], "雨天");
    EXPECT_EQ(Channel()["look"]["fog"],
              (Json{{"on", true}, {"color", "#7d8793"}, {"start", 8.0}, {"end", 45.0}}));
    EXPECT_EQ(Channel()["rain"], false);
    ToHour(20);
    EXPECT_EQ(Channel()["look"]["scenario"], "雨夜");
    EXPECT_EQ(Channel()["night"], true);
    // A scene opened at night starts in its night look, without waiting for the hour.
    WeatherController::Weather.Today = WeatherType::晴天;
    GameTime::TimeForTheGame->SetTime(10);
    ASSERT_TRUE(engine_->scenes().Load("Home_Small"));
    Frames(1);
    EXPECT_EQ(Channel()["look"]["scenario"], "夜晚");
    // The settings' quality level rides along and follows a change at once.
    ASSERT_NE(lifesim::SettingController::ins, nullptr);
    const int before = lifesim::SettingController::saveData.qualityLevel;
    lifesim::SettingController::saveData.qualityLevel = 2;
    Frames(1);
    EXPECT_EQ(Channel()["quality"], 2);
    lifesim::SettingController::saveData.qualityLevel = before;
}

}  // namespace
