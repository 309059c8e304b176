// The world as the wiring sees it: its records (ways, animations, camera), the avatar's
// components, the main interface and the console's `way`.
#pragma once

#include "engine/Subsystem.h"

namespace engine {
class ConsoleCommands;
class Engine;
}  // namespace engine

namespace lifesim {

const engine::Subsystem& WorldSubsystem();

// Console: way [walk|run|vehicle].
void RegisterWorldConsole(engine::ConsoleCommands& console, engine::Engine& engine);

}  // namespace lifesim
