// Console commands of the boosting board.
#pragma once

namespace engine {
class ConsoleCommands;
class Engine;
}  // namespace engine

namespace lifesim {

void RegisterBoostConsole(engine::ConsoleCommands& console, engine::Engine& engine);

}  // namespace lifesim
