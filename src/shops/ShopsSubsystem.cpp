// The shops' descriptor.
#include "shops/ShopsSubsystem.h"

#include "engine/Engine.h"
#include "shops/ShopData.h"
#include "shops/ShopsConsole.h"
#include "shops/StallCanvas.h"

namespace lifesim {

const engine::Subsystem& ShopsSubsystem() {
    static const engine::Subsystem kShops{
        .name = "shops",
        .catalogues = {&ShopsCatalogue()},
        .components = RegisterStallComponents,
        .commands = RegisterShopsConsole,
        // One shop panel for the whole run; each opening rebuilds it from its record.
        .boot = [](engine::Engine& e) { StallCanvas::Create(e); },
        .endGame =
            [] {
                if (StallCanvas::ins) StallCanvas::ins->CloseShop();
            },
    };
    return kShops;
}

}  // namespace lifesim
