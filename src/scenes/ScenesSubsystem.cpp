// The scenes' descriptor.
#include "scenes/ScenesSubsystem.h"

#include "core/GameServices.h"
#include "engine/Engine.h"
#include "engine/Scenes.h"
#include "scenes/PublicTransit.h"
#include "scenes/SceneController.h"
#include "scenes/SceneData.h"
#include "scenes/ScenesConsole.h"
#include "scenes/TheScene.h"

namespace lifesim {

// The descriptor is a function-local static: it is built on the first call, when SceneCatalogue()
// can be asked, and later calls return the same object. It does not depend on the order in which
// files initialise their globals.
const engine::Subsystem& ScenesSubsystem() {
    static const engine::Subsystem kScenes{
        .name = "scenes",
        .catalogues = {&SceneCatalogue()},
        .components =
            [](engine::ComponentRegistry& registry) {
                // These factories turn scene names into record pointers while a scene is read, so
                // they rely on the catalogue listed above.
                RegisterSceneComponents(registry);
                RegisterTaxiComponents(registry);
            },
        .commands = RegisterScenesConsole,
        .controllers =
            {
                {.name = "SceneController",
                 .create =
                     [](engine::Engine& e) {
                         // The static pointer is set together with the component, because the
                         // newGame hook reaches the controller through it.
                         auto& obj = engine::CreateKeptObject(e, "SceneController");
                         SceneController::ins = &obj.AddComponent<SceneController>();
                         return &obj;
                     },
                 // The taxi panel lives as long as the game.
                 .start = [](engine::Engine& e) -> engine::GameObject* {
                     SceneController::LoadFromSlot();
                     if (TheScene::ins && TheScene::ins->Started())
                         TheScene::ins->JoinStartedGame();
                     return &PublicTransitController::Create(e);
                 },
                 .save = SceneController::SaveToSlot,
                 .reset = SceneController::ResetStatics},
            },
        .newGame =
            [] {
                // Only leaves a mark on the controller. Without a controller there is nothing to
                // mark and the call does nothing.
                if (SceneController::ins) SceneController::ins->newGame = true;
            },
        .provide =
            [] {
                auto& services = GameServices::Current();
                services.saveScenePosition = SceneController::SaveScenePosition;
                // Where a stuck avatar may be freed to: the scene's entrances, in order.
                services.sceneEntrances = [] {
                    // Filled from the loaded scene's list at the moment of the call, in the order
                    // the entrances awoke. Once TheScene::Leave has cleared that list, the result
                    // is empty until new entrances awake.
                    std::vector<std::array<float, 4>> out;
                    for (const PostionForEntrance* p : PostionForEntrance::AllPositionInScene) {
                        const glm::vec3 at = p->gameObject().WorldPosition();
                        out.push_back({at.x, at.y, at.z, p->gameObject().LocalRotation().y});
                    }
                    return out;
                };
                // The engine is looked up at each call, not captured when the service is provided.
                // Should there be none, the test answers false for every scene name instead of
                // reaching through null.
                services.firstScene = [] {
                    engine::Engine* e = engine::Engine::Current();
                    return SceneController::FirstScene(
                        [e](const std::string& name) { return e && e->scenes().HasScene(name); });
                };
            },
        // A taxi still waiting when the game ends goes nowhere.
        .endGame =
            [] {
                // The panel is created when a game starts, so a game ended without one has no
                // departure to cancel.
                if (PublicTransitCanvas::ins) PublicTransitCanvas::ins->CancelDeparture();
            },
    };
    return kScenes;
}

}  // namespace lifesim
