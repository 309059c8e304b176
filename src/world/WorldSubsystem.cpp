// The world's descriptor.
#include "world/WorldSubsystem.h"

#include "engine/Engine.h"
#include "world/DemoBindings.h"
#include "world/PlayerAvatar.h"
#include "world/PlayerCloth.h"

namespace lifesim {

const engine::Subsystem& WorldSubsystem() {
    static const engine::Subsystem kWorld{
        .name = "world",
        .components =
            [](engine::ComponentRegistry& registry) {
                RegisterWorldComponents(registry);
                RegisterDemoComponents(registry);
            },
        .controllers =
            {
                // The player controller's share so far: the appearance record in the player
                // file (the avatar itself belongs to the scene).
                {.name = "PlayerController",
                 .start = [](engine::Engine&) -> engine::GameObject* {
                     PlayerCloth::LoadClothSaveFromSlot();
                     return nullptr;
                 },
                 .save = PlayerCloth::SaveClothSaveToSlot,
                 .reset = PlayerCloth::ResetStatics},
            },
    };
    return kWorld;
}

}  // namespace lifesim
