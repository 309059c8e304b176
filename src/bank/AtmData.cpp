// Reading and checking the teller's constants.
#include "bank/AtmData.h"

#include <cmath>
#include <filesystem>

namespace lifesim {

// Loads the bank's constants in two passes over one AtmSo. ReadAtmData copies the fields it finds
// in the JSON over the struct's defaults, and CheckAtmData then judges ranges and how fields
// relate to each other. AtmCatalogue hands both passes to the content loader, the first filling
// the staged record and the second examining that same record. Problems are collected in
// DataErrors instead of being returned.
AtmSo* AtmSo::ins = nullptr;

namespace {

const char* const kAtmShown = "data/bank/bank.json";
engine::LoadedContent<AtmSo> g_atmLoaded(AtmSo::ins);

}  // namespace

void ReadAtmData(const engine::Json& doc, const std::string& file, AtmSo& d,
                 engine::DataErrors& errors) {
    engine::JsonReader r(doc, file, "", errors);
    if (!r.IsObject()) return;
    r.Opt("baseLoanValue", d.baseLoanValue);
    r.Opt("loanValuePerJob", d.loanValuePerJob);
    r.Opt("loanValuePerMan", d.loanValuePerMan);
    r.Opt("minLoanForJob", d.minLoanForJob);
    r.Opt("minInvestMoney", d.minInvestMoney);
    r.Opt("maxInvestMoney", d.maxInvestMoney);
    // Only a starting value for the read: loanRateE4 is written inside the branch, so when Opt
    // reports nothing read the struct keeps its own 13000.
    double rate = 1.3;
    if (r.Opt("LoanRate", rate)) {
        // Kept to four decimals: the authored 1.3 is exactly 13000 ten-thousandths.
        if (!std::isfinite(rate) || rate < 1 || rate > 100)
            r.Fail("LoanRate", "must be a factor from 1 to 100");
        else
            d.loanRateE4 = std::llround(rate * 10000.0);
    }
    r.Opt("loanMinutes", d.loanMinutes);
    if (const engine::Json* f = r.Raw("investDailyFactor")) {
        // The pair is taken whole or not at all, so a wrong shape leaves both bounds at their
        // previous values.
        if (!f->is_array() || f->size() != 2 || !(*f)[0].is_number() || !(*f)[1].is_number())
            r.Fail("investDailyFactor", "expected two numbers [lowest, highest]");
        else {
            d.investLow = (*f)[0].get<float>();
            d.investHigh = (*f)[1].get<float>();
        }
    }
    r.Finish();
}

void CheckAtmData(const AtmSo& d, const std::string& file, engine::DataErrors& errors) {
    auto fail = [&](const std::string& path, const std::string& problem) {
        errors.Add(file, path, problem);
    };
    if (d.baseLoanValue < 0) fail("baseLoanValue", "must be 0 or more");
    if (d.loanValuePerJob < 0) fail("loanValuePerJob", "must be 0 or more");
    if (d.loanValuePerMan < 0) fail("loanValuePerMan", "must be 0 or more");
    if (d.minLoanForJob < 0) fail("minLoanForJob", "must be 0 or more");
    if (d.minInvestMoney < 1) fail("minInvestMoney", "must be at least 1");
    if (d.maxInvestMoney < d.minInvestMoney) fail("maxInvestMoney", "is below minInvestMoney");
    if (d.loanMinutes < 1) fail("loanMinutes", "must be at least 1 minute");
    // Written as a negated condition so that a bound that is not a number fails too, since
    // comparisons with it are false. Equal bounds pass.
    if (!(d.investLow > 0 && d.investLow <= d.investHigh))
        fail("investDailyFactor", "its bounds are reversed or not above 0");
}

const engine::Catalogue& AtmCatalogue() {
    static const engine::Catalogue catalogue = engine::ContentCatalogue(
        "bank", g_atmLoaded,
        [](const std::string& contentDir, engine::DataErrors& errors) {
            auto& d = g_atmLoaded.Stage();
            auto doc = engine::ReadJsonFile(
                (std::filesystem::path(contentDir) / "bank" / "bank.json").string(), kAtmShown,
                errors);
            // Without a document the staged record simply keeps its defaults.
            if (doc) ReadAtmData(*doc, kAtmShown, d, errors);
        },
        nullptr,
        [](engine::DataErrors& errors) {
            if (auto* d = g_atmLoaded.Staged()) CheckAtmData(*d, kAtmShown, errors);
        });
    return catalogue;
}

}  // namespace lifesim
