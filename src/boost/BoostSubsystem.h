// The boosting board's descriptor.
#pragma once

#include "engine/Subsystem.h"

namespace lifesim {

const engine::Subsystem& BoostSubsystem();

}  // namespace lifesim
