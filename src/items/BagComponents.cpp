// Storage furniture, the bag's mode buttons and pickups.
#include "items/BagComponents.h"

#include <map>

#include "core/GameTime.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "items/ItemData.h"
#include "ui/WarningController.h"

namespace lifesim {

// Connects scene objects to the item system: furniture that holds a bag, controls that choose what
// the bags are used for, and items lying about. A storage builds its inventory on first request
// and removes its canvas when destroyed. The mode controls write the shared bag status and the
// open inventory before opening a bag. Pickups remember the day they were taken in a map that
// outlives their objects, so they stay gone for that game day.
void StorageFurniture::Start() {
    Inventory();
}

// Builds once and then returns the same inventory, so a mode control may ask before this
// component's Start has run. With no bag record it returns null and keeps nothing, so the next
// call tries and logs again.
MyBagBase* StorageFurniture::Inventory() {
    if (inventory) return inventory;
    const ItemGlobalData* d = ItemGlobalData::ins;
    const BagSo* so = d ? d->FindStorageBag(bagSo) : nullptr;
    if (!so) {
        engine::Log::Error("storage \"" + gameObject().Path() + "\" has no bag record \"" + bagSo +
                           "\"");
        return nullptr;
    }
    canvas_ = &engine().Create("StorageCanvas_" + storageKey);
    canvas_->AddComponent<engine::Canvas>();
    inventory = &MyBagBase::Build(*canvas_, title, storageKey, so);
    inventory->Furniture = &gameObject();
    return inventory;
}

// The canvas is a separate object made through the engine, so it has to be destroyed here. Both
// pointers are cleared because the inventory was built on that canvas.
void StorageFurniture::OnDestroy() {
    if (canvas_) canvas_->Destroy();
    canvas_ = nullptr;
    inventory = nullptr;
}

// An inventory assigned beforehand is kept; otherwise the furniture on the same object is used.
void GamePropsStatusController::Start() {
    if (!CurrentInventory) CurrentInventory = gameObject().GetComponent<StorageFurniture>();
}

std::string GamePropsStatusController::TipId() const {
    switch (mode) {
        case Mode::store:
            return "Store";
        case Mode::getback:
            return "GetBack";
        case Mode::sell:
            return "Sell";
        case Mode::normal:
            return "Bag";
    }
    return "Bag";
}

void GamePropsStatusController::OnTip() {
    switch (mode) {
        case Mode::store:
            Store();
            break;
        case Mode::getback:
            GetBack();
            break;
        case Mode::sell:
            Sell();
            break;
        case Mode::normal:
            Normal();
            break;
    }
}

// Opens the player's bag, where the items to store are chosen, with this storage as the target.
// All checks come first, so a missing piece leaves the shared status unchanged.
void GamePropsStatusController::Store() {
    auto* c = GamePropsController::ins;
    MyBagBase* inv = CurrentInventory ? CurrentInventory->Inventory() : nullptr;
    if (!c || !inv || !PlayerBag::ins) return;
    GamePropsController::CurrentBagStatus = BagFunction::储存;
    c->CurrentOpenInventory = inv;
    inv->NewBag();
    PlayerBag::ins->Open();
}

// The reverse of Store: the storage itself is opened, so the player's bag need not exist here.
void GamePropsStatusController::GetBack() {
    auto* c = GamePropsController::ins;
    MyBagBase* inv = CurrentInventory ? CurrentInventory->Inventory() : nullptr;
    if (!c || !inv) return;
    GamePropsController::CurrentBagStatus = BagFunction::取回;
    c->CurrentOpenInventory = inv;
    inv->Open();
}

void GamePropsStatusController::Sell() {
    if (!PlayerBag::ins) return;
    GamePropsController::CurrentBagStatus = BagFunction::回收;
    PlayerBag::ins->Open();
}

// Only resets the shared status; no bag is opened.
void GamePropsStatusController::Normal() {
    GamePropsController::CurrentBagStatus = BagFunction::使用;
}

namespace {
// The game day each pickup was taken, by place.
std::map<std::string, int>& Taken() {
    static std::map<std::string, int> taken;
    return taken;
}
// Whole days of 1440 minutes: minute 4319 is day 2 and minute 4320 is day 3.
int Today() {
    return GameTime::AllMinute / 1440;
}
}  // namespace

// Objects with the same scene and path share one record, and renaming or moving an object in the
// hierarchy loses its record.
std::string PickUpProp::Place() const {
    return engine().scenes().CurrentName() + "/" + gameObject().Path();
}

// Only today's entry counts. An older one stays in the map until the next pickup there overwrites
// it, so the item returns on a new day.
bool PickUpProp::TakenToday(const std::string& place) {
    auto it = Taken().find(place);
    return it != Taken().end() && it->second == Today();
}

// Items already removed from a running scene do not come back by this; the map is read when a
// pickup starts.
void PickUpProp::Forget() {
    Taken().clear();
}

void PickUpProp::Start() {
    if (TakenToday(Place())) {
        gameObject().SetActive(false);
        gameObject().Destroy();
    }
}

std::string PickUpProp::TipText() const {
    return "捡起" + (propData ? propData->propName : std::string());
}

// Every check precedes the first change, so false means the item still lies there and the bag is
// untouched.
bool PickUpProp::PickUp() {
    MyPlayerBag* bag = GamePropsController::defaultPlayerBag.get();
    if (!propData || !bag || !GamePropsController::ins) return false;
    if (!bag->JudgeBagSpace(propData->weight)) return false;
    GamePropsController::AddItem(propData, 1, bag);
    engine().PlaySound(pickUpClip);
    // Recorded while the object is still in place, since the key is made from its path.
    Taken()[Place()] = Today();
    WarningController::Warn("获得1个" + propData->propName + "，自动放入背包。");
    gameObject().SetActive(false);
    gameObject().Destroy();
    return true;
}

void RegisterBagComponents(engine::ComponentRegistry& registry) {
    registry.Register("StorageFurniture", [](engine::GameObject& obj, engine::JsonReader& r) {
        auto& s = obj.AddComponent<StorageFurniture>();
        r.Get("storageKey", s.storageKey);
        r.Get("bagSo", s.bagSo);
        r.Opt("title", s.title);
        if (s.storageKey.empty() || s.storageKey == GamePropsController::DefaltbagStoragePlace)
            r.Fail("storageKey", "a storage needs its own name (not \"Bag\")");
        // Checked only when the item data is loaded; otherwise a missing record first shows up in
        // Inventory().
        const ItemGlobalData* d = ItemGlobalData::ins;
        if (d && !d->FindStorageBag(s.bagSo))
            r.Fail("bagSo", "storage record \"" + s.bagSo + "\" is not defined");
    });
    registry.Register(
        "GamePropsStatusController", [](engine::GameObject& obj, engine::JsonReader& r) {
            auto& c = obj.AddComponent<GamePropsStatusController>();
            std::string mode;
            r.Get("mode", mode);
            r.Opt("tipText", c.tipText);
            r.Opt("tipIcon", c.tipIcon);
            if (mode == "store")
                c.mode = GamePropsStatusController::Mode::store;
            else if (mode == "getback")
                c.mode = GamePropsStatusController::Mode::getback;
            else if (mode == "sell")
                c.mode = GamePropsStatusController::Mode::sell;
            else if (mode == "normal")
                c.mode = GamePropsStatusController::Mode::normal;
            else
                r.Fail("mode", "expected store, getback, sell or normal, not \"" + mode + "\"");
            if (c.tipText.empty())
                c.tipText = mode == "store" ? "存放" : mode == "getback" ? "取回" : "回收";
        });
    registry.Register("PickUpProp", [](engine::GameObject& obj, engine::JsonReader& r) {
        auto& p = obj.AddComponent<PickUpProp>();
        std::string id;
        r.Get("propData", id);
        r.Opt("pickUpClip", p.pickUpClip);
        // Resolved while the scene is read, so the item data must be loaded by then. With an
        // unknown ID the pointer stays null and PickUp refuses.
        p.propData = GamePropsController::FindPropData(id);
        if (!p.propData) r.Fail("propData", "item \"" + id + "\" is not defined");
    });
}

}  // namespace lifesim
