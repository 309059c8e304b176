// Reading and checking the courier job's record.
#include "takeout/TakeoutData.h"

#include <filesystem>
#include <map>
#include <set>

#include "scenes/SceneData.h"

namespace lifesim {

// Null until it is set. The loader object below is built on this pointer, while reading and
// checking work on a staged record passed to them, not on this one.
TakeoutControllerSo* TakeoutControllerSo::ins = nullptr;

// Returns the first entry for the scene, or null when none is listed. The check at the end of
// loading uses that null to report a missing leg. The pointer refers into this position's own
// vector, so it lasts only as long as that vector is unchanged.
const TakeoutDistance* DeliverPostionInfo::DistanceTo(const std::string& scene) const {
    for (const auto& d : distances)
        if (d.targetScene == scene) return &d;
    return nullptr;
}

// An unknown ID falls back to the first entry: looking up "x" among "a" and "b" gives "a". Null
// comes back only for an empty list, so a non-null result does not prove that the ID exists.
const DeliverPostionInfo* TakeoutControllerSo::Resolve(const std::vector<DeliverPostionInfo>& list,
                                                       const std::string& id) {
    for (const auto& p : list)
        if (p.ID == id) return &p;
    return list.empty() ? nullptr : &list.front();
}

// Matches the hour exactly, without wrapping: 24 does not find the entry for 0. The first entry
// wins if an hour is listed twice.
const RandomOrderUpdate* TakeoutControllerSo::RateAt(int hour) const {
    for (const auto& r : randomOrderUpdates)
        if (r.hour == hour) return &r;
    return nullptr;
}

namespace {

// The name put into error messages; the path really opened is built from the content directory.
const char* const kTakeoutShown = "data/takeout/takeout.json";
engine::LoadedContent<TakeoutControllerSo> g_takeoutLoaded(TakeoutControllerSo::ins);
// Kept from the load step because the position check is handed only a scene and a name, yet has to
// find the scene's file.
std::string g_takeoutContentDir;

// Appends to the list it is given without clearing it. An entry that is not an object is skipped,
// while one with a failed field is still appended, so reading goes on and later problems are
// reported in the same run.
void ReadTakeoutPositions(engine::JsonReader& r, const char* key, const std::string& file,
                          std::vector<DeliverPostionInfo>& out, engine::DataErrors& errors) {
    const engine::Json* list = r.Raw(key);
    if (!list) return r.Fail(key, "is missing");
    if (!list->is_array()) return r.Fail(key, "expected a list of positions");
    for (std::size_t i = 0; i < list->size(); ++i) {
        const engine::Json& rec = (*list)[i];
        // The index goes into the path so that a message points at its record: the third
        // restaurant reports under positions_stall[2].
        engine::JsonReader pr(rec, file, std::string(key) + "[" + std::to_string(i) + "]", errors);
        if (!pr.IsObject()) continue;
        DeliverPostionInfo p;
        pr.Get("fullName", p.fullName);
        pr.Get("ID", p.ID);
        pr.Get("inWhichScene", p.inWhichScene);
        pr.Get("positionStr", p.positionStr);
        // Leaving the distances out is no error here. Whether a position needs any depends on the
        // neighbouring scenes, which CheckTakeoutData looks at once both lists are read.
        if (const engine::Json* ds = pr.Raw("distances")) {
            if (!ds->is_array()) {
                pr.Fail("distances", "expected a list of distances");
            } else {
                for (std::size_t k = 0; k < ds->size(); ++k) {
                    engine::JsonReader dr((*ds)[k], file,
                                          pr.FieldPath("distances") + "[" + std::to_string(k) + "]",
                                          errors);
                    if (!dr.IsObject()) continue;
                    TakeoutDistance d;
                    dr.Get("targetScene", d.targetScene);
                    dr.Get("distance", d.distance);
                    dr.Finish();
                    p.distances.push_back(std::move(d));
                }
            }
        }
        pr.Finish();
        out.push_back(std::move(p));
    }
}

// Every "name" of a scene file's objects, at any depth.
void CollectTakeoutNames(const engine::Json& j, std::set<std::string>& out) {
    // An object gives its own name and then has all its values walked, so children nested under
    // any key are found. A name that is not a string is not collected, but its contents are still
    // searched.
    if (j.is_object()) {
        auto it = j.find("name");
        if (it != j.end() && it->is_string()) out.insert(it->get<std::string>());
        for (const auto& [k, v] : j.items()) CollectTakeoutNames(v, out);
    } else if (j.is_array()) {
        for (const auto& v : j) CollectTakeoutNames(v, out);
    }
}

bool TakeoutSceneHasName(const std::string& scene, const std::string& name) {
    static std::map<std::string, std::set<std::string>> cache;
    static std::string cacheDir;
    // The cache is keyed by scene only, so names gathered from one content directory must be
    // dropped before another one is used.
    if (cacheDir != g_takeoutContentDir) {
        cache.clear();
        cacheDir = g_takeoutContentDir;
    }
    auto it = cache.find(scene);
    if (it == cache.end()) {
        std::set<std::string> names;
        engine::DataErrors ignored;  // the scenes' own catalogue reports their files
        const auto path = std::filesystem::path(g_takeoutContentDir) / "scenes" / (scene + ".json");
        if (auto doc =
                engine::ReadJsonFile(path.string(), "data/scenes/" + scene + ".json", ignored))
            CollectTakeoutNames(*doc, names);
        // Stored even when the file could not be read. The empty set then answers no for every
        // name in that scene, and the file is not opened again for each position.
        it = cache.emplace(scene, std::move(names)).first;
    }
    return it->second.count(name) > 0;
}

}  // namespace

// Fills the record and reports problems of form only; ranges, repeats and links between records
// are left to CheckTakeoutData, which needs the whole record.
void ReadTakeoutData(const engine::Json& doc, const std::string& file, TakeoutControllerSo& d,
                     engine::DataErrors& errors) {
    engine::JsonReader r(doc, file, "", errors);
    if (!r.IsObject()) return;
    ReadTakeoutPositions(r, "positions_guest", file, d.positions_guest, errors);
    ReadTakeoutPositions(r, "positions_stall", file, d.positions_stall, errors);
    r.Opt("registerPrice", d.registerPrice);
    r.Opt("orderCountExitReg", d.orderCountExitReg);
    r.Opt("DeliveredGetPopularity", d.DeliveredGetPopularity);
    r.Opt("DeliveredTimeoutPopularity", d.DeliveredTimeoutPopularity);
    r.Opt("orderTimeOutFine", d.orderTimeOutFine);
    r.Opt("GetOrderInitCountDown", d.GetOrderInitCountDown);
    r.Get("estimateDeliveryTime", d.estimateDeliveryTime);
    r.Get("DeliveryPrice", d.DeliveryPrice);
    r.Get("DeliveryMaxTip", d.DeliveryMaxTip);
    r.Get("tipStr", d.tipStr);
    r.Get("deliveryTimeoutStr", d.deliveryTimeoutStr);
    r.Get("deliveryedStr", d.deliveryedStr);
    r.Opt("mean_tip", d.mean_tip);
    r.Opt("var_tip", d.var_tip);
    if (const engine::Json* rates = r.Raw("randomOrderUpdates")) {
        if (!rates->is_array()) {
            r.Fail("randomOrderUpdates", "expected a list of hourly chances");
        } else {
            for (std::size_t i = 0; i < rates->size(); ++i) {
                engine::JsonReader hr((*rates)[i], file,
                                      "randomOrderUpdates[" + std::to_string(i) + "]", errors);
                if (!hr.IsObject()) continue;
                RandomOrderUpdate u;
                hr.Get("hour", u.hour);
                hr.Opt("ramdomRatePerMinuteUpdate", u.ramdomRatePerMinuteUpdate);
                hr.Finish();
                d.randomOrderUpdates.push_back(u);
            }
        }
    } else {
        r.Fail("randomOrderUpdates", "is missing");
    }
    r.Finish();
}

// Reports every problem it finds instead of stopping at the first, and leaves the record
// unchanged. With a null hasPosition, the position names are not checked.
void CheckTakeoutData(const TakeoutControllerSo& d, const std::string& file,
                      engine::DataErrors& errors, TakeoutNamedPositionCheck hasPosition) {
    auto fail = [&](const std::string& path, const std::string& problem) {
        errors.Add(file, path, problem);
    };
    if (d.registerPrice < 0) fail("registerPrice", "must be 0 or more");
    if (d.orderCountExitReg < 0) fail("orderCountExitReg", "must be 0 or more");
    if (d.orderTimeOutFine > 0) fail("orderTimeOutFine", "is a money change and must be 0 or less");
    if (d.GetOrderInitCountDown < 1) fail("GetOrderInitCountDown", "must be at least 1 minute");
    // Written as a negated comparison so that NaN fails too: NaN >= 0 is false, whereas a plain
    // test for less than 0 would let it through. The hourly chance below is tested the same way.
    if (!(d.mean_tip >= 0.0f)) fail("mean_tip", "must be 0 or more");
    if (!(d.var_tip >= 0.0f)) fail("var_tip", "must be 0 or more");
    std::set<int> hours;
    for (std::size_t i = 0; i < d.randomOrderUpdates.size(); ++i) {
        const auto& u = d.randomOrderUpdates[i];
        const std::string path = "randomOrderUpdates[" + std::to_string(i) + "]";
        if (u.hour < 0 || u.hour > 23) fail(path + ".hour", "must be an hour 0 to 23");
        hours.insert(u.hour);
        if (!(u.ramdomRatePerMinuteUpdate >= 0.0f && u.ramdomRatePerMinuteUpdate <= 1.0f))
            fail(path + ".ramdomRatePerMinuteUpdate", "must be a chance from 0 to 1");
    }
    // RateAt has no fallback, so each hour needs its own entry. With entries for 0 to 22 and 24,
    // the 24 is reported as out of range and 23 as missing.
    for (int h = 0; h < 24; ++h)
        if (!hours.count(h))
            fail("randomOrderUpdates", "has no entry for hour " + std::to_string(h));

    auto checkList = [&](const std::vector<DeliverPostionInfo>& list, const char* key) {
        // Made anew for each list, so an ID must be unique among customers or among restaurants,
        // but the two lists may share one. Resolve searches a single list at a time.
        std::set<std::string> ids;
        if (list.empty()) fail(key, "needs at least one position");
        for (std::size_t i = 0; i < list.size(); ++i) {
            const auto& p = list[i];
            const std::string path = std::string(key) + "[" + std::to_string(i) + "]";
            // An empty ID is not put into the set, so two of them are each reported as empty and
            // not as repeats.
            if (p.ID.empty())
                fail(path + ".ID", "is empty");
            else if (!ids.insert(p.ID).second)
                fail(path + ".ID", "repeats \"" + p.ID + "\"");
            // The scene is checked first because the position name is looked up in that scene's
            // file; an unknown scene therefore gives one message, not two.
            if (!FindSceneRecord(p.inWhichScene)) {
                fail(path + ".inWhichScene", "names the unknown scene \"" + p.inWhichScene + "\"");
            } else if (hasPosition && !hasPosition(p.inWhichScene, p.positionStr)) {
                fail(path + ".positionStr",
                     "names no position of " + p.inWhichScene + ": \"" + p.positionStr + "\"");
            }
            for (std::size_t k = 0; k < p.distances.size(); ++k) {
                const auto& dist = p.distances[k];
                const std::string dpath = path + ".distances[" + std::to_string(k) + "]";
                if (!FindSceneRecord(dist.targetScene))
                    fail(dpath + ".targetScene",
                         "names the unknown scene \"" + dist.targetScene + "\"");
                if (dist.distance < 0) fail(dpath + ".distance", "must be 0 or more");
            }
        }
    };
    checkList(d.positions_guest, "positions_guest");
    checkList(d.positions_stall, "positions_stall");

    // An order from a restaurant may go to a customer of a near scene: both ends need the leg
    // through the door between them.
    auto sceneHas = [](const std::vector<DeliverPostionInfo>& list, const std::string& scene) {
        for (const auto& p : list)
            if (p.inWhichScene == scene) return true;
        return false;
    };
    // Say a restaurant is in A, A leads to B, and B has customers. The restaurant then needs a
    // distance to B, and each customer in B needs one to A. Which scenes count as near is taken
    // from the restaurant's side.
    for (std::size_t i = 0; i < d.positions_stall.size(); ++i) {
        const auto& s = d.positions_stall[i];
        const SceneSoData* here = FindSceneRecord(s.inWhichScene);
        // Already reported by checkList, and without the scene's record there are no neighbours to
        // go through.
        if (!here) continue;
        for (const std::string& near : here->canGoNames) {
            if (!sceneHas(d.positions_guest, near)) continue;
            if (!s.DistanceTo(near))
                fail("positions_stall[" + std::to_string(i) + "].distances",
                     "has no distance to " + near + ", whose customers it serves");
            for (std::size_t g = 0; g < d.positions_guest.size(); ++g) {
                const auto& c = d.positions_guest[g];
                if (c.inWhichScene == near && !c.DistanceTo(s.inWhichScene))
                    fail("positions_guest[" + std::to_string(g) + "].distances",
                         "has no distance to " + s.inWhichScene + ", whose restaurants serve it");
            }
        }
    }
}

// Built on the first call and shared afterwards. The load step must run before the check, since it
// stages the record and sets the directory in which TakeoutSceneHasName looks for scene files.
const engine::Catalogue& TakeoutCatalogue() {
    static const engine::Catalogue catalogue = engine::ContentCatalogue(
        "takeout", g_takeoutLoaded,
        [](const std::string& contentDir, engine::DataErrors& errors) {
            g_takeoutContentDir = contentDir;
            auto& d = g_takeoutLoaded.Stage();
            auto doc = engine::ReadJsonFile(
                (std::filesystem::path(contentDir) / "takeout" / "takeout.json").string(),
                kTakeoutShown, errors);
            if (doc) ReadTakeoutData(*doc, kTakeoutShown, d, errors);
        },
        nullptr,
        [](engine::DataErrors& errors) {
            // With nothing staged there is no record to check, so the step adds no errors of its
            // own.
            if (auto* d = g_takeoutLoaded.Staged())
                CheckTakeoutData(*d, kTakeoutShown, errors, TakeoutSceneHasName);
        });
    return catalogue;
}

}  // namespace lifesim
