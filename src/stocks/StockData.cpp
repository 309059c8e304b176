// Reading and checking the market's record.
#include "stocks/StockData.h"

#include <cmath>
#include <filesystem>
#include <set>

namespace lifesim {

// Turns the market's JSON document into a StockControllerSO and checks that its numbers can drive
// the daily move. StockCatalogue ties the steps together: its first callback stages a record,
// reads the file and has ReadStockData fill it, and its last one runs CheckStockData over whatever
// is staged. Reading looks only at shape and type, while rules between values, such as bounds in
// order or repeated ids, wait for the check. Both add their problems to the shared DataErrors and
// carry on, so one load can report several at once.
StockControllerSO* StockControllerSO::ins = nullptr;

// Scans in list order and returns a pointer into `stocks`, which holds only while that vector is
// not changed. An unknown id gives nullptr.
const StockSo* StockControllerSO::Find(const std::string& id) const {
    for (const auto& s : stocks)
        if (s.id == id) return &s;
    return nullptr;
}

namespace {

// The path shown in error messages. The file itself is opened under contentDir in StockCatalogue,
// so a move of the file means changing both.
const char* const kStockShown = "data/stocks/stocks.json";
engine::LoadedContent<StockControllerSO> g_stockLoaded(StockControllerSO::ins);

// An absent key leaves `out` as it was, so the initialisers in StockControllerSO stand, such as
// -0.2 to 0.2. The whole shape is tested before either bound is written: [-0.1, "x"] fails and
// changes nothing. The order of the bounds is left to CheckStockData.
void ReadStockRange(engine::JsonReader& r, const char* key, StockRange& out) {
    const engine::Json* v = r.Raw(key);
    if (!v) return;
    if (!v->is_array() || v->size() != 2 || !(*v)[0].is_number() || !(*v)[1].is_number())
        return r.Fail(key, "expected two numbers [lower, upper]");
    out.x = (*v)[0].get<float>();
    out.y = (*v)[1].get<float>();
}

}  // namespace

void ReadStockData(const engine::Json& doc, const std::string& file, StockControllerSO& d,
                   engine::DataErrors& errors) {
    engine::JsonReader r(doc, file, "", errors);
    if (!r.IsObject()) return;
    if (const engine::Json* m = r.Raw("market")) {
        engine::JsonReader mr(*m, file, "market", errors);
        if (mr.IsObject()) {
            ReadStockRange(mr, "nextValFloatingArea", d.nextValFloatingArea);
            ReadStockRange(mr, "smallValFloatingArea", d.smallValFloatingArea);
            mr.Get("GaussianVariance", d.GaussianVariance);
            mr.Opt("GaussianMeanFactor", d.GaussianMeanFactor);
            mr.Opt("limitForSmallFloating", d.limitForSmallFloating);
            mr.Opt("stockMaxPrice", d.stockMaxPrice);
            mr.Opt("stockMinPrice", d.stockMinPrice);
            mr.Opt("tradeMaxVolume", d.tradeMaxVolume);
            mr.Opt("historyPriceListLength", d.historyPriceListLength);
            mr.Opt("limitUpStr", d.limitUpStr);
            mr.Opt("limitDownStr", d.limitDownStr);
            mr.Opt("limitUpCantBuyStr", d.limitUpCantBuyStr);
            mr.Opt("limitFallCantSellStr", d.limitFallCantSellStr);
            mr.Opt("riseColor", d.riseColor);
            mr.Opt("fallColor", d.fallColor);
            mr.Opt("normalColor", d.normalColor);
            mr.Opt("riseBgColor", d.riseBgColor);
            mr.Opt("fallBgColor", d.fallBgColor);
            mr.Finish();
        }
    } else {
        // Reading goes on to the stocks after this, so both missing parts are reported together.
        r.Fail("market", "is missing");
    }
    const engine::Json* list = r.Raw("stocks");
    if (!list) {
        r.Fail("stocks", "is missing");
    } else if (!list->is_array()) {
        r.Fail("stocks", "expected a list of stocks");
    } else {
        for (std::size_t i = 0; i < list->size(); ++i) {
            // The reader gets its place in the list as its path, so a problem in the third entry
            // is reported under stocks[2].
            engine::JsonReader sr((*list)[i], file, "stocks[" + std::to_string(i) + "]", errors);
            if (!sr.IsObject()) continue;
            StockSo s;
            sr.Get("id", s.id);
            sr.Get("sname", s.sname);
            sr.Get("startVal", s.startVal);
            sr.Finish();
            // Added even if a field could not be read. An id or name still empty, or a price still
            // 0, is then caught by CheckStockData.
            d.stocks.push_back(std::move(s));
        }
    }
    r.Finish();
}

// Float rules are written as !(a < b) rather than a >= b because a comparison with NaN is false,
// so NaN fails the rule instead of slipping through.
void CheckStockData(const StockControllerSO& d, const std::string& file,
                    engine::DataErrors& errors) {
    auto fail = [&](const std::string& path, const std::string& problem) {
        errors.Add(file, path, problem);
    };
    const StockRange& small = d.smallValFloatingArea;
    const StockRange& next = d.nextValFloatingArea;
    if (!(small.x < small.y))
        fail("market.smallValFloatingArea", "its bounds are reversed or equal (lower first)");
    if (!(next.x < next.y))
        fail("market.nextValFloatingArea", "its bounds are reversed or equal (lower first)");
    if (!(next.x < 0 && next.y > 0))
        fail("market.nextValFloatingArea",
             "must allow a fall and a rise (lower below 0, upper above 0)");
    if (!(small.x > -1))
        fail("market.smallValFloatingArea", "its lower bound must stay above -1 (a price of 0)");
    if (!(d.GaussianVariance > 0)) fail("market.GaussianVariance", "must be above 0");
    // Skipped for reversed bounds, which are already reported above and would make this test
    // meaningless.
    if (small.x < small.y) {
        // Both means the daily draw uses must lie inside its bounds, or it never finishes.
        const float up = small.y * d.GaussianMeanFactor;
        const float down = small.x * d.GaussianMeanFactor;
        // With the defaults, 0.12 × 0.5 gives means of 0.06 and -0.06, both inside -0.12 to 0.12.
        // A factor of 1.5 gives 0.18, above the upper bound, and fails.
        if (!(up >= small.x && up <= small.y && down >= small.x && down <= small.y))
            fail("market.GaussianMeanFactor",
                 "moves the daily mean outside smallValFloatingArea (use 0 to 1)");
    }
    if (!(d.limitForSmallFloating > 0)) fail("market.limitForSmallFloating", "must be above 0");
    if (!(d.stockMinPrice > 0)) fail("market.stockMinPrice", "must be above 0");
    if (!(d.stockMaxPrice > d.stockMinPrice))
        fail("market.stockMaxPrice", "must be above stockMinPrice");
    // The console divides this by 10 to get its largest number of lots, so 9 would give 0 and
    // leave no valid order.
    if (d.tradeMaxVolume < 10) fail("market.tradeMaxVolume", "must be at least one lot of 10");
    // The last price in a history is the current one, so a daily change needs at least one more
    // before it.
    if (d.historyPriceListLength < 2)
        fail("market.historyPriceListLength", "must keep at least 2 days");
    if (d.stocks.empty()) fail("stocks", "needs at least one stock");
    std::set<std::string> ids;
    for (std::size_t i = 0; i < d.stocks.size(); ++i) {
        const StockSo& s = d.stocks[i];
        const std::string path = "stocks[" + std::to_string(i) + "]";
        // An empty id never enters the set, so two of them are reported as empty, not as repeats.
        // For a real repeat, the later entry is the one named.
        if (s.id.empty())
            fail(path + ".id", "is empty");
        else if (!ids.insert(s.id).second)
            fail(path + ".id", "repeats \"" + s.id + "\"");
        if (s.sname.empty()) fail(path + ".sname", "is empty");
        // Infinity passes the first comparison, hence isfinite. The price range is tested only for
        // a usable price, so one bad value gives one error: 0.5 passes here but fails below
        // against the default minimum of 1.
        if (!(s.startVal > 0) || !std::isfinite(s.startVal))
            fail(path + ".startVal", "must be a price above 0");
        else if (s.startVal < d.stockMinPrice || s.startVal > d.stockMaxPrice)
            fail(path + ".startVal", "lies outside stockMinPrice to stockMaxPrice");
    }
}

// Built on the first call and kept for the whole run, since the subsystem descriptor stores its
// address.
const engine::Catalogue& StockCatalogue() {
    static const engine::Catalogue catalogue = engine::ContentCatalogue(
        "stocks", g_stockLoaded,
        [](const std::string& contentDir, engine::DataErrors& errors) {
            auto& d = g_stockLoaded.Stage();
            auto doc = engine::ReadJsonFile(
                (std::filesystem::path(contentDir) / "stocks" / "stocks.json").string(),
                kStockShown, errors);
            if (doc) ReadStockData(*doc, kStockShown, d, errors);
        },
        nullptr,
        [](engine::DataErrors& errors) {
            if (auto* d = g_stockLoaded.Staged()) CheckStockData(*d, kStockShown, errors);
        });
    return catalogue;
}

}  // namespace lifesim
