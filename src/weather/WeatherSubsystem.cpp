// Weather's descriptor.
#include "weather/WeatherSubsystem.h"

#include "behaviours/BehaviorGo.h"
#include "core/GameServices.h"
#include "engine/Scenes.h"
#include "weather/LightMapSetting.h"
#include "weather/MyNightMaterial.h"
#include "weather/WeatherController.h"
#include "weather/WeatherUI.h"
#include "world/BasicCanvas.h"
#include "world/MiniMap.h"

namespace lifesim {

const engine::Subsystem& WeatherSubsystem() {
    static const engine::Subsystem kWeather{
        .name = "weather",
        .catalogues = {&LightingCatalogue()},
        .components =
            [](engine::ComponentRegistry& registry) {
                RegisterNightMaterial(registry);
                // The minimap draws what the lighting does not: the city's streets and doors.
                MiniMap::RegisterBlock(registry);
            },
        .commands = RegisterWeatherConsole,
        .controllers =
            {
                {.name = "WeatherController",
                 .create =
                     [](engine::Engine& e) {
                         auto& obj = engine::CreateKeptObject(e, "WeatherController");
                         WeatherController::ins = &obj.AddComponent<WeatherController>();
                         // The minimap follows the scenes beside the lighting, for the game.
                         obj.CreateChild("MiniMap").AddComponent<MiniMap>();
                         return &obj;
                     },
                 .start = [](engine::Engine& e) -> engine::GameObject* {
                     WeatherController::LoadFromSlot();
                     WeatherController::ins->FollowSceneLighting();
                     return &WeatherUI::Create(e);
                 },
                 .save = WeatherController::SaveToSlot,
                 .reset =
                     [] {
                         WeatherController::ResetStatics();
                         MiniMap::ResetStatics();
                     }},
            },
        // The clock draws tomorrow just before its daily tick; rain closes places and steers
        // actions that need dry weather.
        .provide =
            [] {
                auto& services = GameServices::Current();
                services.nextDayWeather = WeatherController::ChangeWeatherNextDay;
                services.isRainToday = WeatherController::IsRainToday;
                // The scene's markers are the ones the map marks.
                MiniMap::SetMarkerSource("weather", [] {
                    std::vector<MiniMap::Marker> out;
                    for (const auto& m : GoTip::Markers())
                        out.push_back({m.owner, m.name, m.iconIMG, m.pos});
                    return out;
                });
                if (!GoTip::IsCityScene) GoTip::IsCityScene = MiniMap::SceneHasMap;
                // The main interface's map button switches this minimap.
                BasicCanvas::setMiniMapOn = MiniMap::SetOn;
            },
    };
    return kWeather;
}

}  // namespace lifesim
