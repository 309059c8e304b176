// The world as the wiring sees it: the avatar and the demo scene's components.
#pragma once

#include "engine/Subsystem.h"

namespace lifesim {

const engine::Subsystem& WorldSubsystem();

}  // namespace lifesim
