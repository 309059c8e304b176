// Console commands of cooking: cook, cook.make DISH.
#pragma once

namespace engine {
class ConsoleCommands;
class Engine;
}  // namespace engine

namespace lifesim {

void RegisterCookingConsole(engine::ConsoleCommands& console, engine::Engine& engine);

}  // namespace lifesim
