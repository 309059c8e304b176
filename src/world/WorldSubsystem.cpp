// The world's descriptor.
#include "world/WorldSubsystem.h"

#include "engine/Engine.h"
#include "world/DemoBindings.h"
#include "world/PlayerAvatar.h"

namespace lifesim {

const engine::Subsystem& WorldSubsystem() {
    static const engine::Subsystem kWorld{
        .name = "world",
        .components =
            [](engine::ComponentRegistry& registry) {
                RegisterWorldComponents(registry);
                RegisterDemoComponents(registry);
            },
    };
    return kWorld;
}

}  // namespace lifesim
