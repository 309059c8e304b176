// Live streaming's descriptor.
#pragma once

#include "engine/Subsystem.h"

namespace lifesim {

const engine::Subsystem& LiveSubsystem();

}  // namespace lifesim
