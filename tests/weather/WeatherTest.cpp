// The weather: tomorrow drawn at the day change from the seeded source, the forecast becoming
// today before the daily work runs, the record in the slot's weather file, damaged records
// survived, and the console's answer.
#include <gtest/gtest.h>

#include "core/GameServices.h"
#include "core/GameTime.h"
#include "core/TickOrder.h"
#include "engine/Console.h"
#include "support/GameTestSupport.h"
#include "weather/WeatherController.h"

namespace {

using engine::Json;
using lifesim::GameServices;
using lifesim::GameTime;
using lifesim::WeatherController;
using lifesim::WeatherFormat;
using lifesim::WeatherType;

constexpr const char* kSlot = "133700000000000900";
constexpr WeatherType kSun = WeatherType::晴天;
constexpr WeatherType kRain = WeatherType::雨天;

class WeatherTest : public gametest::GameFixture {
protected:
    WeatherTest() : GameFixture(kSlot) {}
    WeatherFormat& W() { return WeatherController::Weather; }
};

class WeatherLoadTest : public WeatherTest {
protected:
    WeatherLoadTest() { startGame_ = false; }
};

TEST_F(WeatherTest, AboutOneDayInEightIsRainy) {
    ASSERT_TRUE(GameServices::Current().nextDayWeather);
    engine_->Rng().Seed(2024);
    constexpr int kDays = 10000;
    int rainy = 0, changes = 0;
    WeatherType before = W().Today;
    for (int d = 0; d < kDays; ++d) {
        GameServices::Current().nextDayWeather();
        if (W().Today == kRain) ++rainy;
        if (W().Today != before) ++changes;
        before = W().Today;
    }
    const double ratio = static_cast<double>(rainy) / kDays;
    EXPECT_NEAR(ratio, 0.12, 0.01) << rainy << " rainy days";
    // Days are drawn one by one, not in runs: a rainy day is followed by a sunny one about 88 %
    // of the time, so the weather changes on about 2 × 0.12 × 0.88 of the days.
    EXPECT_NEAR(static_cast<double>(changes) / kDays, 2 * 0.12 * 0.88, 0.02);
}

TEST_F(WeatherTest, TheForecastBecomesTodayJustBeforeTheDailyWork) {
    GameTime& clock = *GameTime::TimeForTheGame;
    W() = {kSun, kRain};
    std::vector<bool> seenByDailyWork;
    auto& daily = lifesim::TickOrder::Daily(lifesim::DailyWork::ageing);
    auto sub = daily.Add([&] { seenByDailyWork.push_back(WeatherController::IsRainToday()); });

    clock.SetTime(1439);  // not yet a day
    EXPECT_EQ(W().Today, kSun);
    EXPECT_EQ(W().Nextday, kRain);
    EXPECT_FALSE(GameServices::Current().isRainToday());

    clock.SetTime(1);
    EXPECT_EQ(W().Today, kRain);
    EXPECT_TRUE(GameServices::Current().isRainToday());
    EXPECT_EQ(seenByDailyWork, std::vector<bool>{true});

    // Rain forecast again: two rainy days in a row stay rainy.
    W().Nextday = kRain;
    clock.SetTime(1440);
    EXPECT_EQ(W().Today, kRain);
    W().Nextday = kSun;
    clock.SetTime(1440);
    EXPECT_EQ(W().Today, kSun);
    EXPECT_EQ(seenByDailyWork, (std::vector<bool>{true, true, false}));
}

TEST_F(WeatherTest, TheWeatherIsSavedWithTheGame) {
    // A game without a weather file starts sunny today and tomorrow.
    EXPECT_EQ(W().Today, kSun);
    EXPECT_EQ(W().Nextday, kSun);
    const WeatherFormat cases[] = {{kRain, kSun}, {kSun, kRain}, {kRain, kRain}, {kSun, kSun}};
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.Today) * 10 + static_cast<int>(c.Nextday));
        W() = c;
        SaveAndRestart();
        EXPECT_EQ(W().Today, c.Today);
        EXPECT_EQ(W().Nextday, c.Nextday);
        EXPECT_EQ(
            ReadSlotJson("Weather.kvs")["Weather"],
            (Json{{"Today", static_cast<int>(c.Today)}, {"Nextday", static_cast<int>(c.Nextday)}}));
    }
    // Another slot finds nothing of this one's rain.
    W() = {kRain, kRain};
    ASSERT_TRUE(game_->SaveGame());
    game_->EndGame();
    EXPECT_EQ(W().Today, kSun);
    EXPECT_EQ(W().Nextday, kSun);
    ASSERT_TRUE(game_->StartGame("133700000000000901", false));
    EXPECT_EQ(W().Today, kSun);
    EXPECT_EQ(W().Nextday, kSun);
}

TEST_F(WeatherLoadTest, DamagedWeatherRecordsAreLoggedAndSurvived) {
    struct Case {
        const char* file;
        const char* logged;
        WeatherType today, nextday;
    };
    const Case cases[] = {
        {R"({"Weather":"rain"})", "Weather: is not a weather record", kSun, kSun},
        {R"({"Weather":[1,1]})", "Weather: is not a weather record", kSun, kSun},
        {R"({"Weather":{"Today":1,"Nextday":"雨"}})", "Weather.Nextday: is not a weather", kRain,
         kSun},
        {R"({"Weather":{"Today":2,"Nextday":1}})", "Weather.Today: is not a weather", kSun, kRain},
        {R"({"Weather":{"Today":0.5,"Nextday":1}})", "Weather.Today: is not a weather", kSun,
         kRain},
    };
    // The rest of the game loads as saved.
    WriteSlotFile("Time.kvs", R"({"时间":5000})");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        ExpectErrorLine(c.logged);
        WriteSlotFile("Weather.kvs", c.file);
        Start();
        EXPECT_TRUE(Logged(c.logged));
        EXPECT_EQ(W().Today, c.today);
        EXPECT_EQ(W().Nextday, c.nextday);
        EXPECT_EQ(GameTime::AllMinute, 5000);
        EXPECT_TRUE(GameServices::Current().isRainToday);
    }
}

TEST_F(WeatherLoadTest, TheConsoleTellsTodayAndTomorrow) {
    auto& console = game_->Console();
    EXPECT_FALSE(console.Run("weather").error.empty());  // no game yet
    Start();
    W() = {kSun, kRain};
    auto r = console.Run("weather");
    ASSERT_TRUE(r.error.empty()) << r.error;
    EXPECT_EQ(*r.answer, Json::parse(R"({"today":"晴","tomorrow":"雨"})"));
    W() = {kRain, kSun};
    EXPECT_EQ(*console.Run("weather").answer, Json::parse(R"({"today":"雨","tomorrow":"晴"})"));
    EXPECT_FALSE(console.Run("weather now").error.empty());
}

}  // namespace
