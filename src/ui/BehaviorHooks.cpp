// The after-behaviour hook: the behaviour panel owns it; this forwards to it.
#include "ui/BehaviorHooks.h"

#include "behaviours/Behavior.h"

namespace lifesim {

engine::Event<>& BehaviorHooks::EventAfterBehavior() { return Behavior::EventAfterBehavior; }

}  // namespace lifesim
