// Character creation's descriptor: its authored values, the screen and the `create` command.
#include "start/CreationSubsystem.h"

#include "start/ChooseGenderCanvas.h"
#include "start/InitialCharacterData.h"

namespace lifesim {

const engine::Subsystem& CreationSubsystem() {
    static const engine::Subsystem kCreation{
        .name = "creation",
        .catalogues = {&CreationCatalogue()},
        .components = RegisterCreationComponents,
        .commands = RegisterCreationCommands,
    };
    return kCreation;
}

}  // namespace lifesim
