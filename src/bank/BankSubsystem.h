// The bank's descriptor.
#pragma once

#include "engine/Subsystem.h"

namespace lifesim {

const engine::Subsystem& BankSubsystem();

}  // namespace lifesim
