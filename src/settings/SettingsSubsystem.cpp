// The settings' descriptor.
#include "settings/SettingsSubsystem.h"

#include "core/GameServices.h"
#include "engine/Engine.h"
#include "settings/AudioController.h"
#include "settings/AudioData.h"
#include "settings/SettingController.h"
#include "settings/SettingData.h"
#include "settings/SettingPanel.h"

namespace lifesim {

const engine::Subsystem& SettingsSubsystem() {
    static const engine::Subsystem kSettings{
        .name = "settings",
        .catalogues = {&SettingCatalogue(), &AudioCatalogue()},
        .components = RegisterSettingComponents,
        .commands = RegisterSettingsConsole,
        // The audio, the music, the panel and the one settings record serve the whole program
        // and every slot: made when the program boots, not per game. The record comes last, so
        // that it applies to everything before it.
        .boot =
            [](engine::Engine& e) {
                e.SetAudioBank(AudioBankData::Global().ClientJson());
                engine::CreateKeptObject(e, "AudioController").AddComponent<AudioController>();
                engine::CreateKeptObject(e, "BGMusic").AddComponent<BGMusic>();
                Setting::Create(e);
                auto& obj = engine::CreateKeptObject(e, "SettingController");
                obj.AddComponent<SettingController>().Initial();
            },
        .provide =
            [] {
                GameServices& s = GameServices::Current();
                s.openSettings = [] { Setting::OpenInGame(); };
                s.cameraDistance = [] { return SettingController::saveData.vCamValue; };
                s.cameraSensitivity = [] { return SettingController::saveData.camSensiValue; };
            },
        .endGame =
            [] {
                if (Setting::ins) Setting::ins->Close();
            },
    };
    return kSettings;
}

}  // namespace lifesim
