// Console commands of the game library: they tap the library's own panels.
#pragma once

namespace engine {
class ConsoleCommands;
class Engine;
}  // namespace engine

namespace lifesim {

void RegisterGamesConsole(engine::ConsoleCommands& console, engine::Engine& engine);

}  // namespace lifesim
