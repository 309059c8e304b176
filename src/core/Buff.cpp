// Live buffs: amounts from curves, interval and duration timers on the clock's minute advance,
// and property buffs that follow their source's caution state and value.
#include "core/Buff.h"

#include <algorithm>

#include "core/BuffController.h"
#include "core/GameTime.h"
#include "core/MyMath.h"
#include "core/Property.h"
#include "core/PropertyController.h"
#include "core/TickOrder.h"

namespace lifesim {

// Holds the amounts of one buff and adds them to its target properties, at the start, on interval
// ticks or when a source property changes. ComputeAmounts evaluates the curves into `pdic`, and
// Apply then passes the non-zero amounts to PropertyController, so amounts must be computed before
// anything is applied. StartTimer subscribes Tick to `minuteSource_`, and the elapsed minutes live
// in the shared `saveData`. What goes to unsaved parts is also summed per target, so that EndBuff
// can take it back.
Buff::Buff(const BuffData* d, std::shared_ptr<BuffSave> save)
    : data(d), saveData(std::move(save)), minuteSource_(&TickOrder::Minute(MinuteWork::buffs)) {
    if (!saveData) saveData = std::make_shared<BuffSave>(BuffSave{data ? data->ID : "", 0, 0});
    if (!data) return;
    for (const auto& bv : data->propertys) {
        Target t;
        t.target = PropertyController::GetProperty(bv.p);
        t.part = bv.valueType;
        // Points into the record, not to a copy, so the BuffData must outlive the buff.
        t.curve = &bv.curve;
        pdic.push_back(t);
    }
}

Buff::~Buff() = default;

void Buff::InitialSetVal() {
    if (data && data->ifSetInitial) SetProperty(false);
}

void Buff::InitialStartTimer() {
    StartTimer();
}

// The buff must already be owned by a shared_ptr, because weak_from_this is empty before that and
// the ticks would find nothing to lock. The elapsed minutes are left alone, so a revived buff goes
// on from its saved timers.
void Buff::StartTimer() {
    if (!data) return;
    if (data->duration <= 0 && data->interval <= 0) return;
    static std::uint64_t started = 0;
    timerOrder_ = ++started;
    std::weak_ptr<Buff> self = weak_from_this();
    timerSub_ = minuteSource_->Add([self](int m) {
        if (auto b = self.lock()) b->Tick(m);
    });
}

void Buff::StopTimer() {
    timerSub_.Reset();
}

void Buff::ResetData() {
    saveData->durationTimer = 0;
    saveData->intervalTimer = 0;
}

int Buff::CalVal(const engine::Curve& curve, float key) {
    return ClampToInt(static_cast<double>(curve.Evaluate(key)));
}

void Buff::ComputeAmounts(float key) {
    for (auto& t : pdic) t.amount = CalVal(*t.curve, key);
}

void Buff::SetProperty(bool ifEndBuff) {
    if (ifEndBuff) return;
    Apply(false);
}

void Buff::ApplyInitialUnsavedOnly() {
    if (data && data->ifSetInitial) Apply(true);
}

// Stored parts are 基础值 and 当前值. Other parts are summed in `unsavedApplied` before the change:
// three ticks of 5 leave 15 for Withdraw to take back.
void Buff::Apply(bool unsavedOnly) {
    for (auto& t : pdic) {
        if (t.amount == 0 || !t.target) continue;
        bool stored = t.part == BaseDataValueEnum::基础值 || t.part == BaseDataValueEnum::当前值;
        if (stored && unsavedOnly) continue;
        if (!stored) t.unsavedApplied += t.amount;
        PropertyController::Set(t.amount, t.target, t.part);
    }
}

void Buff::Withdraw() {
    for (auto& t : pdic) {
        if (t.unsavedApplied == 0 || !t.target) continue;
        int back = ClampToInt(-t.unsavedApplied);
        // Cleared before Set, so a nested Withdraw during that change would find nothing left to
        // take back twice.
        t.unsavedApplied = 0;
        PropertyController::Set(back, t.target, t.part);
    }
}

void Buff::EndBuff() {
    StopTimer();
    SetProperty(true);
    Withdraw();
}

void Buff::DeleteBuff() {
    auto keep = shared_from_this();  // the controller's list may hold the last reference
    EndBuff();
    if (BuffController::ins) BuffController::ins->Remove(this);
    DeleteBuffEvent.Raise();
}

void Buff::OnDurationEnd() {
    DeleteBuff();
}

// With duration 60, 50 minutes already run and interval timer 20 of 30, an advance of 30 leaves 10
// running minutes. The interval reaches 30 and applies once, then the duration reaches 80 and the
// buff ends.
void Buff::Tick(int minutes) {
    auto keep = shared_from_this();  // its own ticks may end it
    int running = minutes;
    if (data->duration > 0)
        running = std::clamp(data->duration - saveData->durationTimer, 0, minutes);
    if (data->interval > 0) IntervalTimer(running);
    // An interval's change may already have ended the buff; the Active check keeps it from ending
    // a second time.
    if (data->duration > 0 && timerSub_.Active()) DurationTimer(minutes);
}

void Buff::DurationTimer(int minutes) {
    saveData->durationTimer = ClampToInt(static_cast<long long>(saveData->durationTimer) + minutes);
    if (saveData->durationTimer >= data->duration) OnDurationEnd();
}

// With interval 30 and timer 20, an advance of 75 gives 95: three applications, and 5 minutes
// carried over. The remainder is stored before applying, so a reset made during an application is
// not overwritten.
void Buff::IntervalTimer(int minutes) {
    long long t = static_cast<long long>(saveData->intervalTimer) + minutes;
    if (t < data->interval) {
        saveData->intervalTimer = static_cast<int>(t);
        return;
    }
    long long n = t / data->interval;
    saveData->intervalTimer = static_cast<int>(t % data->interval);
    // A long skip applies every interval it covered.
    for (long long i = 0; i < n && timerSub_.Active(); ++i) SetProperty(false);
}

void Buff::CopyStateInto(Buff& copy, const PropertyMap& map, engine::Event<int>& minutes) const {
    copy.pdic = pdic;
    for (auto& t : copy.pdic) t.target = map(t.target);
    copy.minuteSource_ = &minutes;
}

// The copy gets its own BuffSave, so its ticks leave the live timers untouched.
std::shared_ptr<Buff> Buff::CopyFor(const PropertyMap& map, engine::Event<int>& minutes) const {
    auto copy = std::make_shared<Buff>(data, std::make_shared<BuffSave>(*saveData));
    CopyStateInto(*copy, map, minutes);
    return copy;
}

void to_json(engine::Json& j, const Buff::BuffSave& s) {
    j = engine::Json{
        {"ID", s.ID}, {"durationTimer", s.durationTimer}, {"intervalTimer", s.intervalTimer}};
}

void from_json(const engine::Json& j, Buff::BuffSave& s) {
    s.ID = j.at("ID").get<std::string>();
    s.durationTimer = j.value("durationTimer", 0);
    s.intervalTimer = j.value("intervalTimer", 0);
}

PropertyBuff::PropertyBuff(const BuffData* d, std::shared_ptr<BuffSave> save, Property* source)
    : Buff(d, std::move(save)), sourceP(source) {
    isPropertyBuff_ = true;
}

// Timers start by hand when the source is already in caution, since that event has passed; unlike
// the event handler, this keeps the saved minutes.
void PropertyBuff::Attach() {
    if (!sourceP || !data) return;
    if (sourceP->ifInCautionStatus) StartTimer();
    Listen();
    ComputeAmounts(static_cast<float>(sourceP->finalValue));
    if (data->ifSetInitial) SetProperty(false);
}

std::shared_ptr<Buff> PropertyBuff::CopyFor(const PropertyMap& map,
                                            engine::Event<int>& minutes) const {
    auto copy =
        std::make_shared<PropertyBuff>(data, std::make_shared<BuffSave>(*saveData), map(sourceP));
    CopyStateInto(*copy, map, minutes);
    // Listens without Attach, because the amounts are already copied and applying initial ones
    // again would count them twice.
    if (copy->sourceP && data) copy->Listen();
    return copy;
}

void PropertyBuff::Listen() {
    std::weak_ptr<Buff> self = weak_from_this();
    inCaution_ = sourceP->InCautionEvent1.Add([self] {
        if (auto b = self.lock()) {
            b->ResetData();
            b->StartTimer();
        }
    });
    clearCaution_ = sourceP->ClearCautionEvent1.Add([self] {
        if (auto b = self.lock()) b->EndBuff();
    });
    valueChange_ = sourceP->ValueChangeEvent2.Add([self] {
        if (auto b = self.lock()) static_cast<PropertyBuff*>(b.get())->ValueChanged();
    });
}

// Only a negative interval applies on change, and it adds the whole new amount, not the
// difference. With interval 0 or more, only the amounts for later ticks are updated.
void PropertyBuff::ValueChanged() {
    ComputeAmounts(static_cast<float>(sourceP->finalValue));
    if (data->interval < 0) SetProperty(false);
}

// The source's listeners stay, so the next entry into caution resets the timers and starts them
// again.
void PropertyBuff::OnDurationEnd() {
    EndBuff();
}

}  // namespace lifesim
