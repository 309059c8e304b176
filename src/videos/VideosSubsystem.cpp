// The video workshop's descriptor: its data, the per-slot store of own videos, the workshop window
// and the site's listing.
#include "videos/VideosSubsystem.h"

#include "behaviours/Computer.h"
#include "engine/Engine.h"
#include "videos/PlayerVideoController.h"
#include "videos/VideoPanels.h"
#include "videos/VideoPlatform.h"
#include "videos/VideosConsole.h"

namespace lifesim {

// Describes the video workshop to the engine: its data, its console commands, its windows and the
// store of own videos. Boot builds the panels and gives Computer one opener for both the workshop
// and the site's button. The store's create step sets PlayerVideoController::ins, which start and
// save use without testing, so create must come first.
const engine::Subsystem& VideosSubsystem() {
    static const engine::Subsystem kVideos{
        .name = "videos",
        .catalogues = {&VideosCatalogue()},
        .commands = RegisterVideosConsole,
        .boot =
            [](engine::Engine& e) {
                EnsureVideoPanels(e);
                // The opener runs after boot has returned, so it holds its own copy of the
                // engine's address.
                engine::Engine* ep = &e;
                auto open = [ep] {
                    // Repeated at each opening, so that Open() does not depend on the panels built
                    // at boot still being there.
                    EnsureVideoPanels(*ep);
                    VideoProducePanel::Open();
                };
                Computer::RegisterWindow("workshop", open);
                Computer::SetVideoSiteListed(VideoPlatform::Listed);
                Computer::SetVideoSiteButton("我的视频", open);
            },
        .controllers =
            {
                {.name = "PlayerVideoController",
                 .create =
                     [](engine::Engine& e) {
                         auto& obj = engine::CreateKeptObject(e, "PlayerVideoController");
                         PlayerVideoController::ins = &obj.AddComponent<PlayerVideoController>();
                         return &obj;
                     },
                 .start = [](engine::Engine&) -> engine::GameObject* {
                     PlayerVideoController::ins->Load();
                     // Null because this step loads into the object that create has already
                     // returned.
                     return nullptr;
                 },
                 .save = [] { return PlayerVideoController::ins->Save(); },
                 .reset = [] { PlayerVideoController::ins = nullptr; }},
            },
        .endGame = CloseVideoPanels,
    };
    return kVideos;
}

}  // namespace lifesim
