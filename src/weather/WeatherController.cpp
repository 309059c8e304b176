// The weather record and its day change.
#include "weather/WeatherController.h"

#include "core/TickOrder.h"
#include "engine/Content.h"
#include "engine/Engine.h"
#include "engine/Random.h"
#include "engine/Scenes.h"
#include "save/KvsOperation.h"
#include "settings/SettingController.h"
#include "weather/LightMapSetting.h"
#include "weather/WeatherUI.h"

namespace lifesim {

// Keeps the weather of two days in one static record, moves it on at the day change and stores it
// in the slot's file. Lighting follows in two steps: an hourly tick or a scene load chooses a
// scenario and sets pending_, and LateUpdate then publishes once, however many choices the frame
// made. LateUpdate also compares weather and quality with what was last sent, so code that changes
// them need not call Publish.
WeatherController* WeatherController::ins = nullptr;
WeatherFormat WeatherController::Weather;

namespace {
std::unique_ptr<engine::KvsFile> g_weatherFile;

// One day's weather as stored (0 sunny, 1 rain); anything else is damage and that day is sunny.
void ReadDay(const engine::KvsFile& file, const engine::Json& record, const char* field,
             WeatherType& out) {
    const engine::Json* v = record.contains(field) ? &record.at(field) : nullptr;
    // A missing field is not damage; out keeps the sunny default it came in with.
    if (!v) return;
    // Compared as long long, before any narrowing: 4294967296 cut to a 32-bit int would be 0 and
    // pass for sunny.
    if (v->is_number_integer() && (v->get<long long>() == 0 || v->get<long long>() == 1)) {
        out = static_cast<WeatherType>(v->get<int>());
        return;
    }
    file.NoteDamage(std::string(WeatherController::Key) + "." + field,
                    "is not a weather (0 sunny, 1 rain); sunny is used");
}

// The stored weather; a part that cannot be read is damage to the file and stays sunny.
WeatherFormat ReadWeather(const engine::KvsFile& file) {
    WeatherFormat w;
    const engine::Json* v = file.Find(WeatherController::Key);
    if (!v) return w;
    if (!v->is_object()) {
        file.NoteDamage(WeatherController::Key,
                        "is not a weather record; sunny today and tomorrow are used");
        return w;
    }
    ReadDay(file, *v, "Today", w.Today);
    ReadDay(file, *v, "Nextday", w.Nextday);
    return w;
}
}  // namespace

void WeatherController::ChangeWeatherNextDay() {
    // The forecast has to move into Today before the draw below overwrites Nextday.
    Weather.Today = Weather.Nextday;
    Weather.Nextday =
        engine::Random::Global().Value() <= RainRateNextDay ? WeatherType::雨天 : WeatherType::晴天;
}

void WeatherController::LoadFromSlot() {
    // The callback drops the record; it calls ReadWeather for the damage that gets noted on the
    // way.
    KvsOperation::InitCacheFile(g_weatherFile, KvsOperation::KvsWeatherFile(),
                                [](const engine::KvsFile& f) { (void)ReadWeather(f); });
    // With no file both days go back to sunny, so the weather of a game played before does not
    // carry over.
    Weather = g_weatherFile ? ReadWeather(*g_weatherFile) : WeatherFormat{};
}

bool WeatherController::SaveToSlot() {
    const std::string path = KvsOperation::KvsWeatherFile();
    KvsOperation::InitCacheFile(g_weatherFile, path);
    g_weatherFile->SaveJson(Key, engine::Json{{"Today", static_cast<int>(Weather.Today)},
                                              {"Nextday", static_cast<int>(Weather.Nextday)}});
    return KvsOperation::Save(g_weatherFile, path);
}

void WeatherController::FollowSceneLighting() {
    // A second call would add both subscriptions again, so one call per controller is enough.
    subs_.push_back(
        TickOrder::Hourly(HourlyWork::lighting).Add([this](int) { ChangeLightMapSetting(); }));
    subs_.push_back(engine().scenes().SceneLoaded().Add(
        [this](const std::string&) { ChangeLightMapSetting(); }));
    ChangeLightMapSetting();
}

void WeatherController::ChangeLightMapSetting() {
    SceneLighting::ChangeLightMapSetting(engine().scenes().CurrentName(), engine().SceneRoot());
    pending_ = true;
}

int WeatherController::QualityLevel() {
    const int q = SettingController::ins ? SettingController::ins->QualityLevel() : 1;
    // Since a negative level becomes 1, the result cannot equal the -1 that publishedQuality_
    // starts with.
    return q < 0 ? 1 : q;
}

void WeatherController::Publish() {
    // The switches are repeated after a new choice; a publish caused by quality or weather alone
    // leaves the scene's objects as they are.
    if (pending_) SceneLighting::ApplySwitchesAgain(engine().SceneRoot());
    pending_ = false;
    // Both values are remembered with the send; otherwise LateUpdate would find a difference and
    // publish every frame.
    publishedQuality_ = QualityLevel();
    published_ = Weather;
    engine().SetChannel("light", SceneLighting::ChannelJson(publishedQuality_));
    WeatherUI::Refresh();
    WeatherUI::SetShown(LightingData::ins &&
                        LightingData::ins->Find(engine().scenes().CurrentName()) != nullptr);
}

void WeatherController::LateUpdate(float) {
    if (pending_ || QualityLevel() != publishedQuality_ || Weather.Today != published_.Today ||
        Weather.Nextday != published_.Nextday)
        Publish();
}

void WeatherController::ResetStatics() {
    ins = nullptr;
    if (engine::Engine* e = engine::Engine::Current()) e->ClearChannel("light");
    SceneLighting::Reset();
    Weather = WeatherFormat{};
    g_weatherFile.reset();
}

const char* WeatherController::ShortName(WeatherType type) {
    return type == WeatherType::雨天 ? "雨" : "晴";
}

}  // namespace lifesim
