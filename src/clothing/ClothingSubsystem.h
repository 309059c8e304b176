// Clothing as the wiring sees it: the clothes catalogue, the wardrobe's components and the
// player's appearance record.
#pragma once

#include "engine/Subsystem.h"

namespace lifesim {

const engine::Subsystem& ClothingSubsystem();

// Console commands: wear RECORD, takeoff SLOT.
void RegisterClothingConsole(engine::ConsoleCommands& console, engine::Engine& engine);

}  // namespace lifesim
