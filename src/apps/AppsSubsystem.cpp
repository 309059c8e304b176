// The apps' descriptor.
#include "apps/AppsSubsystem.h"

#include "apps/SensitiveCheck.h"

namespace lifesim {

const engine::Subsystem& AppsSubsystem() {
    // The word list belongs to the run, not to one game: no game hook touches it.
    static const engine::Subsystem kApps{
        .name = "apps",
        .catalogues = {&WordsCatalogue()},
        .commands = RegisterAppsConsole,
    };
    return kApps;
}

}  // namespace lifesim
