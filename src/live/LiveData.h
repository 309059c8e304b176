// The stream tuning (data/live/live.json): viewer comment texts, the three curves, the low-effort
// show, the tip float area, the comment colours and the on-stream behaviours by ID.
#pragma once

#include <string>
#include <vector>

#include "engine/Content.h"

namespace lifesim {

struct BehaviorData;

struct LiveSo {
    static LiveSo* ins;

    struct IntPair {
        int x = 0;
        int y = 0;
    };
    struct FloatPair {
        float x = 0;
        float y = 0;
    };

    std::vector<std::string> LivingNormalCommet;
    engine::Curve scoreToPopularityCurve;
    engine::Curve popularityToPriceCurve;
    float maxExtraPopularityFactor = 0.1f;
    IntPair lowPerformanceFanCount{1, 4};
    std::string lowPerformanceSystemStr;
    FloatPair priceFloatArea{0.6f, 1.6f};
    engine::Curve commentTalkData;
    std::string goodColor = "#4f9a5a";
    std::string badColor = "#c2553f";
    std::string systemCommentColor = "#fff1cf";
    std::string normalCommentColor = "#f4f6fa";
    std::string talkBehaviourId, lowBehaviourId, playBehaviourId;
    const BehaviorData* talkBehaviour = nullptr;
    const BehaviorData* lowBehaviour = nullptr;
    const BehaviorData* playBehaviour = nullptr;

    // The low-effort text with its one "{0}" filled.
    std::string LowPerformanceText(int n) const;
};

const engine::Catalogue& LiveCatalogue();

}  // namespace lifesim
