// Owner of everything the character owns: the owned records of every bag, the use intervals,
// the registered vehicle, and their save file "/PropsController.kvs". A component on a
// game-lifetime object, reached through `ins`.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Object.h"
#include "items/GamePropsBase.h"
#include "items/MyBag.h"

namespace engine {
class KvsFile;
}

namespace lifesim {

enum class PlayerGender : int;

class MyBagBase;

// The bag mode; the member names are the bag's button captions.
enum class BagFunction : int { 回收 = 0, 储存 = 1, 取回 = 2, 使用 = 3 };

class GamePropsController : public engine::Component {
public:
    static GamePropsController* ins;
    // Every owned record of every bag, in order of creation.
    static std::vector<std::shared_ptr<GamePropsBase>> allOwnedProps;
    static std::unique_ptr<MyPlayerBag> defaultPlayerBag;
    static BagFunction CurrentBagStatus;

    static constexpr const char* propKey = "prop";
    static constexpr const char* allUseIntervalPropKey = "intevals";
    static constexpr const char* DefaltbagStoragePlace = "Bag";

    struct PropUseInterval {
        std::string propID;
        int timer = 0;             // game minutes since the last use
        int basicUseInterval = 0;  // the kind's useInterval; not stored
    };
    std::vector<PropUseInterval> allUseIntervalProp;
    std::shared_ptr<GamePropsBase> LoadedVehicle;
    MyBagBase* CurrentOpenInventory = nullptr;
    MyBagBase* CurrentOpenBag = nullptr;
    BagSo defaultBagSo{1500, 1};  // replaced by the authored record at start
    std::unique_ptr<engine::KvsFile> file_PropsController;

    GamePropsController();
    ~GamePropsController() override;

    // The kind with that ID in the catalogue, or null.
    static const GamePropsDataBase* FindPropData(std::string_view id);

    // Adds `count` units of a kind to a bag (null: to no bag account). The weight limit is the
    // caller's to check.
    static void AddItem(const GamePropsDataBase* propData, int count, MyBag* targetBag);
    // Adds one garment with those material IDs; returns its record.
    static std::shared_ptr<GamePropsBase> AddItem(const GamePropsDataBase* propData,
                                                  MyBag* targetBag,
                                                  const std::vector<std::string>& mats);
    // Moves `count` units of one record from one bag to another; perishables keep longer or
    // shorter by the ratio of the two bags' quality-period rates.
    static void MoveItem(const std::shared_ptr<GamePropsBase>& storeProp, int count, MyBag& fromBag,
                         MyBag& targetBag);
    static std::vector<std::shared_ptr<GamePropsBase>> FindProps(std::string_view id,
                                                                 std::string_view bag);
    // The unspoiled records of a kind in a storage, closest to spoiling first.
    static std::vector<std::shared_ptr<GamePropsBase>> FindProps(const GamePropsDataBase* data,
                                                                 std::string_view storagePos);
    static std::vector<std::shared_ptr<GamePropsBase>> FindPropsInPlayerBag(
        const GamePropsDataBase* data);
    // The first record of a kind in a storage, spoiled or not.
    static std::shared_ptr<GamePropsBase> FindProp(const GamePropsDataBase* data,
                                                   std::string_view storagePos);
    static std::shared_ptr<GamePropsBase> FindPropInPlayerBag(const GamePropsDataBase* data);
    static PropUseInterval* FindIntervalProp(std::string_view id);
    // The record with that console number, or null.
    static std::shared_ptr<GamePropsBase> FindBySerial(std::uint32_t serial);

    void AddUseIntervalProp(const GamePropsDataBase* data);
    void AllUseIntervalPropEvent(int minutes);
    void DeleteProp(const GamePropsBase* prop) { DeleteOwned(prop); }
    // Takes a record out of the owned list (whether or not a controller exists).
    static void DeleteOwned(const GamePropsBase* prop);
    void InitialAllOwnedProps();
    // Writes the records and the intervals and flushes the file. True when written.
    bool Save();
    void RemoveLoadedVehicle();

    // The starting outfit of `gender` (owned and worn) and the starting items of a new game,
    // all in the player's bag.
    static void GiveNewGameProps(PlayerGender gender);
    // Units of a kind in the player's bag, and using one of them (false when there is none).
    static int BagCount(const std::string& id);
    static bool UseOneFromBag(const std::string& id);

    // Runs the start-up once (the engine's Start calls it too; later calls do nothing).
    void EnsureStarted();

    void Awake() override;
    void Start() override;
    void OnDestroy() override;

private:
    bool registered_ = false;
    bool startedUp_ = false;
    engine::Subscription minuteSub_;
};

}  // namespace lifesim
