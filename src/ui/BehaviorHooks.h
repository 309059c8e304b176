// The hook raised right after a behaviour has been confirmed and applied. Kept minimal here so
// that interface components can wait for "the next confirmed behaviour" before the behaviour
// panel exists; the behaviour panel raises it.
#pragma once

#include "engine/Event.h"

namespace lifesim {

struct BehaviorHooks {
    static engine::Event<>& EventAfterBehavior();
};

}  // namespace lifesim
