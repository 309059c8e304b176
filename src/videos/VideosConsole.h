// Console commands of the video workshop.
#pragma once

namespace engine {
class ConsoleCommands;
class Engine;
}  // namespace engine

namespace lifesim {

void RegisterVideosConsole(engine::ConsoleCommands& console, engine::Engine& engine);

}  // namespace lifesim
