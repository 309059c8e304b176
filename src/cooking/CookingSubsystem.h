// Cooking's descriptor.
#pragma once

#include "engine/Subsystem.h"

namespace lifesim {

const engine::Subsystem& CookingSubsystem();

}  // namespace lifesim
