// The shape in which one part of the program tells the wiring what it brings: authored
// catalogues, scene components, console commands, the objects it keeps for the whole run, the
// controllers it adds to every game and the services it offers the others. The wiring runs each
// hook of every part from one ordered list, so adding a part never means editing the wiring.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/Content.h"

namespace engine {

class ComponentRegistry;
class ConsoleCommands;
class Engine;
class GameObject;

// A new object that survives scene changes, for a controller or a game's own widgets.
GameObject& CreateKeptObject(Engine& engine, std::string name);

// One controller of a running game. Its name places it in the game's creation order and in the
// whole-game save order, both of which are written down by the wiring, not by the part.
struct SubsystemController {
    std::string name{};
    // Builds the controller's object and sets its static reference. The game owns the object
    // it returns (if any) and destroys it when the game ends, in reverse creation order.
    std::function<GameObject*(Engine&)> create{};
    // Loads its keys from the current slot; runs after every controller was created, in
    // creation order. May make the game's own widgets, returned like create's object.
    std::function<GameObject*(Engine&)> start{};
    // Writes its file for the whole-game save; true when written. Empty: nothing to write.
    std::function<bool()> save{};
    // After the game's objects are gone: its static reference and every count, flag and
    // listener list it keeps back to nothing.
    std::function<void()> reset{};
};

struct Subsystem {
    std::string name{};
    std::vector<const Catalogue*> catalogues{};
    std::function<void(ComponentRegistry&)> components{};
    std::function<void(ConsoleCommands&, Engine&)> commands{};
    // Objects that live for the whole run (panels, dialogs), created once when the program boots.
    std::function<void(Engine&)> boot{};
    std::vector<SubsystemController> controllers{};
    // What a game started in an empty slot receives from this part (after every start).
    std::function<void()> newGame{};
    // Fills in the services it offers other parts, once every controller of the game started.
    std::function<void()> provide{};
    // After a game is torn down: what the part keeps outside its controllers back to nothing.
    std::function<void()> reset{};
};

}  // namespace engine
