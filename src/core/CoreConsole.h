// Script-console commands of the character core: reading and changing properties, the clock and
// buffs. Starting, reloading and saving a game are the wiring's commands.
#pragma once

namespace engine {
class ConsoleCommands;
class Engine;
}  // namespace engine

namespace lifesim {

void RegisterCoreConsole(engine::ConsoleCommands& console, engine::Engine& engine);

}  // namespace lifesim
