// The scene records' catalogue and the rules a record answers (open now, closed by rain).
#include "scenes/SceneData.h"
#include "scenes/TheScene.h"

#include <filesystem>
#include <functional>
#include <memory>
#include <set>

#include "core/GameServices.h"
#include "core/GameTime.h"

namespace lifesim {

// Loads the scene records from JSON, checks them, and answers whether a scene can be entered and
// where its taxis go. The work builds up in passes on a staged catalogue: reading fills the name
// index, resolving turns route and neighbour names into pointers, and checking uses those pointers
// to test fares and arrival stands. Problems go into an error list and the passes carry on, so one
// load can report many of them. When a new catalogue is installed, the scene pointers held by
// TheScene are looked up again by name.
SceneCatalogueData* SceneCatalogueData::ins = nullptr;

// A scene without hours is open at any time. Rain is not considered here, so a caller that needs
// both rules must also ask ClosedByRain, as TaxiRide does.
bool SceneSoData::OpenNow(bool warn) const {
    if (!sceneOpenTime) return true;
    if (warn) return sceneOpenTime->JudgeShow();
    return !sceneOpenTime->WhyClosed();
}

bool SceneSoData::ClosedByRain() const {
    if (ifRainOpen) return false;
    const auto& rain = GameServices::Current().isRainToday;
    // The rain service may be unset; the scene then counts as not closed by rain.
    return rain && rain();
}

// Joins both rules into one answer, rain before hours, so a scene closed for both reasons names
// the rain. An empty result means the character may enter.
std::optional<std::string> SceneSoData::Refusal() const {
    if (ClosedByRain()) return std::string(kRainClosedText);
    if (sceneOpenTime) return sceneOpenTime->WhyClosed();
    return std::nullopt;
}

// Compares the target's name, not its resolved pointer, and gives the first match. The result
// points into this record's TaxiRoute, so it must not be kept longer than the record.
const SceneSoData::PublicTransic* SceneSoData::RouteTo(std::string_view target) const {
    for (const auto& r : TaxiRoute)
        if (r.targetName == target) return &r;
    return nullptr;
}

const SceneSoData* SceneCatalogueData::Find(std::string_view name) const {
    auto it = byName.find(name);
    return it == byName.end() ? nullptr : it->second;
}

namespace {

// Keeps the catalogue being loaded apart from the one behind ins: the loader writes to the staged
// one, and Finish decides whether it is installed.
engine::LoadedContent<SceneCatalogueData> g_content(SceneCatalogueData::ins);

// Where a record was read, kept so that the later passes can name its file and path after the JSON
// itself is gone.
struct Where {
    std::string file, path;
};

// The entrance names of a scene file: every PostionForEntrance's PostionStr, at any depth.
void CollectEntrances(const engine::Json& obj, std::set<std::string>& out) {
    if (obj.is_object()) {
        if (auto comps = obj.find("components"); comps != obj.end() && comps->is_array())
            for (const auto& c : *comps)
                if (c.is_object() && c.value("type", "") == "PostionForEntrance" &&
                    c.contains("PostionStr") && c["PostionStr"].is_string())
                    out.insert(c["PostionStr"].get<std::string>());
        // Children are searched even when their parent has no components, since an entrance may
        // sit below a plain grouping object.
        if (auto kids = obj.find("children"); kids != obj.end() && kids->is_array())
            for (const auto& k : *kids) CollectEntrances(k, out);
    }
}

// A record is named by its scene in messages; "scenes[i]" when it has none.
std::string PathOf(const engine::Json& record, std::size_t i) {
    // The index counts from 0, so a third record without a name is reported as "scenes[2]".
    if (record.is_object())
        if (auto it = record.find("sceneName");
            it != record.end() && it->is_string() && !it->get<std::string>().empty())
            return it->get<std::string>();
    return "scenes[" + std::to_string(i) + "]";
}

// Holds what the passes of one load share: the place of each record and the entrances already
// collected. Each load gets a new Loader, so scene files are read afresh and no earlier place
// survives.
class Loader {
public:
    explicit Loader(engine::DataErrors& errors) : errs_(&errors) {}
    // Lets a later pass report into another list, which is why errs_ is a pointer. The list must
    // outlive the pass that uses it.
    void SetErrors(engine::DataErrors& errors) { errs_ = &errors; }

    void Read(const std::string& contentDir) {
        // Kept because Check opens the scene files below the same folder.
        contentDir_ = contentDir;
        SceneCatalogueData& d = g_content.Stage();
        const std::string file = "data/world/scenes.json";
        if (auto doc = engine::ReadJsonFile(contentDir + "/world/scenes.json", file, *errs_)) {
            if (const engine::Json* list = engine::ReadTopList(*doc, file, "scenes", *errs_))
                for (std::size_t i = 0; i < list->size(); ++i)
                    ReadScene(d, file, PathOf((*list)[i], i), (*list)[i]);
        }
        // Runs even when the scene list could not be read, so that the errors of both files appear
        // in one load.
        ReadLoading(d, contentDir);
    }

    // Routes and neighbours name records of this catalogue.
    void Resolve() {
        SceneCatalogueData* d = g_content.Staged();
        if (!d) return;
        for (auto& s : d->scenes) {
            const Where& w = where_[s->sceneName];
            for (std::size_t i = 0; i < s->TaxiRoute.size(); ++i) {
                auto& r = s->TaxiRoute[i];
                // This cannot be done while reading, because a route may name a record further
                // down the list. An unknown target stays null, and later code has to test for it.
                r.targetScene = d->Find(r.targetName);
                if (!r.targetScene)
                    errs_->Add(w.file, w.path + ".TaxiRoute[" + std::to_string(i) + "].targetScene",
                               "unknown scene \"" + r.targetName + "\"");
            }
            for (std::size_t i = 0; i < s->canGoNames.size(); ++i) {
                const SceneSoData* near = d->Find(s->canGoNames[i]);
                // Unknown neighbours are left out, so canGoScenes can be shorter than canGoNames
                // and the two must not be matched by index.
                if (near)
                    s->canGoScenes.push_back(near);
                else
                    errs_->Add(w.file, w.path + ".canGoScenes[" + std::to_string(i) + "]",
                               "unknown scene \"" + s->canGoNames[i] + "\"");
            }
        }
    }

    void Check() {
        SceneCatalogueData* d = g_content.Staged();
        if (!d) return;
        // A scene without a readable file gets no entry, which keeps it distinct from a scene
        // whose file holds no entrances.
        for (auto& s : d->scenes)
            if (const auto* names = EntrancesOf(s->sceneName)) d->entrances[s->sceneName] = *names;
        for (auto& s : d->scenes) {
            const Where& w = where_[s->sceneName];
            for (std::size_t i = 0; i < s->TaxiRoute.size(); ++i) {
                const auto& r = s->TaxiRoute[i];
                const std::string at = w.path + ".TaxiRoute[" + std::to_string(i) + "]";
                // A fare of 0 passes, so free rides are allowed; a ride of 0 minutes does not.
                if (r.price_Day < 0 || r.price_Night < 0)
                    errs_->Add(w.file, at, "a fare cannot be below 0");
                if (r.minute <= 0)
                    errs_->Add(w.file, at + ".minute", "a ride takes at least 1 minute");
                if (r.targetName == s->sceneName)
                    errs_->Add(w.file, at + ".targetScene",
                               "a taxi route cannot lead to its own scene");
                // Resolve has already reported the unknown target, and the checks below would
                // follow the null pointer.
                if (!r.targetScene) continue;
                if (r.targetScene->TaxiStopPlaceStr.empty()) {
                    errs_->Add(w.file, at + ".targetScene",
                               "\"" + r.targetName + "\" has no TaxiStopPlaceStr to arrive at");
                    continue;
                }
                // The stand a taxi arrives at must be an entrance of the target's scene file.
                const std::set<std::string>* names = EntrancesOf(r.targetName);
                // Without a readable scene file the stand cannot be checked, so nothing is
                // reported here. An empty set does count: every stand is then unknown.
                if (names && !names->count(r.targetScene->TaxiStopPlaceStr))
                    errs_->Add(w.file, at + ".targetScene",
                               "unknown entrance \"" + r.targetScene->TaxiStopPlaceStr +
                                   "\" in data/scenes/" + r.targetName + ".json");
            }
        }
    }

private:
    // The entrance names of a scene file; null when the scene has no file.
    const std::set<std::string>* EntrancesOf(const std::string& scene) {
        // A found entry answers at once, even when it holds nothing: the earlier look at that
        // scene found no usable file.
        if (auto it = entrances_.find(scene); it != entrances_.end())
            return it->second ? &*it->second : nullptr;
        // The empty entry is made before the file is tried, so each early return below leaves "no
        // entrances known" in the cache and the file is not opened again.
        std::optional<std::set<std::string>>& slot = entrances_[scene];
        const std::string path = contentDir_ + "/scenes/" + scene + ".json";
        std::error_code ec;
        // With the error code passed in, a path that cannot be examined counts as missing instead
        // of throwing.
        if (!std::filesystem::exists(path, ec)) return nullptr;
        engine::DataErrors ignored;  // the scene check reports a broken file itself
        auto doc = engine::ReadJsonFile(path, "data/scenes/" + scene + ".json", ignored);
        if (!doc) return nullptr;
        std::set<std::string> names;
        for (const char* key : {"objects", "ui"})
            if (auto list = doc->find(key); list != doc->end() && list->is_array())
                for (const auto& o : *list) CollectEntrances(o, names);
        slot = std::move(names);
        return &*slot;
    }

    void ReadScene(SceneCatalogueData& d, const std::string& file, const std::string& path,
                   const engine::Json& j) {
        engine::DataErrors& errors = *errs_;
        engine::JsonReader r(j, file, path, errors);
        if (!r.IsObject()) return;
        auto s = std::make_unique<SceneSoData>();
        // Only the name and its uniqueness decide whether the record is kept. Other bad fields are
        // reported but the record stays, so routes leading to it do not add "unknown scene" errors
        // as well.
        bool ok = r.Get("sceneName", s->sceneName);
        r.Opt("ifShowSceneShowName", s->ifShowSceneShowName);
        r.Get("sceneShowName", s->sceneShowName);
        r.Opt("BGMusic", s->BGMusic);
        r.Opt("icon", s->icon);
        r.Opt("TaxiStopPlaceStr", s->TaxiStopPlaceStr);
        if (const engine::Json* routes = r.Raw("TaxiRoute")) {
            if (!routes->is_array()) {
                r.Fail("TaxiRoute", "expected a list of taxi routes");
            } else {
                for (std::size_t i = 0; i < routes->size(); ++i) {
                    engine::JsonReader rr((*routes)[i], file,
                                          r.FieldPath("TaxiRoute") + "[" + std::to_string(i) + "]",
                                          errors);
                    if (!rr.IsObject()) continue;
                    SceneSoData::PublicTransic route;
                    bool rok = rr.Get("targetScene", route.targetName);
                    // Get stands to the left of && so that it runs even after a failure; the other
                    // way round, a bad targetScene would hide errors in the fares and minutes.
                    rok = rr.Get("price_Day", route.price_Day) && rok;
                    rok = rr.Get("price_Night", route.price_Night) && rok;
                    rok = rr.Get("minute", route.minute) && rok;
                    rr.Finish();
                    if (rok) s->TaxiRoute.push_back(std::move(route));
                }
            }
        }
        engine::ReadTextList(r, "canGoScenes", s->canGoNames, "scene names");
        if (const engine::Json* hours = r.Raw("sceneOpenTime")) {
            // Read into a local first, so hours that fail to parse leave the scene without opening
            // times rather than with half of them.
            ObjectShowTime t;
            if (ObjectShowTime::Read(*hours, file, r.FieldPath("sceneOpenTime"), errors, t))
                s->sceneOpenTime = t;
        }
        engine::ReadEnum(r, "type", {{"室内", SceneType::室内}, {"城市", SceneType::城市}}, s->type,
                         "室内 or 城市");
        r.Opt("ifMap", s->ifMap);
        r.Opt("IfcanUseVehicle", s->IfcanUseVehicle);
        r.Opt("IfSaveThisScene", s->IfSaveThisScene);
        r.Opt("ifRainOpen", s->ifRainOpen);
        // The first record with a name wins. A later one is reported with the file of the first
        // and then dropped, leaving the index and where_ untouched.
        if (ok && d.byName.count(s->sceneName)) {
            r.Fail("sceneName", "scene \"" + s->sceneName + "\" has a record already in " +
                                    where_[s->sceneName].file);
            ok = false;
        }
        r.Finish();
        if (!ok || s->sceneName.empty()) return;
        where_[s->sceneName] = {file, path};
        // The index holds a plain pointer while scenes owns the record. It stays valid when the
        // vector grows, because only the unique_ptr moves; it has to be taken before the move
        // below.
        d.byName[s->sceneName] = s.get();
        d.scenes.push_back(std::move(s));
    }

    void ReadLoading(SceneCatalogueData& d, const std::string& contentDir) {
        const std::string file = "data/world/loading.json";
        auto doc = engine::ReadJsonFile(contentDir + "/world/loading.json", file, *errs_);
        if (!doc) return;
        engine::JsonReader r(*doc, file, "", *errs_);
        if (!r.IsObject()) return;
        if (!r.Has("tips")) r.Fail("tips", "is missing");
        engine::ReadTextList(r, "tips", d.loadingTips, "loading tips");
        engine::ReadTextList(r, "animations", d.loadingAnims, "animation names");
        // Tested only when the key is there, so missing tips are reported once and not also as an
        // empty list.
        if (r.Has("tips") && d.loadingTips.empty()) r.Fail("tips", "needs at least one tip");
        for (std::size_t i = 0; i < d.loadingTips.size(); ++i)
            if (d.loadingTips[i].empty()) r.Fail("tips", "tip " + std::to_string(i) + " is empty");
        r.Finish();
    }

    engine::DataErrors* errs_;
    std::string contentDir_;
    std::map<std::string, Where> where_;
    // The optional tells two cases apart: empty when the scene has no usable file, an empty set
    // when its file names no entrances.
    std::map<std::string, std::optional<std::set<std::string>>> entrances_;
};

std::unique_ptr<Loader> g_load;

}  // namespace

// Null means either that no catalogue is loaded or that no record has this name.
const SceneSoData* FindSceneRecord(std::string_view name) {
    const SceneCatalogueData* d = g_content.Latest();
    return d ? d->Find(name) : nullptr;
}

// Null also covers a scene whose file could not be read; an empty set means the file was read and
// holds no entrances.
const std::set<std::string>* SceneEntrances(std::string_view scene) {
    const SceneCatalogueData* d = g_content.Latest();
    if (!d) return nullptr;
    auto it = d->entrances.find(scene);
    return it == d->entrances.end() ? nullptr : &it->second;
}

const engine::Catalogue& SceneCatalogue() {
    static const engine::Catalogue kScenes = engine::LoaderCatalogue(
        "scenes", g_load,
        [](const std::string& contentDir, engine::DataErrors& errors) {
            g_load = std::make_unique<Loader>(errors);
            g_load->Read(contentDir);
        },
        [] {
            g_load.reset();
            g_content.Clear();
            // The records are gone after Clear, so TheScene must let go of its pointers to them.
            TheScene::ForgetRecords();
        },
        [](bool install) {
            // The scene last started keeps its record through a reload: the same name, anew.
            const std::string last = TheScene::dataToSave ? TheScene::dataToSave->sceneName : "";
            // Both names are copied as strings before Finish, because the records they come from
            // may not survive it.
            const std::string open =
                TheScene::ins && TheScene::ins->data ? TheScene::ins->data->sceneName : "";
            g_content.Finish(install);
            // Without an install the function stops here and TheScene's pointers stay as they are.
            if (!install) return;
            // A scene that the new data no longer contains becomes null, so users of these
            // pointers must expect that after a reload.
            TheScene::dataToSave = last.empty() ? nullptr : FindSceneRecord(last);
            if (TheScene::ins) TheScene::ins->data = open.empty() ? nullptr : FindSceneRecord(open);
        });
    return kScenes;
}

}  // namespace lifesim
