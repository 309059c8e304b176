// Live streaming's descriptor: the stream tuning, the start and stream pages kept for the whole
// run, the totals' controller and the console commands.
#include "live/LiveSubsystem.h"

#include "behaviours/Computer.h"
#include "engine/Engine.h"
#include "live/Live.h"
#include "live/LiveConsole.h"
#include "live/LiveData.h"

namespace lifesim {

// Built on the first call and then shared, so the returned reference stays valid for the rest of
// the run.
const engine::Subsystem& LiveSubsystem() {
    static const engine::Subsystem kLive{
        .name = "live",
        .catalogues = {&LiveCatalogue()},
        .commands = RegisterLiveConsole,
        .boot =
            [](engine::Engine& e) {
                // Building at boot means the pages exist before any game starts. The window
                // callback calls Create again merely to reach the same page, then opens it.
                LiveStartPage::Create(e);
                Computer::RegisterWindow("live", [&e] { LiveStartPage::Create(e).Open(); });
            },
        .controllers = {{
            .name = "LiveController",
            .create =
                [](engine::Engine& e) {
                    auto& obj = engine::CreateKeptObject(e, "LiveController");
                    LiveController::ins = &obj.AddComponent<LiveController>();
                    return &obj;
                },
            .start = [](engine::Engine&) -> engine::GameObject* {
                // Creation only registers the controller; the saved totals are read here, when a
                // game starts.
                if (LiveController::ins) LiveController::ins->Load();
                return nullptr;
            },
            .save = [] { return !LiveController::ins || LiveController::ins->Save(); },
            .reset = [] { LiveController::ins = nullptr; },
        }},
        .endGame =
            [] {
                // The stream has to end first: its closing makes the start page show itself again,
                // so closing the start page before it would leave that page on screen.
                if (LivingPage::ins) LivingPage::ins->CloseLiving();
                if (LiveStartPage::ins) LiveStartPage::ins->Close();
            },
    };
    return kLive;
}

}  // namespace lifesim
