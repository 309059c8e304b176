// Script-console commands of the character core: starting and reloading a game, reading and
// changing properties, the clock and buffs, and saving.
#pragma once

namespace engine {
class ConsoleCommands;
class Engine;
}  // namespace engine

namespace lifesim {

void RegisterCoreConsole(engine::ConsoleCommands& console, engine::Engine& engine);

}  // namespace lifesim
