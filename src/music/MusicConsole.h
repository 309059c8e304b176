// Console commands of songwriting, performing and the producer job.
#pragma once

namespace engine {
class ConsoleCommands;
class Engine;
}  // namespace engine

namespace lifesim {

void RegisterMusicConsole(engine::ConsoleCommands& console, engine::Engine& engine);

}  // namespace lifesim
