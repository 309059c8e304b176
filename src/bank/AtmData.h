// The teller's constants: the loan limit's base and steps, the work needed to borrow, the
// investment bounds, the repayment factor, the loan term and the daily investment factor
// (data/bank/bank.json).
#pragma once

#include <string>

#include "engine/Content.h"

namespace lifesim {

struct AtmSo {
    int baseLoanValue = 3000;
    int loanValuePerJob = 5;
    int loanValuePerMan = 25;
    int minLoanForJob = 500;
    int minInvestMoney = 200;
    int maxInvestMoney = 999999;
    // The repayment factor in ten-thousandths (1.3 is 13000), so the interest is exact.
    long long loanRateE4 = 13000;
    int loanMinutes = 43200;
    float investLow = 0.988f;
    float investHigh = 1.015f;

    static AtmSo* ins;
};

void ReadAtmData(const engine::Json& doc, const std::string& file, AtmSo& out,
                 engine::DataErrors& errors);
void CheckAtmData(const AtmSo& d, const std::string& file, engine::DataErrors& errors);

// data/bank/bank.json.
const engine::Catalogue& AtmCatalogue();

}  // namespace lifesim
