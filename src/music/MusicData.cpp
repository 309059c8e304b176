// Reading and checking the music tuning.
#include "music/MusicData.h"

#include <cmath>
#include <set>

#include "behaviours/BehaviourCatalog.h"

namespace lifesim {

// Loads the music settings from JSON, checks them and makes them ready for the screens. Read fills
// a staged MusicSo rather than the object behind ins, and goes on after most errors, so one load
// can report many problems. Resolve is the second pass: it takes the same staged object and turns
// the action ids into pointers. Within Read the moods must come before the relation table, whose
// rows and columns are found by mood name. MusicCatalogue hands both passes to the content system.
MusicSo* MusicSo::ins = nullptr;

// Looks for an exact key and does not interpolate: with keys 1 and 3, step 2 gives 0, not a value
// in between. The float comparison is reliable because Read reports keys that are not whole
// numbers.
float MusicSo::StepFactor(int step) const {
    for (const auto& k : stepFactor.Keys())
        if (k.x == static_cast<float>(step)) return k.y;
    return 0.0f;
}

namespace {

constexpr const char* kFile = "data/music/music.json";
engine::LoadedContent<MusicSo> gLoaded(MusicSo::ins);

bool IsColour(const std::string& s) {
    if (s.size() != 7 || s[0] != '#') return false;
    // The cast matters: isxdigit has undefined behaviour for a negative char, which a byte of
    // non-ASCII text can be.
    for (std::size_t i = 1; i < s.size(); ++i)
        if (!std::isxdigit(static_cast<unsigned char>(s[i]))) return false;
    return true;
}

// Reads a [lower, upper] pair. With no value, or one of the wrong shape, the default in out stays.
// Equal bounds are accepted, which fixes the range to one number.
void ReadArea(engine::JsonReader& r, const char* key, MusicProducerSO::Area& out) {
    const engine::Json* v = r.Raw(key);
    if (!v) return;
    if (!v->is_array() || v->size() != 2 || !(*v)[0].is_number() || !(*v)[1].is_number()) {
        r.Fail(key, "expected a pair of numbers [x, y]");
        return;
    }
    out = {(*v)[0].get<float>(), (*v)[1].get<float>()};
    if (out.x > out.y) r.Fail(key, "the lower bound is above the upper one");
}

void ReadProducer(engine::JsonReader& r, MusicProducerSO& p) {
    auto positive = [&](const char* key, float& out) {
        // Written as !(out > 0) rather than out <= 0 so that NaN is refused as well.
        if (r.Opt(key, out) && !(out > 0)) r.Fail(key, "must be above 0");
    };
    positive("basicDownloadRate", p.basicDownloadRate);
    r.Get("expectPriceParm1", p.expectPriceParm1);
    r.Get("expectPriceParm2", p.expectPriceParm2);
    positive("tmpPforSParm1", p.tmpPforSParm1);
    positive("tmpPforSParm2", p.tmpPforSParm2);
    positive("extraPopularityPerHourParm1", p.extraPopularityPerHourParm1);
    positive("extraPopularityPerHourParm2", p.extraPopularityPerHourParm2);
    if (r.Opt("ExtraDownloadRate", p.ExtraDownloadRate) && p.ExtraDownloadRate < 0)
        r.Fail("ExtraDownloadRate", "cannot be negative");
    ReadArea(r, "PriceSatisfactionArea", p.PriceSatisfactionArea);
    ReadArea(r, "DecreaseFreshArea", p.DecreaseFreshArea);
    ReadArea(r, "randomRange_common", p.randomRange_common);
    // These checks also run on defaults, which pass them. ReadArea has already reported reversed
    // pairs, so testing the lower bound covers the upper one too. The price area must start above
    // 0, while the other two may start at 0.
    if (p.PriceSatisfactionArea.x <= 0)
        r.Fail("PriceSatisfactionArea", "the lower bound must be above 0");
    if (p.DecreaseFreshArea.x < 0) r.Fail("DecreaseFreshArea", "a loss cannot be negative");
    if (p.randomRange_common.x < 0) r.Fail("randomRange_common", "a factor cannot be negative");
    if (r.Opt("maxPrice", p.maxPrice) && (p.maxPrice < 1 || p.maxPrice > 1'000'000'000))
        r.Fail("maxPrice", "must be from 1 to 1000000000");
    r.Finish();
}

void Read(const std::string& dir, engine::DataErrors& errors) {
    MusicSo& so = gLoaded.Stage();
    auto doc = engine::ReadJsonFile(dir + "/music/music.json", kFile, errors);
    if (!doc) return;
    engine::JsonReader r(*doc, kFile, "", errors);
    if (!r.IsObject()) return;

    const engine::Json* moods = r.Raw("moods");
    if (!moods || !moods->is_array() || moods->size() != MusicSo::kMoods) {
        // The count must be exact because the moods, the sections and both sides of the relation
        // table share the size kMoods.
        r.Fail("moods", "expected the four moods, each {\"name\", \"color\"}");
    } else {
        std::set<std::string> seen;
        for (int i = 0; i < MusicSo::kMoods; ++i) {
            engine::JsonReader mr((*moods)[i], kFile, "moods[" + std::to_string(i) + "]", errors);
            if (!mr.IsObject()) continue;
            mr.Get("name", so.moodNames[i]);
            if (mr.Get("color", so.moodColors[i]) && !IsColour(so.moodColors[i]))
                mr.Fail("color", "expected a colour #RRGGBB");
            // Empty names are left out of the duplicate test, so two moods without a name are not
            // reported as copies of each other.
            if (!so.moodNames[i].empty() && !seen.insert(so.moodNames[i]).second)
                mr.Fail("name", "duplicate mood \"" + so.moodNames[i] + "\"");
            mr.Finish();
        }
    }
    std::vector<std::string> sections;
    engine::ReadTextList(r, "sections", sections);
    // The count is checked before copying, so sections[i] stays in range. The position in the list
    // is the section number that fragments carry.
    if (sections.size() != MusicSo::kMoods)
        r.Fail("sections", "expected the four section names");
    else
        for (int i = 0; i < MusicSo::kMoods; ++i) so.sectionNames[i] = sections[i];

    // Gives the position of a mood in moodNames, or -1 for an unknown name.
    auto moodIndex = [&](const std::string& name) {
        for (int i = 0; i < MusicSo::kMoods; ++i)
            if (so.moodNames[i] == name) return i;
        return -1;
    };
    const engine::Json* rel = r.Raw("relation");
    if (!rel || !rel->is_object()) {
        r.Fail("relation", "expected the mood relation table {mood: {mood: factor}}");
    } else {
        // Records which cells the file gave. A factor of 0 is allowed, so a zero in the table
        // cannot tell a missing cell from an authored one.
        std::array<std::array<bool, MusicSo::kMoods>, MusicSo::kMoods> set{};
        for (const auto& [a, row] : rel->items()) {
            const std::string at = "relation." + a;
            const int i = moodIndex(a);
            if (i < 0) {
                errors.Add(kFile, at, "unknown mood \"" + a + "\"");
                continue;
            }
            if (!row.is_object()) {
                errors.Add(kFile, at, "expected {mood: factor}");
                continue;
            }
            for (const auto& [b, v] : row.items()) {
                const int j = moodIndex(b);
                if (j < 0) {
                    // The number test stands before get<float>(), so the conversion is asked of
                    // numbers alone.
                    errors.Add(kFile, at + "." + b, "unknown mood \"" + b + "\"");
                } else if (!v.is_number() || v.get<float>() < 0) {
                    errors.Add(kFile, at + "." + b, "expected a factor of 0 or more");
                } else {
                    so.relation[i][j] = v.get<float>();
                    set[i][j] = true;
                }
            }
        }
        // Walks all 16 ordered pairs, so a gap is reported for the exact cell that lacks a value.
        for (int i = 0; i < MusicSo::kMoods; ++i)
            for (int j = 0; j < MusicSo::kMoods; ++j) {
                if (!set[i][j]) {
                    // With j > i each unordered pair is compared once, and the diagonal is not
                    // compared. If A.B is 1.2 and B.A is 1.1, one error appears, at A.B when A
                    // comes first in the list. The set[j][i] test keeps a missing mirror cell from
                    // being reported as a difference too.
                    errors.Add(kFile, "relation." + so.moodNames[i] + "." + so.moodNames[j],
                               "is missing");
                } else if (j > i && set[j][i] && so.relation[i][j] != so.relation[j][i]) {
                    errors.Add(kFile, "relation." + so.moodNames[i] + "." + so.moodNames[j],
                               "differs from " + so.moodNames[j] + "." + so.moodNames[i] +
                                   ": the table is symmetric");
                }
            }
    }
    r.Get("stepFactor", so.stepFactor);
    // StepFactor compares keys with whole steps, so a key such as 1.5 could not match any step.
    for (const auto& k : so.stepFactor.Keys())
        if (k.x != std::floor(k.x) || k.x < 0 || k.y < 0)
            r.Fail("stepFactor",
                   "keys are [step, factor] with a whole step and a factor of 0 or more");
    // Checks that a notice has its placeholders. The code that fills a notice skips one it cannot
    // find, so without this the name or score would silently drop out of the text.
    auto format = [&](const char* key, std::string& out, bool two) {
        if (!r.Get(key, out)) return;
        if (out.find("{0}") == std::string::npos || (two && out.find("{1}") == std::string::npos))
            r.Fail(key, two ? "needs the placeholders {0} and {1}" : "needs the placeholder {0}");
    };
    format("GetInfoStr", so.GetInfoStr, true);
    format("composeFinalInfo", so.composeFinalInfo, true);
    r.Opt("practiceIntro", so.practiceIntro);
    r.Get("fragmentBehaviour", so.fragmentBehaviourId);
    r.Get("restaurantBehaviour", so.restaurantBehaviourId);
    r.Get("liveBehaviour", so.liveBehaviourId);
    r.Get("practiceBehaviour", so.practiceBehaviourId);
    // The block itself is required, though many settings inside it may be left out and then keep
    // the defaults of MusicProducerSO.
    if (const engine::Json* p = r.Raw("producer")) {
        engine::JsonReader pr(*p, kFile, "producer", errors);
        if (pr.IsObject()) ReadProducer(pr, so.producer);
    } else {
        r.Fail("producer", "the producer settings are required");
    }
    r.Finish();
}

// Works on the object that Read staged and does nothing if there is none. An empty id leaves its
// pointer null, and the screens test these pointers before starting an action.
void Resolve(engine::DataErrors& errors) {
    MusicSo* so = gLoaded.Staged();
    if (!so) return;
    auto find = [&](const std::string& id, const char* key, const BehaviorData*& out) {
        if (!id.empty()) out = BehaviourCatalog::Resolve(id, kFile, key, errors);
    };
    find(so->fragmentBehaviourId, "fragmentBehaviour", so->fragmentBehaviour);
    find(so->restaurantBehaviourId, "restaurantBehaviour", so->restaurantBehaviour);
    find(so->liveBehaviourId, "liveBehaviour", so->liveBehaviour);
    find(so->practiceBehaviourId, "practiceBehaviour", so->practiceBehaviour);
}

}  // namespace

const engine::Catalogue& MusicCatalogue() {
    // Built once, on the first call. The static keeps the returned reference valid for later
    // callers.
    static const engine::Catalogue kCat = engine::ContentCatalogue("music", gLoaded, Read, Resolve);
    return kCat;
}

}  // namespace lifesim
