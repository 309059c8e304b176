// Number helpers: signed texts, symbol comparisons and normal draws from the game's seeded source.
#include "core/MyMath.h"

#include <algorithm>
#include <cmath>

#include "engine/Random.h"

namespace lifesim {

int ClampToInt(double v) {
    if (std::isnan(v)) return 0;
    v = std::trunc(v);
    if (v >= static_cast<double>(std::numeric_limits<int>::max()))
        return std::numeric_limits<int>::max();
    if (v <= static_cast<double>(std::numeric_limits<int>::min()))
        return std::numeric_limits<int>::min();
    return static_cast<int>(v);
}

bool MyMath::Format::Judge(int judgeVal) const {
    return ReturnMathSymbolCalRel(symbol, judgeVal, val);
}

std::string MyMath::SymbolNumber(int v) {
    long long x = v;
    std::string out(1, x >= 0 ? '+' : '-');
    out += std::to_string(x >= 0 ? x : -x);
    return out;
}

std::string MyMath::SymbolNumber2(int v) {
    return std::to_string(static_cast<long long>(v));
}

const char* MyMath::ReturnSymbol(MyMathSymbol symbol) {
    switch (symbol) {
        case MyMathSymbol::greater:
            return ">";
        case MyMathSymbol::less:
            return "<";
        case MyMathSymbol::greaterEqual:
            return "≥";
        case MyMathSymbol::lessEqual:
            return "≤";
        case MyMathSymbol::equal:
            return "=";
    }
    return ">";
}

bool MyMath::ReturnMathSymbolCalRel(MyMathSymbol symbol, int value_before, int value) {
    switch (symbol) {
        case MyMathSymbol::greater:
            return value_before > value;
        case MyMathSymbol::less:
            return value_before < value;
        case MyMathSymbol::greaterEqual:
            return value_before >= value;
        case MyMathSymbol::lessEqual:
            return value_before <= value;
        case MyMathSymbol::equal:
            return value_before == value;
    }
    return false;
}

float MyMath::NextGaussian() {
    auto& rng = engine::Random::Global();
    // The loop ends with probability 1; the cap only guards a broken source.
    for (int i = 0; i < 10000; ++i) {
        float u = 2.0f * rng.Value() - 1.0f;
        float v = 2.0f * rng.Value() - 1.0f;
        float s = u * u + v * v;
        if (s > 0.0f && s < 1.0f) return u * std::sqrt(-2.0f * std::log(s) / s);
    }
    return 0.0f;
}

float MyMath::NextGaussian(float mean, float standard_deviation) {
    return mean + standard_deviation * NextGaussian();
}

float MyMath::NextGaussian(float mean, float variance, float min, float max) {
    if (min == max) return mean;
    float lo = std::min(min, max);
    float hi = std::max(min, max);
    float x = mean;
    // A zero spread with the mean outside the bounds would never land inside: give up after a
    // bounded number of draws and clamp the last one.
    for (int i = 0; i < kMaxBoundedDraws; ++i) {
        x = NextGaussian() * variance + mean;
        if (x >= lo && x <= hi) return x;
    }
    if (std::isnan(x)) return lo;
    return std::clamp(x, lo, hi);
}

}  // namespace lifesim
