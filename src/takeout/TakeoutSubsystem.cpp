// The courier job's descriptor: its record, the app on the phone, the controller kept across
// scenes, and its markers on the minimap.
#include "takeout/TakeoutSubsystem.h"

#include "engine/Engine.h"
#include "takeout/TakeoutCanvas.h"
#include "takeout/TakeoutController.h"
#include "takeout/TakeoutData.h"
#include "world/MiniMap.h"

namespace lifesim {

// The descriptor is a function-local static, built on the first call; each later call returns a
// reference to that same object.
const engine::Subsystem& TakeoutSubsystem() {
    static const engine::Subsystem kTakeout{
        .name = "takeout",
        .catalogues = {&TakeoutCatalogue()},
        .commands = RegisterTakeoutConsole,
        .boot = BuildTakeoutScreens,
        .controllers =
            {
                {.name = "TakeoutController",
                 .create = [](engine::Engine& e) -> engine::GameObject* {
                     // The object is read back through the static ins after Create has run; when
                     // ins is still null the descriptor hands back null instead of dereferencing
                     // it.
                     TakeoutController::Create(e);
                     return TakeoutController::ins ? &TakeoutController::ins->gameObject()
                                                   : nullptr;
                 },
                 .start = [](engine::Engine&) -> engine::GameObject* {
                     // Loading is kept apart from creation, and the controller's object was
                     // already handed over by create, so null is returned here.
                     TakeoutController::LoadFromSlot();
                     return nullptr;
                 },
                 .save = TakeoutController::Save,
                 .reset = TakeoutController::Destroy},
            },
        .provide =
            [] {
                // The function captures nothing and looks up the engine and its scene root on each
                // call, so it holds no pointer into a scene that has since been left.
                MiniMap::SetMarkerSource("takeout", [] {
                    std::vector<MiniMap::Marker> out;
                    engine::Engine* e = engine::Engine::Current();
                    if (!e) return out;
                    // Just the direct children of the scene root are looked at, so a TakeoutMarker
                    // deeper in the tree gives no marker. Destroyed children are skipped, and a
                    // kind other than pickup is reported as takeout_drop.
                    for (auto& child : e->SceneRoot().Children())
                        if (auto* m = child->GetComponent<TakeoutMarker>();
                            m && !child->IsDestroyed())
                            out.push_back({child->Id(), child->Label(),
                                           m->kind == TakeoutMarker::Kind::pickup ? "takeout_pickup"
                                                                                  : "takeout_drop",
                                           child->WorldPosition()});
                    return out;
                });
            },
        .endGame = CloseTakeoutScreens,
    };
    return kTakeout;
}

}  // namespace lifesim
