// One running game: the engine, the authored content, the program-wide services and the console
// commands, wired together the same way for the program, the script console and the tests.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "engine/Console.h"
#include "engine/Content.h"
#include "engine/Engine.h"

namespace lifesim {

struct GameOptions {
    std::string contentDir;  // the authored data folder (data/)
    std::string dataDir;     // the save root
    std::uint64_t seed = 1;
};

class Game {
public:
    explicit Game(GameOptions options);
    ~Game();
    Game(const Game&) = delete;
    Game& operator=(const Game&) = delete;

    // Reads and checks every authored file (records and scenes). False with every problem listed.
    bool LoadContent(engine::DataErrors& errors);
    // Creates the services that live for the whole run and opens the first scene.
    // With `startGame`, the newest saved game goes on (or a new one starts) before the scene opens.
    bool Boot(const std::string& firstScene, bool startGame = false);
    // Continues the newest saved game, or starts a new one when there is none.
    bool StartOrContinue();
    // The whole-game save of every controller that exists; false when a file failed.
    static bool SaveGame();
    // What a new game starts with: the gender's outfit, worn, and a few goods.
    static void GiveStartingItems();
    // Saves what the running game holds and tears it down (the program is closing).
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
};

}  // namespace lifesim
