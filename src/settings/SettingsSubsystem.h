// The settings' descriptor.
#pragma once

#include "engine/Subsystem.h"

namespace lifesim {

const engine::Subsystem& SettingsSubsystem();
void RegisterSettingsConsole(engine::ConsoleCommands& console, engine::Engine& engine);

}  // namespace lifesim
