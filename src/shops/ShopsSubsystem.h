// The shops' descriptor.
#pragma once

#include "engine/Subsystem.h"

namespace lifesim {

const engine::Subsystem& ShopsSubsystem();

}  // namespace lifesim
