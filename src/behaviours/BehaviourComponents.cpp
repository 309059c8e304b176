// The behaviours' scene components, registered by type name.
#include "behaviours/BehaviourComponents.h"

#include "behaviours/BehaviorGo.h"
#include "behaviours/Computer.h"
#include "behaviours/TV.h"
#include "engine/Scenes.h"

namespace lifesim {

void RegisterBehaviourComponents(engine::ComponentRegistry& registry) {
    RegisterEntryComponents(registry);
    RegisterComputerComponents(registry);
    RegisterTvComponents(registry);
}

}  // namespace lifesim
