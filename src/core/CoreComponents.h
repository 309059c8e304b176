// Scene component types of the character core, by the names scene files use.
#pragma once

namespace engine {
class ComponentRegistry;
}

namespace lifesim {

// "GameTimeEvent", "TimeStopIcon", "CountDown", "PropertyCommonUI". Load the global data first:
// "PropertyCommonUI" checks its property ID against it.
void RegisterCoreComponents(engine::ComponentRegistry& registry);

}  // namespace lifesim
