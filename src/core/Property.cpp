// Value formulas, deltas, caution status, load/save and influences of one character value.
#include "core/Property.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "core/MyMath.h"
#include "core/PropertyController.h"
#include "core/SavedValue.h"
#include "engine/Kvs.h"

namespace lifesim {

// Holds one value as a basic part, an extra part and a percentage rate, and derives the final
// value from them. Changes to those parts, and loading, go through Recompute, which settles the
// caution state and then raises the change events; shifting a bound or the gain rate does not.
// Once the values are loaded, InitialPropertyFunc applies each influence curve to its target
// through PropertyController::Set. From then on the second change event re-evaluates the curves
// and sends only the differences.
Property::Property(const CharacterPropertyData* data) : CPdata(data) {
    if (CPdata && CPdata->basicProperty) {
        maxVal = CPdata->basicProperty->maxValue;
        minVal = CPdata->basicProperty->minValue;
    }
}

double Property::AddRateHandle(int rate) {
    // Single-precision division widened to double, then two places with halves to even: the
    // float step is kept on purpose so previews and results agree to the last digit.
    float f = static_cast<float>(rate) / 100.0f;
    // For 115 the float step gives about 1.14999998, and the rounding below brings it back to
    // 1.15.
    double d = static_cast<double>(f);
    return std::nearbyint(d * 100.0) / 100.0;
}

// The rate scales both parts together: 50 and 10 at 150 give 90. The result is held to the int
// range only, not to the property's bounds.
int Property::FinalValueFormula(int basicValue, int extraValue, int rate) {
    long long sum = static_cast<long long>(basicValue) + extraValue;
    return ClampToInt(static_cast<double>(sum) * AddRateHandle(rate));
}

int Property::HandleAddValue(int val, int addRate) {
    // Losses bypass the gain rate: at 150 a gain of 10 becomes 15, while a loss of 10 stays 10.
    if (val <= 0) return val;
    return ClampToInt(AddRateHandle(addRate) * static_cast<double>(val));
}

int Property::BasicValueFormula(int basicValue, int value, int addRate, int maxValue,
                                int minValue) {
    long long s = static_cast<long long>(basicValue) + HandleAddValue(value, addRate);
    if (s > maxValue) s = maxValue;
    if (s < minValue) s = minValue;  // the lower bound wins when the bounds cross
    return static_cast<int>(s);
}

int Property::ShowFurtureVal(int basicValue, int value, int /*addRate*/, int maxValue,
                             int minValue) {
    long long s = static_cast<long long>(basicValue) + value;
    if (s > maxValue) s = maxValue;
    if (s < minValue) s = minValue;
    return static_cast<int>(s);
}

// A delta of zero is not skipped here: it still clamps the stored part to the current bounds and
// raises the change events.
void Property::SetBasicValue(int value) {
    // The live upper bound clamps, but the record's lower bound: the live minimum only moves
    // with modifiers and is never used for clamping.
    basicValue = BasicValueFormula(basicValue, value, addValueRate, maxVal, Record().minValue);
    Recompute();
}

int Property::RoomForGain() const {
    const long long room = static_cast<long long>(maxVal) - basicValue;
    // A stored value can sit above the bound, since loading does not clamp and the bound can be
    // lowered.
    if (room <= 0) return 0;
    const double factor = AddRateHandle(addValueRate);
    // Undoes the gain rate: with 30 left at rate 150 the estimate is 20. A factor of zero or less
    // lets no gain raise the value, so the room is used as it is.
    long long take = factor > 0 ? static_cast<long long>(static_cast<double>(room) / factor) : room;
    // A rate below 100 can stretch the estimate past int: 2000000000 of room at rate 50 gives
    // 4000000000.
    take = std::min<long long>(take, INT_MAX);
    // The rounding of the rate may still push a gain one past the bound.
    while (take > 0 && HandleAddValue(static_cast<int>(take), addValueRate) > room) --take;
    return static_cast<int>(take);
}

void Property::SetExtraValue(int value) {
    if (value == 0) return;
    extraValue = ClampToInt(static_cast<long long>(extraValue) + value);
    Recompute();
}

void Property::SetRate(int value) {
    if (value == 0) return;
    rate = ClampToInt(static_cast<long long>(rate) + value);
    // A negative rate would flip the sign of the final value.
    if (rate < 0) rate = 0;
    Recompute();
    RateChangeEvent1.Raise();
}

// No recompute is needed, because this rate only scales later gains and has no part in finalValue.
void Property::SetAddValueRate(int value) {
    if (value == 0) return;
    addValueRate = ClampToInt(static_cast<long long>(addValueRate) + value);
}

// The stored value stays put; the new bound takes effect at the next SetBasicValue.
void Property::SetMaxValue(int value) {
    maxVal = ClampToInt(static_cast<long long>(maxVal) + value);
}

void Property::SetMinValue(int value) {
    minVal = ClampToInt(static_cast<long long>(minVal) + value);
}

void Property::Recompute() {
    value_before = finalValue;
    finalValue = FinalValueFormula(basicValue, extraValue, rate);
    UpdateCaution();  // settled first, so change listeners see it
    ValueChangeEvent1.Raise(value_before, finalValue);
    ValueChangeEvent2.Raise();
    ValueChangeEvent3.Raise(finalValue);
}

void Property::UpdateCaution() {
    const auto& rec = Record();
    bool holds =
        MyMath::ReturnMathSymbolCalRel(rec.cautionMathSym, finalValue, rec.cautionLimitValue);
    // The flag makes the events fire on crossings only: a value that stays in the range raises
    // nothing more. It is set before the event, so listeners read the new state.
    if (holds && !ifInCautionStatus) {
        ifInCautionStatus = true;
        InCautionEvent1.Raise();
    } else if (!holds && ifInCautionStatus) {
        ifInCautionStatus = false;
        ClearCautionEvent1.Raise();
    }
}

void Property::Load(const engine::KvsFile& file) {
    const auto& rec = Record();
    // The loaded value is not clamped: a value saved above today's bound stays as it was.
    basicValue = LoadSavedInt(file, rec.ID).value_or(CPdata->initialValue);
    maxVal = rec.maxValue;
    minVal = rec.minValue;
    rate = 100;
    addValueRate = 100;
    initialLoadValue = basicValue;
    // Raises the change events, but influences stay quiet on the first load because their listener
    // is added later, in InitialPropertyFunc.
    Recompute();
}

void Property::Save(engine::KvsFile& file) const {
    file.Save<int>(Record().ID, basicValue);
}

void Property::InitialPropertyFunc() {
    if (influencesBuilt_) return;
    influencesBuilt_ = true;
    for (const auto& bv : Record().AllinfluenceP) {
        Influence inf;
        inf.target = PropertyController::GetProperty(bv.p);
        inf.part = bv.valueType;
        // Points into the record, so the record must outlive this property.
        inf.curve = &bv.curve;
        inf.applied =
            ClampToInt(static_cast<double>(bv.curve.Evaluate(static_cast<float>(finalValue))));
        InflencePropertyList.push_back(inf);
        // A zero contribution is recorded but not sent, which spares the target a pointless
        // recompute.
        if (inf.applied != 0 && inf.target)
            PropertyController::Set(inf.applied, inf.target, inf.part);
    }
    // Added after the loop, so a change that comes back to this property while the list is being
    // built does not run over a half-filled list.
    influenceListener_ = ValueChangeEvent2.AddForever([this] { InflencePropertyFunc(); });
}

void Property::InflencePropertyFunc() {
    for (auto& inf : InflencePropertyList) {
        int now =
            ClampToInt(static_cast<double>(inf.curve->Evaluate(static_cast<float>(finalValue))));
        if (now == inf.applied) continue;
        // The target already holds the old contribution, so a curve moving from 5 to 8 sends 3.
        int diff = ClampToInt(static_cast<long long>(now) - inf.applied);
        inf.applied = now;  // remembered first: the change below may come back to this source
        if (inf.target) PropertyController::Set(diff, inf.target, inf.part);
    }
}

// Fields are assigned directly, without the setters, so copying raises no events and applies no
// clamping.
std::unique_ptr<Property> Property::CopyValues(const Property& from) {
    auto p = std::make_unique<Property>(from.CPdata);
    p->finalValue = from.finalValue;
    p->basicValue = from.basicValue;
    p->extraValue = from.extraValue;
    p->rate = from.rate;
    p->ifInCautionStatus = from.ifInCautionStatus;
    p->addValueRate = from.addValueRate;
    p->initialLoadValue = from.initialLoadValue;
    p->maxVal = from.maxVal;
    p->minVal = from.minVal;
    p->value_before = from.value_before;
    return p;
}

void Property::CopyInfluences(const Property& from,
                              const std::function<Property*(const Property*)>& map) {
    if (influencesBuilt_) return;
    influencesBuilt_ = from.influencesBuilt_;
    if (!influencesBuilt_) return;
    // The copied values already contain these contributions, so `applied` is carried over and
    // nothing is sent to the targets.
    InflencePropertyList = from.InflencePropertyList;
    // `map` is also called for entries whose target is null, so it must accept null.
    for (auto& inf : InflencePropertyList) inf.target = map(inf.target);
    influenceListener_ = ValueChangeEvent2.AddForever([this] { InflencePropertyFunc(); });
}

}  // namespace lifesim
