// Weather's descriptor.
#include "weather/WeatherSubsystem.h"

#include "core/GameServices.h"
#include "weather/LightMapSetting.h"
#include "weather/WeatherController.h"

namespace lifesim {

const engine::Subsystem& WeatherSubsystem() {
    static const engine::Subsystem kWeather{
        .name = "weather",
        .catalogues = {&LightingCatalogue()},
        .commands = RegisterWeatherConsole,
        .controllers =
            {
                {.name = "WeatherController",
                 .create =
                     [](engine::Engine& e) {
                         auto& obj = engine::CreateKeptObject(e, "WeatherController");
                         WeatherController::ins = &obj.AddComponent<WeatherController>();
                         return &obj;
                     },
                 .start = [](engine::Engine&) -> engine::GameObject* {
                     WeatherController::LoadFromSlot();
                     WeatherController::ins->FollowSceneLighting();
                     return nullptr;
                 },
                 .save = WeatherController::SaveToSlot,
                 .reset = WeatherController::ResetStatics},
            },
        // The clock draws tomorrow just before its daily tick; rain closes places and steers
        // actions that need dry weather.
        .provide =
            [] {
                auto& services = GameServices::Current();
                services.nextDayWeather = WeatherController::ChangeWeatherNextDay;
                services.isRainToday = WeatherController::IsRainToday;
            },
    };
    return kWeather;
}

}  // namespace lifesim
