// The health console commands (docs/console.md).
#pragma once

namespace engine {
class ConsoleCommands;
class Engine;
}  // namespace engine

namespace lifesim {

void RegisterHealthConsole(engine::ConsoleCommands& console, engine::Engine& e);

}  // namespace lifesim
