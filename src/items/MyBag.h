// Bag accounts: the weight a bag holds and may hold, following the weight changes of its records;
// the player's account grows its limit with Strength.
#pragma once

#include <string>
#include <vector>

#include "engine/Event.h"
#include "items/GamePropsData.h"

namespace lifesim {

class GamePropsBase;

class MyBag {
public:
    MyBag(std::string storageName, int limit, const BagSo* so);
    MyBag(const MyBag&) = delete;
    MyBag& operator=(const MyBag&) = delete;
    virtual ~MyBag() = default;

    int currentStorage = 0;
    int storageLimit = 0;
    std::string ThisBagNameForStoragePos;
    engine::Event<> storageChangeEvent;
    const BagSo* data = nullptr;  // the bag's record (its quality-period rate)

    // True when `value` more weight fits; otherwise warns with the weight and answers false.
    bool JudgeBagSpace(int value) const;
    void SetBagStorage(int value);
    // Counts every owned record of this bag and follows its weight.
    void GetAllProps();
    // Follows the weight changes of one record (attached to this bag).
    void Follow(GamePropsBase& prop);
    int QualityPeriodRate() const {
        return data && data->QualityPeriodRate >= 1 ? data->QualityPeriodRate : 1;
    }

private:
    std::vector<engine::Subscription> followed_;
};

class MyPlayerBag : public MyBag {
public:
    MyPlayerBag(std::string storageName, int basicLimit, const BagSo* so);

    int basicStorageLimit = 0;
    // basicStorageLimit + 10 per point of Strength; follows Strength from then on.
    void SetStorageLimit();

private:
    engine::Subscription strengthSub_;
};

}  // namespace lifesim
