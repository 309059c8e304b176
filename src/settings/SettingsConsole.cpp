// Console commands of the settings: the stored record, one slider moved, the record written.
#include <cmath>
#include <string>

#include "engine/Console.h"
#include "engine/Engine.h"
#include "engine/Scenes.h"
#include "settings/AudioController.h"
#include "settings/SettingController.h"
#include "settings/SettingData.h"
#include "settings/SettingPanel.h"
#include "settings/SettingsSubsystem.h"

namespace lifesim {

namespace {

using engine::ConsoleResult;

// These handlers answer console commands from the live settings: most take SettingController::ins,
// check the arguments, act and answer with JSON or an error text. Set changes a value through the
// controller's setters, and SaveSettings writes the record as a separate command. Music reads the
// BGMusic instance instead and changes nothing. RegisterSettingsConsole binds the handlers to
// their names; tostart is a lambda there because it must step the engine itself.
ConsoleResult Settings(const std::vector<std::string>& args) {
    if (!SettingController::ins) return ConsoleResult::Error("the settings are not running");
    if (!args.empty()) return ConsoleResult::Error("usage: settings");
    return ConsoleResult::Answer(SettingSaveJson(SettingController::saveData));
}

// The range is tested before the setter is called, so a refused value leaves the settings as they
// were.
ConsoleResult Set(const std::vector<std::string>& args) {
    SettingController* sc = SettingController::ins;
    if (!sc) return ConsoleResult::Error("the settings are not running");
    if (args.size() != 2) return ConsoleResult::Error("usage: set NAME VALUE");
    const std::string& name = args[0];
    float v = 0.0f;
    if (!engine::ParseArg(args[1], v))
        return ConsoleResult::Error("\"" + args[1] + "\" is not a number");
    const SettingIni& ini = SettingIni::Global();
    // A NaN fails both comparisons, so it is refused like a value outside 0 to 1.
    auto unit = [&]() -> bool { return v >= 0.0f && v <= 1.0f; };
    bool changed = true;
    if (name == "qualityLevel") {
        // Levels count from zero, so the upper bound is exclusive: with 3 levels a 3 is refused
        // and the message reads 0 to 2.
        if (v < 0.0f || v >= static_cast<float>(ini.qualityLevels))
            return ConsoleResult::Error("qualityLevel must be 0 to " +
                                        std::to_string(ini.qualityLevels - 1));
        sc->SetRenderScale(v);
    } else if (name == "musicValue") {
        if (!unit()) return ConsoleResult::Error("musicValue must be 0 to 1");
        sc->SetMusicVolume(v);
    } else if (name == "soundEffectValue") {
        if (!unit()) return ConsoleResult::Error("soundEffectValue must be 0 to 1");
        sc->SetSoundEffectVolume(v);
    } else if (name == "vCamValue") {
        if (!unit()) return ConsoleResult::Error("vCamValue must be 0 to 1");
        // ViewSlider reports whether it took the value; the other branches leave changed at true.
        changed = sc->ViewSlider(v);
    } else if (name == "camSensiValue") {
        if (v < ini.camSensiMin || v > ini.camSensiMax)
            return ConsoleResult::Error("camSensiValue must be " + std::to_string(ini.camSensiMin) +
                                        " to " + std::to_string(ini.camSensiMax));
        sc->SetCamSensi(v);
    } else {
        return ConsoleResult::Error("unknown setting \"" + name +
                                    "\" (qualityLevel, musicValue, soundEffectValue, vCamValue, "
                                    "camSensiValue)");
    }
    // The record is read after the setter has run, so the answer shows what is stored now, not the
    // argument as typed.
    return ConsoleResult::Answer(
        {{"settings", SettingSaveJson(SettingController::saveData)}, {"changed", changed}});
}

ConsoleResult SaveSettings(const std::vector<std::string>& args) {
    SettingController* sc = SettingController::ins;
    if (!sc) return ConsoleResult::Error("the settings are not running");
    if (!args.empty()) return ConsoleResult::Error("usage: settings.save");
    if (!sc->Save()) return ConsoleResult::Error("Setting.kvs could not be written");
    return ConsoleResult::Answer({{"saved", "Setting.kvs"}});
}

ConsoleResult Music(const std::vector<std::string>& args) {
    BGMusic* m = BGMusic::ins;
    if (!m) return ConsoleResult::Error("the background music is not running");
    if (!args.empty()) return ConsoleResult::Error("usage: music");
    return ConsoleResult::Answer({{"clip", m->Clip()},
                                  {"target", m->Target()},
                                  {"volume", m->SourceVolume()},
                                  {"starts", m->ClipStarts()}});
}

}  // namespace

void RegisterSettingsConsole(engine::ConsoleCommands& console, engine::Engine& engine) {
    console.Register("music", "music", Music);
    // The lambda holds the engine by reference, so the engine must outlive the registered command.
    console.Register("tostart", "tostart", [&engine](const std::vector<std::string>& args) {
        if (!args.empty()) return ConsoleResult::Error("usage: tostart");
        if (!Setting::ins) return ConsoleResult::Error("the settings panel is not there");
        Setting::ins->BackToStart();
        // Through the start page's loading scene: the save, the teardown, the bar.
        for (int i = 0; i < 60 * 30 && !engine.QuitRequested(); ++i) {
            // At most 60 * 30 = 1800 steps of 1/60 s, which is 30 seconds of game time, so a scene
            // change that does not finish cannot hang the console. The scene name is tested after
            // the step, because BackToStart needs frames to take effect.
            engine.Step(1.0f / 60.0f);
            if (engine.scenes().CurrentName() == "Start") break;
        }
        // Running out of steps or a quit request is not an error here: the caller must compare the
        // scene with "Start" to know that it arrived.
        return ConsoleResult::Answer({{"scene", engine.scenes().CurrentName()}});
    });
    console.Register("settings", "settings", Settings);
    console.Register("set", "set NAME VALUE", Set);
    console.Register("settings.save", "settings.save", SaveSettings);
}

}  // namespace lifesim
