// The scratch-card lottery's descriptor.
#pragma once

#include "engine/Subsystem.h"

namespace engine {
class ConsoleCommands;
class Engine;
}  // namespace engine

namespace lifesim {

const engine::Subsystem& LotterySubsystem();
void RegisterLotteryConsole(engine::ConsoleCommands& console, engine::Engine& engine);

}  // namespace lifesim
