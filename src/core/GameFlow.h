// What the panels and scenes of the program flow (the settings' way back, the start page, the
// loading scenes, character creation) ask of the program that runs games. The wiring fills it;
// every hook may be empty (a tool or a test without a game program), so callers check.
#pragma once

#include <functional>
#include <string>

namespace lifesim {

struct GameFlow {
    // The whole-game save: `changeIfSave` blocks further saves until the page comes back,
    // `ifWarn` tells the player how it went. True when every file was written.
    static inline std::function<bool(bool changeIfSave, bool ifWarn)> saveGame;
    // Tears the running game down without saving; nothing of it stays behind.
    static inline std::function<void()> endGame;
    static inline std::function<bool()> gameRunning;
    // Starts the game of `slotKey` with nothing created yet: stepCreation makes its controllers
    // one group at a time. False when it could not begin.
    static inline std::function<bool(const std::string& slotKey, bool newGame)> beginGame;
    // Makes the next group of the game being created; true once the whole game stands (also
    // when no game is being created).
    static inline std::function<bool()> stepCreation;
    // Whether a game begun by beginGame is still being created.
    static inline std::function<bool()> creating;
    // What every subsystem gives a new game (character creation runs it when confirmed).
    static inline std::function<void()> newGameHooks;
    // Saves and leaves the running game for the start page, through its loading scene.
    static inline std::function<void()> loadStartPage;
    // The next of the program-wide services (once per run); true once all of them stand.
    static inline std::function<bool()> bootStep;
    static void Clear() {
        saveGame = nullptr;
        endGame = nullptr;
        gameRunning = nullptr;
        beginGame = nullptr;
        stepCreation = nullptr;
        creating = nullptr;
        newGameHooks = nullptr;
        loadStartPage = nullptr;
        bootStep = nullptr;
    }
};

}  // namespace lifesim
