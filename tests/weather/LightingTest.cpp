// Lighting scenarios: the first one in list order that fits the hour and today's weather, chosen
// again on the hourly tick; the objects a scenario switches; authored lists refused with the
// place of the fault.
#include <gtest/gtest.h>

#include "core/GameTime.h"
#include "engine/Console.h"
#include "support/GameTestSupport.h"
#include "weather/LightMapSetting.h"
#include "weather/WeatherController.h"

namespace {

using engine::Json;
using lifesim::LightingData;
using lifesim::MyLightMapSetting;
using lifesim::MyLightMapSettingScenario;
using lifesim::WeatherController;
using lifesim::WeatherType;

// Three layers of scene lighting are driven here. Scenario lists built by hand are asked directly
// for their choice, a running game has its clock and weather moved and is read back through the
// console's "light" command, and small lighting files are put through the catalogue's load steps.
// The last two work on state shared by the whole program: the clock's hour, the weather record and
// the installed lighting data. In the running game the weather is therefore changed first and the
// clock moved afterwards.
constexpr WeatherType kSunny = WeatherType::晴天;
constexpr WeatherType kRainy = WeatherType::雨天;

// The start hour counts and the end hour does not; a start above the end, such as 18 to 6, runs
// through midnight. Fields not set here keep their defaults, so a test that switches objects must
// fill MLSGOs itself.
MyLightMapSettingScenario Scenario(const char* name, WeatherType w, int from, int to) {
    MyLightMapSettingScenario s;
    s.Sname = name;
    s.weatherType = w;
    s.TimeRange = {from, to};
    return s;
}

TEST(LightingChoice, TheFirstScenarioOfTheListThatFitsIsChosen) {
    MyLightMapSetting setting;
    // The order is part of the test. "all day" stands before "night", so "night" can never win in
    // this list: at 18 on a sunny day both fit and "all day" is taken.
    setting.AllScenarios = {Scenario("sunny day", kSunny, 6, 18),
                            Scenario("rainy day", kRainy, 6, 18),
                            Scenario("all day", kSunny, 0, 24), Scenario("night", kSunny, 18, 6),
                            Scenario("late rain", kRainy, 20, 2)};
    struct Case {
        int hour;
        WeatherType today;
        const char* chosen;  // nullptr: none fits, the lighting stays
    };
    // The rainy entries leave gaps on purpose: 6 to 18 and 20 to 2 cover neither 18 nor 5, and 2
    // is already past the end of "late rain", while 23 and 1 lie on either side of midnight inside
    // it.
    const Case cases[] = {
        {10, kRainy, "rainy day"},  // the sunny scenario listed first is for another weather
        {10, kSunny, "sunny day"},  // "all day" fits too but comes later
        {6, kSunny, "sunny day"},  {6, kRainy, "rainy day"},
        {18, kSunny, "all day"},  // the end hour is outside the range
        {18, kRainy, nullptr},     {5, kRainy, nullptr},
        {23, kRainy, "late rain"}, {1, kRainy, "late rain"},
        {2, kRainy, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.hour) + (c.today == kRainy ? " rain" : " sun"));
        const MyLightMapSettingScenario* s = setting.Choose(c.hour, c.today);
        if (!c.chosen) {
            // The streamed name is evaluated only when the check fails, which is when s is not
            // null, so the dereference never meets a null pointer.
            EXPECT_EQ(s, nullptr) << s->Sname;
        } else {
            // A fatal check is needed before s is dereferenced; it ends the whole test, so later
            // cases do not run after it fails.
            ASSERT_NE(s, nullptr);
            EXPECT_EQ(s->Sname, c.chosen);
        }
    }
    // Night from 18 to 6 wraps past midnight.
    MyLightMapSetting nights;
    // Alone in its list, "night" cannot be hidden by "all day" as it was above.
    nights.AllScenarios = {Scenario("night", kSunny, 18, 6)};
    EXPECT_NE(nights.Choose(0, kSunny), nullptr);
    EXPECT_NE(nights.Choose(18, kSunny), nullptr);
    EXPECT_EQ(nights.Choose(6, kSunny), nullptr);
}

class SceneLightingTest : public gametest::GameFixture {
protected:
    // Googletest runs the constructor before SetUp and the test body, so the scene is named by the
    // time either needs it.
    SceneLightingTest() : GameFixture("133700000000000910") { scene_ = "Home_Small"; }
    // A fatal assertion cannot be used in a function that returns a value, so an error only marks
    // the test failed, and a missing answer becomes an empty Json instead of a read from an empty
    // optional.
    Json Light() {
        auto r = game_->Console().Run("light");
        EXPECT_TRUE(r.error.empty()) << r.error;
        return r.answer.value_or(Json());
    }
};

TEST_F(SceneLightingTest, TheScenarioFollowsTheHourAndTodaysWeather) {
    lifesim::GameTime& clock = *lifesim::GameTime::TimeForTheGame;
    // SetTime adds minutes to the clock, so every time of day noted below is a sum that starts
    // from 8:00.
    ASSERT_EQ(lifesim::GameTime::hour, 8);
    EXPECT_EQ(Light(), Json::parse(R"({"scene":"Home_Small","scenario":"白天"})"));
    // Rain is seen at the next hourly tick, not before.
    WeatherController::Weather.Today = kRainy;
    // 8:30 is still in the same hour, so the day look stays although today's weather is already
    // rain.
    clock.SetTime(30);
    EXPECT_EQ(Light()["scenario"], "白天");
    clock.SetTime(90);  // 10:00
    EXPECT_EQ(Light()["scenario"], "雨天");
    clock.SetTime(8 * 60);  // 18:00
    EXPECT_EQ(Light()["scenario"], "雨夜");
    // The weather turns at 18:00, after that hour's choice was made, so the change shows only at
    // 19:00.
    WeatherController::Weather.Today = kSunny;
    clock.SetTime(60);  // 19:00
    EXPECT_EQ(Light()["scenario"], "夜晚");
}

TEST_F(SceneLightingTest, AScenarioSwitchesItsObjects) {
    auto& lamp = engine_->Create("StreetLamp", &engine_->SceneRoot());
    auto& window = engine_->Create("LitWindow", &engine_->SceneRoot());
    MyLightMapSettingScenario night = Scenario("night", kSunny, 18, 6);
    // The third entry names an object the test never creates; the call has to pass over it and
    // still apply the others.
    night.MLSGOs = {{"StreetLamp", true, {}, "#ffd27a"},
                    {"LitWindow", false, {}, "#ffd27a"},
                    {"NoSuchObject", true, {}, "#ffd27a"}};
    // Switched off first, so that finding it active afterwards proves the scenario did it.
    lamp.SetActive(false);
    // Called on the scenario itself, without Choose, so its hours and weather play no part.
    night.AllChange(engine_->SceneRoot());
    EXPECT_TRUE(lamp.ActiveSelf());
    EXPECT_FALSE(window.ActiveSelf());
}

// The lighting catalogue on a small content folder of its own.
class LightingCatalogueTest : public ::testing::Test {
protected:
    void SetUp() override { gametest::EnsureRealData(); }

    // The lines a lighting file gives, with the real data left in place.
    std::vector<std::string> Load(const std::string& lighting) {
        gametest::TempDir dir;
        // The scene has to exist in this folder, because an unknown scene name is an error too and
        // would add a second line to every case.
        dir.Write("scenes/Home_Small.json", "{}");
        dir.Write("lighting/bad.json", lighting);
        const auto& cat = lifesim::LightingCatalogue();
        // One collector goes through all three steps, so a fault counts whichever step finds it.
        // Passing false to finish ends the load without installing it, which the caller checks
        // through LightingData::ins.
        engine::DataErrors errors;
        cat.read(dir.path.string(), errors);
        cat.resolve(errors);
        cat.check(errors);
        cat.finish(false);
        return errors.Lines();
    }
};

TEST_F(LightingCatalogueTest, FaultyScenariosAreRefusedWithTheirPlace) {
    const LightingData* running = LightingData::ins;
    ASSERT_NE(running, nullptr);
    struct Case {
        const char* scenario;
        const char* line;
    };
    // Each scenario has a single fault. The last two leave out weatherType as well and still
    // expect one line, so that field may be absent, while TimeRange may not.
    const Case cases[] = {
        {R"({"Sname":"a","weatherType":"晴天","TimeRange":[6,25]})",
         "data/lighting/bad.json: scenes[0].AllScenarios[0].TimeRange: hour 25 is outside 0–24"},
        {R"({"Sname":"a","weatherType":"雨天","TimeRange":[-1,6]})",
         "data/lighting/bad.json: scenes[0].AllScenarios[0].TimeRange: hour -1 is outside 0–24"},
        {R"({"Sname":"a","weatherType":"晴天","TimeRange":[6]})",
         "scenes[0].AllScenarios[0].TimeRange: expected [start, end] in whole game hours"},
        {R"({"Sname":"a","weatherType":"晴天"})",
         "scenes[0].AllScenarios[0].TimeRange: is missing"},
        {R"({"Sname":"a","weatherType":"阴天","TimeRange":[6,18]})",
         "scenes[0].AllScenarios[0].weatherType: expected 晴天 or 雨天"},
        {R"({"Sname":"a","TimeRange":[6,18],"FogColor":"grey"})",
         "scenes[0].AllScenarios[0].FogColor"},
        {R"({"Sname":"a","TimeRange":[6,18],"MLSGOs":[{"object":"Lamp"}]})",
         "scenes[0].AllScenarios[0].MLSGOs[0].active"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.scenario);
        auto lines = Load(std::string(R"({"scenes":[{"scene":"Home_Small","AllScenarios":[)") +
                          c.scenario + "]}]}");
        // Exactly one line is wanted: a fault must not draw follow-up errors, and lines[0] needs
        // an entry to read.
        ASSERT_EQ(lines.size(), 1u) << ::testing::PrintToString(lines);
        EXPECT_NE(lines[0].find(c.line), std::string::npos) << lines[0];
        EXPECT_EQ(LightingData::ins, running);  // nothing of a refused load is installed
    }
    auto lines = Load(R"({"scenes":[{"scene":"Nowhere","AllScenarios":[]}]})");
    ASSERT_EQ(lines.size(), 1u) << ::testing::PrintToString(lines);
    EXPECT_EQ(lines[0], "data/lighting/bad.json: scenes[0].scene: unknown scene \"Nowhere\"");
    // The repeat is reported at the second entry, index 1; the first one stands.
    lines = Load(R"({"scenes":[{"scene":"Home_Small","AllScenarios":[]},
                               {"scene":"Home_Small","AllScenarios":[]}]})");
    ASSERT_EQ(lines.size(), 1u) << ::testing::PrintToString(lines);
    EXPECT_NE(lines[0].find("scenes[1].scene: scene \"Home_Small\" is lit already"),
              std::string::npos);
}

}  // namespace
