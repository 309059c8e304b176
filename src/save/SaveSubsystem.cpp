// Persistence's descriptor.
#include "save/SaveSubsystem.h"

#include "save/KvsOperation.h"
#include "save/SaveInFinal.h"

namespace lifesim {

const engine::Subsystem& SaveSubsystem() {
    static const engine::Subsystem kSave{
        .name = "save",
        // An ended game leaves no slot behind: a new one must say where it plays.
        .reset =
            [] {
                KvsOperation::CurrentSaveKey.clear();
                SaveInFinal::Reset();
            },
    };
    return kSave;
}

}  // namespace lifesim
