// The watching combinations of the video site.
#include "videos/VideoPlatform.h"

#include <algorithm>

#include "behaviours/BehaviorData.h"
#include "behaviours/BehaviourCatalog.h"
#include "core/GameServices.h"
#include "videos/VideoData.h"

namespace lifesim {

// Works out which achievements a listing of videos earns and awards them. Listed does nothing
// without the video data or the achievements service; otherwise it passes its list on to
// Combinations. That takes the vector by value, so striking out used videos leaves the caller's
// list whole.
std::vector<std::string> VideoPlatform::Combinations(std::vector<BulidInVideoBehaviorData*> listed,
                                                     const VideoGlobalData& data) {
    std::vector<std::string> awarded;
    auto listedHas = [&](const std::string& id) {
        return std::any_of(listed.begin(), listed.end(), [&](auto* v) { return v->ID == id; });
    };
    for (int i = 0; i < static_cast<int>(listed.size()); ++i) {
        const std::vector<std::string> achis = listed[i]->sameTimeAchis;
        for (const std::string& a : achis) {
            const VideoCombination* combo = data.FindCombination(a);
            if (!combo ||
                !std::all_of(combo->sameTimeAchi.begin(), combo->sameTimeAchi.end(), listedHas))
                continue;
            awarded.push_back(a);
            std::erase_if(listed, [&](auto* v) {
                return std::find(combo->sameTimeAchi.begin(), combo->sameTimeAchi.end(), v->ID) !=
                       combo->sameTimeAchi.end();
            });
            // The loop's ++i brings i back to the slot it was on. With A, B, C listed and A, B
            // completing a combination at slot 0, C moves into slot 0 and is looked at next.
            i = std::max(i - 1, -1);
            break;
        }
    }
    return awarded;
}

void VideoPlatform::Listed(const std::vector<BulidInVideoBehaviorData*>& listed) {
    const VideoGlobalData* data = VideoGlobalData::ins;
    auto& achieve = GameServices::Current().achieve;
    if (!data || !achieve) return;
    for (const std::string& a : Combinations(listed, *data)) achieve(a);
}

}  // namespace lifesim
