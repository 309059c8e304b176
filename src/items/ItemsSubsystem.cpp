// The items' descriptor.
#include "items/ItemsSubsystem.h"

#include "behaviours/BehaviourCatalog.h"
#include "clothing/PlayerCloth.h"
#include "core/GameServices.h"
#include "core/GlobalData.h"
#include "engine/Engine.h"
#include "items/BagComponents.h"
#include "items/GamePropsController.h"
#include "items/ItemData.h"

namespace lifesim {

const engine::Subsystem& ItemsSubsystem() {
    // Built on the first call and kept for the rest of the run, so callers may hold the returned
    // reference. The lambdas below capture nothing; they reach the controller through its static
    // pointer when they are called.
    static const engine::Subsystem kItems{
        .name = "items",
        .catalogues = {&ItemCatalogue()},
        .components = RegisterBagComponents,
        .commands =
            [](engine::ConsoleCommands& console, engine::Engine& e) {
                RegisterItemConsole(console, e);
                RegisterBagConsole(console, e);
            },
        .controllers =
            {
                {.name = "GamePropsController",
                 .create =
                     [](engine::Engine& e) {
                         // The pointer is set here, in create, because start and save below use it
                         // without a null check.
                         auto& obj = engine::CreateKeptObject(e, "GamePropsController");
                         GamePropsController::ins = &obj.AddComponent<GamePropsController>();
                         return &obj;
                     },
                 // After the properties: taking off a doubly worn garment while loading
                 // changes charm.
                 .start = [](engine::Engine&) -> engine::GameObject* {
                     // No object is made in this step, so it answers null; the controller's own
                     // object was already returned by create.
                     GamePropsController::ins->EnsureStarted();
                     return nullptr;
                 },
                 .save = [] { return GamePropsController::ins->Save(); },
                 .reset = [] { GamePropsController::ins = nullptr; }},
            },
        // The gender's outfit, worn, and a few goods.
        .newGame =
            [] {
                // Without a clothes save there is no gender to read, and the boy's outfit is
                // given.
                GamePropsController::GiveNewGameProps(
                    PlayerCloth::clothSave ? PlayerCloth::clothSave->gender : PlayerGender::boy);
            },
        // The bag, for actions with a richer version for a carried item.
        .provide =
            [] {
                // The hooks are plain assignments into the current services, so providing them
                // again replaces the earlier ones instead of adding to them.
                auto& services = GameServices::Current();
                services.bagCount = GamePropsController::BagCount;
                services.useFromBag = GamePropsController::UseOneFromBag;
                services.openBag = PlayerBag::OpenFromHud;
            },
    };
    return kItems;
}

}  // namespace lifesim
