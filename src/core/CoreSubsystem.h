// The character core as the wiring sees it: the global data, the clock, the properties, the buffs
// and the character's own screens.
#pragma once

#include "engine/Subsystem.h"

namespace lifesim {

const engine::Subsystem& CoreSubsystem();

}  // namespace lifesim
