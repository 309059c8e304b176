// The world as the wiring sees it: the avatar, the demo scene's components and the player's
// appearance record.
#pragma once

#include "engine/Subsystem.h"

namespace lifesim {

const engine::Subsystem& WorldSubsystem();

}  // namespace lifesim
