// Bag accounts: load, limit, the weight check and following records' weight.
#include "items/MyBag.h"

#include <algorithm>
#include <limits>

#include "core/MyMath.h"
#include "core/PropertyController.h"
#include "items/GamePropsController.h"
#include "ui/WarningController.h"

namespace lifesim {

MyBag::MyBag(std::string storageName, int limit, const BagSo* so)
    : storageLimit(limit), ThisBagNameForStoragePos(std::move(storageName)), data(so) {}

// An exact fit passes: with a limit of 50 and 45 held, 5 is accepted and 6 warns. The sum is made
// in long long so that large weights cannot overflow.
bool MyBag::JudgeBagSpace(int value) const {
    if (static_cast<long long>(storageLimit) >= static_cast<long long>(currentStorage) + value)
        return true;
    WarningController::Warn("物品重量：" + std::to_string(value) + "太重了！你已经拿不住了！");
    return false;
}

// The value is a change, not a new total: -3 lowers the load by 3. A change of 0 raises no event.
void MyBag::SetBagStorage(int value) {
    if (value == 0) return;
    currentStorage = ClampToInt(static_cast<long long>(currentStorage) + value);
    storageChangeEvent.Raise();
}

// Adds to the current load without clearing it, so a second call would count and follow the same
// records twice.
void MyBag::GetAllProps() {
    for (const auto& rec : GamePropsController::allOwnedProps) {
        if (rec->saveData->storage != ThisBagNameForStoragePos) continue;
        SetBagStorage(rec->TotalWeight());
        Follow(*rec);
    }
}

void MyBag::Follow(GamePropsBase& prop) {
    // Records that are gone leave expired subscriptions behind; drop them as we go.
    std::erase_if(followed_, [](const engine::Subscription& s) { return !s.Active(); });
    followed_.push_back(prop.WeightChangeEvent.Add([this](int w) { SetBagStorage(w); }));
}

// The load is counted first, then the limit is set; the base starts with the basic limit alone.
MyPlayerBag::MyPlayerBag(std::string storageName, int basicLimit, const BagSo* so)
    : MyBag(std::move(storageName), basicLimit, so), basicStorageLimit(basicLimit) {
    GetAllProps();
    SetStorageLimit();
}

// With a basic limit of 50 and Strength 7 the limit is 120. The subscription is made once; later
// calls from it find it active.
void MyPlayerBag::SetStorageLimit() {
    lifesim::Property* strength =
        PropertyController::Property ? PropertyController::Property->Strength : nullptr;
    int points = strength ? strength->finalValue : 0;
    storageLimit = ClampToInt(static_cast<long long>(basicStorageLimit) + 10LL * points);
    if (strength && !strengthSub_.Active())
        strengthSub_ = strength->ValueChangeEvent2.Add([this] { SetStorageLimit(); });
}

}  // namespace lifesim
