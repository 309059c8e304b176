// The bank's descriptor: the teller's constants, the controller kept across scenes, the ATM
// panel and the ATM objects that open it, and the console.
#include "bank/BankSubsystem.h"

#include "bank/AtmCanvas.h"
#include "bank/AtmController.h"
#include "bank/AtmData.h"
#include "engine/Scenes.h"

namespace lifesim {

// Describes the bank to the engine as one static record, built on the first call and returned by
// reference afterwards. It ties together the constants' catalogue, the component that scenes can
// place, the console commands, the screens, and the controller's life: created, loaded from the
// slot, saved and reset through AtmController's static functions.
const engine::Subsystem& BankSubsystem() {
    static const engine::Subsystem kBank{
        .name = "bank",
        .catalogues = {&AtmCatalogue()},
        .components =
            [](engine::ComponentRegistry& registry) {
                registry.Register("AtmMachine", [](engine::GameObject& obj, engine::JsonReader& r) {
                    auto& m = obj.AddComponent<AtmMachine>();
                    r.Opt("tipText", m.tipText);
                    r.Opt("tipIcon", m.tipIcon);
                });
            },
        .commands = RegisterBankConsole,
        .boot = BuildAtmScreens,
        .controllers =
            {
                {.name = "AtmController",
                 .create = [](engine::Engine& e) -> engine::GameObject* {
                     // Create returns nothing, so the new object is fetched through Ins, and null
                     // is reported when no controller was set.
                     AtmController::Create(e);
                     return AtmController::Ins ? &AtmController::Ins->gameObject() : nullptr;
                 },
                 .start = [](engine::Engine&) -> engine::GameObject* {
                     AtmController::LoadFromSlot();
                     return nullptr;
                 },
                 .save = AtmController::Save,
                 .reset = AtmController::Destroy},
            },
        .endGame = CloseAtmScreens,
    };
    return kBank;
}

}  // namespace lifesim
