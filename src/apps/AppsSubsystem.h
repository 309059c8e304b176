// The in-game internet apps as the wiring sees them: for now the sensitive-word filter, its
// authored list and its console commands.
#pragma once

#include "engine/Subsystem.h"

namespace lifesim {

const engine::Subsystem& AppsSubsystem();

// Console commands: words, words.load, words.check TEXT.
void RegisterAppsConsole(engine::ConsoleCommands& console, engine::Engine& engine);

}  // namespace lifesim
