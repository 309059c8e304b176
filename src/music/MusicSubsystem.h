// Songwriting, performing and the music-producer job.
#pragma once

#include "engine/Subsystem.h"

namespace lifesim {

const engine::Subsystem& MusicSubsystem();

}  // namespace lifesim
