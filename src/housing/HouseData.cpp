// Reading and checking the homes' record.
#include "housing/HouseData.h"

#include <filesystem>
#include <map>
#include <set>

#include "behaviours/BehaviourCatalog.h"
#include "items/ItemData.h"
#include "scenes/SceneData.h"

namespace lifesim {

// Reads the homes' record from housing.json, checks it and answers lookups in it. HouseCatalogue
// ties the steps together: its load step remembers the content folder and fills a staged record
// through ReadHouseData, and its check step runs CheckHouseData on that record, reading the scene
// files from the same folder to count paintable surfaces. Problems are gathered in the error list
// and reading goes on, so one run can report many. The lookups return pointers into the record's
// own lists, which hold only while those lists stay unchanged.
HouseControllerSo* HouseControllerSo::ins = nullptr;

// These are the same words that ReadOneHouse accepts in the data; the save file holds the status
// as a number.
const char* HouseStatusName(HouseStatus s) {
    switch (s) {
        case HouseStatus::已购买:
            return "已购买";
        case HouseStatus::已租房:
            return "已租房";
        case HouseStatus::空房:
            return "空房";
    }
    // Reached only by a value outside the enum, which is shown as vacant.
    return "空房";
}

const HouseMat* HouseControllerSo::FindMat(std::string_view key) const {
    for (const auto& m : allHouseMats)
        if (m.key == key) return &m;
    return nullptr;
}

// Compares the text exactly, so #FFAA00 does not find #ffaa00. When two palette entries share a
// colour the first one wins; a colour outside the palette gives an empty key.
std::string HouseControllerSo::FindMatKey(std::string_view color) const {
    for (const auto& m : allHouseMats)
        if (m.color == color) return m.key;
    return {};
}

const HouseSoData* HouseControllerSo::FindHouse(std::string_view id) const {
    for (const auto& h : allHouseData)
        if (h.ID == id) return &h;
    return nullptr;
}

// CheckHouseData refuses two homes with one scene, so in a checked record the first match is the
// only one.
const HouseSoData* HouseControllerSo::FindHouseOfScene(std::string_view scene) const {
    for (const auto& h : allHouseData)
        if (h.sceneName == scene) return &h;
    return nullptr;
}

const RubbishList* HouseControllerSo::FindRubbish(std::string_view id) const {
    for (const auto& r : rubbish)
        if (r.id == id) return &r;
    return nullptr;
}

namespace {

// The name that problems are reported under; the file itself is opened from the content folder.
const char* const kHouseShown = "data/housing/housing.json";
engine::LoadedContent<HouseControllerSo> g_houseLoaded(HouseControllerSo::ins);
// Set by the load step and read by HouseSceneSlots in the check step, so loading must come first.
std::string g_houseContentDir;

template <class Fn>
void HouseEachRecord(engine::JsonReader& r, const char* key, const std::string& file,
                     engine::DataErrors& errors, Fn fn) {
    // A missing key and a value that is not a list are each reported, and fn then never runs.
    const engine::Json* list = r.Raw(key);
    if (!list) return r.Fail(key, "is missing");
    if (!list->is_array()) return r.Fail(key, "expected a list");
    for (std::size_t i = 0; i < list->size(); ++i) {
        // Gives each record its own path, such as allHouseData[2], so that a problem names the
        // exact entry. Lists inside a record build on the path of their parent.
        engine::JsonReader rr((*list)[i], file, r.FieldPath(key) + "[" + std::to_string(i) + "]",
                              errors);
        // An entry that is no object is passed over, and the rest of the list is still read.
        if (!rr.IsObject()) continue;
        fn(rr);
        // Runs after fn, when every field the record may have has been asked for.
        rr.Finish();
    }
}

void ReadOneHouse(engine::JsonReader& r, const std::string& file, engine::DataErrors& errors,
                  HouseSoData& h) {
    r.Get("ID", h.ID);
    r.Get("sceneName", h.sceneName);
    r.Get("hName", h.hName);
    r.Opt("imageShowInCanvas", h.imageShowInCanvas);
    r.Get("Intro", h.Intro);
    std::string status;
    // An unknown word is reported and leaves the status at its default.
    if (r.Get("initialHouseStatus", status)) {
        if (status == "已购买")
            h.initialHouseStatus = HouseStatus::已购买;
        else if (status == "已租房")
            h.initialHouseStatus = HouseStatus::已租房;
        else if (status == "空房")
            h.initialHouseStatus = HouseStatus::空房;
        else
            r.Fail("initialHouseStatus", "expected 已购买, 已租房 or 空房");
    }
    r.Get("initialHouseRentPrice", h.initialHouseRentPrice);
    r.Get("IfCanBuy", h.IfCanBuy);
    // Optional because a home that cannot be bought needs no price; CheckHouseData asks for one of
    // at least 1 when IfCanBuy is set.
    r.Opt("intialHouseBuyPrice", h.intialHouseBuyPrice);
    r.Get("initialComfortableValue", h.initialComfortableValue);
    r.Get("initialCleanValue", h.initialCleanValue);
    r.Get("roomCleanValue", h.roomCleanValue);
    r.Opt("roomObject", h.roomObject);
    r.Get("defaultMats", h.defaultMats);
    HouseEachRecord(r, "matFormats", file, errors, [&](engine::JsonReader& fr) {
        HouseMatFormat f;
        fr.Get("fname", f.fname);
        fr.Get("matIndex", f.matIndex);
        fr.Get("paintPrice", f.paintPrice);
        h.matFormats.push_back(std::move(f));
    });
}

// The highest material slot + 1 of the named object of a scene file (0: none or no file).
void HouseCollectSlots(const engine::Json& j, const std::string& object, int& out, bool inside) {
    if (j.is_object()) {
        auto name = j.find("name");
        // Only the object's own name counts. Scene files nest objects, so the search goes down
        // through every value until it meets the name.
        const bool here = inside || (name != j.end() && name->is_string() && *name == object);
        if (here) {
            auto shapes = j.find("shapes");
            if (shapes != j.end() && shapes->is_array())
                for (const auto& s : *shapes)
                    if (s.is_object() && s.contains("slot") && s["slot"].is_number_integer())
                        out = std::max(out, s["slot"].get<int>() + 1);
            // Stops at the named object: its own shapes count, and objects nested in it do not.
            // Shapes with slots 0 and 2 give 3, as slot numbers start at 0.
            return;
        }
        for (const auto& [k, v] : j.items()) HouseCollectSlots(v, object, out, false);
    } else if (j.is_array()) {
        // Passes the same out along, so when several objects share the name the highest slot among
        // them decides.
        for (const auto& v : j) HouseCollectSlots(v, object, out, false);
    }
}

int HouseSceneSlots(const std::string& scene, const std::string& object) {
    engine::DataErrors ignored;  // the scenes' own catalogue reports their files
    const auto path = std::filesystem::path(g_houseContentDir) / "scenes" / (scene + ".json");
    // Stays 0 when the file or the object is missing. The check takes that as a real count, so any
    // default colour is then reported.
    int slots = 0;
    if (auto doc = engine::ReadJsonFile(path.string(), "data/scenes/" + scene + ".json", ignored))
        HouseCollectSlots(*doc, object, slots, false);
    return slots;
}

}  // namespace

// Appends to the lists in d, so d has to come in empty or the entries would double.
void ReadHouseData(const engine::Json& doc, const std::string& file, HouseControllerSo& d,
                   engine::DataErrors& errors) {
    engine::JsonReader r(doc, file, "", errors);
    if (!r.IsObject()) return;
    r.Get("bigFloatTime", d.bigFloatTime);
    r.Get("nextValFloatingArea", d.nextValFloatingArea);
    r.Get("smallValFloatingArea", d.smallValFloatingArea);
    r.Get("GaussianVariance", d.GaussianVariance);
    // Taken raw because ObjectShowTime reads the hours by its own rules; a missing entry therefore
    // has to be reported here.
    if (const engine::Json* hours = r.Raw("LianjiaOpenDuring"))
        ObjectShowTime::Read(*hours, file, "LianjiaOpenDuring", errors, d.LianjiaOpenDuring);
    else
        r.Fail("LianjiaOpenDuring", "is missing");
    r.Get("cleanForPlayerClean", d.cleanForPlayerClean);
    r.Get("comfortableForTire", d.comfortableForTire);
    HouseEachRecord(r, "allHouseMats", file, errors, [&](engine::JsonReader& mr) {
        HouseMat m;
        mr.Get("key", m.key);
        mr.Get("name", m.name);
        mr.Get("color", m.color);
        d.allHouseMats.push_back(std::move(m));
    });
    HouseEachRecord(r, "allHouseData", file, errors, [&](engine::JsonReader& hr) {
        HouseSoData h;
        ReadOneHouse(hr, file, errors, h);
        d.allHouseData.push_back(std::move(h));
    });
    HouseEachRecord(r, "rubbish", file, errors, [&](engine::JsonReader& br) {
        RubbishList b;
        br.Get("id", b.id);
        br.Get("searchData", b.searchData);
        br.Opt("searchTime", b.searchTime);
        // Reads a list inside a list: the inner records fill b, which joins d only when complete.
        HouseEachRecord(br, "finds", file, errors, [&](engine::JsonReader& fr) {
            RubbishFind f;
            fr.Get("item", f.item);
            fr.Get("rate", f.rate);
            b.finds.push_back(std::move(f));
        });
        d.rubbish.push_back(std::move(b));
    });
    r.Finish();
}

void CheckHouseData(const HouseControllerSo& d, const std::string& file, engine::DataErrors& errors,
                    HouseRoomSlots slots) {
    auto fail = [&](const std::string& path, const std::string& problem) {
        errors.Add(file, path, problem);
    };
    if (d.bigFloatTime < 1) fail("bigFloatTime", "must be at least 1 day");
    // Written as a negated comparison, here and below, so that a value that is not a number fails
    // too.
    if (!(d.nextValFloatingArea[0] <= d.nextValFloatingArea[1]))
        fail("nextValFloatingArea", "must be a range low to high");
    if (!(d.smallValFloatingArea[0] <= d.smallValFloatingArea[1]))
        fail("smallValFloatingArea", "must be a range low to high");
    // The day's change is added to 1 to make the price factor: -1 would give 0, and a price of 0
    // could never rise again.
    if (!(d.smallValFloatingArea[0] > -1.0f))
        fail("smallValFloatingArea", "a day's change must stay above -1 (a price of 0)");
    if (!(d.GaussianVariance >= 0.0f)) fail("GaussianVariance", "must be 0 or more");
    std::set<std::string> keys;
    for (std::size_t i = 0; i < d.allHouseMats.size(); ++i) {
        const auto& m = d.allHouseMats[i];
        const std::string path = "allHouseMats[" + std::to_string(i) + "]";
        // insert does both jobs: it notes the key and tells whether it was there already. An empty
        // key is never noted.
        if (m.key.empty() || !keys.insert(m.key).second)
            fail(path + ".key", "is empty or repeats \"" + m.key + "\"");
        if (m.color.size() != 7 || m.color[0] != '#')
            fail(path + ".color", "expected a colour #rrggbb");
    }
    if (d.allHouseMats.empty()) fail("allHouseMats", "needs at least one colour");
    std::set<std::string> ids, scenes;
    for (std::size_t i = 0; i < d.allHouseData.size(); ++i) {
        const auto& h = d.allHouseData[i];
        const std::string path = "allHouseData[" + std::to_string(i) + "]";
        if (h.ID.empty() || !ids.insert(h.ID).second)
            fail(path + ".ID", "is empty or repeats \"" + h.ID + "\"");
        // Only known scenes enter the set, so a wrong name used twice is reported as unknown both
        // times and not as shared.
        if (!FindSceneRecord(h.sceneName))
            fail(path + ".sceneName", "names the unknown scene \"" + h.sceneName + "\"");
        else if (!scenes.insert(h.sceneName).second)
            fail(path + ".sceneName", "is the room of another house too");
        if (h.initialHouseRentPrice < 0) fail(path + ".initialHouseRentPrice", "must be 0 or more");
        if (h.IfCanBuy && h.intialHouseBuyPrice < 1)
            fail(path + ".intialHouseBuyPrice", "a buyable house needs a price of 1 or more");
        // HouseReadAll keeps the same rule for saved homes and makes such a home vacant.
        if (!h.IfCanBuy && h.initialHouseStatus == HouseStatus::已购买)
            fail(path + ".initialHouseStatus", "a house that cannot be bought cannot start owned");
        if (h.initialCleanValue > 100) fail(path + ".initialCleanValue", "must be at most 100");
        if (h.roomCleanValue.empty()) fail(path + ".roomCleanValue", "needs at least one gain");
        // -1 means that the count is not known, because no counter was given, and the checks
        // against it are skipped. 0 is a real count.
        const int have = slots ? slots(h.sceneName, h.roomObject) : -1;
        if (have >= 0 && static_cast<int>(h.defaultMats.size()) != have)
            fail(path + ".defaultMats", "needs one colour per material slot of " + h.roomObject +
                                            " (" + std::to_string(have) + ")");
        for (std::size_t k = 0; k < h.defaultMats.size(); ++k)
            if (!d.FindMat(h.defaultMats[k]))
                fail(path + ".defaultMats[" + std::to_string(k) + "]",
                     "names no palette colour \"" + h.defaultMats[k] + "\"");
        for (std::size_t k = 0; k < h.matFormats.size(); ++k) {
            const auto& f = h.matFormats[k];
            const std::string fp = path + ".matFormats[" + std::to_string(k) + "]";
            // With 3 slots the indices 0 to 2 pass. When the count is unknown only a negative
            // index fails.
            if (f.matIndex < 0 || (have >= 0 && f.matIndex >= have))
                fail(fp + ".matIndex", "is outside the room's material slots (" +
                                           std::to_string(have < 0 ? 0 : have) + ")");
            if (f.paintPrice < 0) fail(fp + ".paintPrice", "must be 0 or more");
        }
    }
    // Items now being loaded come before the ones in use, so that both sets of new data are
    // checked against each other. With neither at hand the item names are not checked.
    const ItemGlobalData* items =
        ItemDataBeingLoaded() ? ItemDataBeingLoaded() : ItemGlobalData::ins;
    const BehaviourCatalog* behaviours = BehaviourCatalog::Latest();
    for (std::size_t i = 0; i < d.rubbish.size(); ++i) {
        const auto& b = d.rubbish[i];
        const std::string path = "rubbish[" + std::to_string(i) + "]";
        if (behaviours && !behaviours->Find(b.searchData))
            fail(path + ".searchData", "names the unknown behaviour \"" + b.searchData + "\"");
        if (!(b.searchTime >= 0.0f)) fail(path + ".searchTime", "must be 0 or more seconds");
        if (b.finds.empty()) fail(path + ".finds", "needs at least one find");
        for (std::size_t k = 0; k < b.finds.size(); ++k) {
            const auto& f = b.finds[k];
            const std::string fp = path + ".finds[" + std::to_string(k) + "]";
            // A find may leave its item empty; only a name that is given has to exist.
            if (!f.item.empty() && items && !items->Find(f.item))
                fail(fp + ".item", "names the unknown item \"" + f.item + "\"");
            if (!(f.rate >= 0.0f)) fail(fp + ".rate", "must be 0 or more");
        }
    }
}

const engine::Catalogue& HouseCatalogue() {
    // Built at the first call and shared by all later ones.
    static const engine::Catalogue catalogue = engine::ContentCatalogue(
        "housing", g_houseLoaded,
        [](const std::string& contentDir, engine::DataErrors& errors) {
            // Must be stored before the check step, which finds the scene files through it.
            g_houseContentDir = contentDir;
            auto& d = g_houseLoaded.Stage();
            auto doc = engine::ReadJsonFile(
                (std::filesystem::path(contentDir) / "housing" / "housing.json").string(),
                kHouseShown, errors);
            if (doc) ReadHouseData(*doc, kHouseShown, d, errors);
        },
        nullptr,
        [](engine::DataErrors& errors) {
            // Checks the staged record and not the one in use. It is a step of its own because it
            // looks up scenes, items and behaviours, which are not part of this record.
            if (auto* d = g_houseLoaded.Staged())
                CheckHouseData(*d, kHouseShown, errors, HouseSceneSlots);
        });
    return catalogue;
}

}  // namespace lifesim
