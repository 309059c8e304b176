// Reading and checking the fundraising settings.
#include "charity/RaiseFundData.h"

namespace lifesim {

// Fills a `RaiseFundSo` from a JSON document and reports what is wrong with it. `CharityRead`
// loads the file into the staged record and passes it to `ReadRaiseFundSo`, which goes on after
// most problems so that one run can report several. `CharityCatalogue` ties that reader and the
// loaded-content holder, which is bound to `ins`, into one catalogue entry.
RaiseFundSo* RaiseFundSo::ins = nullptr;

namespace {

constexpr const char* kRaiseFundFile = "data/charity/raisefund.json";
engine::LoadedContent<RaiseFundSo> g_raiseFundLoaded(RaiseFundSo::ins);

}  // namespace

void ReadRaiseFundSo(const engine::Json& doc, const std::string& file, RaiseFundSo& out,
                     engine::DataErrors& errors) {
    engine::JsonReader r(doc, file, "", errors);
    if (!r.IsObject()) return;
    std::vector<int> area;
    if (r.Get("randomFundArea", area)) {
        // The list must hold exactly two numbers before either is copied; otherwise both bounds
        // keep their earlier values.
        if (area.size() != 2) {
            r.Fail("randomFundArea", "expected two whole numbers [from, to)");
        } else {
            out.randomFundAreaX = area[0];
            out.randomFundAreaY = area[1];
            // Part of every new target is raised already: at least 1, below half of it.
            if (area[0] < 4) r.Fail("randomFundArea", "targets start at 4 or more");
            // The upper bound is excluded, so [5000, 5000) would hold no target at all.
            if (area[1] <= area[0]) r.Fail("randomFundArea", "the bounds are reversed or equal");
        }
    }
    r.Get("averageRaise", out.averageRaise);
    if (out.averageRaise < 1) r.Fail("averageRaise", "the average gift must be at least 1");
    r.Get("fundPopData", out.fundPopData);
    engine::ReadColor(r, "FundTColor", out.FundTColor, true, true);
    struct List {
        const char* key;
        std::vector<std::string>* out;
    };
    for (const List& l : {List{"storys", &out.storys}, List{"storys_suffix", &out.storys_suffix},
                          List{"storys_suffix2", &out.storys_suffix2}}) {
        if (!r.Has(l.key)) {
            r.Fail(l.key, "is missing");
            // A missing list gets this one message; reading on could also report it as empty.
            continue;
        }
        engine::ReadTextList(r, l.key, *l.out, "story fragments");
        if (l.out->empty()) r.Fail(l.key, "at least one story fragment is needed");
        for (const auto& s : *l.out)
            if (s.empty()) {
                r.Fail(l.key, "a story fragment is empty");
                // One message per list is enough, however many of its fragments are empty.
                break;
            }
    }
    r.Finish();
}

namespace {

void CharityRead(const std::string& contentDir, engine::DataErrors& errors) {
    RaiseFundSo* data = &g_raiseFundLoaded.Stage();
    if (auto json =
            engine::ReadJsonFile(contentDir + "/charity/raisefund.json", kRaiseFundFile, errors))
        ReadRaiseFundSo(*json, kRaiseFundFile, *data, errors);
}

}  // namespace

const engine::Catalogue& CharityCatalogue() {
    // Built on the first call and kept, so the returned reference stays valid.
    static const engine::Catalogue catalogue =
        engine::ContentCatalogue("charity", g_raiseFundLoaded, CharityRead);
    return catalogue;
}

}  // namespace lifesim
