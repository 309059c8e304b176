// The game's weather: today's and tomorrow's, one of them drawn every day change, kept in the
// slot's weather file.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/Kvs.h"
#include "engine/Object.h"

namespace lifesim {

enum class WeatherType : int {
    晴天 = 0,  // sunny
    雨天 = 1,  // rain
};

struct WeatherFormat {
    WeatherType Today = WeatherType::晴天;
    WeatherType Nextday = WeatherType::晴天;
};

class WeatherController : public engine::Component {
public:
    static WeatherController* ins;
    // The running game's weather; sunny and sunny until a slot is loaded.
    static WeatherFormat Weather;

    static constexpr const char* Key = "Weather";
    static constexpr float RainRateNextDay = 0.12f;

    // The day change: today becomes what was forecast, and tomorrow is drawn from the game's
    // seeded source (rain at most RainRateNextDay).
    static void ChangeWeatherNextDay();
    static bool IsRainToday() { return Weather.Today == WeatherType::雨天; }

    // Reads the weather of the current slot; what cannot be read stays sunny, logged.
    static void LoadFromSlot();
    [[nodiscard]] static bool SaveToSlot();
    static void ResetStatics();

    // "晴" or "雨", as the weather display names a day.
    static const char* ShortName(WeatherType type);

    // The lighting follows the scene being played: chosen now, whenever a scene opens and on
    // every hourly tick, until the game ends.
    void FollowSceneLighting();
    void ChangeLightMapSetting();
    // Sends the client the lighting it draws by (and the weather icons), when either changed.
    void Publish();

    // Publishes once a frame, after the frame's work (lamps switched on the same tick included),
    // when the lighting was chosen again or the quality or the weather changed.
    void LateUpdate(float dt) override;

    // The settings' quality level the client draws by (1, the middle, before settings exist).
    static int QualityLevel();

private:
    std::vector<engine::Subscription> subs_;
    bool pending_ = true;
    int publishedQuality_ = -1;
    WeatherFormat published_;
};

}  // namespace lifesim
