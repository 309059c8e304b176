// Small number helpers shared by every subsystem: signed texts, comparisons by symbol, bounded
// normal draws and the 64-bit clamp that keeps sums of amounts inside int32.
#pragma once

#include <cstdint>
#include <limits>
#include <string>

#include "core/PropertyTypes.h"

namespace lifesim {

// Sums and products of amounts are made in 64 bits and clamped before they are stored, so a large
// delta on a value near the top never wraps around.
inline int ClampToInt(long long v) {
    if (v > std::numeric_limits<int>::max()) return std::numeric_limits<int>::max();
    if (v < std::numeric_limits<int>::min()) return std::numeric_limits<int>::min();
    return static_cast<int>(v);
}
int ClampToInt(double v);  // truncates toward zero first; NaN gives 0

class MyMath {
public:
    // An authored test of a number against `val`.
    struct Format {
        MyMathSymbol symbol = MyMathSymbol::greaterEqual;
        int val = 0;
        bool Judge(int judgeVal) const;
    };

    // "+5", "+0", "-5".
    static std::string SymbolNumber(int v);
    // "5", "-5".
    static std::string SymbolNumber2(int v);
    // ">", "<", "≥", "≤", "="; an unknown symbol shows as ">".
    static const char* ReturnSymbol(MyMathSymbol symbol);
    // Whether value_before (left) and value (right) satisfy the symbol; false when unknown.
    static bool ReturnMathSymbolCalRel(MyMathSymbol symbol, int value_before, int value);

    // A standard normal draw (polar method).
    static float NextGaussian();
    static float NextGaussian(float mean, float standard_deviation);
    // A draw of `variance` spread around `mean`, resampled until it lies between min and max.
    static float NextGaussian(float mean, float variance, float min, float max);

    // Draws tried before the bounded form gives up and clamps.
    static constexpr int kMaxBoundedDraws = 64;
};

}  // namespace lifesim
