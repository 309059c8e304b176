// Fundraising's descriptor: its settings, the controller kept across scenes, the page (the bank's
// screen and the phone's app) and the console.
#include "charity/CharitySubsystem.h"

#include "charity/RaiseFundController.h"
#include "charity/RaiseFundData.h"
#include "charity/RaiseFundPage.h"
#include "engine/Scenes.h"

namespace lifesim {

// Builds the fundraising descriptor once and returns the same object on later calls. Booting
// builds the page, and the component entry lets scene data create a CharityScreen with its tip
// text and icon. For the controller, create makes the object, start fills it from the slot and
// does nothing without it, save writes it, and reset drops the orders and the cached file. Ending
// a game only hides the page.
const engine::Subsystem& CharitySubsystem() {
    static const engine::Subsystem kCharity{
        .name = "charity",
        .catalogues = {&CharityCatalogue()},
        .components =
            [](engine::ComponentRegistry& registry) {
                registry.Register("CharityScreen",
                                  [](engine::GameObject& obj, engine::JsonReader& r) {
                                      auto& s = obj.AddComponent<CharityScreen>();
                                      r.Opt("tipText", s.tipText);
                                      r.Opt("tipIcon", s.tipIcon);
                                  });
            },
        .commands = RegisterCharityConsole,
        .boot = [](engine::Engine& e) { RaiseFundPage::Build(e); },
        .controllers =
            {
                {.name = "RaiseFundController",
                 .create = [](engine::Engine& e) -> engine::GameObject* {
                     // Create keeps an existing controller, so the object returned here may be an
                     // earlier one.
                     RaiseFundController::Create(e);
                     return RaiseFundController::ins ? &RaiseFundController::ins->gameObject()
                                                     : nullptr;
                 },
                 .start = [](engine::Engine&) -> engine::GameObject* {
                     RaiseFundController::LoadFromSlot();
                     return nullptr;
                 },
                 .save = RaiseFundController::Save,
                 .reset = RaiseFundController::Destroy},
            },
        .endGame =
            [] {
                // The page exists only after boot, hence the test.
                if (RaiseFundPage::ins) RaiseFundPage::ins->Hide();
            },
    };
    return kCharity;
}

}  // namespace lifesim
