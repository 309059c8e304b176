// Game operations that check before they change. An operation (taking an action, and later buying,
// renting, travelling, trading) is one object with two steps:
//   Query(warn)  asks every condition and every cost, in the order the player should hear about
//                them, and shows the first refusal through WarningController when `warn` is set.
//                It changes nothing, so a panel may also call it just to colour a button.
//   Execute()    applies the operation. It is only called after Query passed and cannot fail
//                half-way: whatever could refuse has been asked already.
// Panels build the operation and call Run(); they never check or apply anything themselves.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "engine/Event.h"

namespace lifesim {

class Operation {
public:
    virtual ~Operation() = default;
    virtual bool Query(bool warn) const = 0;
    virtual void Execute() = 0;
    // Query with warnings, then Execute; false (and nothing changed) when refused.
    bool Run() {
        if (!Query(true)) return false;
        Execute();
        return true;
    }
};

// Money that services on the minute advance (the internet café) will take during an advance of
// some minutes. An operation that moves the clock asks for it in its Query, so that a charge the
// character cannot pay refuses the operation before anything is applied.
class AdvanceCharges {
public:
    using Charge = std::function<int(int minutes)>;
    // Registers a charge for the lifetime of the subscription.
    [[nodiscard]] static engine::Subscription Add(Charge charge);
    // The money all registered charges take for an advance of `minutes`.
    static long long Money(int minutes);

private:
    struct State;
    static std::shared_ptr<State> Shared();
};

}  // namespace lifesim
