// Seeded random draws with the game's range conventions.
#include "engine/Random.h"

namespace engine {
namespace {
Random g_default{1};
Random* g_current = nullptr;
}  // namespace

int Random::Range(int a, int b) {
    if (b <= a) return a;
    std::uniform_int_distribution<long long> d(a, static_cast<long long>(b) - 1);
    return static_cast<int>(d(gen_));
}

float Random::Range(float a, float b) {
    if (b < a) std::swap(a, b);
    if (a == b) return a;
    // uniform_real_distribution excludes b; nextafter makes the upper end reachable.
    std::uniform_real_distribution<float> d(a, std::nextafter(b, b + 1.0f));
    float v = d(gen_);
    return v > b ? b : v;
}

float Random::Value() { return Range(0.0f, 1.0f); }

Random& Random::Global() { return g_current ? *g_current : g_default; }
void Random::SetGlobal(Random* source) { g_current = source; }

}  // namespace engine
