// The stock market's descriptor.
#pragma once

#include "engine/Subsystem.h"

namespace lifesim {

const engine::Subsystem& StocksSubsystem();

}  // namespace lifesim
