// Fundraising as authored in data/charity: the range of targets, the average gift of other
// donors, the popularity curve over one order's total, the amounts' colour and the three lists of
// story fragments an order's hard-luck story is made from.
#pragma once

#include <string>
#include <vector>

#include "engine/Content.h"

namespace lifesim {

struct RaiseFundSo {
    int randomFundAreaX = 3000;   // targets from here ...
    int randomFundAreaY = 80000;  // ... up to (not including) here
    int averageRaise = 60;
    engine::Curve fundPopData;
    std::string FundTColor = "#e8833a";
    std::vector<std::string> storys;
    std::vector<std::string> storys_suffix;
    std::vector<std::string> storys_suffix2;

    static RaiseFundSo* ins;
};

void ReadRaiseFundSo(const engine::Json& doc, const std::string& file, RaiseFundSo& out,
                     engine::DataErrors& errors);

const engine::Catalogue& CharityCatalogue();

}  // namespace lifesim
