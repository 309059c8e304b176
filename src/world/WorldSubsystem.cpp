// The world's descriptor.
#include "world/WorldSubsystem.h"

#include "core/GameServices.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/Scenes.h"
#include "world/BasicCanvas.h"
#include "world/DemoBindings.h"
#include "world/PlayerAvatar.h"
#include "world/PlayerMoveWays.h"
#include "world/WorldData.h"

namespace lifesim {

namespace {

// Lives at file scope because the controller's start and reset are separate lambdas without
// captures, and both need to reach it.
engine::Subscription g_sceneLoaded;

// Missing world data and an unknown name both leave the record null, so either case logs the same
// error and plays nothing.
void PlayAnim(const std::string& name) {
    const AnimParamSo* so = WorldData::ins ? WorldData::ins->Anim(name) : nullptr;
    if (!so) {
        engine::Log::Error("no animation \"" + name + "\" in data/world/anims.json");
        return;
    }
    MyAnimation a;
    a.so = so;
    a.MyPlayAnimation();
}

}  // namespace

// The descriptor is built on the first call, which also fetches the catalogue; later calls return
// the same object.
const engine::Subsystem& WorldSubsystem() {
    static const engine::Subsystem kWorld{
        .name = "world",
        .catalogues = {&WorldCatalogue()},
        .components =
            [](engine::ComponentRegistry& registry) {
                RegisterWorldComponents(registry);
                RegisterDemoComponents(registry);
            },
        .commands = RegisterWorldConsole,
        .controllers =
            {
                // The main interface, on the HUD's canvas once the HUD is there.
                {.name = "BasicCanvas",
                 .start = [](engine::Engine& e) -> engine::GameObject* {
                     // The game's first scene (and every later one) places the avatar.
                     g_sceneLoaded = e.scenes().SceneLoaded().Add(
                         [&e](const std::string& s) { PlayerController::OnSceneLoaded(e, s); });
                     // The scene listener is already stored by now. It holds the engine by
                     // reference, so it must not outlive it.
                     return BasicCanvas::Create(e);
                 },
                 .reset =
                     [] {
                         g_sceneLoaded.Reset();
                         PlayerMoveWays::Reset();
                         // Clears only the shared pointer; this line does not destroy the object.
                         BasicCanvas::Go = nullptr;
                         BasicCanvas::InitialEvent.Clear();
                     }},
            },
        .provide =
            [] {
                GameServices& s = GameServices::Current();
                // PlayAnim reads WorldData::ins on each call, so this hook can be set before the
                // records exist.
                s.playAnim = PlayAnim;
            },
        .reset =
            [] {
                CameraMove::Reset();
                // The event is static, so without this its listeners would outlast the avatar they
                // served.
                PlayerMove::MoveEvent.Clear();
            },
    };
    return kWorld;
}

}  // namespace lifesim
