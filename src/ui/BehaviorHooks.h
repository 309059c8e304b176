// The hook raised right after a behaviour has been confirmed and applied, as interface components
// see it. The behaviour panel owns the real hook and hands it over with Provide(); until then
// (and in tests without the panel) a stand-in event of our own is used.
#pragma once

#include "engine/Event.h"

namespace lifesim {

struct BehaviorHooks {
    static engine::Event<>& EventAfterBehavior();
    // Makes EventAfterBehavior() the given event (null returns to the stand-in).
    static void Provide(engine::Event<>* hook);
    // Raised after every confirmed behaviour and never emptied, for what lasts longer than one
    // opening of the panel (the first-run hint).
    static engine::Event<>& Confirmed();
};

}  // namespace lifesim
