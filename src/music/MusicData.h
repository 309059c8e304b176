// The songwriting and producer tuning as authored in data/music/music.json: the four moods with
// their colours, the four sections, the mood relation table, the fragment step factors, the
// notices, the actions by ID and the producer's settings.
#pragma once

#include <array>
#include <string>

#include "engine/Content.h"

namespace lifesim {

struct BehaviorData;

struct MusicProducerSO {
    struct Area {
        float x = 0;
        float y = 0;
    };
    float basicDownloadRate = 40;
    float expectPriceParm1 = 0.02f;
    float expectPriceParm2 = 0.6f;
    float tmpPforSParm1 = 15;
    float tmpPforSParm2 = 0.6f;
    float extraPopularityPerHourParm1 = 0.03f;
    float extraPopularityPerHourParm2 = 0.45f;
    float ExtraDownloadRate = 3;
    Area PriceSatisfactionArea{0.1f, 5};
    Area DecreaseFreshArea{3, 11};
    Area randomRange_common{0.8f, 1.2f};
    // The highest price a player may type.
    int maxPrice = 100000;
};

struct MusicSo {
    static MusicSo* ins;
    static constexpr int kMoods = 4;

    std::array<std::string, kMoods> moodNames;
    std::array<std::string, kMoods> moodColors;  // #RRGGBB
    std::array<std::string, kMoods> sectionNames;
    std::array<std::array<float, kMoods>, kMoods> relation{};
    engine::Curve stepFactor;      // keyed by the duration step; a step without a key gives 0
    std::string GetInfoStr;        // {0} fragment name, {1} score
    std::string composeFinalInfo;  // {0} song name, {1} score
    std::string practiceIntro;
    std::string fragmentBehaviourId, restaurantBehaviourId, liveBehaviourId, practiceBehaviourId;
    const BehaviorData* fragmentBehaviour = nullptr;
    const BehaviorData* restaurantBehaviour = nullptr;
    const BehaviorData* liveBehaviour = nullptr;
    const BehaviorData* practiceBehaviour = nullptr;
    MusicProducerSO producer;

    float StepFactor(int step) const;
};

const engine::Catalogue& MusicCatalogue();

}  // namespace lifesim
