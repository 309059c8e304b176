// The small vocabulary that authored records use to name a value part, a property kind and a
// comparison, with the readers that accept either the member name or its number.
#pragma once

#include <optional>
#include <string_view>

#include "engine/Json.h"

namespace lifesim {

// Which part of a property an effect changes.
enum class BaseDataValueEnum {
    当前值 = 0,
    基础值 = 1,
    额外值 = 2,
    总值百分比 = 3,
    基础值收益率 = 4,
    最大值 = 5,
    最小值 = 6,
};

enum class PropertyTypeEnum {
    属性 = 0,
    疾病 = 1,
};

// Comparison of a left value a with a right value b.
enum class MyMathSymbol {
    greater = 0,
    less = 1,
    greaterEqual = 2,
    lessEqual = 3,
    equal = 4,
};

const char* BaseDataValueName(BaseDataValueEnum v);
const char* PropertyTypeName(PropertyTypeEnum v);
const char* MyMathSymbolName(MyMathSymbol v);

// Authored enums are written as the member name or its number; anything else is refused.
std::optional<BaseDataValueEnum> ParseBaseDataValue(const engine::Json& v);
std::optional<PropertyTypeEnum> ParsePropertyType(const engine::Json& v);
std::optional<MyMathSymbol> ParseMyMathSymbol(const engine::Json& v);
std::optional<BaseDataValueEnum> ParseBaseDataValueText(std::string_view text);

// Whether a change to this part recomputes the final value (and so raises change events).
bool PartRecomputes(BaseDataValueEnum part);

}  // namespace lifesim
