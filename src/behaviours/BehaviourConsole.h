// Script-console commands of the behaviours: near, tap, behaviour, step, confirm; and the helpers
// they share with the tests (standing the avatar inside an object's trigger, describing the
// open panel).
#pragma once

#include <string>

#include "engine/Json.h"

namespace engine {
class ConsoleCommands;
class Engine;
class GameObject;
}  // namespace engine

namespace lifesim {

// Puts the avatar inside the object's trigger (facing it) and runs frames until the physics has
// seen it there. An empty answer on success, else what is wrong.
std::string PutAvatarNear(engine::Engine& engine, const std::string& objectName);
// The widget id of the object's tip button `index`, or "" (with `problem`) when there is none.
std::string TipButtonId(engine::Engine& engine, const std::string& objectName, std::size_t index,
                        std::string& problem);
// The open behaviour panel as JSON: name, step, time text, every row with its colour class,
// conditions and extra lines; {"open": false} when closed.
engine::Json DescribeBehaviourPanel();

void RegisterBehaviourConsole(engine::ConsoleCommands& console, engine::Engine& engine);

}  // namespace lifesim
