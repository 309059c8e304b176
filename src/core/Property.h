// One character value: a stored part, modifier parts, the final value everybody reads, live
// bounds, the caution state and the change events; plus the static formulas that previews use so
// they show exactly what applying a change will produce.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "core/PropertyData.h"
#include "engine/Event.h"

namespace engine {
class KvsFile;
}

namespace lifesim {

class Property {
public:
    explicit Property(const CharacterPropertyData* data);
    Property(const Property&) = delete;
    Property& operator=(const Property&) = delete;

    const CharacterPropertyData* CPdata = nullptr;
    int finalValue = 0;
    int basicValue = 0;
    int extraValue = 0;
    int rate = 100;
    bool ifInCautionStatus = false;
    int addValueRate = 100;
    int initialLoadValue = 0;
    // The three change events fire in this order after every recomputation of finalValue
    // (caution already settled), whether or not the value moved.
    // First, with the value before and after: for panels that show the change.
    engine::Event<int, int> ValueChangeEvent1;
    // Second, without arguments: for influences and buffs that recompute from this value.
    engine::Event<> ValueChangeEvent2;
    // Third, with the new final value.
    engine::Event<int> ValueChangeEvent3;
    // After the rate changed and the value was recomputed.
    engine::Event<> RateChangeEvent1;
    // When the value enters its caution range.
    engine::Event<> InCautionEvent1;
    // When the value leaves its caution range.
    engine::Event<> ClearCautionEvent1;
    int maxVal = 0;
    int minVal = 0;
    int value_before = 0;

    // What one influence of this property currently contributes to its target.
    struct Influence {
        Property* target = nullptr;
        BaseDataValueEnum part = BaseDataValueEnum::基础值;
        const engine::Curve* curve = nullptr;
        int applied = 0;
    };
    std::vector<Influence> InflencePropertyList;

    const PropertyDataBase& Record() const { return *CPdata->basicProperty; }
    const std::string& ID() const { return Record().ID; }

    static double AddRateHandle(int rate);
    static int FinalValueFormula(int basicValue, int extraValue, int rate);
    static int HandleAddValue(int val, int addRate);
    static int BasicValueFormula(int basicValue, int value, int addRate, int maxValue,
                                 int minValue);
    static int ShowFurtureVal(int basicValue, int value, int addRate, int maxValue, int minValue);

    // Every change is a delta on its part.
    void SetBasicValue(int value);
    // The largest gain SetBasicValue takes whole, without the upper bound clipping it.
    int RoomForGain() const;
    void SetExtraValue(int value);
    void SetRate(int value);
    void SetAddValueRate(int value);
    void SetMaxValue(int value);
    void SetMinValue(int value);

    void Load(const engine::KvsFile& file);
    void Save(engine::KvsFile& file) const;

    void InitialPropertyFunc();
    void InflencePropertyFunc();

    // For a copy of the character: the values, parts, bounds and caution state of `from`, with
    // no listeners and no influences yet.
    static std::unique_ptr<Property> CopyValues(const Property& from);
    // Gives a copy the influences of `from` as they stand, aimed at the copies `map` returns.
    void CopyInfluences(const Property& from, const std::function<Property*(const Property*)>& map);

private:
    void Recompute();
    void UpdateCaution();

    bool influencesBuilt_ = false;
    std::uint64_t influenceListener_ = 0;
};

}  // namespace lifesim
