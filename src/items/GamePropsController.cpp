// Owned records: adding, moving, finding, use intervals, loading and saving "/PropsController.kvs".
#include "items/GamePropsController.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

#include "behaviours/BehaviorData.h"
#include "clothing/ClothData.h"
#include "clothing/PlayerClothSO.h"
#include "core/GameTime.h"
#include "core/MyMath.h"
#include "core/TickOrder.h"
#include "engine/Kvs.h"
#include "engine/Log.h"
#include "items/BagComponents.h"
#include "items/BagPanel.h"
#include "items/ItemData.h"
#include "save/KvsOperation.h"
#include "world/PlayerMoveWays.h"

namespace lifesim {

// Keeps one flat list of owned records, shared by all bags; the storage name inside a record says
// where it lies, so finding a bag's contents means filtering the list. New units run through
// Prepare, which fills the save part, then AddPrepared, which merges or hands over to Attach.
// EnsureStarted loads the list before it builds the player's bag, and from then on a minute tick
// ages the use intervals. Save writes both lists back in their current order. The list and the bag
// are static, so OnDestroy has to empty them for the next controller.
GamePropsController* GamePropsController::ins = nullptr;
std::vector<std::shared_ptr<GamePropsBase>> GamePropsController::allOwnedProps;
std::unique_ptr<MyPlayerBag> GamePropsController::defaultPlayerBag;
BagFunction GamePropsController::CurrentBagStatus = BagFunction::使用;

namespace {

// Raised before use, so the first record gets 1. It is not reset in OnDestroy and not stored with
// the records: a load hands out new numbers, and a number from an earlier controller does not come
// back for another record.
std::uint32_t g_lastSerial = 0;

// A null bag maps to the storage name of the player's bag, so units added without a bag still turn
// up in FindPropsInPlayerBag and BagCount. The default is static because a reference is returned;
// otherwise the reference points into the bag itself.
const std::string& StorageOf(const MyBag* bag) {
    static const std::string kDefault = GamePropsController::DefaltbagStoragePlace;
    return bag ? bag->ThisBagNameForStoragePos : kDefault;
}

// Sets the fields shared by plain and clothes records to those of a fresh unit. Callers that carry
// something over, as MoveItem does with the timers, must write it after this call or it is
// overwritten.
void Prepare(GamePropsSaveData& s, const GamePropsDataBase* kind, int count,
             const std::string& storage) {
    s.ID = kind->ID;
    s.qualityPeriodValue = kind->qualityPeriodInitialValue;
    s.qualityPeriodTimer = 0;
    s.count = count;
    s.storage = storage;
    s.ifVehicleLoaded = false;
    s.IntervalTimer = -1;
}

// The pointer test is the quick way out; the ID test also matches when two definition objects
// carry the same ID.
bool SameKind(const GamePropsBase& rec, const GamePropsDataBase* kind) {
    return rec.data == kind || rec.data->ID == kind->ID;
}

// Makes the run-time record and puts it into the owned list and the bag's load.
std::shared_ptr<GamePropsBase> Attach(const GamePropsDataBase* kind,
                                      std::unique_ptr<GamePropsSaveData> save, MyBag* bag) {
    auto rec = std::make_shared<GamePropsBase>(kind, std::move(save));
    rec->serial = ++g_lastSerial;
    rec->ListenQualityPeriod();
    GamePropsController::allOwnedProps.push_back(rec);
    // Without a bag the record is still owned and can be found, but no bag is told of its weight.
    if (bag) {
        bag->SetBagStorage(rec->TotalWeight());
        bag->Follow(*rec);
    }
    return rec;
}

// Adds a prepared record the way new units are added: a stackable kind merges into the bag's
// record of that kind. Answers the record that holds the units.
std::shared_ptr<GamePropsBase> AddPrepared(const GamePropsDataBase* kind,
                                           std::unique_ptr<GamePropsSaveData> save, MyBag* bag) {
    // On a merge only the count of the prepared save is used. Its quality value and timers are
    // thrown away with it, so the joined units take on those of the record already there. The
    // first matching record in list order wins.
    if (kind->ifCanOverlap) {
        for (const auto& rec : GamePropsController::allOwnedProps) {
            if (SameKind(*rec, kind) && rec->saveData->storage == save->storage) {
                // The loop variable refers to a slot of the vector. An own pointer keeps the
                // record valid for the return even if the owned list changes during SetCount.
                auto keep = rec;
                // SetCount takes a signed change, not a new total: adding 3 to a record of 5 makes
                // 8, and MoveItem passes a negative number to take units away.
                keep->SetCount(save->count);
                return keep;
            }
        }
    }
    return Attach(kind, std::move(save), bag);
}

// The stored intervals entry at `e` as (propID, timer), or nothing when it is not one.
bool StoredInterval(const engine::Json& e) {
    // For anything but an object both iterators are placeholders; the test below asks is_object
    // first and compares with end before it dereferences. The range check lets the load narrow the
    // timer to int without losing digits.
    auto id = e.is_object() ? e.find("propID") : e.end();
    auto timer = e.is_object() ? e.find("timer") : e.end();
    return e.is_object() && id != e.end() && id->is_string() && timer != e.end() &&
           timer->is_number_integer() && std::in_range<int>(timer->get<long long>());
}

// Damage to the stored lists that loading would drop: the same lines the load reports.
void NoteStoredPropsDamage(const engine::KvsFile& file, const char* propKey,
                           const char* intervalKey) {
    // A missing list is not damage, as a file without records simply has none. Unknown item kinds
    // and mismatched clothes records are not noted here either; the load writes those to the log
    // instead.
    if (const engine::Json* list = file.Find(propKey)) {
        if (!list->is_array()) {
            file.NoteDamage("", "\"prop\" is not a list; no owned items were loaded");
        } else {
            for (std::size_t i = 0; i < list->size(); ++i) {
                std::string at = "prop[" + std::to_string(i) + "]";
                std::string problem;
                // Parsed only to learn the problem text; the record built here is discarded and
                // the load parses the entry again.
                auto save = SaveDataFromJson((*list)[i], problem);
                if (!save)
                    file.NoteDamage(at, problem + "; the record is dropped");
                else if (save->count <= 0)
                    file.NoteDamage(at, "count " + std::to_string(save->count) +
                                            " holds nothing; the record is dropped");
            }
        }
    }
    if (const engine::Json* list = file.Find(intervalKey)) {
        if (!list->is_array()) {
            file.NoteDamage("", "\"intevals\" is not a list; no use intervals were loaded");
        } else {
            for (std::size_t i = 0; i < list->size(); ++i)
                if (!StoredInterval((*list)[i]))
                    file.NoteDamage("intevals[" + std::to_string(i) + "]",
                                    "not a use interval; it is dropped");
        }
    }
}

}  // namespace

GamePropsController::GamePropsController() = default;

GamePropsController::~GamePropsController() = default;

const GamePropsDataBase* GamePropsController::FindPropData(std::string_view id) {
    // Without a catalogue each ID is unknown, so callers handle both cases with the same null
    // check.
    return ItemGlobalData::ins ? ItemGlobalData::ins->Find(id) : nullptr;
}

void GamePropsController::AddItem(const GamePropsDataBase* propData, int count, MyBag* targetBag) {
    if (!propData || count <= 0) return;
    const std::string& storage = StorageOf(targetBag);
    // A stackable kind needs one record for the whole count. Otherwise each unit gets its own: 3
    // units become three records of count 1, each with its own serial and quality timer.
    if (propData->ifCanOverlap) {
        std::unique_ptr<GamePropsSaveData> save;
        // The class of the save decides how the record is written. A garment held in a plain save
        // would be stored without its clothes mark and dropped at the next load.
        if (propData->IsCloth())
            save = std::make_unique<ClothPropsSaveData>();
        else
            save = std::make_unique<GamePropsSaveData>();
        Prepare(*save, propData, count, storage);
        AddPrepared(propData, std::move(save), targetBag);
        return;
    }
    for (int i = 0; i < count; ++i) {
        std::unique_ptr<GamePropsSaveData> save;
        if (propData->IsCloth())
            save = std::make_unique<ClothPropsSaveData>();
        else
            save = std::make_unique<GamePropsSaveData>();
        Prepare(*save, propData, 1, storage);
        Attach(propData, std::move(save), targetBag);
    }
}

std::shared_ptr<GamePropsBase> GamePropsController::AddItem(const GamePropsDataBase* propData,
                                                            MyBag* targetBag,
                                                            const std::vector<std::string>& mats) {
    if (!propData) return nullptr;
    auto save = std::make_unique<ClothPropsSaveData>();
    Prepare(*save, propData, 1, StorageOf(targetBag));
    save->mats = mats;
    // Must follow the assignment of mats, since the IDs have to be in place before they are turned
    // into materials.
    save->SetMat();
    if (!propData->IsCloth()) {
        // Not a garment after all: a plain unit without colours.
        auto plain = std::make_unique<GamePropsSaveData>();
        Prepare(*plain, propData, 1, StorageOf(targetBag));
        return AddPrepared(propData, std::move(plain), targetBag);
    }
    return AddPrepared(propData, std::move(save), targetBag);
}

void GamePropsController::MoveItem(const std::shared_ptr<GamePropsBase>& storeProp, int count,
                                   MyBag& fromBag, MyBag& targetBag) {
    // A worn garment stays on the body; bags refuse to move it, and so does this.
    if (!storeProp || count <= 0 || storeProp->Count() <= 0 || storeProp->GetIfMakeUp()) return;
    auto keep = storeProp;  // the source may leave the owned list below
    // Both references stay valid through the move because keep holds the record, even when the
    // last line empties it.
    const GamePropsDataBase* kind = keep->data;
    const GamePropsSaveData& old = *keep->saveData;
    // The cap keeps the source from going below zero: asking for 8 out of a stack of 5 moves 5. A
    // kind that does not stack moves one unit whatever count says.
    int moved = kind->ifCanOverlap ? std::min(count, old.count) : 1;
    // Only the colours travel with a garment. Its quality period starts again at the kind's
    // initial value, and there is no worn state to carry because worn garments were turned away
    // above.
    if (const ClothPropsSaveData* oldCloth = keep->ClothSave()) {
        auto save = std::make_unique<ClothPropsSaveData>();
        Prepare(*save, kind, 1, targetBag.ThisBagNameForStoragePos);
        save->mats = oldCloth->mats;
        save->SetMat();
        AddPrepared(kind, std::move(save), &targetBag);
    } else {
        auto save = std::make_unique<GamePropsSaveData>();
        Prepare(*save, kind, moved, targetBag.ThisBagNameForStoragePos);
        // The ratio is target over source, so 10 hours going from rate 1 to rate 2 become 20. The
        // clamp to two thousand million either way keeps the float inside the int range before it
        // is cast. The result counts only if the units form a new record; a merge keeps the value
        // already there.
        if (kind->ifHaveQualityPeriod) {
            // Single precision and truncation on purpose: 7 hours from rate 3 to rate 2 give 4.
            float ratio = static_cast<float>(targetBag.QualityPeriodRate()) /
                          static_cast<float>(fromBag.QualityPeriodRate());
            float scaled = static_cast<float>(old.qualityPeriodValue) * ratio;
            save->qualityPeriodValue =
                ClampToInt(static_cast<long long>(std::trunc(std::clamp(scaled, -2.0e9f, 2.0e9f))));
        } else {
            // A kind that does not spoil keeps its initial value wherever it lies.
            save->qualityPeriodValue = old.qualityPeriodValue;
        }
        // The part of the current period that has already run is carried along, so moving an item
        // back and forth does not restart its timers.
        save->qualityPeriodTimer = old.qualityPeriodTimer;
        save->IntervalTimer = old.IntervalTimer;
        AddPrepared(kind, std::move(save), &targetBag);
    }
    // Comes last because the copy above reads from the source. If source and target are the same
    // stack, it first gains and then loses the same units and ends unchanged.
    keep->SetCount(-moved);
}

std::vector<std::shared_ptr<GamePropsBase>> GamePropsController::FindProps(std::string_view id,
                                                                           std::string_view bag) {
    std::vector<std::shared_ptr<GamePropsBase>> out;
    // No test for spoilage and no sorting here: spoiled records are included, in order of
    // creation. The overload that takes a kind does both.
    for (const auto& rec : allOwnedProps)
        if (rec->data->ID == id && rec->saveData->storage == bag) out.push_back(rec);
    return out;
}

std::vector<std::shared_ptr<GamePropsBase>> GamePropsController::FindProps(
    const GamePropsDataBase* data, std::string_view storagePos) {
    std::vector<std::shared_ptr<GamePropsBase>> out;
    if (!data) return out;
    // A quality value of 0 or less excludes a record even if its kind does not spoil, so such a
    // kind needs a positive initial value to be found this way.
    for (const auto& rec : allOwnedProps)
        if (SameKind(*rec, data) && rec->saveData->storage == storagePos &&
            rec->saveData->qualityPeriodValue > 0)
            out.push_back(rec);
    // Stable, so equal values stay in order of creation: values 5, 2, 5 come out as 2, then the
    // older 5, then the newer one.
    std::stable_sort(out.begin(), out.end(), [](const auto& a, const auto& b) {
        return a->saveData->qualityPeriodValue < b->saveData->qualityPeriodValue;
    });
    return out;
}

std::vector<std::shared_ptr<GamePropsBase>> GamePropsController::FindPropsInPlayerBag(
    const GamePropsDataBase* data) {
    return FindProps(data, DefaltbagStoragePlace);
}

std::shared_ptr<GamePropsBase> GamePropsController::FindProp(const GamePropsDataBase* data,
                                                             std::string_view storagePos) {
    if (!data) return nullptr;
    for (const auto& rec : allOwnedProps)
        if (SameKind(*rec, data) && rec->saveData->storage == storagePos) return rec;
    return nullptr;
}

std::shared_ptr<GamePropsBase> GamePropsController::FindPropInPlayerBag(
    const GamePropsDataBase* data) {
    return FindProp(data, DefaltbagStoragePlace);
}

// The pointer leads into the vector. Starting a new interval or ending one can move the entries,
// so use it at once and do not keep it.
GamePropsController::PropUseInterval* GamePropsController::FindIntervalProp(std::string_view id) {
    if (!ins) return nullptr;
    for (auto& e : ins->allUseIntervalProp)
        if (e.propID == id) return &e;
    return nullptr;
}

std::shared_ptr<GamePropsBase> GamePropsController::FindBySerial(std::uint32_t serial) {
    for (const auto& rec : allOwnedProps)
        if (rec->serial == serial) return rec;
    return nullptr;
}

void GamePropsController::DeleteOwned(const GamePropsBase* prop) {
    // Compares addresses, so null or a record no longer in the list does nothing. Erasing gives up
    // the list's share of the record; a caller that goes on using it must hold a shared pointer of
    // its own.
    auto it = std::find_if(allOwnedProps.begin(), allOwnedProps.end(),
                           [prop](const auto& p) { return p.get() == prop; });
    if (it != allOwnedProps.end()) allOwnedProps.erase(it);
}

void GamePropsController::AddUseIntervalProp(const GamePropsDataBase* data) {
    if (!data) return;
    // One entry per ID: using the kind again restarts the running interval instead of adding a
    // second one.
    for (auto& e : allUseIntervalProp) {
        if (e.propID == data->ID) {
            e.timer = 0;
            return;
        }
    }
    allUseIntervalProp.push_back({data->ID, 0, data->useInterval});
}

void GamePropsController::AllUseIntervalPropEvent(int minutes) {
    // The index moves on only when nothing was erased, since erasing shifts the next entry into
    // the same place. With an interval of 30, a timer at 25 and 10 minutes passed, 35 is reached
    // and the entry goes.
    for (std::size_t i = 0; i < allUseIntervalProp.size();) {
        auto& e = allUseIntervalProp[i];
        // Added in 64 bits and then clamped, so a very large jump in time cannot overflow the int.
        e.timer = ClampToInt(static_cast<long long>(e.timer) + minutes);
        if (e.timer >= e.basicUseInterval)
            allUseIntervalProp.erase(allUseIntervalProp.begin() + static_cast<std::ptrdiff_t>(i));
        else
            ++i;
    }
}

void GamePropsController::InitialAllOwnedProps() {
    const std::string path = KvsOperation::KvsPropsControllerFile();
    KvsOperation::InitCacheFile(file_PropsController, path, [](const engine::KvsFile& f) {
        NoteStoredPropsDamage(f, propKey, allUseIntervalPropKey);
    });
    // Everything the load fills is emptied first, so a second run replaces the records, the
    // registered vehicle and the vehicle ways instead of doubling them.
    allOwnedProps.clear();
    allUseIntervalProp.clear();
    LoadedVehicle.reset();
    PlayerMoveWays::registeredVehicleWay.clear();

    if (const engine::Json* list = file_PropsController->Find(propKey)) {
        if (!list->is_array()) {
            file_PropsController->NoteDamage("",
                                             "\"prop\" is not a list; no owned items were loaded");
        } else {
            for (std::size_t i = 0; i < list->size(); ++i) {
                std::string at = path + ": prop[" + std::to_string(i) + "]";
                std::string problem;
                auto save = SaveDataFromJson((*list)[i], problem);
                if (!save) {
                    file_PropsController->NoteDamage("prop[" + std::to_string(i) + "]",
                                                     problem + "; the record is dropped");
                    continue;
                }
                // The entry itself is well formed here but the catalogue does not know it, so this
                // goes to the log and not into the file's damage notes.
                const GamePropsDataBase* kind = FindPropData(save->ID);
                if (!kind) {
                    engine::Log::Error(at + ": item kind \"" + save->ID +
                                       "\" is not defined; the record is dropped");
                    continue;
                }
                if (save->count <= 0) {
                    file_PropsController->NoteDamage("prop[" + std::to_string(i) + "]",
                                                     "count " + std::to_string(save->count) +
                                                         " holds nothing; the record is dropped");
                    continue;
                }
                bool clothRecord = dynamic_cast<ClothPropsSaveData*>(save.get()) != nullptr;
                if (kind->IsCloth() && !clothRecord) {
                    engine::Log::Error(at + ": clothes kind \"" + save->ID +
                                       "\" was stored as a plain record; the record is dropped");
                    continue;
                }
                if (!kind->IsCloth() && clothRecord) {
                    engine::Log::Error(at + ": \"" + save->ID +
                                       "\" is not a clothes kind; its colours are ignored");
                    auto plain = std::make_unique<GamePropsSaveData>();
                    // Copies only the shared part: ID, count, storage and timers survive, while
                    // the colours and the worn flag are left behind with the clothes save.
                    static_cast<GamePropsSaveData&>(*plain) = *save;
                    save = std::move(plain);
                }
                auto rec = std::make_shared<GamePropsBase>(kind, std::move(save));
                rec->serial = ++g_lastSerial;
                rec->ListenQualityPeriod();
                if (rec->saveData->ifVehicleLoaded) {
                    // Only one vehicle can be registered. The first flagged one in file order
                    // wins; a later one, or a flagged record of another type, stays owned but
                    // loses the flag, so the next save is consistent.
                    if (kind->type != PropType::vehicle || LoadedVehicle) {
                        engine::Log::Error(at + ": \"" + kind->ID +
                                           "\" cannot be the registered vehicle; it is not");
                        rec->saveData->ifVehicleLoaded = false;
                    } else {
                        LoadedVehicle = rec;
                        PlayerMoveWays::LoadVehicle(kind->PlayerMoveWayDB);
                    }
                }
                if (ClothPropsSaveData* cs = rec->ClothSave()) {
                    // Has to run before the loop, which pairs each stored ID with the material at
                    // the same index.
                    cs->SetMat();
                    for (std::size_t m = 0; m < cs->mats.size(); ++m)
                        if (!cs->GetMaterials()[m])
                            engine::Log::Error(at + ": colour \"" + cs->mats[m] +
                                               "\" is not defined; the garment keeps its own");
                    if (cs->ifMakeUp) {
                        const auto* cd = rec->ClothData();
                        auto* slot = PlayerCloth::MakeUped(cd->cType);
                        if (slot && *slot) {
                            // Two worn garments in one slot: keep the first, take the later off
                            // so the charm matches what is worn.
                            engine::Log::Error(at + ": a second garment is worn in slot " +
                                               ClothTypeName(cd->cType) + "; it is taken off");
                            rec->SetMakeUp(false);
                        } else {
                            PlayerCloth::InitialProps(rec, cd->cType);
                        }
                    }
                }
                allOwnedProps.push_back(rec);
            }
        }
    }

    if (const engine::Json* list = file_PropsController->Find(allUseIntervalPropKey)) {
        if (!list->is_array()) {
            file_PropsController->NoteDamage(
                "", "\"intevals\" is not a list; no use intervals were loaded");
        } else {
            for (std::size_t i = 0; i < list->size(); ++i) {
                const engine::Json& e = (*list)[i];
                if (!StoredInterval(e)) {
                    file_PropsController->NoteDamage("intevals[" + std::to_string(i) + "]",
                                                     "not a use interval; it is dropped");
                    continue;
                }
                PropUseInterval piu;
                piu.propID = e["propID"].get<std::string>();
                piu.timer = static_cast<int>(e["timer"].get<long long>());
                // The length comes from the catalogue, so a changed useInterval applies to running
                // intervals as well. An ID that is no longer known keeps 0, and its entry normally
                // ends at the next tick.
                if (const auto* kind = FindPropData(piu.propID))
                    piu.basicUseInterval = kind->useInterval;
                allUseIntervalProp.push_back(std::move(piu));
            }
        }
    }

    // The callback holds a bare pointer to this controller, so the subscription must not outlive
    // it; OnDestroy resets it.
    minuteSub_ = TickOrder::Minute(MinuteWork::itemUseIntervals).Add([this](int minutes) {
        AllUseIntervalPropEvent(minutes);
    });
}

bool GamePropsController::Save() {
    const std::string path = KvsOperation::KvsPropsControllerFile();
    // The same call as in the load but without the damage check; the file object has to exist
    // before SaveJson is used on it.
    KvsOperation::InitCacheFile(file_PropsController, path);
    engine::Json list = engine::Json::array();
    // Written in list order, so the order of creation that FindProp and UseOneFromBag depend on
    // survives a save and load.
    for (const auto& rec : allOwnedProps) list.push_back(SaveDataToJson(*rec->saveData));
    file_PropsController->SaveJson(propKey, std::move(list));
    engine::Json intervals = engine::Json::array();
    for (const auto& e : allUseIntervalProp)
        intervals.push_back({{"propID", e.propID}, {"timer", e.timer}});
    file_PropsController->SaveJson(allUseIntervalPropKey, std::move(intervals));
    return KvsOperation::Save(file_PropsController, path);
}

void GamePropsController::RemoveLoadedVehicle() {
    // Through the record, so no record is left flagged as registered.
    if (auto v = LoadedVehicle) v->UnLoadVehicle();
    LoadedVehicle.reset();
}

void GamePropsController::GiveNewGameProps(PlayerGender gender) {
    const ItemGlobalData* d = ItemGlobalData::ins;
    if (!d) {
        engine::Log::Error("GiveNewGameProps: the item data is not loaded");
        return;
    }
    // Null until EnsureStarted has run. The items would then still get the player's bag as
    // storage, but no bag would take account of them.
    MyBag* bag = defaultPlayerBag.get();
    // A gender already on record is left as it is; the argument still chooses the outfit below.
    if (!PlayerCloth::clothSave) PlayerCloth::RecordGender(gender);
    const auto& so = d->playerClothSO;
    const auto& ini = so.Initial(gender);
    const std::pair<const GamePropsClothDataBase*, const std::vector<const ClothMaterial*>*>
        outfit[] = {{ini.HairGo, &ini.mat_hair},
                    {ini.TopGo, &ini.mat_top},
                    {ini.BottomGo, &ini.mat_bottom},
                    {ini.ShoeGo, &ini.mat_Shoe}};
    for (const auto& [kind, mats] : outfit) {
        // An outfit may leave a slot without a garment; that slot is skipped.
        if (!kind) continue;
        auto rec = AddItem(kind, bag, PlayerClothSO::FindAllMatID(so.AllClothMats, *mats));
        PlayerCloth::Wear(rec);
    }
    for (const auto& sp : d->startingProps) AddItem(sp.data, sp.count, bag);
}

int GamePropsController::BagCount(const std::string& id) {
    // Summed in 64 bits and capped at the int maximum; negative counts add nothing. Spoiled units
    // are counted too, because the search by ID does not filter them.
    long long n = 0;
    for (const auto& p : FindProps(id, DefaltbagStoragePlace)) n += std::max(0, p->saveData->count);
    return static_cast<int>(std::min<long long>(n, std::numeric_limits<int>::max()));
}

bool GamePropsController::UseOneFromBag(const std::string& id) {
    // Takes the oldest record that still has units, not the one closest to spoiling. The loop runs
    // over a separate list of shared pointers, so the used record may leave the owned list during
    // the call.
    for (const auto& p : FindProps(id, DefaltbagStoragePlace)) {
        if (p->saveData->count <= 0) continue;
        p->UsedAfterBehavior();
        return true;
    }
    return false;
}

void GamePropsController::Awake() {
    // The running game sets ins to the controller it creates; any other copy does nothing.
    if (ins) return;
    // This flag gates both EnsureStarted and OnDestroy, so a copy that returned above neither
    // loads the file nor empties the static lists of the running controller.
    registered_ = true;
}

void GamePropsController::Start() {
    EnsureStarted();
}

void GamePropsController::EnsureStarted() {
    if (!registered_ || startedUp_) return;
    // Set before the work begins, so a call that comes back in during start-up returns at once.
    startedUp_ = true;
    // Without item data (a core-only game) nothing can be owned; the bag keeps its defaults.
    if (ItemGlobalData::ins)
        defaultBagSo = ItemGlobalData::ins->playerBagSo;
    else
        engine::Log::Info("GamePropsController: no item data is loaded; the bag holds nothing");
    InitialAllOwnedProps();
    // The bag is given the address of a member of this controller, so defaultBagSo must have its
    // final values by now and the bag must go before the controller does, as OnDestroy arranges.
    defaultPlayerBag = std::make_unique<MyPlayerBag>(DefaltbagStoragePlace,
                                                     defaultBagSo.basicStorageLimit, &defaultBagSo);
    // The player's bag panel lives as long as the controller, under its object.
    if (!PlayerBag::ins) PlayerBag::Create(gameObject());
}

void GamePropsController::OnDestroy() {
    if (!registered_) return;
    registered_ = false;
    // The tick is cut off first, so it cannot run over lists that are being emptied. Nothing is
    // written here: changes since the last Save are lost.
    minuteSub_.Reset();
    PlayerCloth::ClearWorn();
    LoadedVehicle.reset();
    defaultPlayerBag.reset();
    allOwnedProps.clear();
    allUseIntervalProp.clear();
    CurrentOpenInventory = nullptr;
    CurrentOpenBag = nullptr;
    CurrentBagStatus = BagFunction::使用;
    PickUpProp::Forget();
}

}  // namespace lifesim
