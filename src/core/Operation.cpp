// The registry of charges that the minute advance will take.
#include "core/Operation.h"

#include <cstdint>
#include <utility>

namespace lifesim {

// Keeps one shared list of charge callbacks and sums what they ask for a given advance. A
// subscription holds the list weakly and removes its entry by id.
struct AdvanceCharges::State {
    struct Entry {
        std::uint64_t id;
        Charge charge;
    };
    std::vector<Entry> entries;
    std::uint64_t nextId = 0;

    static void Remove(void* raw, std::uint64_t id) {
        auto& list = static_cast<State*>(raw)->entries;
        std::erase_if(list, [id](const Entry& e) { return e.id == id; });
    }
};

std::shared_ptr<AdvanceCharges::State> AdvanceCharges::Shared() {
    static const std::shared_ptr<State> state = std::make_shared<State>();
    return state;
}

engine::Subscription AdvanceCharges::Add(Charge charge) {
    auto state = Shared();
    // Ids count up from 1 and are not reused, so removal cannot hit another entry.
    const std::uint64_t id = ++state->nextId;
    state->entries.push_back({id, std::move(charge)});
    return engine::Subscription(std::weak_ptr<void>(state), &State::Remove, id);
}

long long AdvanceCharges::Money(int minutes) {
    long long total = 0;
    if (minutes <= 0) return 0;
    for (const auto& e : Shared()->entries) {
        const int m = e.charge(minutes);
        // Negative results are ignored, so charges of 30 and -10 total 30, not 20.
        if (m > 0) total += m;
    }
    return total;
}

}  // namespace lifesim
