// The authored record of one action (BehaviorData) with its small companions, and the checking
// and applying that dialogue, rubbish searching, passing out and the behaviour panel share.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/Operation.h"
#include "core/PropertyData.h"
#include "engine/Event.h"
#include "ui/Operations.h"

namespace lifesim {

class Property;

enum class BehaviorDataType {
    食物 = 0,  // eating: its gains are scaled by the constipation factor on the panel
    药物 = 1,
    其他 = 2,
};
const char* BehaviorDataTypeName(BehaviorDataType t);

// A weighted chance event; an empty `Incident` means nothing happens for this share.
struct IncidentForBehavior {
    std::string Incident;  // name of an authored dialogue
    float rate = 0;
};

// A result line the opener produces itself (money earned, a room's cleanliness): shown on the
// panel, never applied by it.
struct BehaviorExtraProperty {
    std::string name;
    std::vector<int> value;  // one per step
};

// An authored event raised with the chosen step when the behaviour is confirmed. Copies share
// their listeners, so the panel can keep the opener's event without owning the opener.
class BehaviorOtherAction {
public:
    BehaviorOtherAction() : listeners_(std::make_shared<engine::Event<int>>()) {}

    engine::Event<int>& Listeners() const { return *listeners_; }
    std::vector<OperationCall> calls;  // authored operations, run after the code listeners

    bool Empty() const { return listeners_->Empty() && calls.empty(); }
    void Raise(int step) const;

private:
    std::shared_ptr<engine::Event<int>> listeners_;
};

// An authored event without arguments, raised by a world entry point just before it opens the
// panel.
class BehaviorOpenAction {
public:
    BehaviorOpenAction() : listeners_(std::make_shared<engine::Event<>>()) {}

    engine::Event<>& Listeners() const { return *listeners_; }
    std::vector<OperationCall> calls;

    bool Empty() const { return listeners_->Empty() && calls.empty(); }
    void Raise() const;

private:
    std::shared_ptr<engine::Event<>> listeners_;
};

// Derived amounts and conditions, keyed by the live property, in the record's order.
struct BehaviorData;

// The richer version of an action for when the player's bag holds one unit of an item: the
// panel opens that record instead, and confirming it uses the unit up.
struct BehaviorWithItem {
    std::string item;       // an item kind ID
    std::string behaviour;  // the record opened instead
    const BehaviorData* record = nullptr;

    bool Empty() const { return item.empty(); }
};

using PropertyValsMap = std::vector<std::pair<Property*, PComVals>>;
using PropertyJudgeMap = std::vector<std::pair<Property*, PComJudge>>;

struct BehaviorData {
    virtual ~BehaviorData() = default;

    std::string ID;
    std::string behName;
    std::vector<PComVals> allP;
    std::vector<PComJudge> allC;
    std::vector<int> time;
    bool ifHourUnit = false;
    int startTime = 0;
    int endTime = 0;
    bool ifChangeSleep = true;
    std::string Clip;
    std::string Clip_Girl;
    std::string SceneFlashGO;  // colour of a full-screen flash played when applied
    BehaviorDataType behaviorType = BehaviorDataType::其他;
    std::vector<IncidentForBehavior> incidents;
    std::string AchievementData;  // an achievement ID, or empty
    BehaviorWithItem withItem;

    std::string GetAudioClip() const;
    std::string ReturnAllPropertyStr(int index, std::string_view splitSymbol1,
                                     std::string_view splitSymbol2) const;
    int ReturnMinute(int TimeValue) const;
    // Minutes of a step (0 for a record without durations).
    int StepMinutes(int step) const;
    // Number of steps: the durations, or one when there are none.
    int StepCount() const { return time.empty() ? 1 : static_cast<int>(time.size()); }

    // True when the behaviour is NOT allowed now for that step's duration.
    bool JudgeNeedTime(int step) const;
    bool JudgeProperty(int scrollValue, bool ifWarn, const PropertyJudgeMap& dic) const;
    bool JudgeProperty(int scrollValue, bool ifWarn) const;
    void Do(int scrollValue, const PropertyValsMap& dic) const;
    void Do(int scrollValue) const;
    void GetIncident() const;

private:
    void DoCommon(int scrollValue) const;
};

// Taking a behaviour at one step, as the panel confirms it. Query asks, in order, the time window,
// the conditions, the carried unit a richer version uses up, then the money that the clock's
// advance will cost (the internet café) together with what the behaviour itself spends. Execute
// uses the unit up, applies the record and then runs the opening's follow-ups in their fixed
// order: the opener's listeners, the entry's action, the chance incident, the animation, the
// after-behaviour hook. It works on its own copies of the
// maps and hooks, so nothing that happens during the advance can pull them away half-way.
class BehaviorOperation : public Operation {
public:
    const BehaviorData* data = nullptr;
    int step = 0;
    PropertyJudgeMap conditions;
    PropertyValsMap effects;
    // Follow-ups, raised with the step; two lists each so that listeners added before and after
    // the opening both run, in that order.
    engine::Event<int> otherBehavior[2];
    BehaviorOtherAction otherAction;
    bool hasOtherAction = false;
    std::string anim;
    engine::Event<> afterBehavior[2];
    std::string usedItem;  // the item kind a richer version uses up, or empty
    // Set by Query when the unit it needs is gone from the bag (a refusal without a warning).
    mutable bool itemGone = false;

    bool Query(bool warn) const override;
    void Execute() override;
    // The money the step's advance costs beyond the behaviour's own amounts.
    long long AdvanceMoney() const;
};

// A learning video offered by the in-game video site.
struct BulidInVideoBehaviorData : BehaviorData {
    int rate = 1;
    std::string Icon;
    int minVideoLengthForBuildin = 10;
    int maxVideoLengthForBuildin = 60;
    std::vector<std::string> sameTimeAchis;
};

}  // namespace lifesim
