// The weather display: today's and tomorrow's weather as two icons in a corner of the screen,
// shown over every game scene.
#pragma once

#include "engine/Object.h"
#include "weather/WeatherController.h"

namespace engine {
class Engine;
class Image;
class Label;
}  // namespace engine

namespace lifesim {

class WeatherUI : public engine::Component {
public:
    static WeatherUI* ins;
    engine::Image* todayIcon = nullptr;
    engine::Image* tomorrowIcon = nullptr;
    engine::Label* todayText = nullptr;
    engine::Label* tomorrowText = nullptr;

    // The icon of a weather: "sun" or "rain".
    static const char* GetWeatherSprite(WeatherType type);
    // Shows today's and tomorrow's icons.
    void GetWeather();
    static void Refresh() {
        if (ins) ins->GetWeather();
    }
    // Shown over the game's own scenes (those with lighting), not over the start page or the
    // loading scene.
    static void SetShown(bool shown);
    void OnDestroy() override;

    // The display's own canvas ("WeatherCanvas/Weather/..."), kept across scenes for the game.
    static engine::GameObject& Create(engine::Engine& engine);
};

}  // namespace lifesim
