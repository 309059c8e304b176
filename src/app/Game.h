// The program's game: the engine, the authored content, the program-wide services, the console
// commands and the running game, wired from the one list of subsystems the same way for the
// program, the script console, the tests and the benchmarks.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "engine/Console.h"
#include "engine/Content.h"
#include "engine/Engine.h"
#include "save/SaveInFinal.h"

namespace lifesim {

struct GameOptions {
    std::string contentDir;  // the authored data folder (data/)
    std::string dataDir;     // the save root
    std::uint64_t seed = 1;
    // Whether loading the content also checks every scene file (the program always does; unit
    // tests, which open one or two scenes each, leave it to the data check).
    bool checkScenes = true;
};

class GameContext;

class Game {
public:
    explicit Game(GameOptions options);
    ~Game();
    Game(const Game&) = delete;
    Game& operator=(const Game&) = delete;

    // Reads every subsystem's catalogues in phases, then checks the scenes. False with every
    // problem of every catalogue listed.
    bool LoadContent(engine::DataErrors& errors);
    // Creates the objects that live for the whole run (once) and saves the game whenever the
    // page goes to the background (hidden, or the last one closed); coming back lets saves run
    // again.
    void BootServices();
    // BootServices, then the first scene. With `startGame`, the newest saved game goes on (or a
    // new one starts) before the scene opens. An empty `firstScene` is the game's own: the
    // running game's remembered scene (a new game's first), or a new game's first with none.
    bool Boot(const std::string& firstScene, bool startGame = false);
    // The scene the running game opens in; a new game's first when no game runs.
    std::string FirstScene() const;
    // Continues the newest saved game, or starts a new one when there is none.
    bool StartOrContinue();
    // Ends the running game (without saving) and starts the one of `slotKey`; a new game gets
    // what every subsystem gives a new game. False when it could not start.
    bool StartGame(std::string slotKey, bool newGame);
    // Tears the running game down without saving; nothing of it stays behind.
    void EndGame();
    bool GameRunning() const { return running_ != nullptr; }
    // The whole-game save of the running game at a moment of the game (see GameContext); false
    // only when a file could not be written (true with no game, or when blocked).
    bool SaveGame(bool changeIfSave = false, bool ifWarn = false);
    // The page went to the background: saved once, then nothing until it comes back. Skipped
    // while another page still shows the game.
    SaveOutcome Background();
    void ComeBack();
    // The program closes (a signal, the quit button): saved whatever blocked saves before.
    SaveOutcome CloseSave();
    // Whether some page still shows the game (the server knows); none: a single page.
    void SetWatched(std::function<bool()> watched) { watched_ = std::move(watched); }
    // Once a frame with whether a page shows the game: the last one hidden or gone, whichever
    // it was and however it went, sends the game to the background; the first one back returns.
    void FollowWatching(bool watched);
    // Saves what the running game holds, as a close, and tears it down.
    void Shutdown();

    engine::Engine& Engine() { return *engine_; }
    engine::ConsoleCommands& Console() { return console_; }
    const GameOptions& Options() const { return options_; }

    // The folders a program finds by default: next to the executable, else the source tree.
    static std::string DefaultContentDir(const char* argv0);
    static std::string DefaultClientDir(const std::string& contentDir);
    static std::string DefaultDataDir();

private:
    GameOptions options_;
    std::unique_ptr<engine::Engine> engine_;
    engine::ConsoleCommands console_;
    std::unique_ptr<GameContext> running_;
    bool booted_ = false;
    std::function<bool()> watched_;
    bool wasWatched_ = false;
};

}  // namespace lifesim
