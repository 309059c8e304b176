// The settings' descriptor.
#include "settings/SettingsSubsystem.h"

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
    };
    return kSettings;
}

}  // namespace lifesim
