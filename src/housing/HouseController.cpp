// The homes at run time and their save file.
#include "housing/HouseController.h"

#include <algorithm>
#include <cfenv>
#include <climits>
#include <cmath>
#include <memory>

#include "core/GameTime.h"
#include "core/MyMath.h"
#include "core/PropertyController.h"
#include "core/TickOrder.h"
#include "engine/Engine.h"
#include "engine/Kvs.h"
#include "engine/Log.h"
#include "engine/Random.h"
#include "engine/Scenes.h"
#include "engine/Subsystem.h"
#include "save/KvsOperation.h"
#include "scenes/TheScene.h"
#include "ui/WarningController.h"

namespace lifesim {

// Keeps the state of every home and moves it on with game time. LoadFromSlot builds the houses
// from the data records, lays the saved fields over them and hooks the daily step, which takes
// rent and then shifts prices; Save writes the same fields back through the cached file. While a
// home's scene is open, a MyRoom on the scene's object dirties, cleans and paints that home
// through a raw pointer into AllHouses. So whoever clears or refills AllHouses has to null or
// renew that pointer.
HouseController* HouseController::ins = nullptr;
MyRoom* MyRoom::ins = nullptr;

namespace {

std::unique_ptr<engine::KvsFile> g_houseFile;

// Halves go to the even neighbour.
double HouseRound(double v, int decimals) {
    const double scale = std::pow(10.0, decimals);
    // nearbyint follows the current rounding mode, which is to-nearest-even unless changed: with 0
    // decimals 2.5 gives 2 and 3.5 gives 4.
    return std::nearbyint(v * scale) / scale;
}

// The caller names the property by member pointer. Before the properties exist the change is
// dropped, and a delta too large for an int is clamped.
void HouseAddProperty(lifesim::Property* PropertyController::*field, long long delta) {
    if (!PropertyController::Property) return;
    if (lifesim::Property* p = PropertyController::Property->*field)
        p->SetBasicValue(ClampToInt(delta));
}

// comfortableValue and cleanBonus are left out because loading rebuilds them from the record and
// the curve. HouseRead looks these names up again, so a key must change in both places.
engine::Json HouseJson(const House& h) {
    return engine::Json{{"PayRentTime", h.PayRentTime},
                        {"buyPrice", h.buyPrice},
                        {"buyPrice_history", h.buyPrice_history},
                        {"Status", static_cast<int>(h.Status)},
                        {"cleanValue", h.cleanValue},
                        {"RoomMatsKey", h.RoomMatsKey}};
}

// Writes out only on success, so a caller can preset it with the value to fall back on. A number
// with a fraction part, even 2.0, is refused.
bool HouseInt(const engine::Json& j, const char* key, int& out) {
    auto it = j.find(key);
    if (it == j.end() || !it->is_number_integer()) return false;
    const long long v = it->get<long long>();
    if (v < INT_MIN || v > INT_MAX) return false;
    out = static_cast<int>(v);
    return true;
}

// A saved house over its fresh copy; each damaged field keeps the fresh value, noted on the file.
void HouseRead(const engine::KvsFile& file, const std::string& key, const engine::Json& j,
               House& h) {
    if (!j.is_object()) {
        file.NoteDamage(key, "is not a house record; the house starts from its record");
        return;
    }
    // field() overwrites h.buyPrice before the sign is known, so the starting price is set aside:
    // a saved -5 over a fresh 52000 goes back to 52000.
    const int freshPrice = h.buyPrice;
    auto field = [&](const char* name, int& out) {
        if (!HouseInt(j, name, out)) {
            file.NoteDamage(key + "." + name, "is not a whole number; the starting value stands");
            return false;
        }
        return true;
    };
    field("PayRentTime", h.PayRentTime);
    if (field("buyPrice", h.buyPrice) && h.buyPrice < 0) {
        file.NoteDamage(key + ".buyPrice", "is below 0; the starting price stands");
        h.buyPrice = freshPrice;
    }
    field("buyPrice_history", h.buyPrice_history);
    // Read into a plain int first, so that h.Status only ever takes one of the three known values.
    int status = static_cast<int>(h.Status);
    if (field("Status", status)) {
        if (status < 0 || status > 2)
            file.NoteDamage(key + ".Status", "is not 0, 1 or 2; the starting status stands");
        else
            h.Status = static_cast<HouseStatus>(status);
    }
    // Only the top is capped. A value below 0 is kept, since SetRoomClean has no floor either.
    if (field("cleanValue", h.cleanValue) && h.cleanValue > 100) h.cleanValue = 100;
    // A missing list is no damage: the keys stay empty, which ApplyRoomMats takes as a first
    // visit.
    auto mats = j.find("RoomMatsKey");
    if (mats != j.end()) {
        bool ok = mats->is_array();
        // Collected aside and taken over only when every entry is a string, so one bad entry
        // leaves the house's own list untouched.
        std::vector<std::string> keys;
        if (ok)
            for (const auto& m : *mats) {
                if (!m.is_string())
                    ok = false;
                else
                    keys.push_back(m.get<std::string>());
            }
        if (ok)
            h.RoomMatsKey = std::move(keys);
        else
            file.NoteDamage(key + ".RoomMatsKey",
                            "is not a list of colours; the room shows its first colours");
    }
}

struct HouseLoaded {
    HouseController::HouseSave hs;
    bool haveSave = false;
    std::vector<std::pair<const HouseSoData*, House>> houses;
};

// Serves two uses: the real load, and the callback LoadFromSlot hands to InitCacheFile, which
// drops the result and wants only the damage notes. Without a file every house starts fresh;
// without the data record there are no houses.
HouseLoaded HouseReadAll(const engine::KvsFile* file, const HouseControllerSo* so) {
    HouseLoaded c;
    bool& haveSave = c.haveSave;
    if (file) {
        if (const engine::Json* j = file->Find(HouseController::HouseSaveKey)) {
            // Both halves must be good. A restFloatDay of 0 or less is refused because a running
            // period has at least one day left.
            if (j->is_object() && j->contains("NextValFloat") && (*j)["NextValFloat"].is_number() &&
                HouseInt(*j, "restFloatDay", c.hs.restFloatDay) && c.hs.restFloatDay >= 1) {
                c.hs.NextValFloat = (*j)["NextValFloat"].get<float>();
                // A number too big for a float can turn infinite, and would then spread into every
                // price.
                haveSave = std::isfinite(c.hs.NextValFloat);
            }
            if (!haveSave) {
                // Clears both halves, as restFloatDay may already hold the saved number when the
                // trend proves bad.
                c.hs = {};
                file->NoteDamage(HouseController::HouseSaveKey,
                                 "is not a market record; a new trend period starts");
            }
        }
    }
    if (!so) return c;
    for (const HouseSoData& d : so->allHouseData) {
        House h = House::FromData(d);
        if (file)
            if (const engine::Json* j = file->Find(d.ID)) HouseRead(*file, d.ID, *j, h);
        // A house the data no longer lets be bought cannot stay owned.
        if (!d.IfCanBuy && h.Status == HouseStatus::已购买) {
            if (file)
                file->NoteDamage(d.ID + ".Status",
                                 "is owned but the house cannot be bought; vacant");
            h.Status = HouseStatus::空房;
        }
        h.Attach(&d);
        h.comfortableValue = d.initialComfortableValue;
        // -1 means no purchase price was ever noted. A home owned from the start gets its current
        // price as the price paid.
        if (h.Status == HouseStatus::已购买 && h.buyPrice_history == -1)
            h.buyPrice_history = h.buyPrice;
        // House declares its own copy constructor, so this move is really a copy that leaves the
        // listeners behind. Listeners should be added only once the house sits in AllHouses.
        c.houses.emplace_back(&d, std::move(h));
    }
    return c;
}

// Null when no scene is open, and also when the open scene is not a home.
const HouseSoData* HouseOfOpenScene() {
    const HouseControllerSo* so =
        HouseController::ins ? HouseController::ins->houseControllerSo : nullptr;
    if (!so || !TheScene::ins || !TheScene::ins->data) return nullptr;
    return so->FindHouseOfScene(TheScene::ins->data->sceneName);
}

void HouseMakeRoom() {
    const HouseSoData* d = HouseOfOpenScene();
    if (!d || !TheScene::ins || !HouseController::ins) return;
    engine::GameObject& obj = TheScene::ins->gameObject();
    // A new game started in a room that stays open takes the room over.
    MyRoom* had = obj.GetComponent<MyRoom>();
    auto& room = had ? *had : obj.AddComponent<MyRoom>();
    room.housedata = d;
    // Points into AllHouses, so it holds only until that vector is refilled or cleared.
    room.saveData = HouseController::ins->GetHouseByID(d->ID);
    MyRoom::ins = &room;
    // The game's hourly slots start empty: a room taken over listens again.
    room.Listen();
    // Comes last because it reads both housedata and saveData.
    room.ApplyRoomMats();
}

}  // namespace

// ---- House ----

House& House::operator=(const House& o) {
    if (this == &o) return *this;
    PayRentTime = o.PayRentTime;
    buyPrice = o.buyPrice;
    buyPrice_history = o.buyPrice_history;
    Status = o.Status;
    cleanValue = o.cleanValue;
    RoomMatsKey = o.RoomMatsKey;
    comfortableValue = o.comfortableValue;
    cleanBonus = o.cleanBonus;
    data_ = o.data_;
    return *this;
}

House House::FromData(const HouseSoData& d) {
    House h;
    // A home that starts rented is therefore due at the first daily PayRent after minute 0.
    h.PayRentTime = 0;
    h.buyPrice = d.intialHouseBuyPrice;
    h.Status = d.initialHouseStatus;
    h.cleanValue = std::min(100, d.initialCleanValue);
    h.buyPrice_history = -1;
    h.data_ = &d;
    h.comfortableValue = d.initialComfortableValue;
    return h;
}

// Only the house changes here; no money moves. The price paid is noted apart because buyPrice goes
// on drifting.
void House::Buy() {
    Status = HouseStatus::已购买;
    buyPrice_history = buyPrice;
}

// Starts the first term without charging for it.
void House::Rent() {
    Status = HouseStatus::已租房;
    SetPayRentTime();
}

// PayRentTime keeps its old value, which does no harm: PayRent looks at rented homes only, and
// Rent sets a new time.
void House::OutRent() {
    Status = HouseStatus::空房;
}
void House::Sell() {
    Status = HouseStatus::空房;
}

void House::SetPayRentTime() {
    // 43200 is 30 × 24 × 60, so thirty days of minutes. The sum is made in long long, so that a
    // very late clock clamps and does not overflow.
    PayRentTime = ClampToInt(static_cast<long long>(GameTime::AllMinute) + 43200);
}

void House::SetBuyPrice(float factor) {
    // The product in single precision, as the factor is: 52000 × 1.01f is 52520, not 52519.
    const float product = static_cast<float>(buyPrice) * factor;
    // The fraction is dropped, so a low price may not rise on a small gain: 99 × 1.005 is 99.495
    // and stays 99, while 99 × 0.995 falls to 98.
    const double v = std::trunc(static_cast<double>(product));
    buyPrice = std::max(0, ClampToInt(v));
}

void House::SetComfortableValue(int delta) {
    comfortableValue = ClampToInt(static_cast<long long>(comfortableValue) + delta);
    ComfortChangeEvent.Raise();
}

// Works without a controller by using the loaded record, and gives 0 without either. The curve's
// value is cut towards zero, so 2.7 becomes 2 and -2.7 becomes -2. It raises no event.
void House::RefreshCleanBonus() {
    const HouseControllerSo* so =
        HouseController::ins ? HouseController::ins->houseControllerSo : HouseControllerSo::ins;
    cleanBonus = so ? ClampToInt(std::trunc(static_cast<double>(
                          so->cleanForPlayerClean.Evaluate(static_cast<float>(cleanValue)))))
                    : 0;
}

void House::SetRoomClean(int delta) {
    // Capped at 100 with no floor: 98 + 5 gives 100, while an untended room goes on falling below
    // 0.
    cleanValue = std::min(100, ClampToInt(static_cast<long long>(cleanValue) + delta));
    // Before the event, so that listeners find the bonus that belongs to the new cleanliness.
    RefreshCleanBonus();
    CleanChangeEvent.Raise();
}

// ---- controller ----

void HouseController::Create(engine::Engine& e) {
    if (ins) return;
    auto& obj = engine::CreateKeptObject(e, "HouseController");
    ins = &obj.AddComponent<HouseController>();
}

void HouseController::LoadFromSlot() {
    if (!ins) return;
    // Set before the rest, because NewFloatPeriod and RefreshCleanBonus read the record through
    // the controller.
    ins->houseControllerSo = HouseControllerSo::ins;
    KvsOperation::InitCacheFile(
        g_houseFile, KvsOperation::KvsHouseFile(),
        [](const engine::KvsFile& f) { (void)HouseReadAll(&f, HouseControllerSo::ins); });
    HouseLoaded loaded = HouseReadAll(g_houseFile.get(), ins->houseControllerSo);
    ins->hs = loaded.hs;
    ins->AllHouses = std::move(loaded.houses);
    // After hs is taken over, or the loaded copy would overwrite the new draw.
    if (!loaded.haveSave) ins->NewFloatPeriod();
    for (auto& [d, h] : ins->AllHouses) h.RefreshCleanBonus();
    // Rent first, then the prices, once a day.
    ins->rent_ = TickOrder::Daily(DailyWork::rentAndPrices).Add([] {
        if (!ins) return;
        ins->PayRent();
        ins->AllHousePriceChange();
    });
    ins->awake_ = TheScene::SceneAwakeEvent.Add([] { HouseMakeRoom(); });
    // A game loaded into a room that is already open hears no start of it.
    if (TheScene::ins) HouseMakeRoom();
}

bool HouseController::Save() {
    // With no controller there is nothing to write, which counts as success.
    if (!ins) return true;
    const std::string path = KvsOperation::KvsHouseFile();
    // The writes below go straight through g_houseFile, so it has to be set up first.
    KvsOperation::InitCacheFile(g_houseFile, path);
    for (const auto& [d, h] : ins->AllHouses) g_houseFile->SaveJson(d->ID, HouseJson(h));
    g_houseFile->SaveJson(HouseSaveKey, engine::Json{{"NextValFloat", ins->hs.NextValFloat},
                                                     {"restFloatDay", ins->hs.restFloatDay}});
    return KvsOperation::Save(g_houseFile, path);
}

void HouseController::Destroy() {
    // The open room's pointer goes before the houses it points into.
    if (MyRoom::ins) MyRoom::ins->saveData = nullptr;
    if (ins) {
        ins->rent_.Reset();
        ins->awake_.Reset();
        ins->AllHouses.clear();
    }
    ins = nullptr;
    g_houseFile.reset();
}

void HouseController::OnDestroy() {
    rent_.Reset();
    awake_.Reset();
    if (MyRoom::ins) MyRoom::ins->saveData = nullptr;
    AllHouses.clear();
    // Destroy may have cleared ins already and Create set a newer controller, which must stay.
    if (ins == this) ins = nullptr;
}

std::string HouseController::GetHouseID(const std::string& sceneName) const {
    for (const auto& [d, h] : AllHouses)
        if (d->sceneName == sceneName) return d->ID;
    return {};
}

// The pointer is good only until AllHouses is refilled or cleared. An unknown ID gives null.
House* HouseController::GetHouseByID(const std::string& id) {
    for (auto& [d, h] : AllHouses)
        if (d->ID == id) return &h;
    return nullptr;
}

// Takes the scene's name, not the hName shown to the player.
House* HouseController::GetHouseByName(const std::string& sceneName) {
    for (auto& [d, h] : AllHouses)
        if (d->sceneName == sceneName) return &h;
    return nullptr;
}

House* HouseController::CurrentHouse() {
    const HouseSoData* d = HouseOfOpenScene();
    return d ? GetHouseByID(d->ID) : nullptr;
}

void HouseController::PayRent() {
    for (auto& [d, h] : AllHouses) {
        // The due minute itself is still free: with PayRentTime 43200 nothing is owed at 43200,
        // and rent falls due from 43201. As the check runs daily, it can come up to a day later.
        if (h.Status != HouseStatus::已租房 || h.PayRentTime >= GameTime::AllMinute) continue;
        const int rent = d->initialHouseRentPrice;
        // Money equal to the rent is enough to pay it.
        if (PropertyController::FinalValue(&PropertyController::Money) < rent) {
            // Only the evicted house's own room sends the avatar out.
            if (MyRoom::ins && MyRoom::ins->housedata == d) MyRoom::ins->KickOut();
            h.Status = HouseStatus::空房;
            WarningController::Warn(d->hName + "已到期，由于不够租金：" + std::to_string(rent) +
                                    "，所以踢出该住房，家具被抵押在租房中。");
        } else {
            HouseAddProperty(&PropertyController::Money, -static_cast<long long>(rent));
            WarningController::Warn("已自动缴付" + d->hName + "的" + std::to_string(rent) +
                                    "租金。");
            // The new term counts from now and not from the old due time, so however late the
            // check comes, one rent is taken.
            h.SetPayRentTime();
        }
    }
}

void HouseController::AllHousePriceChange() {
    const HouseControllerSo* so = houseControllerSo;
    if (!so) return;
    // The period's trend is shared evenly over its days: 0.06 over 30 days is 0.002 a day. The max
    // keeps the division away from 0.
    const double m = static_cast<double>(hs.NextValFloat) / std::max(1, so->bigFloatTime);
    // The spread grows with the trend: a daily share of 0.002 and a GaussianVariance of 2 give
    // 0.004, and a flat trend gives none.
    const double s = HouseRound(m * so->GaussianVariance, 4);
    for (auto& [d, h] : AllHouses) {
        if (!d->IfCanBuy) continue;
        const float lo = so->smallValFloatingArea[0], hi = so->smallValFloatingArea[1];
        // When both limits are the same there is no band to draw in, and the plain daily share is
        // used.
        const double g =
            lo == hi ? m
                     : MyMath::NextGaussian(static_cast<float>(m), static_cast<float>(s), lo, hi);
        // A draw of 0.002 makes the factor 1.002, and a price of 52000 becomes 52104.
        h.SetBuyPrice(static_cast<float>(1.0 + HouseRound(g, 4)));
    }
    // Counted after the prices have moved, so the last day still follows the old trend and the new
    // one begins the next day.
    hs.restFloatDay -= 1;
    if (hs.restFloatDay <= 0) NewFloatPeriod();
}

void HouseController::NewFloatPeriod() {
    const HouseControllerSo* so = houseControllerSo;
    if (!so) return;
    const float draw =
        engine::Random::Global().Range(so->nextValFloatingArea[0], so->nextValFloatingArea[1]);
    // Kept to three decimals, so a draw of 0.0624 becomes 0.062.
    hs.NextValFloat = static_cast<float>(HouseRound(draw, 3));
    hs.restFloatDay = so->bigFloatTime;
}

void HouseController::Provide() {
    GameServices& s = GameServices::Current();
    // houseMarket takes the pointer as it is now, while the functions below look ins up at each
    // call. After a new controller is made, Provide must run again.
    s.houseMarket = ins;
    s.houseOfScene = [](const std::string& scene) -> std::string {
        return ins ? ins->GetHouseID(scene) : std::string();
    };
    s.addRoomComfort = [](int delta) {
        if (!ins) return;
        if (House* h = ins->CurrentHouse()) h->SetComfortableValue(delta);
    };
    // nullopt says that the avatar is not in a home, which differs from a home with an empty list.
    s.currentRoomCleanValue = []() -> std::optional<std::vector<int>> {
        const HouseSoData* d = HouseOfOpenScene();
        if (!d) return std::nullopt;
        return d->roomCleanValue;
    };
    s.cleanCurrentRoom = [](int step) {
        if (MyRoom::ins) MyRoom::ins->CleanRoom(step);
    };
}

// ---- the room ----

void MyRoom::Listen() {
    // The callback holds this, so OnDestroy has to drop it. The room is dirtied first, then
    // comfort is applied.
    hourly_ = TickOrder::Hourly(HourlyWork::houseCleanliness).Add([this](int h) {
        DecreaseCleanByHour(h);
        ComfortForTirePerHour(h);
    });
}

void MyRoom::OnDestroy() {
    hourly_.Reset();
    // Leaving a room: its comfort goes back to the house's own; its pieces add it again.
    if (saveData && housedata) saveData->comfortableValue = housedata->initialComfortableValue;
    if (ins == this) ins = nullptr;
}

engine::GameObject* MyRoom::RoomObject() const {
    if (!housedata) return nullptr;
    engine::Engine* e = engine::Engine::Current();
    return e ? e->FindByName(housedata->roomObject) : nullptr;
}

void MyRoom::ApplyRoomMats() {
    const HouseControllerSo* so =
        HouseController::ins ? HouseController::ins->houseControllerSo : nullptr;
    engine::GameObject* room = RoomObject();
    if (!so || !saveData || !housedata || !room) return;
    const int slots = room->SlotCount();
    std::vector<std::string>& keys = saveData->RoomMatsKey;
    if (!keys.empty() && static_cast<int>(keys.size()) != slots)
        engine::Log::Error("/House.kvs: " + housedata->ID + ".RoomMatsKey: has " +
                           std::to_string(keys.size()) + " colours for " + std::to_string(slots) +
                           " surfaces; the missing ones show their first colour");
    // Noted before the resize, which would make an empty list look like a stored one.
    const bool fresh = keys.empty();
    // Two stored colours on four surfaces grow to four, and any beyond the surfaces are cut off.
    keys.resize(static_cast<std::size_t>(slots));
    for (int i = 0; i < slots; ++i) {
        std::string& key = keys[static_cast<std::size_t>(i)];
        const std::string def = i < static_cast<int>(housedata->defaultMats.size())
                                    ? housedata->defaultMats[static_cast<std::size_t>(i)]
                                    : std::string();
        if (fresh || !so->FindMat(key)) {
            if (!fresh)
                engine::Log::Error("/House.kvs: " + housedata->ID + ".RoomMatsKey[" +
                                   std::to_string(i) + "]: names no palette colour \"" + key +
                                   "\"; the first colour is shown");
            // key refers into saveData, so the choice goes out with the next save. A default
            // outside the palette gives way to the palette key of the colour the surface already
            // shows.
            key = so->FindMat(def) ? def : so->FindMatKey(room->SlotColor(i));
        }
        if (const HouseMat* m = so->FindMat(key)) room->SetSlotColor(i, m->color);
    }
}

// Takes a colour, where ChangeRoomMatAndSave takes a palette key. Nothing is stored, so it suits a
// preview.
void MyRoom::ChangeRoomMat(int slot, const std::string& color) {
    if (engine::GameObject* room = RoomObject()) room->SetSlotColor(slot, color);
}

void MyRoom::ChangeRoomMatAndSave(int slot, const std::string& key) {
    const HouseControllerSo* so =
        HouseController::ins ? HouseController::ins->houseControllerSo : nullptr;
    const HouseMat* m = so ? so->FindMat(key) : nullptr;
    // An unknown key or a negative slot changes neither the house nor the room.
    if (!m || !saveData || slot < 0) return;
    // Grows the list until the slot has a place: slot 3 on a list of two makes it four long.
    if (saveData->RoomMatsKey.size() <= static_cast<std::size_t>(slot))
        saveData->RoomMatsKey.resize(static_cast<std::size_t>(slot) + 1);
    saveData->RoomMatsKey[static_cast<std::size_t>(slot)] = key;
    ChangeRoomMat(slot, m->color);
}

std::vector<std::string> MyRoom::CurrentColors() const {
    std::vector<std::string> out;
    if (engine::GameObject* room = RoomObject())
        for (int i = 0; i < room->SlotCount(); ++i) out.push_back(room->SlotColor(i));
    return out;
}

void MyRoom::DecreaseCleanByHour(int hours) {
    if (!saveData) return;
    // Hour by hour, because the bonus follows the cleanliness: three hours from 50 add the bonuses
    // at 49, 48 and 47.
    for (int i = 0; i < hours; ++i) {
        saveData->SetRoomClean(-1);
        HouseAddProperty(&PropertyController::Clean, saveData->cleanBonus);
    }
}

void MyRoom::ComfortForTirePerHour(int hours) {
    const HouseControllerSo* so =
        HouseController::ins ? HouseController::ins->houseControllerSo : nullptr;
    if (!saveData || !so) return;
    const double per = std::trunc(static_cast<double>(
        so->comfortableForTire.Evaluate(static_cast<float>(saveData->comfortableValue))));
    // Comfort is read once for all the hours, and its value is cut before multiplying: 2.6 over 3
    // hours takes 6 off Tire, not 7.
    HouseAddProperty(&PropertyController::Tire, -static_cast<long long>(hours) * ClampToInt(per));
}

// step picks an entry of roomCleanValue: with gains 5 and 10, step 1 adds 10. A step outside the
// list does nothing.
void MyRoom::CleanRoom(int step) {
    if (!saveData || !housedata || step < 0 ||
        step >= static_cast<int>(housedata->roomCleanValue.size()))
        return;
    saveData->SetRoomClean(housedata->roomCleanValue[static_cast<std::size_t>(step)]);
}

void MyRoom::KickOut() {
    ChangeScene* exit = TheScene::ins ? TheScene::ins->ExitChange() : nullptr;
    // PayRent still marks the home vacant after this; only the avatar stays where it is.
    if (!exit) {
        engine::Log::Error("the room " + (housedata ? housedata->ID : std::string()) +
                           " has no way out for an eviction");
        return;
    }
    exit->LoadTransation();
}

// ---- dirtying objects ----

void RoomCleanEvent::Start() {
    // The room is looked up at each tick and not remembered, so outside a home the tick does
    // nothing.
    hourly_ = TickOrder::Hourly(HourlyWork::houseCleanliness).Add([this](int h) {
        if (!MyRoom::ins || !MyRoom::ins->saveData) return;
        // All the hours go in at once: 2 hours at -3 make one change of -6. The player's own Clean
        // is not touched here.
        MyRoom::ins->saveData->SetRoomClean(
            ClampToInt(static_cast<long long>(h) * static_cast<long long>(cleanVal)));
    });
}

void RoomCleanEvent::OnDestroy() {
    // The callback holds this and must not outlive the object.
    hourly_.Reset();
}

}  // namespace lifesim
