// The courier job's descriptor.
#pragma once

#include "engine/Subsystem.h"

namespace lifesim {

const engine::Subsystem& TakeoutSubsystem();

}  // namespace lifesim
