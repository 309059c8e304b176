// Console commands of the stream: live.start, live, live.talk, live.low, live.reply, live.face,
// live.stop.
#pragma once

#include "engine/Json.h"

namespace engine {
class ConsoleCommands;
class Engine;
}  // namespace engine

namespace lifesim {

// The running stream as the console answers it.
engine::Json DescribeLive();
void RegisterLiveConsole(engine::ConsoleCommands& console, engine::Engine& engine);

}  // namespace lifesim
