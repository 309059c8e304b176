// The workshop's authored data (data/videos/videos.json): the fragment kinds that a recording
// draws from by weight, the two actions, the income and promotion tuning of published videos, the
// length of the site's listing and the watching combinations that earn achievements.
#pragma once

#include <array>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Content.h"

namespace lifesim {

struct BehaviorData;

enum class VideoFragmentQuality : int { 完美 = 0, 有趣 = 1, 无趣 = 2, 劣质 = 3 };
inline constexpr std::array<const char*, 4> kVideoQualityNames = {"完美", "有趣", "无趣", "劣质"};

struct VideoFragmentData {
    std::string Vname;
    VideoFragmentQuality quality = VideoFragmentQuality::有趣;
    int rate = 0;
};

// Learning videos that, listed together on the site, earn one achievement.
struct VideoCombination {
    std::string achievement;
    std::vector<std::string> sameTimeAchi;  // built-in video IDs
};

struct VideoGlobalData {
    std::vector<VideoFragmentData> allVideoFragmentData;  // in draw order
    int totalRate = 0;
    int viewToPayIncome = 50;
    engine::Curve PopularizeMoneyData;

    std::string recordBehaviourID, postProductionBehaviourID;
    const BehaviorData* recordGameBehaviorData = nullptr;
    const BehaviorData* postProductionBehviorData = nullptr;
    std::array<std::string, 4> qualityColours;  // 完美..劣质
    // Effects (data/audio/effects.json) for a new video, a deleted fragment, abandoned editing.
    std::string createSound = "success", deleteSound = "swoosh", abandonSound = "cancel";
    std::vector<VideoCombination> combinations;

    const VideoCombination* FindCombination(std::string_view achievement) const;

    static VideoGlobalData* ins;
};

// data/videos/videos.json: read after the behaviours, whose records it names.
const engine::Catalogue& VideosCatalogue();

}  // namespace lifesim
