// Guilds as the wiring sees them: the guild catalogue, the controller and its file, the five
// screens and the console commands.
#pragma once

#include "engine/Subsystem.h"

namespace lifesim {

const engine::Subsystem& GuildSubsystem();

}  // namespace lifesim
