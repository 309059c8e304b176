// Fundraising: open orders, each a generated hard-luck story with a target, the amount raised and
// the number of donors. Other donors fill them day by day and a new order comes every day; the
// character's gifts earn popularity along a curve over its total for the order. One controller
// for the whole game, kept across scenes, its orders in "/RaiseFund.kvs" of the slot.
#pragma once

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "engine/Event.h"
#include "engine/Object.h"

namespace lifesim {

struct RaiseFundSo;

struct RaiseFund {
    std::array<int, 3> story{};  // indices into the three fragment lists
    int getFund = 0;
    int fullFund = 0;
    int pCount = 0;
    int playerFund = 0;

    int Remaining() const { return fullFund > getFund ? fullFund - getFund : 0; }
};

// What a donation came to.
enum class DonateResult { nothing, tooMuch, noMoney, done };

class RaiseFundController : public engine::Component {
public:
    static RaiseFundController* ins;
    static constexpr const char* saveKey = "stock";

    const RaiseFundSo* so = nullptr;
    // Open orders in list order; a page's row keeps its order after it completes.
    std::vector<std::shared_ptr<RaiseFund>> orders;
    // An order was added or removed.
    engine::Event<> changed;

    static void Create(engine::Engine& e);
    // Reads the orders of the current slot (one new order when there are none yet).
    static void LoadFromSlot();
    [[nodiscard]] static bool Save();
    static void Destroy();

    const std::vector<std::shared_ptr<RaiseFund>>& GetData() const { return orders; }
    void DeleteRaiseFund(const RaiseFund* order);
    // Appends a new order.
    RaiseFund& NewOrder();
    // The day's filling by other donors, then one new order.
    void DailyUpdate();

    // The order's story text.
    static std::string StoryText(const RaiseFund& order, const RaiseFundSo& so);
    // The popularity a gift of `amount` earns on top of `given` already given to the order.
    static int PopFor(const RaiseFundSo& so, long long given, long long amount);
    // The character gives `amount` to `order`: checked against the remainder and the money,
    // then paid; a completed order leaves the list.
    DonateResult Donate(RaiseFund& order, long long amount);

    void OnDestroy() override;

private:
    engine::Subscription daily_;
};

}  // namespace lifesim
