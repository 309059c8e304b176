// The in-game library as authored in data/games: each game's computer needs, popularity, eggs
// and bottleneck table, and the texts and the action the library's panels use.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/Content.h"

namespace lifesim {

struct BehaviorData;

struct BuildInGameData {
    std::string ID;
    std::string gName;
    int needComputer = 0;  // ComputerType flags it runs well on
    int price = 0;         // to buy it in the library
    int initialHot = 0;
    int maxEgg = 0;
    int eggScore = 0;
    float eggRate = 0;
    // x: the proficiency a bottleneck sits at; y: the price of breaking through it.
    std::vector<std::pair<float, float>> proficiencyNeckVal;
    int maxProficiencyNeck = 0;
};

struct GameLibraryData {
    std::vector<std::unique_ptr<BuildInGameData>> games;  // in list order
    std::string playBehaviourID;
    const BehaviorData* playGameData = nullptr;
    std::string liveBehaviourID;  // optional; streaming names its own action
    const BehaviorData* liveGameData = nullptr;
    std::string eggFormat;    // {0} name, {1} proficiency gained, {2} eggs
    std::string priceFormat;  // {0} price of the break-through
    std::string buyFormat;    // {0} price of the game

    const BuildInGameData* Find(std::string_view id) const;

    static GameLibraryData* ins;
};

// data/games/games.json: read after the behaviours, whose records it names.
const engine::Catalogue& GamesCatalogue();

}  // namespace lifesim
