// Checking and applying a behaviour record: the time window, the conditions in order, the clock
// advance with the sleepiness rule, the amounts, and the chance incident.
#include "behaviours/BehaviorData.h"

#include <algorithm>

#include "behaviours/Behavior.h"
#include "behaviours/BehaviourDialog.h"
#include "behaviours/BehaviourUi.h"
#include "clothing/PlayerCloth.h"
#include "core/GameServices.h"
#include "core/GameTime.h"
#include "core/MyMath.h"
#include "core/Property.h"
#include "core/PropertyController.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/Random.h"
#include "ui/BehaviorHooks.h"
#include "ui/WarningController.h"

namespace lifesim {

const char* BehaviorDataTypeName(BehaviorDataType t) {
    switch (t) {
        case BehaviorDataType::食物:
            return "食物";
        case BehaviorDataType::药物:
            return "药物";
        case BehaviorDataType::其他:
            return "其他";
    }
    // Reached only by a value outside the three enumerators, such as a cast integer, which then
    // reads as 其他.
    return "其他";
}

// The step reaches the code listeners only; the authored calls run without it.
void BehaviorOtherAction::Raise(int step) const {
    listeners_->Raise(step);
    for (const auto& c : calls) c.Run();
}

void BehaviorOpenAction::Raise() const {
    listeners_->Raise();
    for (const auto& c : calls) c.Run();
}

// The choice rests on the saved look alone. A girl's record with an empty Clip_Girl yields an
// empty name, with no fall back to Clip, and DoCommon then plays nothing.
std::string BehaviorData::GetAudioClip() const {
    const auto& look = PlayerCloth::clothSave;
    if (look && look->gender == PlayerGender::girl) return Clip_Girl;
    return Clip;
}

// splitSymbol1 goes between a name and its signed amount, splitSymbol2 between entries. An entry
// with no value at this index, or whose property isn't found, is left out before any separator is
// written, so skipped entries leave no stray separators.
std::string BehaviorData::ReturnAllPropertyStr(int index, std::string_view splitSymbol1,
                                               std::string_view splitSymbol2) const {
    std::string out;
    bool first = true;
    for (const auto& e : allP) {
        if (index < 0 || index >= static_cast<int>(e.values.size())) continue;
        Property* p = PropertyController::GetProperty(e.property);
        if (!p) continue;
        if (!first) out += splitSymbol2;
        first = false;
        out += p->Record().dataName;
        out += splitSymbol1;
        out += MyMath::SymbolNumber(
            Property::HandleAddValue(e.values[static_cast<std::size_t>(index)], p->addValueRate));
    }
    return out;
}

int BehaviorData::ReturnMinute(int TimeValue) const {
    // Widening before the multiplication keeps a large hour count from overflowing before it is
    // clamped. In hour units 2 gives 120; otherwise the value is already minutes.
    return ifHourUnit ? ClampToInt(static_cast<long long>(TimeValue) * 60) : TimeValue;
}

int BehaviorData::StepMinutes(int step) const {
    if (time.empty() || step < 0 || step >= static_cast<int>(time.size())) return 0;
    return ReturnMinute(time[static_cast<std::size_t>(step)]);
}

bool BehaviorData::JudgeNeedTime(int step) const {
    // Equal hours mean no limit. Otherwise the window includes startTime and excludes endTime.
    if (startTime == endTime) return false;
    const int h = GameTime::hour;
    const int m = GameTime::minute;
    int d = 0;
    if (!time.empty() && step >= 0 && step < static_cast<int>(time.size()))
        d = time[static_cast<std::size_t>(step)];
    const bool wraps = endTime < startTime;

    // A window over midnight is outside only in the gap between its ends: for 22 to 6, hour 12 is
    // outside while 23 and 3 are inside.
    bool nowOutside = wraps ? (h < startTime && h >= endTime) : (h < startTime || h >= endTime);

    // The end hour is not wrapped at 24; ending exactly on the hour counts as the earlier hour.
    long long e = 0;
    if (ifHourUnit) {
        e = static_cast<long long>(h) + d;
    } else {
        e = static_cast<long long>(h) + d / 60;
        // Starting at 10:30 for 90 minutes, 10 + 1 gives 11 and the minutes sum to 30 + 30 = 60,
        // which is not above 60, so e stays 11.
        if (m + d % 60 > 60) e += 1;
    }
    bool endOutside = false;
    if (!wraps) {
        endOutside = e < startTime || e >= endTime;
    } else {
        // For 22 to 6, starting at 23 for 3 hours gives e = 26, which is not below startTime and
        // so is inside. Starting at 4 for 3 hours gives 7, in the gap, and is outside.
        endOutside = e < endTime ? false : e < startTime;
    }
    return nowOutside || endOutside;
}

// Stops at the first failure, so later conditions are neither tested nor warned about. The map's
// order therefore decides which refusal the player sees.
bool BehaviorData::JudgeProperty(int scrollValue, bool ifWarn, const PropertyJudgeMap& dic) const {
    if (JudgeNeedTime(scrollValue)) {
        if (ifWarn) WarningController::Warn(WarningController::NotInTime);
        return false;
    }
    for (const auto& [p, judge] : dic) {
        // A condition without a value for this step does not restrict it.
        if (scrollValue < 0 || scrollValue >= static_cast<int>(judge.values.size())) continue;
        if (!PropertyController::JudgeIfHaveEnoughValue(
                p, judge.symbol, judge.values[static_cast<std::size_t>(scrollValue)], ifWarn))
            return false;
    }
    return true;
}

bool BehaviorData::JudgeProperty(int scrollValue, bool ifWarn) const {
    PropertyJudgeMap dic;
    for (const auto& c : allC) dic.emplace_back(PropertyController::GetProperty(c.property), c);
    return JudgeProperty(scrollValue, ifWarn, dic);
}

// Both Do overloads call this before setting amounts, so the clock has already advanced when the
// record's own changes land.
void BehaviorData::DoCommon(int scrollValue) const {
    if (!SceneFlashGO.empty()) Behavior::PlaySceneFlash(SceneFlashGO);
    std::string clip = GetAudioClip();
    if (!clip.empty()) {
        if (auto* e = engine::Engine::Current()) e->PlaySound(clip);
    }
    // A record without durations leaves the clock and the sleep event untouched.
    if (!time.empty()) {
        auto* pc = PropertyController::Property;
        // The stop must precede SetTime and the restart follow it, so that the whole advance runs
        // with the sleep event stopped.
        if (!ifChangeSleep && pc) pc->StopSleepEvent();
        if (auto* clock = GameTime::TimeForTheGame) {
            clock->SetTime(StepMinutes(scrollValue));
            // Sleeping forgets the part hour gathered before it, so it never adds sleepiness.
            if (!ifChangeSleep) clock->SleepTimerReset();
        }
        // The controller is read again instead of reusing pc, so one replaced or cleared during
        // the advance is not reached through the old pointer.
        if (PropertyController::Property) PropertyController::Property->StartSleepEvent();
    }
    if (auto& achieve = GameServices::Current().achieve; !AchievementData.empty() && achieve)
        achieve(AchievementData);
}

// Amounts come from the given map, not from allP, so a caller can apply adjusted values. Null
// properties and steps without a value are skipped.
void BehaviorData::Do(int scrollValue, const PropertyValsMap& dic) const {
    DoCommon(scrollValue);
    for (const auto& [p, vals] : dic) {
        if (!p || scrollValue < 0 || scrollValue >= static_cast<int>(vals.values.size())) continue;
        p->SetBasicValue(vals.values[static_cast<std::size_t>(scrollValue)]);
    }
}

void BehaviorData::Do(int scrollValue) const {
    DoCommon(scrollValue);
    for (const auto& e : allP) {
        if (scrollValue < 0 || scrollValue >= static_cast<int>(e.values.size())) continue;
        if (Property* p = PropertyController::GetProperty(e.property))
            p->SetBasicValue(e.values[static_cast<std::size_t>(scrollValue)]);
    }
}

long long BehaviorOperation::AdvanceMoney() const {
    // Matches DoCommon, which does not move the clock for a record without durations.
    if (!data || data->time.empty()) return 0;
    return AdvanceCharges::Money(data->StepMinutes(step));
}

bool BehaviorOperation::Query(bool warn) const {
    // Cleared first so that a refusal for another reason does not keep the flag from an earlier
    // query.
    itemGone = false;
    if (!data || !data->JudgeProperty(step, warn, conditions)) return false;
    const auto& bagCount = GameServices::Current().bagCount;
    // With no bagCount service set, the item counts as missing.
    if (!usedItem.empty() && !(bagCount && bagCount(usedItem) > 0)) {
        itemGone = true;
        return false;
    }
    const long long advance = AdvanceMoney();
    // Without a charge for the advance, what the behaviour spends is limited only by the
    // conditions checked above.
    if (advance <= 0) return true;
    // The advance is paid first; what the behaviour spends comes out of what is left.
    auto* pc = PropertyController::Property;
    if (!pc || !pc->Money) return false;
    long long spend = 0;
    for (const auto& [p, vals] : effects) {
        if (p != pc->Money || step < 0 || step >= static_cast<int>(vals.values.size())) continue;
        // Only losses count; a gain adds nothing and cannot help pay. With an advance of 20 and a
        // money change of -30, spend is 30 and the player needs 50; with a change of +30 the need
        // stays 20.
        spend -= std::min(0, vals.values[static_cast<std::size_t>(step)]);
    }
    return PropertyController::JudgeIfHaveEnoughValue(pc->Money, MyMathSymbol::greaterEqual,
                                                      ClampToInt(advance + spend), warn);
}

// Checks nothing but the record pointer, so Query must have passed beforehand. The item is used up
// before the clock moves, and the follow-ups see the time and amounts already applied.
void BehaviorOperation::Execute() {
    if (!data) return;
    if (const auto& use = GameServices::Current().useFromBag; !usedItem.empty() && use)
        use(usedItem);
    data->Do(step, effects);
    for (auto& e : otherBehavior) e.Raise(step);
    if (hasOtherAction) otherAction.Raise(step);
    data->GetIncident();
    if (auto& playAnim = GameServices::Current().playAnim; !anim.empty() && playAnim)
        playAnim(anim);
    for (auto& e : afterBehavior) e.Raise();
    BehaviorHooks::Confirmed().Raise();
}

// Rates are relative weights and need not add up to 1 or 100. With rates 1 and 3 the draw is over
// 0 to 4: 0.5 picks the first, 2.5 the second. An empty list runs nothing.
void BehaviorData::GetIncident() const {
    float total = 0;
    for (const auto& inc : incidents) total += inc.rate;
    float r = engine::Random::Global().Range(0.0f, total);
    float sum = 0;
    for (const auto& inc : incidents) {
        sum += inc.rate;
        // The strict comparison means an entry with rate 0 is not picked, since it leaves sum
        // where the previous entry had already failed.
        if (r < sum) {
            if (inc.Incident.empty()) return;
            // The dialog lives on the game-lifetime canvas, so the incident survives a scene
            // change.
            if (!BehaviourDialog::ins)
                if (auto* e = engine::Engine::Current()) CreateBehaviourUi(*e);
            // Tested again because the dialog can't be created without a current engine; the
            // incident is then dropped.
            if (BehaviourDialog::ins) BehaviourDialog::ins->Run(inc.Incident);
            return;
        }
    }
}

}  // namespace lifesim
