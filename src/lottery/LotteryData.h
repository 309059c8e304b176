// The scratch card as authored in data/lottery: its price, the prize table drawn from by weight,
// the share to scratch before collecting, and the kiosk's hours.
#pragma once

#include <string>
#include <vector>

#include "engine/Content.h"
#include "engine/Random.h"

namespace lifesim {

struct LotteryProbability {
    int reward = 0;  // yuan; 0 or less: no prize
    float probability = 0;
};

struct LotteryData {
    int price = 5;
    float completeProgress = 0.8f;
    int openHour = 9;
    int closeHour = 21;
    std::string closedText;
    std::vector<LotteryProbability> probability;  // in drawing order

    static LotteryData* ins;
};

// The row a draw of `r` lands on: the first whose running sum of weights exceeds r; -1 for none.
int LotteryRowFor(const std::vector<LotteryProbability>& rows, float r);
// A card's row: a draw in [1, total weight] (not from 0) walked down the table; -1 for none.
int LotteryDraw(const std::vector<LotteryProbability>& rows, engine::Random& random);
// "总概率为：<total>。当前权重为：<expected payout>" for whoever tunes the table.
std::string LotteryProbabilityChange(const std::vector<LotteryProbability>& rows);
// Reads data/lottery/lottery.json's object (errors as `file: path: problem`).
void ReadLotteryData(const engine::Json& doc, const std::string& file, LotteryData& out,
                     engine::DataErrors& errors);

const engine::Catalogue& LotteryCatalogue();

}  // namespace lifesim
