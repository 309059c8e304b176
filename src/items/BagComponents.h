// The bag in the scenes: storage furniture with its own inventory panel, the mode buttons that
// open a bag to store, take back or sell, and items lying about to pick up.
#pragma once

#include <string>

#include "behaviours/BehaviorGo.h"
#include "engine/Object.h"
#include "engine/Scenes.h"
#include "items/BagPanel.h"

namespace lifesim {

// A storage furniture: its inventory panel, made with the object and gone with it.
class StorageFurniture : public engine::Component {
public:
    std::string storageKey;  // the storage name of its records
    std::string bagSo;       // its record in the bag data
    std::string title = "储物";
    MyBagBase* inventory = nullptr;

    void Start() override;
    void OnDestroy() override;
    // Builds the panel when it is not there yet.
    MyBagBase* Inventory();

private:
    engine::GameObject* canvas_ = nullptr;
};

// A mode button: sets the bag mode and opens the panel that mode works in.
class GamePropsStatusController : public engine::Component, public TipAction {
public:
    enum class Mode { store, getback, sell, normal };
    Mode mode = Mode::normal;
    std::string tipText;
    std::string tipIcon = "bag";
    StorageFurniture* CurrentInventory = nullptr;  // the storage it serves (store, take back)

    void Store();
    void GetBack();
    void Sell();
    void Normal();

    void Start() override;
    std::string TipText() const override { return tipText; }
    std::string TipIcon() const override { return tipIcon; }
    std::string TipId() const override;
    void OnTip() override;
};

// One unit of a kind lying in a scene.
class PickUpProp : public engine::Component, public TipAction {
public:
    const GamePropsDataBase* propData = nullptr;
    std::string pickUpClip = "coin";

    // True when the unit went into the bag.
    bool PickUp();
    // Where it lies: its scene and name. A unit taken lies there again from the next game day.
    std::string Place() const;
    static bool TakenToday(const std::string& place);
    // The game ends: every pickup lies in its place again.
    static void Forget();

    void Start() override;

    std::string TipText() const override;
    std::string TipIcon() const override { return "hand"; }
    std::string TipId() const override { return "PickUp"; }
    void OnTip() override { PickUp(); }
};

void RegisterBagComponents(engine::ComponentRegistry& registry);

}  // namespace lifesim
