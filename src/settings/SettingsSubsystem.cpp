// The settings' descriptor.
#include "settings/SettingsSubsystem.h"

#include "core/GameServices.h"
#include "engine/Engine.h"
#include "settings/SettingController.h"
#include "settings/SettingData.h"

namespace lifesim {

const engine::Subsystem& SettingsSubsystem() {
    static const engine::Subsystem kSettings{
        .name = "settings",
        .catalogues = {&SettingCatalogue()},
        .commands = RegisterSettingsConsole,
        // One record for the whole program, shared by every slot: read when the program
        // boots, not per game.
        .boot =
            [](engine::Engine& e) {
                auto& obj = engine::CreateKeptObject(e, "SettingController");
                obj.AddComponent<SettingController>().Initial();
            },
        // The camera of each game starts at the player's distance and sensitivity.
        .provide =
            [] {
                GameServices& s = GameServices::Current();
                s.cameraDistance = [] { return SettingController::saveData.vCamValue; };
                s.cameraSensitivity = [] { return SettingController::saveData.camSensiValue; };
            },
    };
    return kSettings;
}

}  // namespace lifesim
