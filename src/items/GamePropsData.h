// Item kinds as authored, bag records, and the persisted owned records with their save-file
// conversion (garments and their owned records are in clothing/ClothData.h).
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Json.h"

namespace lifesim {

struct BehaviorData;
struct ClothMaterial;

// Compared for equality only; the values are powers of two for historical reasons, not flags.
enum class PropType : int {
    none = 0,
    ingredient = 1,
    food = 2,
    medicine = 4,
    other = 8,
    vehicle = 16,
    cloth = 32,
};
const char* PropTypeName(PropType t);
// Accepts the names above or their numbers.
std::optional<PropType> ParsePropType(const engine::Json& v);

// One item kind.
struct GamePropsDataBase {
    virtual ~GamePropsDataBase() = default;

    bool ifUse = true;
    std::string propName;
    std::string ID;
    PropType type = PropType::none;
    std::string propIntro1;
    std::string propIntro2;
    int weight = 0;
    bool ifHaveQualityPeriod = false;
    int qualityPeriodInitialValue = 0;  // game hours
    bool ifCanOverlap = false;
    // The action using one unit performs; null when the kind cannot be used.
    const BehaviorData* behaviorData = nullptr;
    std::string behaviorDataID;  // as authored, resolved into behaviorData
    int useInterval = 0;         // game minutes
    std::string icon;
    int price = 0;
    int soldPrice = 0;
    int buyMinCount = 1;
    int oneTimeBuyMaxCount = 10;
    // For vehicles: the ID of the movement way the vehicle gives (resolved by travel).
    std::string PlayerMoveWayDB;

    bool IsCloth() const { return type == PropType::cloth; }
    // The two description lines as every panel shows them.
    std::string Intro() const { return propIntro1 + "\n" + propIntro2; }
};

// A bag's authored record: its weight limit and how much longer perishables keep inside it.
struct BagSo {
    int basicStorageLimit = 0;
    int QualityPeriodRate = 1;
};

// One owned record as stored.
struct GamePropsSaveData {
    virtual ~GamePropsSaveData() = default;
    virtual std::unique_ptr<GamePropsSaveData> Clone() const {
        return std::make_unique<GamePropsSaveData>(*this);
    }

    std::string ID;
    int qualityPeriodValue = 0;  // game hours left; 0 is spoiled
    int qualityPeriodTimer = 0;
    int count = 0;
    std::string storage;
    bool ifVehicleLoaded = false;
    int IntervalTimer = -1;
};

// Save-file form: an object with the fields above; clothes records carry "saveType":"cloth"
// with "mats" and "ifMakeUp", so they are read back as clothes records.
engine::Json SaveDataToJson(const GamePropsSaveData& s);
// Null with `problem` set when the value is not a well-formed record.
std::unique_ptr<GamePropsSaveData> SaveDataFromJson(const engine::Json& j, std::string& problem);

}  // namespace lifesim
