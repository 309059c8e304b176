// The street stall's descriptor.
#pragma once

#include "engine/Subsystem.h"

namespace lifesim {

const engine::Subsystem& StallSubsystem();

}  // namespace lifesim
