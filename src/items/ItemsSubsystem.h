// Items as the wiring sees it: the item catalogue, the item controller and its commands.
#pragma once

#include "engine/Subsystem.h"

namespace lifesim {

const engine::Subsystem& ItemsSubsystem();

}  // namespace lifesim
