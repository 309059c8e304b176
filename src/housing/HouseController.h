// The homes at run time: every house's status, rent, market price, cleanliness and paint, the
// daily rent and price drift, and the room the avatar is in (its hourly dirtying, the comfort
// easing fatigue, cleaning, paint shown on entering). One controller for the whole game, kept
// across scenes; the panels are views over it.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "core/GameServices.h"
#include "engine/Event.h"
#include "engine/Object.h"
#include "housing/HouseData.h"

namespace engine {
class ComponentRegistry;
class ConsoleCommands;
class Engine;
class KvsFile;
}  // namespace engine

namespace lifesim {

class House {
public:
    House() = default;
    // A copy takes the values; its listeners stay its own.
    House(const House& o) { *this = o; }
    House& operator=(const House& o);

    // Persisted, in this order.
    int PayRentTime = 0;
    int buyPrice = 0;
    int buyPrice_history = -1;
    HouseStatus Status = HouseStatus::空房;
    int cleanValue = 100;
    std::vector<std::string> RoomMatsKey;

    // Run time.
    int comfortableValue = 0;
    int cleanBonus = 0;
    engine::Event<> CleanChangeEvent;
    engine::Event<> ComfortChangeEvent;

    static House FromData(const HouseSoData& d);
    const HouseSoData* GetData() const { return data_; }
    void Attach(const HouseSoData* d) { data_ = d; }

    void Buy();
    void Rent();
    void OutRent();
    void Sell();
    void SetPayRentTime();
    void SetBuyPrice(float factor);
    void SetComfortableValue(int delta);
    int ComfortableValue() const { return comfortableValue; }
    void SetRoomClean(int delta);
    // The clean bonus from the curve at the current cleanliness.
    void RefreshCleanBonus();

private:
    const HouseSoData* data_ = nullptr;
};

class HouseController : public engine::Component, public HouseNewsSource {
public:
    struct HouseSave {
        float NextValFloat = 0;
        int restFloatDay = 0;
    };

    static HouseController* ins;
    static constexpr const char* HouseSaveKey = "houseSave";

    const HouseControllerSo* houseControllerSo = nullptr;
    HouseSave hs;
    // In the order of the records.
    std::vector<std::pair<const HouseSoData*, House>> AllHouses;

    static void Create(engine::Engine& e);
    static void LoadFromSlot();
    [[nodiscard]] static bool Save();
    static void Destroy();

    std::string GetHouseID(const std::string& sceneName) const;
    House* GetHouseByID(const std::string& id);
    House* GetHouseByName(const std::string& sceneName);
    const HouseSave& GetHS() const { return hs; }
    // The house whose room is open now, or null.
    House* CurrentHouse();

    void PayRent();
    void AllHousePriceChange();
    void NewFloatPeriod();

    double NextChange() const override { return hs.NextValFloat; }
    // Fills the housing services of the running game.
    static void Provide();

    void OnDestroy() override;

private:
    engine::Subscription rent_, awake_;
};

// The room of the house whose scene is open: made on the scene's control object when the scene
// starts, gone with the scene.
class MyRoom : public engine::Component {
public:
    static MyRoom* ins;
    const HouseSoData* housedata = nullptr;
    House* saveData = nullptr;

    // Shows the stored colours of every surface (the defaults the first time, then stored).
    void ApplyRoomMats();
    // Shows a colour on a slot only.
    void ChangeRoomMat(int slot, const std::string& color);
    // Shows it and stores its key with the house.
    void ChangeRoomMatAndSave(int slot, const std::string& key);
    // The colours shown now, per slot.
    std::vector<std::string> CurrentColors() const;
    engine::GameObject* RoomObject() const;

    void DecreaseCleanByHour(int hours);
    void ComfortForTirePerHour(int hours);
    void CleanRoom(int step);
    // Sends the avatar out through the room's exit (an unpaid rent).
    void KickOut();

    // Takes the room's hourly slot (dirtying, then comfort).
    void Listen();
    void OnDestroy() override;

private:
    engine::Subscription hourly_;
};

// An object that keeps dirtying the room it stands in (a leaking pipe, an overflowing bin).
class RoomCleanEvent : public engine::Component {
public:
    int cleanVal = -1;
    void Start() override;
    void OnDestroy() override;

private:
    engine::Subscription hourly_;
};

void RegisterHousingComponents(engine::ComponentRegistry& registry);
void RegisterHousingConsole(engine::ConsoleCommands& console, engine::Engine& engine);

}  // namespace lifesim
