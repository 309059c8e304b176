// Removing every handler from an event at once, for events of one to four arguments.
#pragma once

#include "engine/Event.h"

namespace lifesim {

class DelegateController {
public:
    // Each clears the event and returns it; a null event stays null.
    template <class A>
    static engine::Event<A>* DeleteAllMethodForDelegate1(engine::Event<A>* e) {
        return Clear(e);
    }
    template <class A, class B>
    static engine::Event<A, B>* DeleteAllMethodForDelegate2(engine::Event<A, B>* e) {
        return Clear(e);
    }
    template <class A, class B, class C>
    static engine::Event<A, B, C>* DeleteAllMethodForDelegate3(engine::Event<A, B, C>* e) {
        return Clear(e);
    }
    template <class A, class B, class C, class D>
    static engine::Event<A, B, C, D>* DeleteAllMethodForDelegate4(engine::Event<A, B, C, D>* e) {
        return Clear(e);
    }

private:
    template <class E>
    static E* Clear(E* e) {
        if (e) e->Clear();
        return e;
    }
};

}  // namespace lifesim
