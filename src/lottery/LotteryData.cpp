// Reading and checking the scratch card's data.
#include "lottery/LotteryData.h"

#include <cmath>
#include <cstdio>

namespace lifesim {

// Turns the authored JSON into the card's settings and prize table, and picks prizes from that
// table by weight. The catalogue's read step fills a staged LotteryData and collects every problem
// it finds as an error. A draw adds up the weights, takes a random number up to that total, and
// walks the rows in their authored order, so reordering the rows changes which numbers hit which
// prize.
LotteryData* LotteryData::ins = nullptr;

namespace {

constexpr const char* kLotteryFile = "data/lottery/lottery.json";
engine::LoadedContent<LotteryData> g_lotteryLoaded(LotteryData::ins);

// snprintf never writes past the buffer, so an overlong number is cut short. 12.5 with 3 decimals
// gives "12.500".
std::string LotteryFixed(double v, int decimals) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.*f", decimals, v);
    return buf;
}

}  // namespace

// Weights 10, 30, 60 give running sums 10, 40, 100: r = 9.5 lands on row 0, r = 10 on row 1
// because the test is strict, and r = 100 on no row. For r of 0 or more, a row of weight 0 is
// never chosen.
int LotteryRowFor(const std::vector<LotteryProbability>& rows, float r) {
    double sum = 0;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        sum += rows[i].probability;
        if (sum > r) return static_cast<int>(i);
    }
    return -1;
}

int LotteryDraw(const std::vector<LotteryProbability>& rows, engine::Random& random) {
    double total = 0;
    for (const auto& p : rows) total += p.probability;
    if (rows.empty()) return -1;
    return LotteryRowFor(rows, random.Range(1.0f, static_cast<float>(total)));
}

std::string LotteryProbabilityChange(const std::vector<LotteryProbability>& rows) {
    double total = 0, payout = 0;
    for (const auto& p : rows) {
        total += p.probability;
        // Weights count as percentages here, so the payout is a true expectation only when the
        // total is 100: 10 at 50 yuan and 90 at 0 give 5.00.
        payout += p.probability / 100.0 * p.reward;
    }
    return "总概率为：" + LotteryFixed(total, 3) + "。当前权重为：" + LotteryFixed(payout, 2);
}

void ReadLotteryData(const engine::Json& doc, const std::string& file, LotteryData& out,
                     engine::DataErrors& errors) {
    engine::JsonReader r(doc, file, "", errors);
    if (!r.IsObject()) return;
    r.Get("price", out.price);
    if (out.price < 1) r.Fail("price", "a card costs at least 1");
    r.Get("completeProgress", out.completeProgress);
    // 1 is excluded because collecting needs progress strictly above this share, and progress ends
    // at 1.
    if (!(out.completeProgress >= 0 && out.completeProgress < 1))
        r.Fail("completeProgress", "a share from 0 up to (not including) 1");
    r.Get("openHour", out.openHour);
    r.Get("closeHour", out.closeHour);
    if (out.openHour < 0 || out.openHour > 23) r.Fail("openHour", "an hour from 0 to 23");
    // Opening hours cannot run past midnight: 22 to 2 is refused, 22 to 24 is accepted.
    if (out.closeHour <= out.openHour || out.closeHour > 24)
        r.Fail("closeHour", "an hour after openHour, at most 24");
    r.Get("closedText", out.closedText);
    if (out.closedText.empty()) r.Fail("closedText", "the kiosk needs a text for its closed hours");
    const engine::Json* rows = r.Raw("probability");
    if (!rows || !rows->is_array() || rows->empty()) {
        r.Fail("probability", "expected a list of prize rows");
    } else {
        double total = 0;
        for (std::size_t i = 0; i < rows->size(); ++i) {
            const std::string path = "probability[" + std::to_string(i) + "]";
            engine::JsonReader row((*rows)[i], file, path, errors);
            if (!row.IsObject()) continue;
            LotteryProbability p;
            row.Get("reward", p.reward);
            row.Get("probability", p.probability);
            if (p.reward < 0) row.Fail("reward", "a prize cannot be negative (0: no prize)");
            // The finite test is needed because neither NaN nor positive infinity is below 0.
            if (!std::isfinite(p.probability) || p.probability < 0)
                row.Fail("probability", "a weight cannot be negative");
            row.Finish();
            total += p.probability;
            out.probability.push_back(p);
        }
        // The draw runs from 1 to the total: a table that never reaches 1 could pay nothing.
        if (total <= 0)
            r.Fail("probability", "the weights add up to 0: no card could ever be drawn");
        else if (total <= 1)
            r.Fail("probability", "the weights must add up to more than 1 (the draw starts at 1)");
    }
    r.Finish();
}

namespace {

void LotteryRead(const std::string& contentDir, engine::DataErrors& errors) {
    LotteryData* data = &g_lotteryLoaded.Stage();
    // kLotteryFile only names the file in error messages; the path actually read starts at
    // contentDir.
    if (auto json =
            engine::ReadJsonFile(contentDir + "/lottery/lottery.json", kLotteryFile, errors))
        ReadLotteryData(*json, kLotteryFile, *data, errors);
}

}  // namespace

const engine::Catalogue& LotteryCatalogue() {
    static const engine::Catalogue catalogue =
        engine::ContentCatalogue("lottery", g_lotteryLoaded, LotteryRead);
    return catalogue;
}

}  // namespace lifesim
