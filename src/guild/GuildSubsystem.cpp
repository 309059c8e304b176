// Guilds' descriptor.
#include "guild/GuildSubsystem.h"

#include "guild/GuildController.h"
#include "guild/GuildData.h"
#include "guild/GuildPanels.h"

namespace lifesim {

// Built on the first call and kept for the whole run, so callers may hold on to the reference.
const engine::Subsystem& GuildSubsystem() {
    static const engine::Subsystem kGuild{
        .name = "guild",
        .catalogues = {&GuildCatalogue()},
        .commands = RegisterGuildConsole,
        .boot = BuildGuildScreens,
        .controllers =
            {
                {.name = "GuildController",
                 .create = [](engine::Engine& e) -> engine::GameObject* {
                     GuildController::Create(e);
                     // Create returns nothing used here; the instance pointer tells whether a
                     // controller exists, and null is passed on if not.
                     return GuildController::ins ? &GuildController::ins->gameObject() : nullptr;
                 },
                 .start = [](engine::Engine&) -> engine::GameObject* {
                     // Loading fills state in the controller and makes no object, hence the null
                     // result.
                     GuildController::LoadFromSlot();
                     return nullptr;
                 },
                 .save = GuildController::Save,
                 .reset = GuildController::Destroy},
            },
        .endGame = CloseGuildScreens,
    };
    return kGuild;
}

}  // namespace lifesim
