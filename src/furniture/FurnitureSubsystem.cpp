// The furniture's descriptor: the catalogue, the owned-furniture store kept across scenes, decorate
// mode's panels (kept for the whole run) and the console.
#include "furniture/FurnitureSubsystem.h"

#include "core/GameServices.h"
#include "engine/Log.h"
#include "furniture/DecorateCanvas.h"
#include "furniture/FurnitureConsole.h"
#include "furniture/FurnitureController.h"
#include "furniture/FurnitureData.h"

namespace lifesim {

// Describes furniture to the engine as a table of hooks, built once on the first call and shared
// afterwards. The catalogue and console commands are listed in it, and boot builds the decorate
// canvas. The owned-furniture store has its own entry: create makes it and returns its object, or
// null when there is none, start loads the slot and makes no object, and save and reset go to its
// static methods.
const engine::Subsystem& FurnitureSubsystem() {
    static const engine::Subsystem kFurniture{
        .name = "furniture",
        .catalogues = {&FurnitureCatalogue()},
        .commands = RegisterFurnitureConsole,
        .boot = [](engine::Engine& e) { DecorateCanvas::Build(e); },
        .controllers =
            {
                {.name = "FurnitureController",
                 .create = [](engine::Engine& e) -> engine::GameObject* {
                     FurnitureController::Create(e);
                     return FurnitureController::ins ? &FurnitureController::ins->gameObject()
                                                     : nullptr;
                 },
                 .start = [](engine::Engine&) -> engine::GameObject* {
                     FurnitureController::LoadFromSlot();
                     return nullptr;
                 },
                 .save = FurnitureController::Save,
                 .reset = FurnitureController::Destroy},
            },
        .endGame =
            [] {
                // The canvas may not exist, hence the check.
                if (DecorateCanvas::ins) DecorateCanvas::ins->Forget();
            },
    };
    return kFurniture;
}

}  // namespace lifesim
