// Script-console commands of the scenes: doors, goto ENTRANCE, taxi SCENE.
#pragma once

#include <vector>

namespace engine {
class ConsoleCommands;
class Engine;
}  // namespace engine

namespace lifesim {

class ChangeScene;

// The scene changes of the loaded scene's doors, in tree order.
std::vector<ChangeScene*> SceneDoors(engine::Engine& engine);

void RegisterScenesConsole(engine::ConsoleCommands& console, engine::Engine& engine);

}  // namespace lifesim
