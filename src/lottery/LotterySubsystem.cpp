// The lottery's descriptor: its data, the panel kept for the whole run and the kiosk.
#include "lottery/LotterySubsystem.h"

#include "engine/Scenes.h"
#include "lottery/Lottery.h"
#include "lottery/LotteryData.h"

namespace lifesim {

// Describes the lottery to the engine in one static descriptor, built on the first call and shared
// afterwards. Booting builds the panel, ending a game hides it, and a reset makes it forget its
// card. Kiosks placed in scenes get their component from the registered factory, which can replace
// the default tip text and icon.
const engine::Subsystem& LotterySubsystem() {
    static const engine::Subsystem kLottery{
        .name = "lottery",
        .catalogues = {&LotteryCatalogue()},
        .components =
            [](engine::ComponentRegistry& registry) {
                registry.Register("LotteryKiosk",
                                  [](engine::GameObject& obj, engine::JsonReader& r) {
                                      auto& k = obj.AddComponent<LotteryKiosk>();
                                      r.Opt("tipText", k.tipText);
                                      r.Opt("tipIcon", k.tipIcon);
                                  });
            },
        .commands = RegisterLotteryConsole,
        .boot = [](engine::Engine& e) { Lottery::Build(e); },
        .endGame =
            [] {
                // Hiding leaves a paid card in place; only the reset step drops it.
                if (Lottery::ins) Lottery::ins->Hide();
            },
        .reset =
            [] {
                if (Lottery::ins) Lottery::ins->Forget();
            },
    };
    return kLottery;
}

}  // namespace lifesim
