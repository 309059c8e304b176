// Registration of every scene component of the behaviours with its authored parameters.
#pragma once

namespace engine {
class ComponentRegistry;
}

namespace lifesim {

// BehaviorGo, RoomBehavior, GOWithTip, GOShowByTime, GOShowController, GoShowRandom, GoTip,
// ComputerBehavior, NetBarComputer and TV. The factories look records up in the behaviour
// data, so load it (LoadBehaviourData) before scenes are checked or loaded.
void RegisterBehaviourComponents(engine::ComponentRegistry& registry);

}  // namespace lifesim
