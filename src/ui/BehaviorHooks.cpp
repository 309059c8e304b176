// The after-behaviour hook.
#include "ui/BehaviorHooks.h"

namespace lifesim {

namespace {
// Borrowed, not owned: the event must stay alive until Provide replaces it or sets null.
engine::Event<>* provided = nullptr;
}

engine::Event<>& BehaviorHooks::EventAfterBehavior() {
    static engine::Event<> standIn;
    return provided ? *provided : standIn;
}

engine::Event<>& BehaviorHooks::Confirmed() {
    static engine::Event<> confirmed;
    return confirmed;
}

void BehaviorHooks::Provide(engine::Event<>* hook) {
    provided = hook;
}

}  // namespace lifesim
