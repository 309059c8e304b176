// The behaviours' descriptor.
#include "behaviours/BehavioursSubsystem.h"

#include "behaviours/Behavior.h"
#include "behaviours/BehaviourCatalog.h"
#include "behaviours/BehaviourComponents.h"
#include "behaviours/BehaviourConsole.h"
#include "behaviours/BehaviourUi.h"
#include "core/GlobalData.h"
#include "ui/BehaviorHooks.h"

namespace lifesim {

// Describes the behaviours to the engine in one static record, built on the first call and
// returned by reference after that. It names the catalogue and the component and command
// registrars; its boot step creates the canvas, then hands the kit the panel's after-behaviour
// event.
const engine::Subsystem& BehavioursSubsystem() {
    static const engine::Subsystem kBehaviours{
        .name = "behaviours",
        .catalogues = {&BehaviourCatalogue()},
        .components = RegisterBehaviourComponents,
        .commands = RegisterBehaviourConsole,
        .boot =
            [](engine::Engine& engine) {
                CreateBehaviourUi(engine);
                // The kit's after-behaviour hook forwards to the behaviour panel's own.
                BehaviorHooks::Provide(&Behavior::EventAfterBehavior);
            },
    };
    return kBehaviours;
}

}  // namespace lifesim
