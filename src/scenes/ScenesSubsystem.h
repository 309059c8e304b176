// The scenes' descriptor: scene records, the scene components, the taxi, the remembered scene.
#pragma once

#include "engine/Subsystem.h"

namespace lifesim {

const engine::Subsystem& ScenesSubsystem();

}  // namespace lifesim
