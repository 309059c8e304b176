// Clothing's descriptor.
#include "clothing/ClothingSubsystem.h"

#include "clothing/PlayerCloth.h"
#include "clothing/PlayerClothSO.h"
#include "world/PlayerAvatar.h"
#include "world/PlayerMoveWays.h"

namespace lifesim {

const engine::Subsystem& ClothingSubsystem() {
    static const engine::Subsystem kClothing{
        .name = "clothing",
        // Garments are item kinds: the clothes read into the items' data, after the items.
        .catalogues = {&ClothesCatalogue()},
        .components = RegisterClothComponents,
        .commands = RegisterClothingConsole,
        .controllers =
            {
                // The player controller: the game's one avatar (the world's) and its file,
                // which holds the appearance record beside the position, the way and the way
                // timers. It sits here because it needs both the world and the clothing.
                {.name = "PlayerController",
                 .create = PlayerController::Create,
                 .start = [](engine::Engine& e) -> engine::GameObject* {
                     PlayerCloth::LoadClothSaveFromSlot();
                     PlayerController::Load();
                     CameraMove::Initial(e);
                     return nullptr;
                 },
                 .save = PlayerCloth::SaveClothSaveToSlot,
                 .reset =
                     [] {
                         PlayerCloth::ResetStatics();
                         PlayerController::Reset();
                     }},
            },
    };
    return kClothing;
}

}  // namespace lifesim
