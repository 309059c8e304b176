// The video workshop's descriptor.
#pragma once

#include "engine/Subsystem.h"

namespace lifesim {

const engine::Subsystem& VideosSubsystem();

}  // namespace lifesim
