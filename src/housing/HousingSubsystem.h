// The homes' descriptor.
#pragma once

#include "engine/Subsystem.h"

namespace lifesim {

const engine::Subsystem& HousingSubsystem();

}  // namespace lifesim
