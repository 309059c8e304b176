// Script-console commands of the scenes: doors, goto ENTRANCE, taxi SCENE.
#pragma once

#include <string>
#include <vector>

#include "engine/Console.h"

namespace engine {
class ConsoleCommands;
class Engine;
}  // namespace engine

namespace lifesim {

class ChangeScene;

// The scene changes of the loaded scene's doors, in tree order.
std::vector<ChangeScene*> SceneDoors(engine::Engine& engine);

// What `goto ENTRANCE` does, for other commands that walk the avatar across scenes.
engine::ConsoleResult GotoThroughDoor(engine::Engine& engine, const std::string& entrance);

void RegisterScenesConsole(engine::ConsoleCommands& console, engine::Engine& engine);

}  // namespace lifesim
