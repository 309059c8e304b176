// Reading the settings' start values.
#include "settings/SettingData.h"

#include <filesystem>
#include <memory>

namespace lifesim {

// Loads the start values in steps, so that a bad data file does not disturb the values in use. The
// catalogue's first callback reads the JSON into g_stagedSettings, the next checks ranges there,
// and the last either copies the staged values over Global or drops them. SettingController and
// the settings panel read the result through Global.
SettingIni& SettingIni::Global() {
    static SettingIni ini;
    return ini;
}

namespace {

const char* const kShown = "data/settings/settings.json";
std::unique_ptr<SettingIni> g_stagedSettings;  // the load underway

void Read(const std::string& contentDir, SettingIni& d, engine::DataErrors& errors) {
    auto doc = engine::ReadJsonFile(
        (std::filesystem::path(contentDir) / "settings" / "settings.json").string(), kShown,
        errors);
    // Without a readable document d keeps the defaults of SettingIni, which pass Check, so it adds
    // no further errors.
    if (!doc) return;
    engine::JsonReader r(*doc, kShown, "", errors);
    r.Opt("qualityIniLevel", d.qualityIniLevel);
    r.Opt("qualityLevels", d.qualityLevels);
    r.Get("soundEffectIniValue", d.soundEffectIniValue);
    r.Get("musicIniValue", d.musicIniValue);
    r.Get("vCamIniValue", d.vCamIniValue);
    r.Opt("camSensiIniValue", d.camSensiIniValue);
    r.Opt("camSensiMin", d.camSensiMin);
    r.Opt("camSensiMax", d.camSensiMax);
    r.Opt("cameraNear", d.cameraNear);
    r.Opt("cameraFar", d.cameraFar);
    r.Finish();
}

void Check(const SettingIni& d, engine::DataErrors& errors) {
    auto fail = [&](const char* key, const char* problem) { errors.Add(kShown, key, problem); };
    if (d.qualityLevels < 1 || d.qualityLevels > 10) fail("qualityLevels", "must be 1 to 10");
    // With 3 levels the start level may be 0, 1 or 2. SettingController::Initial depends on this
    // and the checks below, since it does not test a start value again.
    if (d.qualityIniLevel < 0 || d.qualityIniLevel >= d.qualityLevels)
        fail("qualityIniLevel", "must be a level from 0 to qualityLevels - 1");
    auto unit = [&](float v, const char* key) {
        // Written as a negation so that NaN is refused as well.
        if (!(v >= 0.0f && v <= 1.0f)) fail(key, "must be 0 to 1");
    };
    unit(d.soundEffectIniValue, "soundEffectIniValue");
    unit(d.musicIniValue, "musicIniValue");
    unit(d.vCamIniValue, "vCamIniValue");
    if (!(d.camSensiMin > 0.0f && d.camSensiMin <= d.camSensiMax))
        fail("camSensiMin", "must be above 0 and at most camSensiMax");
    if (!(d.camSensiIniValue >= d.camSensiMin && d.camSensiIniValue <= d.camSensiMax))
        fail("camSensiIniValue", "must be within camSensiMin and camSensiMax");
    if (!(d.cameraNear > 0.0f && d.cameraNear < d.cameraFar))
        fail("cameraNear", "must be above 0 and below cameraFar");
}

}  // namespace

const engine::Catalogue& SettingCatalogue() {
    static const engine::Catalogue catalogue{
        "settings",
        [](const std::string& contentDir, engine::DataErrors& errors) {
            // A new struct for each load, so that no value of an earlier attempt remains in it.
            g_stagedSettings = std::make_unique<SettingIni>();
            Read(contentDir, *g_stagedSettings, errors);
        },
        nullptr,
        [](engine::DataErrors& errors) {
            if (g_stagedSettings) Check(*g_stagedSettings, errors);
        },
        [] { SettingIni::Global() = SettingIni{}; },
        [](bool install) {
            // The values are copied into the existing object, so references taken from Global stay
            // valid and see the new ones.
            if (install && g_stagedSettings) SettingIni::Global() = *g_stagedSettings;
            // Dropped whether installed or not, so a rejected load leaves nothing behind.
            g_stagedSettings.reset();
        }};
    return catalogue;
}

}  // namespace lifesim
