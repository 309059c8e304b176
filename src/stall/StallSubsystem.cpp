// The street stall's descriptor: its data, the panel (kept for the whole run, its rows built
// per game from the slot), the stall object of the square and the console.
#include "stall/StallSubsystem.h"

#include "engine/Scenes.h"
#include "stall/GroundStall.h"
#include "stall/StallConsole.h"
#include "stall/StallData.h"

namespace lifesim {

const engine::Subsystem& StallSubsystem() {
    static const engine::Subsystem kStall{
        .name = "stall",
        .catalogues = {&StallCatalogue()},
        .components =
            [](engine::ComponentRegistry& registry) {
                registry.Register("GroundStall",
                                  [](engine::GameObject& obj, engine::JsonReader& r) {
                                      auto& s = obj.AddComponent<GroundStallGo>();
                                      r.Opt("tipText", s.tipText);
                                      r.Opt("tipIcon", s.tipIcon);
                                  });
            },
        .commands = RegisterStallConsole,
        .boot = [](engine::Engine& e) { GroundStallCanvas::Build(e); },
        // Closing writes the stock and Hot of the game that ends.
        .endGame =
            [] {
                if (GroundStallCanvas::ins) GroundStallCanvas::ins->Leave();
            },
        .reset =
            [] {
                if (GroundStallCanvas::ins) GroundStallCanvas::ins->Forget();
            },
    };
    return kStall;
}

}  // namespace lifesim
