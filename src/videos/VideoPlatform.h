// The video site's watching combinations: learning videos listed together on one day earn an
// achievement.
#pragma once

#include <string>
#include <vector>

namespace lifesim {

struct BulidInVideoBehaviorData;
struct VideoGlobalData;

class VideoPlatform {
public:
    // The combinations a listing completes, in the walk's order: each completed combination's
    // videos leave the set, so one listing cannot complete a combination twice.
    static std::vector<std::string> Combinations(std::vector<BulidInVideoBehaviorData*> listed,
                                                 const VideoGlobalData& data);
    // Awards the combinations of a new listing through the achievements service.
    static void Listed(const std::vector<BulidInVideoBehaviorData*>& listed);
};

}  // namespace lifesim
