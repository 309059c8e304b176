// Console commands of the weather.
#include "engine/Console.h"
#include "engine/Engine.h"
#include "engine/Scenes.h"
#include "weather/LightMapSetting.h"
#include "weather/WeatherController.h"
#include "weather/WeatherSubsystem.h"

namespace lifesim {

// Registers two console commands that take no arguments and answer in JSON while a weather
// controller exists: one with today's and tomorrow's weather, the other with the current scene and
// the lighting scenario chosen in it. Both read the shared static state and change nothing.
void RegisterWeatherConsole(engine::ConsoleCommands& console, engine::Engine& eng) {
    console.Register("weather", "weather", [](const std::vector<std::string>& args) {
        if (!args.empty()) return engine::ConsoleResult::Error("usage: weather");
        if (!WeatherController::ins) return engine::ConsoleResult::Error("no game is running");
        const auto& w = WeatherController::Weather;
        return engine::ConsoleResult::Answer(
            engine::Json{{"today", WeatherController::ShortName(w.Today)},
                         {"tomorrow", WeatherController::ShortName(w.Nextday)}});
    });
    // The scene being played and its lighting scenario (null: none fits, or it has none).
    console.Register("light", "light", [&eng](const std::vector<std::string>& args) {
        if (!args.empty()) return engine::ConsoleResult::Error("usage: light");
        if (!WeatherController::ins) return engine::ConsoleResult::Error("no game is running");
        // The engine is captured by reference, so it has to outlive the registered command.
        const std::string& scene = eng.scenes().CurrentName();
        const auto& chosen = SceneLighting::Current();
        engine::Json scenario = nullptr;
        // The choice carries the name of its own scene; comparing it keeps a scenario chosen in
        // another scene from being reported for this one.
        if (chosen.scene == scene && !chosen.scenario.empty()) scenario = chosen.scenario;
        return engine::ConsoleResult::Answer(
            engine::Json{{"scene", scene}, {"scenario", scenario}});
    });
}

}  // namespace lifesim
