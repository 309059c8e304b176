// Fundraising's descriptor.
#pragma once

#include "engine/Subsystem.h"

namespace engine {
class ConsoleCommands;
class Engine;
}  // namespace engine

namespace lifesim {

const engine::Subsystem& CharitySubsystem();
void RegisterCharityConsole(engine::ConsoleCommands& console, engine::Engine& engine);

}  // namespace lifesim
