// Character creation's descriptor (the start flow's own descriptor takes it in later).
#pragma once

#include "engine/Subsystem.h"

namespace lifesim {

const engine::Subsystem& CreationSubsystem();

}  // namespace lifesim
