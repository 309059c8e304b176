// Count changes, spoilage, use, wearing and vehicle registration of one owned record.
#include "items/GamePropsBase.h"

#include <limits>

#include "clothing/ClothData.h"
#include "core/GameTime.h"
#include "core/MyMath.h"
#include "core/PropertyController.h"
#include "core/TickOrder.h"
#include "items/GamePropsController.h"
#include "world/PlayerMoveWays.h"

namespace lifesim {

GamePropsBase::GamePropsBase(const GamePropsDataBase* kind, std::unique_ptr<GamePropsSaveData> save)
    : data(kind), saveData(std::move(save)) {}

const GamePropsClothDataBase* GamePropsBase::ClothData() const {
    return data->IsCloth() ? static_cast<const GamePropsClothDataBase*>(data) : nullptr;
}

ClothPropsSaveData* GamePropsBase::ClothSave() const {
    return data->IsCloth() ? dynamic_cast<ClothPropsSaveData*>(saveData.get()) : nullptr;
}

void GamePropsBase::SetCount(int delta) {
    // A listener or the owned list may hold the last reference; keep this record alive until
    // every notification is out.
    auto self = weak_from_this().lock();
    if (data->ifHaveQualityPeriod && static_cast<long long>(saveData->count) + delta >= 2) return;
    // The load never loses units that were not there: a stack asked to give more than it holds
    // gives what it has.
    long long change = delta;
    if (static_cast<long long>(saveData->count) + delta < 0 && saveData->count >= 0)
        change = -static_cast<long long>(saveData->count);
    saveData->count = ClampToInt(static_cast<long long>(saveData->count) + delta);
    if (saveData->count <= 0) {
        qualitySub_.Reset();
        // Bags never empty a worn garment; should anything else do it, it comes off first.
        if (GetIfMakeUp()) PlayerCloth::TakeOffRecord(*this);
        GamePropsController::DeleteOwned(this);
        if (saveData->ifVehicleLoaded) UnLoadVehicle();
        CountValueZeroEvent.Raise();
    }
    WeightChangeEvent.Raise(ClampToInt(change * data->weight));
    CountValueChangeEvent.Raise();
}

void GamePropsBase::QualityPeriodCoundDown(int hours) {
    saveData->qualityPeriodTimer =
        static_cast<int>((static_cast<long long>(saveData->qualityPeriodTimer) + hours) % 60);
    if (saveData->qualityPeriodValue > 0)
        saveData->qualityPeriodValue =
            ClampToInt(static_cast<long long>(saveData->qualityPeriodValue) - hours);
    if (saveData->qualityPeriodValue <= 0) {
        saveData->qualityPeriodValue = 0;
        qualitySub_.Reset();
    }
    QualityPeriodChangeEvent.Raise();
}

void GamePropsBase::UsedAfterBehavior() {
    auto self = weak_from_this().lock();
    SetCount(-1);
    if (data->useInterval > 0 && GamePropsController::ins)
        GamePropsController::ins->AddUseIntervalProp(data);
}

void GamePropsBase::SetMakeUp(bool val) {
    ClothPropsSaveData* cs = ClothSave();
    if (!cs) return;
    cs->ifMakeUp = val;
    SetMakeUpAction.Raise(val);
    int charm = ClothData()->CharmVal;
    if (auto* pc = PropertyController::Property)
        PropertyController::Set(val ? charm : -charm, pc->Charm, BaseDataValueEnum::基础值);
}

bool GamePropsBase::GetIfMakeUp() const {
    const ClothPropsSaveData* cs = ClothSave();
    return cs && cs->ifMakeUp;
}

void GamePropsBase::LoadVehicle() {
    auto self = weak_from_this().lock();
    // One registered vehicle at a time: registering this one unregisters the last.
    if (auto* c = GamePropsController::ins) {
        if (c->LoadedVehicle && c->LoadedVehicle.get() != this) c->LoadedVehicle->UnLoadVehicle();
        c->LoadedVehicle = self;
    }
    saveData->ifVehicleLoaded = true;
    PlayerMoveWays::LoadVehicle(data->PlayerMoveWayDB);
    LoadVehicleEvent.Raise(true);
}

void GamePropsBase::UnLoadVehicle() {
    auto self = weak_from_this().lock();
    saveData->ifVehicleLoaded = false;
    UnLoadVehicleEvent.Raise(false);
    if (auto* c = GamePropsController::ins)
        if (c->LoadedVehicle.get() == this) {
            c->LoadedVehicle.reset();
            PlayerMoveWays::UnLoadVehicle();
        }
}

int GamePropsBase::TotalWeight() const {
    return ClampToInt(static_cast<long long>(data->weight) * saveData->count);
}

void GamePropsBase::ListenQualityPeriod() {
    if (!data->ifHaveQualityPeriod || qualitySub_.Active()) return;
    qualitySub_ = TickOrder::Hourly(HourlyWork::itemQuality).Add([this](int hours) {
        QualityPeriodCoundDown(hours);
    });
}

}  // namespace lifesim
