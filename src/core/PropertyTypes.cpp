// Names and readers of the property vocabulary enums.
#include "core/PropertyTypes.h"

#include <array>
#include <charconv>
#include <string>

namespace lifesim {
namespace {

// Converts the property enums to and from their authored names. Each table is indexed by the
// enumerator's number, so its order must match the enum: "最大值" sits at index 5 and reads back as
// value 5. The three JSON parsers share ParseIndex and differ only in table and result type, and
// the text parser feeds the same path after deciding whether it was given a number or a name.
constexpr std::array<const char*, 7> kValueNames = {
    "当前值", "基础值", "额外值", "总值百分比", "基础值收益率", "最大值", "最小值"};
constexpr std::array<const char*, 2> kTypeNames = {"属性", "疾病"};
constexpr std::array<const char*, 5> kSymbolNames = {"greater", "less", "greaterEqual", "lessEqual",
                                                     "equal"};

template <std::size_t N>
std::optional<int> ParseIndex(const engine::Json& v, const std::array<const char*, N>& names) {
    if (v.is_number_integer()) {
        // Compared as long long before narrowing, so a large number such as 4294967297 is refused
        // instead of wrapping to a valid index.
        auto n = v.get<long long>();
        if (n >= 0 && n < static_cast<long long>(N)) return static_cast<int>(n);
        return std::nullopt;
    }
    if (v.is_string()) {
        const auto& s = v.get_ref<const std::string&>();
        // Names must match exactly, and digits inside a JSON string are not taken as a number.
        for (std::size_t i = 0; i < N; ++i)
            if (s == names[i]) return static_cast<int>(i);
    }
    return std::nullopt;
}

}  // namespace

const char* BaseDataValueName(BaseDataValueEnum v) {
    // A negative value becomes a huge unsigned index, so this one upper bound covers both ends and
    // yields "?".
    auto i = static_cast<std::size_t>(v);
    return i < kValueNames.size() ? kValueNames[i] : "?";
}
const char* PropertyTypeName(PropertyTypeEnum v) {
    auto i = static_cast<std::size_t>(v);
    return i < kTypeNames.size() ? kTypeNames[i] : "?";
}
const char* MyMathSymbolName(MyMathSymbol v) {
    auto i = static_cast<std::size_t>(v);
    return i < kSymbolNames.size() ? kSymbolNames[i] : "?";
}

std::optional<BaseDataValueEnum> ParseBaseDataValue(const engine::Json& v) {
    auto i = ParseIndex(v, kValueNames);
    if (!i) return std::nullopt;
    return static_cast<BaseDataValueEnum>(*i);
}
std::optional<PropertyTypeEnum> ParsePropertyType(const engine::Json& v) {
    auto i = ParseIndex(v, kTypeNames);
    if (!i) return std::nullopt;
    return static_cast<PropertyTypeEnum>(*i);
}
std::optional<MyMathSymbol> ParseMyMathSymbol(const engine::Json& v) {
    auto i = ParseIndex(v, kSymbolNames);
    if (!i) return std::nullopt;
    return static_cast<MyMathSymbol>(*i);
}

std::optional<BaseDataValueEnum> ParseBaseDataValueText(std::string_view text) {
    int n = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), n);
    // The text counts as a number only if all of it was consumed. "5" gives 最大值, "7" is out of
    // range and refused, and "5x" falls through to the name lookup, where nothing matches.
    if (ec == std::errc() && end == text.data() + text.size()) {
        return ParseBaseDataValue(engine::Json(n));
    }
    return ParseBaseDataValue(engine::Json(std::string(text)));
}

bool PartRecomputes(BaseDataValueEnum part) {
    // An enumerator not listed here answers false, as the current value, the yield rate and the
    // two limits do.
    return part == BaseDataValueEnum::基础值 || part == BaseDataValueEnum::额外值 ||
           part == BaseDataValueEnum::总值百分比;
}

}  // namespace lifesim
