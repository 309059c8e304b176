// Console commands of the street stall.
#pragma once

namespace engine {
class ConsoleCommands;
class Engine;
}  // namespace engine

namespace lifesim {

void RegisterStallConsole(engine::ConsoleCommands& console, engine::Engine& engine);

}  // namespace lifesim
