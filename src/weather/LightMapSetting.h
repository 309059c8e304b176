// A scene's lighting scenarios: which look (ambient, sun, sky, fog, objects switched on or off)
// the scene takes at a game hour in a weather. Authored in data/lighting/*.json, one list per
// scene; the first scenario of the list that fits the hour and today's weather is the one.
#pragma once

#include <glm/vec3.hpp>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/Content.h"
#include "engine/Json.h"
#include "weather/WeatherController.h"

namespace engine {
class GameObject;
}

namespace lifesim {

// Objects of the scene switched by a scenario (street lamps, lit windows): every object of the
// scene with that name (many lamps share one).
struct MyLightMapSettingGo {
    std::string object;  // the objects' name in the scene
    bool active = true;
    // Lit (glowing) or normal look; unset leaves the look alone.
    std::optional<bool> lit;
    std::string litColor = "#ffd27a";
};

struct MyLightMapSettingScenario {
    std::string Sname;
    // The marker the scene's per-object switches name; the scenario's name unless authored.
    std::string MLSdata;
    WeatherType weatherType = WeatherType::晴天;
    // Game hours [start, end) in which it applies; start >= end wraps past midnight.
    std::pair<int, int> TimeRange{0, 24};
    std::string ambientColor = "#ffffff";
    glm::vec3 MainLightRotation{50.0f, -30.0f, 0.0f};
    float MainLightIntensity = 1.0f;
    std::string MainLightColor = "#ffffff";
    bool SkyBoxFogEnable = false;
    int SkyboxBlendVal = 0;
    std::string SkyboxColor = "#ffffff";
    float SkyBoxFogIntensity = 0.0f;
    bool FogEnable = false;
    std::string FogColor = "#ffffff";
    float FogStart = 0.0f;
    float FogEnd = 300.0f;
    std::vector<MyLightMapSettingGo> MLSGOs;

    // Whether it is the scenario for `hour` on a day of `today`.
    bool Fits(int hour, WeatherType today) const;
    // Switches its objects under `sceneRoot` (objects not found are left alone).
    void AllChange(engine::GameObject& sceneRoot) const;
    // What the client draws for it: ambient, sun, sky and fog.
    engine::Json LookJson() const;
};

struct MyLightMapSetting {
    std::string scene;
    // Under the open sky: rain falls and the ground gets wet here (not indoors).
    bool outdoor = false;
    std::vector<MyLightMapSettingScenario> AllScenarios;

    // The first scenario in list order that fits, or nullptr (the lighting stays).
    const MyLightMapSettingScenario* Choose(int hour, WeatherType today) const;
};

struct LightingData {
    std::map<std::string, MyLightMapSetting, std::less<>> scenes;
    const MyLightMapSetting* Find(std::string_view scene) const;

    static LightingData* ins;
};

// The lighting catalogue (data/lighting/*.json).
const engine::Catalogue& LightingCatalogue();

// The lighting of the scene being played: the chosen scenario, chosen again when a scene opens
// and on every hourly tick.
class SceneLighting {
public:
    struct Chosen {
        std::string scene;
        std::string scenario;  // its name (a reload of the data leaves it valid); empty: none
    };
    // Chooses for `scene` at the clock's hour and today's weather and switches its objects; a
    // scene without scenarios, or an hour none fits, keeps what was chosen before in it.
    static void ChangeLightMapSetting(const std::string& scene, engine::GameObject& sceneRoot);
    static const Chosen& Current() { return current_; }
    static void Reset() { current_ = {}; }

    // The "light" channel the client draws by: the chosen scenario's look (null when none was
    // chosen in this scene), whether rain falls, night, the glowing lamps and the quality level.
    static engine::Json ChannelJson(int quality);
    // The chosen scenario's switches once more: after the objects' own hourly work (night
    // materials), so that a scenario's word on an object is the last.
    static void ApplySwitchesAgain(engine::GameObject& sceneRoot);

private:
    static inline Chosen current_{};
};

}  // namespace lifesim
