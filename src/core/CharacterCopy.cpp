// Building the character copy in the order the real one was wired (buffs' listeners before the
// influences', running timers in the order they started) and advancing it.
#include "core/CharacterCopy.h"

#include <algorithm>

#include "core/BuffController.h"
#include "core/GameTime.h"
#include "core/MyMath.h"
#include "core/Operation.h"
#include "core/PropertyController.h"

namespace lifesim {

CharacterCopy::CharacterCopy() {
    auto* pc = PropertyController::Property;
    if (!pc) return;
    for (const auto& p : pc->AllProperty) {
        props_.push_back(Property::CopyValues(*p));
        map_[p.get()] = props_.back().get();
    }
    const Buff::PropertyMap map = [this](const Property* p) { return Get(p); };
    if (auto* bc = BuffController::ins) {
        std::vector<std::pair<const Buff*, std::shared_ptr<Buff>>> copies;
        for (const auto& b : bc->AllBuff) {
            buffs_.push_back(b->CopyFor(map, minute_));
            copies.emplace_back(b.get(), buffs_.back());
        }
        std::stable_sort(copies.begin(), copies.end(), [](const auto& a, const auto& b) {
            return a.first->TimerOrder() < b.first->TimerOrder();
        });
        for (const auto& [live, copy] : copies)
            if (live->TimersRunning()) copy->StartTimer();
    }
    for (std::size_t i = 0; i < props_.size(); ++i)
        props_[i]->CopyInfluences(*pc->AllProperty[i], map);
}

CharacterCopy::~CharacterCopy() {
    for (auto& b : buffs_) b->StopTimer();
}

Property* CharacterCopy::Get(const Property* live) const {
    auto it = map_.find(live);
    return it == map_.end() ? nullptr : it->second;
}

void CharacterCopy::Advance(int minutes, bool changeSleep) {
    if (minutes <= 0 || props_.empty()) return;
    minute_.Raise(minutes);
    auto* pc = PropertyController::Property;
    if (const long long cost = AdvanceCharges::Money(minutes); cost > 0)
        if (Property* money = Get(pc->Money)) money->SetBasicValue(ClampToInt(-cost));
    // The real sleepiness listener is off while an action that keeps sleepiness still runs.
    auto* clock = GameTime::TimeForTheGame;
    if (changeSleep && clock && !GameTime::SleepTimerEvent.Empty()) {
        const long long hours =
            (static_cast<long long>(clock->Nature60M_SleepTimer) + minutes) / 60;
        if (hours > 0)
            if (Property* sleep = Get(pc->Sleep)) sleep->SetBasicValue(ClampToInt(hours));
    }
}

}  // namespace lifesim
