// Persistence as the wiring sees it: the slot a game plays in.
#pragma once

#include "engine/Subsystem.h"

namespace lifesim {

const engine::Subsystem& SaveSubsystem();

}  // namespace lifesim
