// The video games' descriptor: the library's data, the per-slot controller, the computer window.
#include "games/GamesSubsystem.h"

#include "behaviours/Computer.h"
#include "engine/Engine.h"
#include "games/BuildInGameController.h"
#include "games/GamePanels.h"
#include "games/GamesConsole.h"

namespace lifesim {

// Describes the video games to the engine as one static record, built on the first call. Booting
// creates the panels and registers the computer's "games" window; the controller entry creates,
// loads, saves and resets the per-slot controller, and ending a game hides the panels. Create must
// come before start and save, which use BuildInGameController::ins without a check.
const engine::Subsystem& GamesSubsystem() {
    static const engine::Subsystem kGames{
        .name = "games",
        .catalogues = {&GamesCatalogue()},
        .commands = RegisterGamesConsole,
        .boot =
            [](engine::Engine& e) {
                EnsureGamePanels(e);
                engine::Engine* ep = &e;
                Computer::RegisterWindow("games", [ep] {
                    // Repeated at each opening, because the panels go when the computer screen
                    // does.
                    EnsureGamePanels(*ep);
                    const BuildInGameController* c = BuildInGameController::ins;
                    // Opened for plain play: no follow-up action and not live.
                    GameListPanel::Open(nullptr, c ? c->playGameData : nullptr, false);
                });
            },
        .controllers =
            {
                {.name = "BuildInGameController",
                 .create =
                     [](engine::Engine& e) {
                         auto& obj = engine::CreateKeptObject(e, "BuildInGameController");
                         // Reset only clears this pointer; the next create sets it again.
                         BuildInGameController::ins = &obj.AddComponent<BuildInGameController>();
                         return &obj;
                     },
                 .start = [](engine::Engine&) -> engine::GameObject* {
                     BuildInGameController::ins->Load();
                     return nullptr;
                 },
                 .save = [] { return BuildInGameController::ins->Save(); },
                 .reset = [] { BuildInGameController::ins = nullptr; }},
            },
        .endGame = CloseGamePanels,
    };
    return kGames;
}

}  // namespace lifesim
