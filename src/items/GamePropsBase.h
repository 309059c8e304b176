// One owned record at run time: its kind, its persisted part and the notifications bags and
// panels follow (count, emptying, quality period, weight, worn, vehicle registration).
#pragma once

#include <cstdint>
#include <memory>

#include "engine/Event.h"
#include "items/GamePropsData.h"

namespace lifesim {

struct GamePropsClothDataBase;
struct ClothPropsSaveData;

class GamePropsBase : public std::enable_shared_from_this<GamePropsBase> {
public:
    GamePropsBase(const GamePropsDataBase* kind, std::unique_ptr<GamePropsSaveData> save);
    GamePropsBase(const GamePropsBase&) = delete;
    GamePropsBase& operator=(const GamePropsBase&) = delete;

    const GamePropsDataBase* data = nullptr;
    std::unique_ptr<GamePropsSaveData> saveData;

    engine::Event<> CountValueChangeEvent;
    engine::Event<> CountValueZeroEvent;
    engine::Event<> QualityPeriodChangeEvent;
    engine::Event<int> WeightChangeEvent;  // weight change
    engine::Event<bool> SetMakeUpAction;   // worn
    engine::Event<bool> LoadVehicleEvent;  // registered
    engine::Event<bool> UnLoadVehicleEvent;

    // A number that names this record while the game runs (for the console); never stored.
    std::uint32_t serial = 0;

    // Changes the count by `delta`; a perishable record never holds two units (such a change is
    // ignored whole). Emptied, it leaves the owned list, unregisters as vehicle and says so.
    void SetCount(int delta);
    // The hourly countdown of a perishable record.
    void QualityPeriodCoundDown(int hours);
    // Called after the unit's behaviour was confirmed and applied: one unit is used up and the
    // kind's use interval starts.
    void UsedAfterBehavior();
    void SetMakeUp(bool val);
    bool GetIfMakeUp() const;
    void LoadVehicle();
    void UnLoadVehicle();
    bool GetIfVehicleLoaded() const { return saveData->ifVehicleLoaded; }
    int TotalWeight() const;

    int Count() const { return saveData->count; }
    bool Spoiled() const { return data->ifHaveQualityPeriod && saveData->qualityPeriodValue <= 0; }
    const GamePropsClothDataBase* ClothData() const;
    ClothPropsSaveData* ClothSave() const;

    // Follows the hourly tick while perishable and not yet spoiled.
    void ListenQualityPeriod();
    void StopQualityPeriod() { qualitySub_.Reset(); }
    bool ListensQualityPeriod() const { return qualitySub_.Active(); }

private:
    engine::Subscription qualitySub_;
};

}  // namespace lifesim
