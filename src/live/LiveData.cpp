/*
 * Loads the stream tuning in two passes and offers it to the engine as one catalogue. Read fills a
 * staged LiveSo from the JSON and checks each value; Resolve then turns the behaviour IDs it
 * stored into pointers, so it has to run after Read and needs the behaviour catalogue. Both report
 * problems to the shared error list and carry on where they can, so one load can name several
 * mistakes.
 */
#include "live/LiveData.h"

#include <memory>

#include "behaviours/BehaviourCatalog.h"

namespace lifesim {

LiveSo* LiveSo::ins = nullptr;

// Fills the first placeholder only: "{0} left" with 3 gives "3 left". A text without one comes
// back unchanged.
std::string LiveSo::LowPerformanceText(int n) const {
    std::string s = lowPerformanceSystemStr;
    const auto at = s.find("{0}");
    if (at != std::string::npos) s.replace(at, 3, std::to_string(n));
    return s;
}

namespace {

const char* kFile = "live/live.json";
// Tied to LiveSo::ins, yet Read and Resolve work on the staged object and never set that pointer
// themselves.
engine::LoadedContent<LiveSo> gLoaded(LiveSo::ins);

// Both numbers are checked before either is stored, so on failure x and y keep what the caller put
// there.
bool ReadPair(engine::JsonReader& r, std::string_view key, float& x, float& y) {
    const engine::Json* v = r.Raw(key);
    if (!v) return r.Fail(key, "is missing"), false;
    if (!v->is_array() || v->size() != 2 || !(*v)[0].is_number() || !(*v)[1].is_number())
        return r.Fail(key, "expected a pair of numbers [x, y]"), false;
    x = (*v)[0].get<float>();
    y = (*v)[1].get<float>();
    return true;
}

void Read(const std::string& dir, engine::DataErrors& errors) {
    LiveSo& so = gLoaded.Stage();
    auto doc = engine::ReadJsonFile(dir + "/" + kFile, kFile, errors);
    if (!doc) return;
    // This check also guarantees that the stream pointer fetched below is not null when it is
    // dereferenced.
    if (!doc->is_object() || !doc->contains("stream")) {
        errors.Add(kFile, "stream", "is missing");
        return;
    }
    engine::JsonReader top(*doc, kFile, "", errors);
    const engine::Json* stream = top.Raw("stream");
    top.Finish();
    engine::JsonReader r(*stream, kFile, "stream", errors);
    if (!r.IsObject()) return;
    engine::ReadTextList(r, "LivingNormalCommet", so.LivingNormalCommet);
    if (so.LivingNormalCommet.empty()) r.Fail("LivingNormalCommet", "needs at least one text");
    r.Get("scoreToPopularityCurve", so.scoreToPopularityCurve);
    r.Get("popularityToPriceCurve", so.popularityToPriceCurve);
    r.Get("commentTalkData", so.commentTalkData);
    r.Opt("maxExtraPopularityFactor", so.maxExtraPopularityFactor);
    float fx = 0, fy = 0;
    if (ReadPair(r, "lowPerformanceFanCount", fx, fy)) {
        // Read as floats so that a fraction can be noticed: 1.5 is cut to 1, the two differ, and
        // the pair is reported.
        so.lowPerformanceFanCount = {static_cast<int>(fx), static_cast<int>(fy)};
        if (fx != static_cast<int>(fx) || fy != static_cast<int>(fy))
            r.Fail("lowPerformanceFanCount", "expected whole numbers");
    }
    // The order is tested only if the pair could be read. Equal factors pass.
    if (ReadPair(r, "priceFloatArea", so.priceFloatArea.x, so.priceFloatArea.y) &&
        so.priceFloatArea.x > so.priceFloatArea.y)
        r.Fail("priceFloatArea", "the lower factor is above the upper one");
    if (r.Get("lowPerformanceSystemStr", so.lowPerformanceSystemStr) &&
        so.lowPerformanceSystemStr.find("{0}") == std::string::npos)
        r.Fail("lowPerformanceSystemStr", "needs the placeholder {0}");
    engine::ReadColor(r, "goodColor", so.goodColor);
    engine::ReadColor(r, "badColor", so.badColor);
    engine::ReadColor(r, "systemCommentColor", so.systemCommentColor);
    engine::ReadColor(r, "normalCommentColor", so.normalCommentColor);
    r.Get("talkBehaviour", so.talkBehaviourId);
    r.Get("lowBehaviour", so.lowBehaviourId);
    r.Get("playBehaviour", so.playBehaviourId);
    r.Finish();
}

void Resolve(engine::DataErrors& errors) {
    // Nothing staged means there are no IDs to look up.
    LiveSo* so = gLoaded.Staged();
    // Without the behaviour catalogue its own load has said what is wrong.
    if (!so || !BehaviourCatalog::Latest()) return;
    // An empty ID is skipped without an error here and leaves its pointer null, so users of these
    // pointers must allow for that.
    auto find = [&](const std::string& id, const char* key, const BehaviorData*& out) {
        if (!id.empty())
            out = BehaviourCatalog::Resolve(id, kFile, std::string("stream.") + key, errors);
    };
    find(so->talkBehaviourId, "talkBehaviour", so->talkBehaviour);
    find(so->lowBehaviourId, "lowBehaviour", so->lowBehaviour);
    find(so->playBehaviourId, "playBehaviour", so->playBehaviour);
}

}  // namespace

const engine::Catalogue& LiveCatalogue() {
    static const engine::Catalogue kCat = engine::ContentCatalogue("live", gLoaded, Read, Resolve);
    return kCat;
}

}  // namespace lifesim
