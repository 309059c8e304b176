// Weighted picks from the game's seeded source: one of several object templates, or one key of
// a weight table.
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace lifesim {

// One weighted entry: `go` names an object template (a prefab), `rate` is its weight.
struct MyRandomGo {
    std::string go;
    float rate = 0;
};

class MyRandom {
public:
    // r uniform in [0, total]; the first entry whose running sum exceeds r. r = total (or an
    // empty weight sum) falls back to the first entry; an empty list gives "".
    static std::string RandomGo(const std::vector<MyRandomGo>& array);
    // a uniform integer in [1, total - 1]; the first key (in insertion order) whose running sum
    // exceeds a, or "" when none does.
    static std::string RandomGo(const std::vector<std::pair<std::string, int>>& weights);
};

}  // namespace lifesim
