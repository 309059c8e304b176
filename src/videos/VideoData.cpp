// Reading and checking the workshop's data.
#include "videos/VideoData.h"

#include <algorithm>
#include <set>

#include "behaviours/BehaviourCatalog.h"

namespace lifesim {

// Loads the workshop's settings in stages and publishes them through `ins`. Read parses the JSON
// into `g_staged`, Resolve swaps behaviour ids for records and cross-checks combinations against
// learning videos, and Check then tests the recording action that Resolve found. Problems are
// gathered in `errors` instead of ending the pass, so one load can report several. The last
// callback installs the staged object or drops it, and until then `ins` still shows the data
// installed before.
VideoGlobalData* VideoGlobalData::ins = nullptr;

// Linear search in file order. The result points into `combinations`, so it holds only while that
// vector is unchanged; an unknown achievement gives null.
const VideoCombination* VideoGlobalData::FindCombination(std::string_view achievement) const {
    for (const auto& c : combinations)
        if (c.achievement == achievement) return &c;
    return nullptr;
}

namespace {

constexpr const char* kFile = "data/videos/videos.json";
// Owns the object that `ins` points to, while `g_staged` owns the candidate still being checked.
std::unique_ptr<VideoGlobalData> g_installed;
std::unique_ptr<VideoGlobalData> g_staged;

// Takes a whole number from 0 to 3 or one of the names: both 1 and "有趣" give 有趣. A name's index is
// cast straight to the enum, so the name table must keep the enum's order. On failure `out` is
// left as it was.
bool ParseQuality(const engine::Json& v, VideoFragmentQuality& out) {
    if (v.is_number_integer()) {
        const int i = v.get<int>();
        if (i < 0 || i > 3) return false;
        out = static_cast<VideoFragmentQuality>(i);
        return true;
    }
    if (!v.is_string()) return false;
    for (std::size_t i = 0; i < kVideoQualityNames.size(); ++i)
        if (v.get<std::string>() == kVideoQualityNames[i]) {
            out = static_cast<VideoFragmentQuality>(i);
            return true;
        }
    return false;
}

// Staging is emptied first and filled only on the last line, so an early return leaves nothing for
// Resolve and Check to work on. A bad field merely adds an error, and the rest is still read.
void Read(const std::string& contentDir, engine::DataErrors& errors) {
    g_staged.reset();
    auto json = engine::ReadJsonFile(contentDir + "/videos/videos.json", kFile, errors);
    if (!json) return;
    auto d = std::make_unique<VideoGlobalData>();
    engine::JsonReader r(*json, kFile, "", errors);
    if (!r.IsObject()) return;
    r.Get("viewToPayIncome", d->viewToPayIncome);
    // Views turn into money by whole division.
    if (d->viewToPayIncome < 1) r.Fail("viewToPayIncome", "must be at least 1");
    r.Get("PopularizeMoneyData", d->PopularizeMoneyData);
    for (const auto& k : d->PopularizeMoneyData.Keys())
        if (k.y < 0) r.Fail("PopularizeMoneyData", "a promotion price cannot be negative");
    r.Get("recordBehaviour", d->recordBehaviourID);
    r.Get("postProductionBehaviour", d->postProductionBehaviourID);
    r.Opt("createSound", d->createSound);
    r.Opt("deleteSound", d->deleteSound);
    r.Opt("abandonSound", d->abandonSound);
    if (const engine::Json* c = r.Raw("qualityColours")) {
        // The size must match the four-slot array filled below. The position is the quality's
        // number, so entry 0 colours 完美 and entry 3 colours 劣质.
        if (!c->is_array() || c->size() != 4) {
            r.Fail("qualityColours", "expected four colours, for 完美, 有趣, 无趣 and 劣质");
        } else {
            for (std::size_t i = 0; i < 4; ++i) {
                if ((*c)[i].is_string())
                    d->qualityColours[i] = (*c)[i].get<std::string>();
                else
                    r.Fail("qualityColours[" + std::to_string(i) + "]", "expected a colour text");
            }
        }
    } else {
        r.Fail("qualityColours", "is missing");
    }
    const engine::Json* list = r.Raw("fragments");
    if (!list || !list->is_array() || list->empty()) {
        r.Fail("fragments", "a list of fragment kinds is required");
    } else {
        // Wider than the weights themselves: two weights of 2000000000 add up to 4000000000, which
        // would overflow a 32-bit int before the limit is tested.
        long long total = 0;
        for (std::size_t i = 0; i < list->size(); ++i) {
            const engine::Json& e = (*list)[i];
            engine::JsonReader fr(e, kFile, "fragments[" + std::to_string(i) + "]", errors);
            if (!fr.IsObject()) continue;
            VideoFragmentData f;
            fr.Get("Vname", f.Vname);
            if (const engine::Json* q = fr.Raw("quality")) {
                if (!ParseQuality(*q, f.quality))
                    fr.Fail("quality", "expected 完美, 有趣, 无趣 or 劣质");
            } else {
                fr.Fail("quality", "is missing");
            }
            fr.Get("rate", f.rate);
            if (f.rate < 0) fr.Fail("rate", "a weight cannot be negative");
            fr.Finish();
            // A negative weight counts as 0, so it cannot hide part of the sum: -5 and 20 give 20.
            total += std::max(f.rate, 0);
            d->allVideoFragmentData.push_back(std::move(f));
        }
        // A recording would never yield a fragment.
        if (total == 0)
            r.Fail("fragments", "the weights add up to 0: no fragment could ever be drawn");
        else if (total > 1'000'000'000)
            r.Fail("fragments", "the weights add up to more than 1000000000");
        // Capping keeps the narrowing cast in range even when the sum was reported as too large:
        // 4000000000 is stored as 1000000000.
        d->totalRate = static_cast<int>(std::min<long long>(total, 1'000'000'000));
    }
    if (const engine::Json* combos = r.Raw("combinations")) {
        if (!combos->is_array()) {
            r.Fail("combinations", "expected a list");
        } else {
            std::set<std::string> ids;
            for (std::size_t i = 0; i < combos->size(); ++i) {
                engine::JsonReader cr((*combos)[i], kFile,
                                      "combinations[" + std::to_string(i) + "]", errors);
                if (!cr.IsObject()) continue;
                VideoCombination c;
                cr.Get("achievement", c.achievement);
                engine::ReadTextList(cr, "sameTimeAchi", c.sameTimeAchi);
                if (c.sameTimeAchi.empty())
                    cr.Fail("sameTimeAchi", "a combination needs at least one video");
                // An empty achievement is left out of the set, otherwise a second empty one would
                // be reported as a duplicate. `insert` returns false in `second` when the id was
                // already there.
                if (!c.achievement.empty() && !ids.insert(c.achievement).second)
                    cr.Fail("achievement", "duplicate achievement \"" + c.achievement + "\"");
                cr.Finish();
                d->combinations.push_back(std::move(c));
            }
        }
    }
    r.Finish();
    g_staged = std::move(d);
}

// Needs the behaviour catalogue loaded first. It fills the two action pointers, then checks
// references both ways: listed videos must exist, and achievements named by videos must have a
// combination.
void Resolve(engine::DataErrors& errors) {
    if (!g_staged) return;
    const BehaviourCatalog* cat = BehaviourCatalog::Latest();
    auto find = [&](const std::string& id, const char* key) {
        return BehaviourCatalog::Resolve(id, kFile, key, errors);
    };
    g_staged->recordGameBehaviorData = find(g_staged->recordBehaviourID, "recordBehaviour");
    g_staged->postProductionBehviorData =
        find(g_staged->postProductionBehaviourID, "postProductionBehaviour");
    // The cross-checks below walk the catalogue's videos, so they are skipped when there is none.
    if (!cat) return;
    for (std::size_t i = 0; i < g_staged->combinations.size(); ++i)
        for (const auto& v : g_staged->combinations[i].sameTimeAchi) {
            bool found = false;
            for (const auto* b : cat->videos) found = found || b->ID == v;
            if (!found)
                errors.Add(kFile, "combinations[" + std::to_string(i) + "].sameTimeAchi",
                           "learning video \"" + v + "\" is not defined");
        }
    for (const auto* b : cat->videos)
        for (const auto& a : b->sameTimeAchis)
            if (!g_staged->FindCombination(a))
                errors.Add(kFile, "combinations",
                           "learning video \"" + b->ID + "\" takes part in \"" + a +
                               "\", which no combination defines");
}

// Runs after Resolve, whose pointer it reads; a null record is passed over.
void Check(engine::DataErrors& errors) {
    if (!g_staged) return;
    // Fragment keys are the game minute of recording: a recording must move the clock.
    if (const BehaviorData* rec = g_staged->recordGameBehaviorData) {
        // An empty list fails, and so does one short entry: {30, 0} is refused because 0 is below
        // one minute.
        bool moves = !rec->time.empty();
        for (int t : rec->time) moves = moves && t >= 1;
        if (!moves)
            errors.Add(kFile, "recordBehaviour",
                       "the recording action must last at least one minute");
    }
}

}  // namespace

const engine::Catalogue& VideosCatalogue() {
    static const engine::Catalogue catalogue{"videos",
                                             Read,
                                             Resolve,
                                             Check,
                                             [] {
                                                 // `ins` does not own the object, so it has to be
                                                 // cleared along with it.
                                                 g_installed.reset();
                                                 g_staged.reset();
                                                 VideoGlobalData::ins = nullptr;
                                             },
                                             [](bool install) {
                                                 // Without `install`, or with nothing staged, the
                                                 // installed data stays in use. Otherwise the move
                                                 // destroys the former object, so `ins` is repointed
                                                 // at once and pointers taken from the old data no
                                                 // longer hold.
                                                 if (install && g_staged) {
                                                     g_installed = std::move(g_staged);
                                                     VideoGlobalData::ins = g_installed.get();
                                                 }
                                                 g_staged.reset();
                                             }};
    return catalogue;
}

}  // namespace lifesim
