// The start flow's descriptor: the splash page, the start page and its loading scene, the
// game's initialiser, and their console commands.
#pragma once

#include "engine/Subsystem.h"

namespace engine {
class ComponentRegistry;
class ConsoleCommands;
class Engine;
}  // namespace engine

namespace lifesim {

const engine::Subsystem& StartSubsystem();
void RegisterStartComponents(engine::ComponentRegistry& registry);
void RegisterStartCommands(engine::ConsoleCommands& console, engine::Engine& engine);

}  // namespace lifesim
