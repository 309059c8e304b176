// The furniture's descriptor.
#pragma once

#include "engine/Subsystem.h"

namespace lifesim {

const engine::Subsystem& FurnitureSubsystem();

}  // namespace lifesim
