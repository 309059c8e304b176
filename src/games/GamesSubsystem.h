// The video games' descriptor.
#pragma once

#include "engine/Subsystem.h"

namespace lifesim {

const engine::Subsystem& GamesSubsystem();

}  // namespace lifesim
