// The interface kit's descriptor.
#include "ui/UiSubsystem.h"

#include "ui/GlobalConfirmCanvas.h"
#include "ui/UiKit.h"

namespace lifesim {

const engine::Subsystem& UiSubsystem() {
    static const engine::Subsystem kUi{
        .name = "ui",
        .catalogues = {&UiKitCatalogue()},
        .components = RegisterUiComponents,
        .boot = [](engine::Engine& engine) { CreateUiKit(engine); },
        // Panels of the ended game are gone; none of them may keep the avatar frozen.
        .reset = [] { UIStopPlayer::stopCount = 0; },
    };
    return kUi;
}

}  // namespace lifesim
