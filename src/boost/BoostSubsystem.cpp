// The boosting board's descriptor: its tuning, the orders kept per slot, the computer window.
#include "boost/BoostSubsystem.h"

#include "behaviours/Computer.h"
#include "boost/BoostBoard.h"
#include "boost/BoostConsole.h"
#include "boost/PowerLeveler.h"
#include "engine/Engine.h"

namespace lifesim {

// Builds the boosting board's descriptor once and returns the same object on later calls. Booting
// creates the board and registers the "boost" computer window, whose callback ensures the board
// again before opening it. The controller's create step sets PowerLevelerController::ins, which
// the start step dereferences to load the slot's orders, so create has to run first.
const engine::Subsystem& BoostSubsystem() {
    static const engine::Subsystem kBoost{
        .name = "boost",
        .catalogues = {&BoostCatalogue()},
        .commands = RegisterBoostConsole,
        .boot =
            [](engine::Engine& e) {
                EnsureBoostBoard(e);
                // The window callback outlives this call, so it captures a pointer to the engine,
                // which has to stay alive as long as the window is registered.
                engine::Engine* ep = &e;
                Computer::RegisterWindow("boost", [ep] {
                    EnsureBoostBoard(*ep);
                    BoostBoard::Open();
                });
            },
        .controllers =
            {
                {.name = "PowerLevelerController",
                 .create =
                     [](engine::Engine& e) {
                         auto& obj = engine::CreateKeptObject(e, "PowerLevelerController");
                         PowerLevelerController::ins = &obj.AddComponent<PowerLevelerController>();
                         return &obj;
                     },
                 .start = [](engine::Engine&) -> engine::GameObject* {
                     PowerLevelerController::ins->Load();
                     return nullptr;
                 },
                 .save = PowerLevelerController::Save,
                 .reset = [] { PowerLevelerController::ins = nullptr; }},
            },
        .endGame = CloseBoostBoard,
    };
    return kBoost;
}

}  // namespace lifesim
