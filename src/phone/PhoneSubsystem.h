// The phone's descriptor.
#pragma once

#include "engine/Subsystem.h"

namespace lifesim {

const engine::Subsystem& PhoneSubsystem();

}  // namespace lifesim
