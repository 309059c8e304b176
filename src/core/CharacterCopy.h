// A copy of the character for previews: every property with its parts, bounds, caution state and
// influences, and every live buff with its timers, wired to each other as the real ones are and
// to nothing else. What the clock's advance does to the character is run on it the way the real
// advance runs, so that an action's preview is the action's result.
#pragma once

#include <memory>
#include <unordered_map>
#include <vector>

#include "core/Buff.h"
#include "core/Property.h"
#include "engine/Event.h"

namespace lifesim {

class CharacterCopy {
public:
    // Copies the registered property controller and buffs (empty when there is no controller).
    CharacterCopy();
    CharacterCopy(const CharacterCopy&) = delete;
    CharacterCopy& operator=(const CharacterCopy&) = delete;
    ~CharacterCopy();

    // The copy of a live property (null for one it does not know).
    Property* Get(const Property* live) const;

    // An advance of the clock as an action makes it, in the clock's order: the minute advance
    // (the buffs' ticks, then what the minute advance charges), then sleepiness for the gathered
    // hours while `changeSleep` holds. The natural hourly drain is not part of it, as it is not
    // part of an action's advance; the hourly inspiration is a random draw and stays out.
    void Advance(int minutes, bool changeSleep);

private:
    std::vector<std::unique_ptr<Property>> props_;
    std::unordered_map<const Property*, Property*> map_;
    engine::Event<int> minute_;
    std::vector<std::shared_ptr<Buff>> buffs_;
};

}  // namespace lifesim
