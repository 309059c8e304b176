// The street stall as authored in data/stall: the goods catalogue (a CSV text file), the hours,
// the refusal texts and hawking lines, and the haggling guest's dialogue flowchart.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Content.h"
#include "engine/Dialogue.h"

namespace lifesim {

// One line of the catalogue. `Count` is the owned stock, filled from the stall's save file.
struct GroundStallStuffFormat {
    std::string Key;  // "GroundStall" + the line's first column: the save key of the count
    int Count = 0;
    std::string Name;
    int Price = 0;      // wholesale unit price
    int Wholesale = 0;  // units per wholesale lot
    int SaleRate = 0;   // weight with which guests want it
    int MaxBuyCount = 0;
};

struct GroundStallData {
    std::vector<GroundStallStuffFormat> stuff;  // catalogue order
    int openHour = 8;                           // usable from this hour ...
    int closeHour = 22;                         // ... until this one
    int maxSalePrice = 9999;                    // a typed asking price must lie in 1..this
    std::string closedText;
    std::string rainText;
    std::vector<std::string> hawkLines;
    std::unique_ptr<engine::Flowchart> haggle;

    static GroundStallData* ins;
};

// The operations the haggling flowchart may call; the stall fills in what they do.
engine::DialogueOperations& StallDialogueOperations();

// Reads the catalogue text: "\r\n" lines, a header, six comma-separated columns. Blank and short
// lines are skipped with a log line; bad numbers and a negative price are `errors`.
std::vector<GroundStallStuffFormat> ReadStallStuff(const std::string& text,
                                                   const std::string& shownName,
                                                   engine::DataErrors& errors);

// data/stall: StallStuff.csv, stall.json and haggle.json.
const engine::Catalogue& StallCatalogue();

}  // namespace lifesim
