// Clothing's descriptor.
#include "clothing/ClothingSubsystem.h"

#include "clothing/PlayerCloth.h"
#include "clothing/PlayerClothSO.h"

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
    return kClothing;
}

}  // namespace lifesim
