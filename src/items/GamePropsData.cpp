// Item type names and the save-file form of owned records.
#include "items/GamePropsData.h"

#include <limits>

#include "clothing/ClothData.h"

namespace lifesim {

namespace {
// Translates item types to and from text, and owned records to and from JSON. One table serves
// both directions for the types. For records, SaveDataToJson marks clothes with a "saveType"
// entry, and SaveDataFromJson uses that mark to choose which class to build before the small Read
// helpers fill it field by field. The first field that fails ends the reading with null and a
// problem text, which the caller reports.
struct TypeName {
    PropType type;
    const char* name;
};
// A type without a row here prints as "?" and cannot be parsed, neither by name nor by number.
constexpr TypeName kTypes[] = {
    {PropType::none, "none"},   {PropType::ingredient, "ingredient"},
    {PropType::food, "food"},   {PropType::medicine, "medicine"},
    {PropType::other, "other"}, {PropType::vehicle, "vehicle"},
    {PropType::cloth, "cloth"},
};
}  // namespace

const char* PropTypeName(PropType t) {
    for (const auto& e : kTypes)
        if (e.type == t) return e.name;
    return "?";
}

std::optional<PropType> ParsePropType(const engine::Json& v) {
    if (v.is_string()) {
        for (const auto& e : kTypes)
            if (v.get<std::string>() == e.name) return e.type;
        return std::nullopt;
    }
    // The number is looked up in the table instead of being cast, so a value that matches no type
    // gives nothing rather than an invalid enum.
    if (v.is_number_integer()) {
        long long n = v.get<long long>();
        for (const auto& e : kTypes)
            if (static_cast<long long>(e.type) == n) return e.type;
    }
    return std::nullopt;
}

engine::Json SaveDataToJson(const GamePropsSaveData& s) {
    engine::Json j = {
        {"ID", s.ID},
        {"qualityPeriodValue", s.qualityPeriodValue},
        {"qualityPeriodTimer", s.qualityPeriodTimer},
        {"count", s.count},
        {"storage", s.storage},
        {"ifVehicleLoaded", s.ifVehicleLoaded},
        {"IntervalTimer", s.IntervalTimer},
    };
    // The object's real class decides, not a field. Plain records get no "saveType" at all, and
    // the reader takes its absence to mean plain.
    if (const auto* c = dynamic_cast<const ClothPropsSaveData*>(&s)) {
        j["saveType"] = "cloth";
        j["mats"] = c->mats;
        j["ifMakeUp"] = c->ifMakeUp;
    }
    return j;
}

namespace {

// On failure the target keeps its old value and problem gets the reason. A number written with a
// fraction, even 2.0, is refused.
bool ReadInt(const engine::Json& j, const char* key, int& out, std::string& problem) {
    auto it = j.find(key);
    if (it == j.end()) {
        problem = std::string("\"") + key + "\" is missing";
        return false;
    }
    if (!it->is_number_integer()) {
        problem = std::string("\"") + key + "\" is not a whole number";
        return false;
    }
    // Read in 64 bits first, so that 3000000000 is reported as out of range instead of wrapping to
    // a negative int.
    long long v = it->get<long long>();
    if (v < std::numeric_limits<int>::min() || v > std::numeric_limits<int>::max()) {
        problem = std::string("\"") + key + "\" is out of range";
        return false;
    }
    out = static_cast<int>(v);
    return true;
}

bool ReadString(const engine::Json& j, const char* key, std::string& out, std::string& problem) {
    auto it = j.find(key);
    if (it == j.end() || !it->is_string()) {
        problem = std::string("\"") + key + "\" is missing or not a text";
        return false;
    }
    out = it->get<std::string>();
    return true;
}

bool ReadBool(const engine::Json& j, const char* key, bool& out, std::string& problem) {
    auto it = j.find(key);
    // Counts as success and leaves the default of the save class in place.
    if (it == j.end()) return true;  // older records may lack the flags
    if (!it->is_boolean()) {
        problem = std::string("\"") + key + "\" is not true or false";
        return false;
    }
    out = it->get<bool>();
    return true;
}

}  // namespace

// Checks only the form of the entry. Whether the kind exists and the count is above zero is for
// the controller to decide.
std::unique_ptr<GamePropsSaveData> SaveDataFromJson(const engine::Json& j, std::string& problem) {
    if (!j.is_object()) {
        problem = "not an object";
        return nullptr;
    }
    std::unique_ptr<GamePropsSaveData> out;
    ClothPropsSaveData* cloth = nullptr;
    auto type = j.find("saveType");
    if (type == j.end()) {
        out = std::make_unique<GamePropsSaveData>();
    } else if (type->is_string() && type->get<std::string>() == "cloth") {
        auto c = std::make_unique<ClothPropsSaveData>();
        // Taken before the move; out then owns the same object, so the pointer stays valid for the
        // clothes fields below.
        cloth = c.get();
        out = std::move(c);
    } else {
        problem = "\"saveType\" is not \"cloth\"";
        return nullptr;
    }
    if (!ReadString(j, "ID", out->ID, problem)) return nullptr;
    if (!ReadInt(j, "qualityPeriodValue", out->qualityPeriodValue, problem)) return nullptr;
    if (!ReadInt(j, "qualityPeriodTimer", out->qualityPeriodTimer, problem)) return nullptr;
    if (!ReadInt(j, "count", out->count, problem)) return nullptr;
    if (!ReadString(j, "storage", out->storage, problem)) return nullptr;
    if (!ReadBool(j, "ifVehicleLoaded", out->ifVehicleLoaded, problem)) return nullptr;
    // ReadInt treats a missing key as an error, so the test for the key comes first to make this
    // field optional.
    if (j.contains("IntervalTimer") && !ReadInt(j, "IntervalTimer", out->IntervalTimer, problem))
        return nullptr;
    if (cloth) {
        auto m = j.find("mats");
        if (m == j.end() || !m->is_array()) {
            problem = "\"mats\" is missing or not a list";
            return nullptr;
        }
        // One wrong entry rejects the whole record. Skipping it would shift the later IDs, and
        // materials are matched to them by position.
        for (const auto& e : *m) {
            if (!e.is_string()) {
                problem = "\"mats\" holds something other than texts";
                return nullptr;
            }
            cloth->mats.push_back(e.get<std::string>());
        }
        if (!ReadBool(j, "ifMakeUp", cloth->ifMakeUp, problem)) return nullptr;
    }
    return out;
}

}  // namespace lifesim
