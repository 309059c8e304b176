// The courier job: registration with its deposit, orders offered at random while the avatar is
// in a city scene, their countdowns on the minute advance, accepting, the pick-up and drop-off
// markers the avatar steps into, pay with a tip, the late fine, and quitting with the deposit
// back. One controller for the whole game, kept across scenes; the app page is a view over it.
#pragma once

#include <glm/vec3.hpp>
#include <memory>
#include <string>
#include <vector>

#include "engine/Event.h"
#include "engine/Object.h"
#include "takeout/TakeoutData.h"

namespace engine {
class Collider;
class ConsoleCommands;
class Engine;
}  // namespace engine

namespace lifesim {

enum class SignUpStutas : int { yes = 0, no = 1 };

class TakeoutOrder : public std::enable_shared_from_this<TakeoutOrder> {
public:
    enum class Status : int { noget = 0, getGood = 1, deliverGood = 2 };

    // Persisted, in this order.
    std::string DeliverPostionInfoID;
    std::string StallPostionInfoID;
    int GetOrderTimer = 0;
    int DeliveryOrderTimer = 0;
    int orderPrice = 0;
    Status status = Status::noget;

    // Raised with the order when the food is collected.
    engine::Event<TakeoutOrder*> GoodsGetEvent;
    // After each change of the matching countdown.
    engine::Event<> deliveryTimerEvent;
    engine::Event<> getOrderTimerEvent;
    // The order is gone: every view of it removes itself.
    engine::Event<> deleteAction;

    const DeliverPostionInfo* GetDeliverInfo() const { return deliver_; }
    const DeliverPostionInfo* GetGetInfo() const { return stall_; }

    // A new order's countdown and positions.
    void NewOrder();
    // A loaded order's countdown (by its status) and positions.
    void LoadOrder();
    void Take();
    void GoodGet();
    // Pays the price and the tip, counts the delivery, deletes the order.
    void Delivered();
    void DeleteOrder();
    void GetOrderTimerEvent(int minutes);
    void DeliveryTimerEvent(int minutes);

    bool Deleted() const { return deleted_; }
    // The tip of the last delivery (for the console and tests).
    int lastTip = 0;

private:
    void ResolvePositions();
    void Listen(bool delivery);
    engine::Subscription timer_;
    const DeliverPostionInfo* deliver_ = nullptr;
    const DeliverPostionInfo* stall_ = nullptr;
    bool deleted_ = false;
};

// A trigger area at a restaurant (pick-up) or a customer (drop-off); the avatar stepping into it
// collects or delivers its order.
class TakeoutMarker : public engine::Component {
public:
    enum class Kind { pickup, dropoff };
    Kind kind = Kind::pickup;
    std::weak_ptr<TakeoutOrder> order;

    void OnTriggerEnter(engine::Collider& other) override;
    void OnDestroy() override;

    // Removes the marker with its order.
    engine::Subscription deleted_;

private:
    bool used_ = false;
};

class TakeoutController : public engine::Component {
public:
    struct SaveData {
        SignUpStutas signUpStutas = SignUpStutas::no;
        int completeOrderCount = 0;
        std::vector<std::shared_ptr<TakeoutOrder>> orders;  // oldest first
    };

    static TakeoutController* ins;
    static constexpr const char* saveKey = "Takeout";
    static constexpr const char* kPickupPrefab = "takeout_pickup_marker";
    static constexpr const char* kDropPrefab = "takeout_drop_marker";

    const TakeoutControllerSo* so = nullptr;
    SaveData save;
    engine::Event<TakeoutOrder*> UpdateOrderEvent;
    // The orders' countdowns listen here; raised on every minute advance after order generation.
    engine::Event<int> MinuteEvent;

    static void Create(engine::Engine& e);
    // Reads "/Takeout.kvs" of the current slot and starts the job as saved.
    static void LoadFromSlot();
    [[nodiscard]] static bool Save();
    static void Destroy();

    static void StartUpdateOrder();
    static void StopUpdateOrder();
    // The generator, once per clock advance.
    static void UpdateOrder();
    static void CancelRegister();
    static void SetSignUpStutas(SignUpStutas s);
    static bool Registered();
    // Spawns the markers of the current scene's accepted orders.
    static void RespawnMarkers();
    static engine::GameObject* SpawnPickupMarker(TakeoutOrder& order);
    static engine::GameObject* SpawnDropMarker(TakeoutOrder& order);

    // Makes a new order now (the generator's step once its chance came up); null when the scene
    // has no restaurant or no reachable customer.
    static TakeoutOrder* NewOrderHere();
    // The estimated delivery minutes from the avatar at `from` through `stall` to `guest`.
    static int EstimateDeliveryTime(const glm::vec3& from, const DeliverPostionInfo& stall,
                                    const DeliverPostionInfo& guest);
    // Removes `order` from the list (its views are already told).
    void Remove(TakeoutOrder* order);
    TakeoutOrder* Find(const TakeoutOrder* order) const;

    void OnDestroy() override;

private:
    void OnMinute(int minutes);
    engine::Subscription minute_;
    engine::Subscription awake_;
    bool updating_ = false;
};

// The length of the way between two points of a scene. The town is a street grid, so until the
// streets get a navigation mesh this is the distance along the grid (x plus z).
float TakeoutRouteLength(const glm::vec3& a, const glm::vec3& b);

void RegisterTakeoutConsole(engine::ConsoleCommands& console, engine::Engine& engine);

}  // namespace lifesim
