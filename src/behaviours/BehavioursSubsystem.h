// The behaviours as the wiring sees it: the behaviour catalogue, the world's entry points, the
// behaviour panel and its commands.
#pragma once

#include "engine/Subsystem.h"

namespace lifesim {

const engine::Subsystem& BehavioursSubsystem();

}  // namespace lifesim
