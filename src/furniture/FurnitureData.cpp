// Reading and checking the furniture catalogue.
#include "furniture/FurnitureData.h"

#include <cmath>
#include <filesystem>

#include "engine/Log.h"

namespace lifesim {

// Turns the furniture JSON into groups of checked kinds and answers lookups by id and category. A
// read first collects the prefab names with their collider check, then walks groups and kinds
// against that map. Problems are added to the error list and reading goes on, so one pass can
// report many of them, while a kind with a problem is left out. The result goes into the staged
// object of the content loader, which FurnitureCatalogue wraps for the engine.
FurnitureCatalogueData* FurnitureCatalogueData::ins = nullptr;

namespace {

constexpr const char* kFurnitureFile = "data/furniture/catalogue.json";
engine::LoadedContent<FurnitureCatalogueData> g_furnitureLoaded(FurnitureCatalogueData::ins);

struct FurnitureTypeRow {
    FurnitureType type;
    const char* name;
    const char* title;
};
// Each category has one row here, used for lookups in both directions. A new category without a
// row would be refused by name in the catalogue and come back as "other" with an empty title.
constexpr FurnitureTypeRow kFurnitureTypes[] = {
    {FurnitureType::chairtable, "chairtable", "桌椅"},
    {FurnitureType::livingroom, "livingroom", "卧室客厅"},
    {FurnitureType::kitchen, "kitchen", "厨房"},
    {FurnitureType::function, "function", "功能"},
    {FurnitureType::other, "other", "摆件"},
    {FurnitureType::bathroom, "bathroom", "卫浴"},
    {FurnitureType::garden, "garden", "花园"},
    {FurnitureType::pet, "pet", "宠物"},
    {FurnitureType::light, "light", "灯具"},
    {FurnitureType::other2, "other2", "其他"},
};

// Takes exactly # and six hex digits in either case: "#a0C4ff" passes, "#fff" and "#a0c4ff80" fail
// on length.
bool FurnitureColour(const std::string& s) {
    if (s.size() != 7 || s[0] != '#') return false;
    // The cast matters: isxdigit is undefined for a negative char, which a byte of non-ASCII text
    // can be.
    for (std::size_t i = 1; i < 7; ++i)
        if (!std::isxdigit(static_cast<unsigned char>(s[i]))) return false;
    return true;
}

void ReadFurnitureKind(const engine::Json& j, const std::string& file, const std::string& path,
                       FurnitureType type, const FurnitureModels& models,
                       std::set<std::string>& ids, engine::DataErrors& errors,
                       std::vector<FurnitureDB>& out) {
    // The error count on entry is compared again at the end, so a problem noted anywhere in
    // between, even inside a variant, refuses the kind without a flag at each check.
    const std::size_t before = errors.Lines().size();
    engine::JsonReader r(j, file, path, errors);
    if (!r.IsObject()) return;
    FurnitureDB db;
    db.type = type;
    r.Get("id", db.id);
    r.Get("fName", db.fName);
    r.Get("intro", db.intro);
    r.Get("price", db.price);
    r.Get("comfortValue", db.comfortValue);
    r.Get("model", db.model);
    r.Get("ifCanScale", db.ifCanScale);
    r.Get("IfCanUse", db.IfCanUse);
    std::vector<std::string> platform;
    if (r.Opt("platform", platform)) db.platform.insert(platform.begin(), platform.end());
    if (db.id.empty()) r.Fail("id", "the id is empty");
    if (db.fName.empty()) r.Fail("fName", "the name is empty");
    if (db.price < 0) r.Fail("price", "a price cannot be negative");
    if (db.comfortValue < 0) r.Fail("comfortValue", "comfort cannot be negative");
    if (!db.model.empty() && !models.count(db.model))
        r.Fail("model", "unknown model \"" + db.model + "\"");
    if (db.model.empty()) r.Fail("model", "the model is empty");
    auto model = models.find(db.model);
    if (model != models.end() && !model->second)
        r.Fail("model", "the model's collider must have a size above 0 on every axis");
    if (const engine::Json* sr = r.Raw("scaleRange")) {
        if (!sr->is_array() || sr->size() != 2 || !(*sr)[0].is_number() || !(*sr)[1].is_number()) {
            r.Fail("scaleRange", "must be [smallest, largest]");
        } else {
            db.scaleRange = {(*sr)[0].get<float>(), (*sr)[1].get<float>()};
            // [0.5, 1.5] passes, [1, 1] is allowed, and [1.2, 2] is refused because 1 lies outside
            // it. The checks form a chain, so a range gets at most one message here.
            if (!(db.scaleRange.first > 0) || !(db.scaleRange.second > 0))
                r.Fail("scaleRange", "a scale must be above 0");
            else if (db.scaleRange.first > db.scaleRange.second)
                r.Fail("scaleRange", "the smallest scale is above the largest");
            else if (db.scaleRange.first > 1 || db.scaleRange.second < 1)
                r.Fail("scaleRange", "the range must hold the model's own size 1");
        }
    } else {
        r.Fail("scaleRange", "is missing");
    }
    if (const engine::Json* v = r.Raw("iconAndMats")) {
        if (!v->is_array() || v->empty() || v->size() > 4) {
            r.Fail("iconAndMats", "must list 1 to 4 colour variants");
        } else {
            for (std::size_t i = 0; i < v->size(); ++i) {
                engine::JsonReader vr((*v)[i], file,
                                      r.FieldPath("iconAndMats") + "[" + std::to_string(i) + "]",
                                      errors);
                if (!vr.IsObject()) continue;
                FurnitureIconAndMats m;
                vr.Get("name", m.name);
                vr.Get("icon", m.icon);
                vr.Get("mats", m.mats);
                if (!FurnitureColour(m.icon)) vr.Fail("icon", "must be a colour #rrggbb");
                if (m.mats.empty()) vr.Fail("mats", "a variant colours at least one slot");
                for (const auto& c : m.mats)
                    if (!FurnitureColour(c))
                        vr.Fail("mats", "\"" + c + "\" is not a colour #rrggbb");
                vr.Finish();
                // A variant with a bad colour is still added here, but the error it raised keeps
                // the whole kind out below.
                db.iconAndMats.push_back(std::move(m));
            }
        }
    } else {
        r.Fail("iconAndMats", "is missing");
    }
    // Finish must come before the count is compared, so that anything it reports refuses the kind
    // too.
    r.Finish();
    if (errors.Lines().size() != before) return;
    // Ids are claimed only by kinds that passed, so a refused kind does not make a later one with
    // the same id a duplicate. Of two good ones the first stays.
    if (!ids.insert(db.id).second) {
        errors.Add(file, path + ".id", "duplicate id \"" + db.id + "\"");
        return;
    }
    out.push_back(std::move(db));
}

void FurnitureRead(const std::string& contentDir, engine::DataErrors& errors) {
    FurnitureCatalogueData& data = g_furnitureLoaded.Stage();
    // Models come first because each kind is checked against them. If the catalogue file cannot be
    // read, the staged data stays as Stage gave it.
    const auto models = FurniturePrefabNames(contentDir, errors);
    if (auto json =
            engine::ReadJsonFile(contentDir + "/furniture/catalogue.json", kFurnitureFile, errors))
        data = ReadFurnitureCatalogue(*json, kFurnitureFile, models, errors);
}

}  // namespace

bool FurnitureTypeFromName(const std::string& name, FurnitureType& out) {
    for (const auto& row : kFurnitureTypes)
        if (name == row.name) return out = row.type, true;
    return false;
}

const char* FurnitureTypeName(FurnitureType t) {
    for (const auto& row : kFurnitureTypes)
        if (row.type == t) return row.name;
    return "other";
}

const char* FurnitureTypeTitle(FurnitureType t) {
    for (const auto& row : kFurnitureTypes)
        if (row.type == t) return row.title;
    return "";
}

bool FurnitureDB::Offered() const {
    return platform.empty() || platform.count(kFurnitureEdition);
}

// The pointer leads into the group vectors and is good only while this catalogue object stays
// unchanged.
const FurnitureDB* FurnitureCatalogueData::Find(const std::string& id) const {
    for (const auto& g : allFurniture)
        for (const auto& f : g.furs)
            if (f.id == id) return &f;
    return nullptr;
}

FurnitureCatalogueData ReadFurnitureCatalogue(const engine::Json& doc, const std::string& file,
                                              const FurnitureModels& models,
                                              engine::DataErrors& errors) {
    FurnitureCatalogueData out;
    engine::JsonReader r(doc, file, "", errors);
    if (!r.IsObject()) return out;
    const engine::Json* groups = r.Raw("allFurniture");
    r.Finish();
    if (!groups || !groups->is_array()) {
        errors.Add(file, "allFurniture", "must be a list of groups");
        return out;
    }
    // One set for all groups, since Find searches across them by id alone.
    std::set<std::string> ids;
    for (std::size_t g = 0; g < groups->size(); ++g) {
        const std::string gpath = "allFurniture[" + std::to_string(g) + "]";
        engine::JsonReader gr((*groups)[g], file, gpath, errors);
        if (!gr.IsObject()) continue;
        std::string typeName;
        FurnitureGroup group;
        // An unknown type drops the whole group, kinds included. When Get returns false the group
        // keeps its default `other` and its kinds are still read, so their errors show up in the
        // same pass.
        if (gr.Get("type", typeName) && !FurnitureTypeFromName(typeName, group.type)) {
            gr.Fail("type", "unknown type \"" + typeName + "\"");
            gr.Raw("furs");
            gr.Finish();
            continue;
        }
        const engine::Json* furs = gr.Raw("furs");
        gr.Finish();
        if (!furs || !furs->is_array()) {
            errors.Add(file, gpath + ".furs", "must be a list of furniture");
            continue;
        }
        for (std::size_t i = 0; i < furs->size(); ++i)
            ReadFurnitureKind((*furs)[i], file, gpath + ".furs[" + std::to_string(i) + "]",
                              group.type, models, ids, errors, group.furs);
        out.allFurniture.push_back(std::move(group));
    }
    return out;
}

FurnitureModels FurniturePrefabNames(const std::string& contentDir, engine::DataErrors& errors) {
    FurnitureModels out;
    std::error_code ec;
    const std::filesystem::path dir = std::filesystem::path(contentDir) / "prefabs";
    // With an error code, a missing folder gives an empty loop and not an exception. The map is
    // then empty and each model in the catalogue counts as unknown.
    for (const auto& entry : std::filesystem::directory_iterator(dir, ec)) {
        if (entry.path().extension() != ".json") continue;
        const std::string shown = "data/prefabs/" + entry.path().filename().string();
        engine::DataErrors ignored;  // the scene loader reports broken prefab files
        auto json = engine::ReadJsonFile(entry.path().string(), shown, ignored);
        if (!json || !json->is_object()) continue;
        auto it = json->find("prefabs");
        if (it == json->end() || !it->is_object()) continue;
        for (auto p = it->begin(); p != it->end(); ++p) {
            // One number at or below 0, or a value that is not a number, makes the box unsized:
            // [1, 0.5, 0] gives false. The name is still recorded, so the catalogue can tell a bad
            // collider from an unknown model.
            bool sized = true;
            if (p->is_object() && p->contains("collider")) {
                const engine::Json& c = (*p)["collider"];
                auto size = c.is_object() ? c.find("size") : c.end();
                if (c.is_object() && size != c.end() && size->is_array())
                    for (const auto& v : *size)
                        sized = sized && v.is_number() && v.get<double>() > 0;
            } else {
                sized = false;  // a piece needs a solid box for the overlap check
            }
            out[p.key()] = sized;
        }
    }
    (void)errors;
    return out;
}

const engine::Catalogue& FurnitureCatalogue() {
    // A function static: the descriptor is built on first use and the returned reference stays
    // valid afterwards.
    static const engine::Catalogue catalogue =
        engine::ContentCatalogue("furniture", g_furnitureLoaded, FurnitureRead);
    return catalogue;
}

}  // namespace lifesim
