// Game-boosting orders: the board's tuning, one order, and the controller that offers orders
// each day, counts their hours down and keeps them for the slot.
#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/Content.h"
#include "engine/Event.h"
#include "engine/Json.h"
#include "engine/Kvs.h"
#include "engine/Object.h"

namespace lifesim {

class BuildInGame;

struct PowerLevelerSo {
    struct CompleteAbility {
        std::pair<float, float> range;  // lower bound included, upper excluded
        std::string str;
        std::string color;  // six hex digits
    };
    float maxCompletePerHour = 30;
    engine::Curve completeAverage;  // relative difference to mean completion per hour
    float completeVariance = 4;
    std::vector<CompleteAbility> completeAbilities;
    int minProficiency = 30;
    float maxProficiencyRate = 0.6f;
    int proficiencyMean = 250;
    float proficiencyVarianceRate = 0.5f;
    engine::Curve price;  // required proficiency to base price
    std::pair<float, float> priceFloatRange{0.85f, 1.25f};
    int CDBeforeGet = 24;
    int CDAfterGet = 48;
    int surety = 150;
    int rewardPop = 5;
    int decreasePop = -20;
    std::pair<int, int> randomNewOrderRange{2, 6};
    std::string prefabMainColor_normal;
    std::string prefabMainColor_getOrder;

    // One hour's completion, rounded to one decimal.
    float GetCompelte(int proficiency, int orderP) const;
    const CompleteAbility* Ability(int proficiency, int orderP) const;
    int GetNewProficiency(int gameMaxProficiency) const;
    int GetNewPrice(int orderP) const;
    static float Relative(int proficiency, int orderP);

    static PowerLevelerSo* ins;
};

// data/boost/boost.json.
const engine::Catalogue& BoostCatalogue();

class PLOrder {
public:
    // Persisted, in this order.
    float completeRate = 0;
    std::string gameID;
    int proficiency = 0;
    int price = 0;
    bool ifOrder = false;
    int countDown = 0;

    engine::Event<> SetCompleteAction;
    engine::Event<> SetCountDownAction;
    engine::Event<> DeleteAction;

    // Takes the order: pays the deposit; false (with the money warning) when it is short.
    bool GetOrder();
    void SetComplete(float delta);
    void SetCountDown(int hours);
    // Plays `val` + 1 hours for the order.
    void Play(int val);
    BuildInGame* Game() const;

    engine::Json ToJson() const;
    static std::unique_ptr<PLOrder> FromJson(const engine::Json& j, std::string& problem);
};

class PowerLevelerController : public engine::Component {
public:
    static PowerLevelerController* ins;
    static constexpr const char* saveKey = "PL";

    std::vector<std::unique_ptr<PLOrder>> pLOrders;  // oldest first

    static const PowerLevelerSo* GetData() { return PowerLevelerSo::ins; }
    void Load();
    // The day's new orders.
    void InitOrder();
    static void DeleteOrder(PLOrder* order);
    [[nodiscard]] static bool Save();
    // Raised when an order is added.
    engine::Event<> OrdersChanged;

    void OnDestroy() override;

private:
    std::unique_ptr<engine::KvsFile> file_;
    std::vector<engine::Subscription> subs_;
};

}  // namespace lifesim
