// Music's descriptor: the tuning, the library's controller, the music canvas, the producer
// window on the computer, the stream's 唱歌 button and the scene entries.
#include "music/MusicSubsystem.h"

#include "behaviours/Computer.h"
#include "engine/Engine.h"
#include "live/Live.h"
#include "music/MusicConsole.h"
#include "music/MusicData.h"
#include "music/MusicPanels.h"
#include "music/PlayerMusicController.h"

namespace lifesim {

// Returns the one descriptor through which music joins the engine: its catalogue, components,
// commands, boot hook, controller and end-of-game hook. Boot builds the panels and leaves two
// callbacks behind, one for the computer's producer window and one for the stream's singing
// action. Both make sure their panel exists and check its static pointer before opening it. The
// controller is created first and loads its library in the start step; saving with no controller
// counts as success.
const engine::Subsystem& MusicSubsystem() {
    static const engine::Subsystem kMusic{
        .name = "music",
        .catalogues = {&MusicCatalogue()},
        .components = RegisterMusicComponents,
        .commands = RegisterMusicConsole,
        .boot =
            [](engine::Engine& e) {
                EnsureMusicPanels(e);
                engine::Engine* ep = &e;
                // The callback outlives this boot call and keeps a bare pointer, so the engine has
                // to live as long as the registered window.
                Computer::RegisterWindow("music", [ep] {
                    EnsureProducerPanel(*ep);
                    if (MusicProducerCanvas::ins) MusicProducerCanvas::ins->Open();
                });
                LivingPage::SetSingAction([ep] {
                    EnsureMusicPanels(*ep);
                    if (PlayerMusicController::ins && PlayMusicCanvas::ins)
                        PlayMusicCanvas::ins->Open(PlayMusicPlace::直播);
                });
            },
        .controllers = {{
            .name = "PlayerMusicController",
            .create =
                [](engine::Engine& e) {
                    auto& obj = engine::CreateKeptObject(e, "PlayerMusicController");
                    PlayerMusicController::ins = &obj.AddComponent<PlayerMusicController>();
                    return &obj;
                },
            .start = [](engine::Engine&) -> engine::GameObject* {
                // Loading waits for the start step and does nothing if create has not set the
                // instance.
                if (PlayerMusicController::ins) PlayerMusicController::ins->Load();
                return nullptr;
            },
            .save =
                [] { return !PlayerMusicController::ins || PlayerMusicController::ins->Save(); },
            .reset = [] { PlayerMusicController::ins = nullptr; },
        }},
        .endGame = CloseMusicPanels,
    };
    return kMusic;
}

}  // namespace lifesim
