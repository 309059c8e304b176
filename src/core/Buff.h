// Buffs: named, authored bundles of property changes applied once, every few minutes or on every
// change of another property, that may expire. Timed buffs are started by name; property buffs
// belong to a property and follow its value and caution state.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/PropertyData.h"
#include "engine/Event.h"
#include "engine/Json.h"

namespace lifesim {

class Property;

enum class BuffType {
    普通 = 0,  // timed buff, started by name
    属性 = 1,  // property buff, listed in a property record
};

struct BuffData {
    std::string ID;
    std::string BName;
    std::string intro;
    std::vector<BuffVal> propertys;
    int interval = -1;
    bool ifSetInitial = false;
    int duration = -1;
    bool ifNeedSave = false;
    BuffType Btype = BuffType::普通;
};

class Buff : public std::enable_shared_from_this<Buff> {
public:
    struct BuffSave {
        std::string ID;
        int durationTimer = 0;
        int intervalTimer = 0;
    };

    Buff(const BuffData* data, std::shared_ptr<BuffSave> save);
    virtual ~Buff();
    Buff(const Buff&) = delete;
    Buff& operator=(const Buff&) = delete;

    const BuffData* data = nullptr;
    std::shared_ptr<BuffSave> saveData;
    // The current amount for each change of the record, in `propertys` order.
    struct Target {
        Property* target = nullptr;
        BaseDataValueEnum part = BaseDataValueEnum::基础值;
        const engine::Curve* curve = nullptr;
        int amount = 0;
        // What this buff added to parts that are not saved; withdrawn when the buff ends.
        long long unsavedApplied = 0;
    };
    std::vector<Target> pdic;
    engine::Event<> DeleteBuffEvent;

    virtual void InitialSetVal();
    virtual void InitialStartTimer();

    void StartTimer();
    void StopTimer();
    void ResetData();
    // Applies every non-zero amount once; with the end flag it applies nothing.
    void SetProperty(bool ifEndBuff);
    static int CalVal(const engine::Curve& curve, float key);
    void ComputeAmounts(float key);
    // Stops the timers and withdraws what went to unsaved parts; stored parts keep their gains.
    void EndBuff();
    // Expired: ends, leaves the controller's lists and raises DeleteBuffEvent.
    void DeleteBuff();

    bool TimersRunning() const { return timerSub_.Active(); }
    // Rises each time a buff's timers start: the order in which running buffs hear the minute.
    std::uint64_t TimerOrder() const { return timerOrder_; }

    // For a copy of the character: the same record, amounts and timers, aimed at the copies `map`
    // returns and listening to them as this buff listens to the real ones; its timers, once
    // started, follow `minutes` instead of the clock. Timers are not started here.
    using PropertyMap = std::function<Property*(const Property*)>;
    virtual std::shared_ptr<Buff> CopyFor(const PropertyMap& map,
                                          engine::Event<int>& minutes) const;
    bool IsPropertyBuff() const { return isPropertyBuff_; }

    // A revived timed buff applies its initial amounts only to the unsaved parts: what it gave
    // a stored part is already in the loaded value.
    void ApplyInitialUnsavedOnly();

protected:
    virtual void OnDurationEnd();
    void Apply(bool unsavedOnly);
    void Withdraw();

    bool isPropertyBuff_ = false;
    engine::Event<int>* minuteSource_;
    void CopyStateInto(Buff& copy, const PropertyMap& map, engine::Event<int>& minutes) const;

private:
    // Both timers on one minute advance: the intervals first, counted only over the minutes the
    // buff still runs, so the tick that falls on its last minute applies before it ends.
    void Tick(int minutes);
    void DurationTimer(int minutes);
    void IntervalTimer(int minutes);

    engine::Subscription timerSub_;
    std::uint64_t timerOrder_ = 0;
};

void to_json(engine::Json& j, const Buff::BuffSave& s);
void from_json(const engine::Json& j, Buff::BuffSave& s);

class PropertyBuff : public Buff {
public:
    PropertyBuff(const BuffData* data, std::shared_ptr<BuffSave> save, Property* source);

    Property* sourceP = nullptr;

    void InitialSetVal() override {}
    void InitialStartTimer() override {}
    // Listens to the source and computes (and, with ifSetInitial, applies) the first amounts.
    void Attach();
    void ValueChanged();
    std::shared_ptr<Buff> CopyFor(const PropertyMap& map,
                                  engine::Event<int>& minutes) const override;

protected:
    // A property buff whose duration runs out stops for this caution period and stays registered.
    void OnDurationEnd() override;

private:
    void Listen();

    engine::Subscription inCaution_;
    engine::Subscription clearCaution_;
    engine::Subscription valueChange_;
};

}  // namespace lifesim
