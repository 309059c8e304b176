// Creation, saving and teardown of the game's controllers, in the game's fixed orders. Later
// subsystems add their controllers here.
#pragma once

namespace engine {
class Engine;
}

namespace lifesim {

// Creates, on game-lifetime objects, the clock, then the property controller and the buffs, then
// the character's screens; each loads its own keys from the current slot (KvsOperation::
// CurrentSaveKey must be set) and is started at once, in creation order. False (with an error
// line) when the global data is not loaded or a game is already running.
bool CreateGameControllers(engine::Engine& engine);
// Tears the game down (without saving) and clears every static reference.
void DestroyGameControllers(engine::Engine& engine);
// Whether a game's controllers exist.
bool GameControllersExist();
// The whole-game save of what exists so far: properties, buffs, then the clock. True only when
// every file was written.
bool SaveGameControllers();

}  // namespace lifesim
