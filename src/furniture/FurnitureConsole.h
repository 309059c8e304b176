// Console commands of decorate mode and the owned furniture.
#pragma once

namespace engine {
class ConsoleCommands;
class Engine;
}  // namespace engine

namespace lifesim {

void RegisterFurnitureConsole(engine::ConsoleCommands& console, engine::Engine& engine);

}  // namespace lifesim
