// Weighted picks.
#include "core/MyRandom.h"

#include "engine/Random.h"

namespace lifesim {

// Both picks draw one number across the total weight and walk a running sum until it passes the
// draw, so a larger weight covers a wider stretch of draws.
std::string MyRandom::RandomGo(const std::vector<MyRandomGo>& array) {
    if (array.empty()) return {};
    float total = 0;
    for (const auto& e : array) total += e.rate;
    float r = engine::Random::Global().Range(0.0f, total);
    float sum = 0;
    for (const auto& e : array) {
        sum += e.rate;
        if (r < sum) return e.go;
    }
    return array.front().go;
}

std::string MyRandom::RandomGo(const std::vector<std::pair<std::string, int>>& weights) {
    long long total = 0;
    for (const auto& [key, w] : weights) total += w;
    // Weights are summed in 64 bits, then capped because the draw takes int bounds.
    int top = total > 2147483647LL ? 2147483647 : static_cast<int>(total);
    int a = engine::Random::Global().Range(1, top);
    long long sum = 0;
    for (const auto& [key, w] : weights) {
        sum += w;
        if (sum > a) return key;
    }
    return {};
}

}  // namespace lifesim
