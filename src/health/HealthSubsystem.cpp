// Health's descriptor.
#include "health/HealthSubsystem.h"

#include "engine/Engine.h"
#include "health/HealthConsole.h"
#include "health/HealthData.h"
#include "health/Hospital.h"
#include "health/IllNess.h"

namespace lifesim {

const engine::Subsystem& HealthSubsystem() {
    static const engine::Subsystem kHealth{
        .name = "health",
        // After the behaviours: doctors and passing out name behaviour records.
        .catalogues = {&HealthCatalogue()},
        .components = RegisterHealthComponents,
        .commands = RegisterHealthConsole,
        .controllers =
            {
                // After the property controller (each record follows its property) and the HUD
                // (whose status screen gets the illness bars).
                {.name = "IllNessController",
                 .create =
                     [](engine::Engine& e) {
                         auto& obj = engine::CreateKeptObject(e, "IllNessController");
                         IllNessController::ins = &obj.AddComponent<IllNessController>();
                         return &obj;
                     },
                 .start = [](engine::Engine& e) -> engine::GameObject* {
                     IllNessController::ins->Load();
                     PassOut::StartPassOutEvent(e);
                     AddIllnessBars(e);
                     return nullptr;
                 },
                 .save = [] { return IllNessController::ins->Save(); },
                 .reset =
                     [] {
                         IllNessController::ins = nullptr;
                         PassOut::Reset();
                     }},
            },
        .endGame =
            [] {
                PassOut::Stop();
                if (auto* c = HospitalSectionCanvas::ins) c->CloseAtOnce();
            },
    };
    return kHealth;
}

}  // namespace lifesim
