// Illness and the hospital as the wiring sees them: the illness and hospital data, the illness
// controller, the hospital's scene components and the commands.
#pragma once

#include "engine/Subsystem.h"

namespace lifesim {

const engine::Subsystem& HealthSubsystem();

}  // namespace lifesim
