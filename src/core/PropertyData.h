// Authored records that name a character value, and the small records other data uses to point
// at a property with an amount or a condition. Records refer to properties by ID in JSON; the
// pointers are filled when the global data resolves its links.
#pragma once

#include <string>
#include <vector>

#include "core/PropertyTypes.h"
#include "engine/Content.h"

namespace lifesim {

class Property;
class GlobalData;
struct BuffData;
struct PropertyDataBase;

// Base of every authored record that names a value.
struct BaseDataSo {
    std::string ID;  // also the save key of a property's value
    std::string dataName;
    std::string intro;
    std::string icon;       // a name from the client's icon set
    std::string iconColor;  // "#rrggbb"
};

// One continuous influence: the source's final value, through the curve, sets an amount on one
// part of the target.
struct BuffVal {
    std::string pId;
    PropertyDataBase* p = nullptr;
    BaseDataValueEnum valueType = BaseDataValueEnum::基础值;
    engine::Curve curve;
};

struct PropertyDataBase : BaseDataSo {
    MyMathSymbol cautionMathSym = MyMathSymbol::greater;
    int cautionLimitValue = 100;
    std::vector<std::string> propertyBuffIds;
    std::vector<BuffData*> PropertyBuff;
    bool ifPostiveValue = true;
    bool ifInitialSetting = false;
    int initialNeedPoint = 0;
    int minValue = 0;
    int maxValue = 0;
    std::vector<BuffVal> AllinfluenceP;
    PropertyTypeEnum pType = PropertyTypeEnum::属性;
    bool ifShowCaution = false;
};

// Binds a property record to the stored part a new game starts with.
struct CharacterPropertyData {
    PropertyDataBase* basicProperty = nullptr;
    int initialValue = 0;
};

// One amount per duration step of an action.
struct PComVals {
    std::string propertyId;
    PropertyDataBase* property = nullptr;
    std::vector<int> values;
};

// One condition per duration step: final value `symbol` values[step].
struct PComJudge : PComVals {
    MyMathSymbol symbol = MyMathSymbol::greaterEqual;
};

struct PropertyArr1 {
    std::string propertyId;
    PropertyDataBase* property = nullptr;
    int PropertyValue = 0;
};

struct PropertyArr4 {
    std::string propertyId;
    PropertyDataBase* property = nullptr;
    MyMathSymbol symbol = MyMathSymbol::greaterEqual;
    int value = 0;

    // Looks the live property up (when a record is set).
    void Init();
    Property* GetP() const { return p_; }
    // Initialises on first use; the check never warns.
    bool Judge();

private:
    Property* p_ = nullptr;
};

// Readers used by every record that embeds these shapes. Each reports problems at
// "file: path.field" and leaves the ID to be resolved later with ResolveProperty.
bool ReadBuffVal(const engine::Json& j, const std::string& file, const std::string& path,
                 engine::DataErrors& errors, BuffVal& out);
bool ReadPComVals(const engine::Json& j, const std::string& file, const std::string& path,
                  engine::DataErrors& errors, PComVals& out);
bool ReadPComJudge(const engine::Json& j, const std::string& file, const std::string& path,
                   engine::DataErrors& errors, PComJudge& out);
bool ReadPropertyArr1(const engine::Json& j, const std::string& file, const std::string& path,
                      engine::DataErrors& errors, PropertyArr1& out);
bool ReadPropertyArr4(const engine::Json& j, const std::string& file, const std::string& path,
                      engine::DataErrors& errors, PropertyArr4& out);

// Reads an enum field written as a member name or number; an error when present and invalid.
bool ReadSymbol(engine::JsonReader& r, std::string_view key, MyMathSymbol& out);
bool ReadValuePart(engine::JsonReader& r, std::string_view key, BaseDataValueEnum& out);

// Fills `out` from the loaded property records; an error naming both ends when unknown.
bool ResolveProperty(const GlobalData& data, const std::string& id, PropertyDataBase*& out,
                     const std::string& file, const std::string& path, engine::DataErrors& errors);

}  // namespace lifesim
