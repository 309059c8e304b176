// The interface kit as the wiring sees it: its look, its components and its canvas.
#pragma once

#include "engine/Subsystem.h"

namespace lifesim {

const engine::Subsystem& UiSubsystem();

}  // namespace lifesim
