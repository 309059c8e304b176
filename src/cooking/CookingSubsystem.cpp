// Cooking's descriptor: the cooking place in the scenes, the cooking panel kept for the whole run
// and its console commands. The dishes are item kinds, loaded with the items.
#include "cooking/CookingSubsystem.h"

#include "cooking/CookFoodForCanvas.h"
#include "cooking/CookPlace.h"
#include "cooking/CookingConsole.h"

namespace lifesim {

const engine::Subsystem& CookingSubsystem() {
    static const engine::Subsystem kCooking{
        .name = "cooking",
        .components = RegisterCookComponents,
        .commands = RegisterCookingConsole,
        .boot = [](engine::Engine& e) { CookFoodForCanvas::Create(e); },
        .endGame =
            [] {
                if (CookFoodForCanvas::ins) CookFoodForCanvas::ins->Close();
            },
    };
    return kCooking;
}

}  // namespace lifesim
