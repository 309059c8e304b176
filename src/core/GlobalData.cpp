// Loading of the character core's authored data: property records, buff records and tuning,
// read from data/ in three phases (read, resolve IDs, check) with every problem collected.
#include "core/GlobalData.h"

#include <algorithm>
#include <filesystem>
#include <functional>
#include <map>
#include <set>

#include "core/GameTime.h"
#include "core/PropertyController.h"
#include "ui/UiKit.h"

namespace lifesim {

// Turns the authored files into linked records and answers a few questions from the installed
// data. ReadFiles fills the registries through a Loader, Resolve turns the IDs in them into
// pointers, and Check follows those pointers, so the three must run in that order. Read does this
// on an object of its own, while LoadAll goes through PropertyCatalogue, which keeps its Loader in
// g_load from phase to phase. The static getters at the end work from `ins` or from the interface
// kit's colours.
GlobalData* GlobalData::ins = nullptr;

namespace {

struct Source {
    std::string file;
    std::string path;
};

// Carries what the phases share. Both maps are keyed by record address, so a record must stay
// where it was allocated until the checks are done; `where` lets the later phases name the file
// and place of a fault after the JSON is gone.
struct Loader {
    GlobalData& gd;
    std::map<const void*, Source> where;  // record -> where it was written
    std::map<const PropertyDataBase*, int> initial;
    engine::DataErrors* errs = nullptr;  // of the phase running

    engine::DataErrors& E() { return *errs; }
    void SetErrors(engine::DataErrors& e) { errs = &e; }

    void ReadInfluences(engine::JsonReader& r, const std::string& key, std::vector<BuffVal>& out) {
        const engine::Json* list = r.Raw(key);
        // A missing list is no error: the record simply influences nothing.
        if (!list) return;
        if (!list->is_array()) {
            r.Fail(key, "expected a list");
            return;
        }
        for (std::size_t i = 0; i < list->size(); ++i) {
            BuffVal bv;
            if (ReadBuffVal((*list)[i], r.File(), r.FieldPath(key) + "[" + std::to_string(i) + "]",
                            E(), bv))
                out.push_back(std::move(bv));
        }
    }

    void ReadProperties(const std::string& file, const engine::Json& doc) {
        const engine::Json* list = engine::ReadTopList(doc, file, "properties", E());
        if (!list) return;
        for (std::size_t i = 0; i < list->size(); ++i) {
            const auto& j = (*list)[i];
            std::string path = engine::RecordPath(j, "properties", i);
            engine::JsonReader r(j, file, path, E());
            if (!r.IsObject()) continue;
            auto rec = std::make_unique<PropertyDataBase>();
            int init = 0;
            // Each read stands to the left of `&& ok`, so it runs even after an earlier one
            // failed. The other way round, the first bad field would hide the problems of those
            // after it.
            bool ok = r.Get("ID", rec->ID);
            ok = r.Get("dataName", rec->dataName) && ok;
            ok = r.Get("intro", rec->intro) && ok;
            r.Opt("icon", rec->icon);
            r.Opt("iconColor", rec->iconColor);
            // A wrong type is reported but leaves `ok` alone: the record keeps its default type
            // and stays available for the other records that name it.
            if (const engine::Json* t = r.Raw("pType")) {
                if (auto pt = ParsePropertyType(*t))
                    rec->pType = *pt;
                else
                    r.Fail("pType", "expected 属性 or 疾病 (or 0, 1)");
            }
            ok = r.Get("minValue", rec->minValue) && ok;
            ok = r.Get("maxValue", rec->maxValue) && ok;
            ok = r.Get("initialValue", init) && ok;
            ReadSymbol(r, "cautionMathSym", rec->cautionMathSym);
            r.Opt("cautionLimitValue", rec->cautionLimitValue);
            r.Opt("ifShowCaution", rec->ifShowCaution);
            r.Opt("ifPostiveValue", rec->ifPostiveValue);
            r.Opt("ifInitialSetting", rec->ifInitialSetting);
            r.Opt("initialNeedPoint", rec->initialNeedPoint);
            ReadInfluences(r, "AllinfluenceP", rec->AllinfluenceP);
            r.Opt("PropertyBuff", rec->propertyBuffIds);
            r.Finish();
            // Dropped only here, after the optional fields and Finish, so one pass covers the
            // whole record.
            if (!ok) continue;
            // The address and ID are taken now because the move below empties `rec`.
            const PropertyDataBase* raw = rec.get();
            std::string id = rec->ID;
            if (gd.allProperty.Add(std::move(rec), id, file, path, E())) {
                // The initial value is no field of the record; it waits here until ReadFiles pairs
                // the two in characterProperty. A record that Add refuses gets no entry in either
                // map.
                initial[raw] = init;
                where[raw] = {file, path};
            }
        }
    }

    void ReadBuffs(const std::string& file, const engine::Json& doc) {
        const engine::Json* list = engine::ReadTopList(doc, file, "buffs", E());
        if (!list) return;
        for (std::size_t i = 0; i < list->size(); ++i) {
            const auto& j = (*list)[i];
            std::string path = engine::RecordPath(j, "buffs", i);
            engine::JsonReader r(j, file, path, E());
            if (!r.IsObject()) continue;
            auto rec = std::make_unique<BuffData>();
            // Just the ID and the name are required; a field left out below keeps the default of
            // BuffData.
            bool ok = r.Get("ID", rec->ID);
            ok = r.Get("BName", rec->BName) && ok;
            r.Opt("intro", rec->intro);
            ReadInfluences(r, "propertys", rec->propertys);
            r.Opt("interval", rec->interval);
            r.Opt("ifSetInitial", rec->ifSetInitial);
            r.Opt("duration", rec->duration);
            r.Opt("ifNeedSave", rec->ifNeedSave);
            engine::ReadEnum<BuffType>(r, "Btype",
                                       {{"普通", BuffType::普通}, {"属性", BuffType::属性}},
                                       rec->Btype, "普通 or 属性 (or 0, 1)");
            r.Finish();
            if (!ok) continue;
            const BuffData* raw = rec.get();
            std::string id = rec->ID;
            if (gd.allBuffdata.Add(std::move(rec), id, file, path, E())) where[raw] = {file, path};
        }
    }

    // Unlike the record files this is one object, not a list. Values go straight into the
    // GlobalData being filled, so a field that is not set here keeps the default from the class.
    void ReadTuning(const std::string& file, const engine::Json& doc) {
        engine::JsonReader r(doc, file, "", E());
        if (!r.IsObject()) return;
        if (const engine::Json* insp = r.Raw("inspiration")) {
            engine::JsonReader ir(*insp, file, "inspiration", E());
            std::vector<float> range;
            if (ir.Get("randomIsp", range)) {
                // Exactly two numbers are accepted: [0, 3] gives x = 0 and y = 3, while [3] or [0,
                // 1, 3] is reported and the default range stays.
                if (range.size() == 2)
                    gd.randomIsp = {range[0], range[1]};
                else
                    ir.Fail("randomIsp", "expected [x, y]");
            }
            ir.Get("ispMean", gd.ispMean);
            ir.Get("ispVar", gd.ispVar);
            ir.Get("ispForDepression", gd.ispForDepression);
            ir.Finish();
        } else {
            r.Fail("inspiration", "is missing");
        }
        r.Get("globalCharmRate", gd.globalCharmRate);
        r.Get("noFaceRate", gd.noFaceRate);
        r.Get("timeEffectData", gd.timeEffectData);
        // The colours may be left out as a whole or one by one, unlike the inspiration section,
        // whose absence is an error.
        if (const engine::Json* colors = r.Raw("colors")) {
            engine::JsonReader cr(*colors, file, "colors", E());
            cr.Opt("caution", gd.cautionTextColor);
            cr.Opt("normal", gd.normalTextColor);
            cr.Finish();
        }
        r.Finish();
    }

    // Runs after all files are read, so a record may name another from a later file, and
    // properties and buffs may refer to each other in both directions.
    void Resolve() {
        for (const auto& rec : gd.allProperty) {
            const Source& src = where[rec.get()];
            for (std::size_t i = 0; i < rec->AllinfluenceP.size(); ++i) {
                auto& bv = rec->AllinfluenceP[i];
                ResolveProperty(gd, bv.pId, bv.p, src.file,
                                src.path + ".AllinfluenceP[" + std::to_string(i) + "].p", E());
            }
            for (std::size_t i = 0; i < rec->propertyBuffIds.size(); ++i) {
                const std::string& id = rec->propertyBuffIds[i];
                BuffData* b = gd.FindBuffData(id);
                if (!b) {
                    E().Add(src.file, src.path + ".PropertyBuff[" + std::to_string(i) + "]",
                            "buff \"" + id + "\" is not defined");
                    // An unknown buff is skipped, not stored as null. Check and CheckLoops rely on
                    // this and use the entries of PropertyBuff without a null test.
                    continue;
                }
                rec->PropertyBuff.push_back(b);
            }
        }
        for (const auto& rec : gd.allBuffdata) {
            const Source& src = where[rec.get()];
            for (std::size_t i = 0; i < rec->propertys.size(); ++i) {
                auto& bv = rec->propertys[i];
                ResolveProperty(gd, bv.pId, bv.p, src.file,
                                src.path + ".propertys[" + std::to_string(i) + "].p", E());
            }
        }
    }

    void Check() { Check("properties/"); }
    void Check(const std::string& propertiesShown) {
        // The controller binds its 33 fields to the records with the same ID.
        std::set<std::string> fields;
        for (std::size_t i = 0; i < PropertyController::kCount; ++i) {
            const char* f = PropertyController::FieldNames[i];
            // Gathered for the second loop, which looks the other way: this one finds names
            // without a record, that one finds records without a name.
            fields.insert(f);
            const PropertyDataBase* rec = gd.FindProperty(f);
            if (!rec) {
                E().Add(propertiesShown, f, "the character's property is not defined");
                continue;
            }
            // The order of FieldNames matters: indices 0 to 22 must be 属性 and those from 23 on 疾病.
            // Adding or moving a name means moving this boundary with it.
            auto want = i < 23 ? PropertyTypeEnum::属性 : PropertyTypeEnum::疾病;
            if (rec->pType != want) {
                const Source& src = where[rec];
                E().Add(src.file, src.path + ".pType",
                        std::string("must be ") + PropertyTypeName(want));
            }
        }
        // A property buff must have exactly one owner. The map takes the first property that lists
        // it; a second listing is reported below, and a 属性 buff that never got in is reported near
        // the end.
        std::map<const BuffData*, const PropertyDataBase*> buffOwner;
        for (const auto& rec : gd.allProperty) {
            const Source& src = where[rec.get()];
            if (!fields.count(rec->ID))
                E().Add(src.file, src.path + ".ID",
                        "\"" + rec->ID + "\" is not one of the character's properties");
            if (rec->minValue > rec->maxValue)
                E().Add(src.file, src.path + ".minValue", "is above maxValue");
            std::set<const PropertyDataBase*> targets;
            for (std::size_t i = 0; i < rec->AllinfluenceP.size(); ++i) {
                const auto& bv = rec->AllinfluenceP[i];
                // Unresolved IDs are skipped, for Resolve handled them already and two null
                // pointers would look like the same property influenced twice.
                if (!bv.p) continue;
                if (!targets.insert(bv.p).second)
                    E().Add(src.file, src.path + ".AllinfluenceP[" + std::to_string(i) + "].p",
                            "property \"" + bv.pId + "\" is influenced twice by this record");
            }
            for (std::size_t i = 0; i < rec->PropertyBuff.size(); ++i) {
                const BuffData* b = rec->PropertyBuff[i];
                std::string at = src.path + ".PropertyBuff[" + std::to_string(i) + "]";
                if (b->Btype != BuffType::属性)
                    E().Add(src.file, at,
                            "buff \"" + b->ID + "\" is not a property buff (Btype 属性)");
                // emplace leaves an existing entry alone, so the message names the first owner. A
                // property that lists the same buff twice is caught too, and is then named as its
                // own rival.
                auto [it, fresh] = buffOwner.emplace(b, rec.get());
                if (!fresh)
                    E().Add(src.file, at,
                            "buff \"" + b->ID + "\" already belongs to property \"" +
                                it->second->ID + "\"");
            }
        }
        for (const auto& cp : gd.characterProperty) {
            const auto* rec = cp.basicProperty;
            // With the limits crossed, no value could pass: for a minimum of 10 and a maximum of
            // 0, each number is below 10 or above 0. The crossed limits are reported above, so a
            // second message would add nothing.
            if (rec->minValue <= rec->maxValue &&
                (cp.initialValue < rec->minValue || cp.initialValue > rec->maxValue)) {
                const Source& src = where[rec];
                E().Add(src.file, src.path + ".initialValue", "is outside minValue..maxValue");
            }
        }
        for (const auto& b : gd.allBuffdata) {
            const Source& src = where[b.get()];
            if (b->Btype == BuffType::属性 && !buffOwner.count(b.get()))
                E().Add(src.file, src.path, "property buff is listed by no property");
        }
        CheckLoops();
    }

    // Changes that run on every recomputation of their source must not come back to it, or one
    // change would never end.
    void CheckLoops() {
        // An edge runs from a property to one that is changed whenever the first is recomputed.
        // Entries without a resolved target, or of a value type that PartRecomputes turns down,
        // give no edge.
        std::map<const PropertyDataBase*,
                 std::vector<std::pair<const PropertyDataBase*, std::string>>>
            edges;
        for (const auto& rec : gd.allProperty) {
            for (const auto& bv : rec->AllinfluenceP)
                if (bv.p && PartRecomputes(bv.valueType))
                    edges[rec.get()].emplace_back(bv.p, "influence");
            // A property's buffs add edges under the property itself, but only those with a
            // negative interval; an interval of 0 or more cannot close a loop here.
            for (const BuffData* b : rec->PropertyBuff)
                if (b->interval < 0)
                    for (const auto& bv : b->propertys)
                        if (bv.p && PartRecomputes(bv.valueType))
                            edges[rec.get()].emplace_back(bv.p, "buff " + b->ID);
        }
        std::map<const PropertyDataBase*, int> state;  // 0 new, 1 on the path, 2 done
        std::vector<const PropertyDataBase*> path;
        // Depth-first walk that returns true once a loop is reported. `path` holds the properties
        // from the starting one down to `n`, the same ones that have state 1. It is a
        // std::function so that the lambda can call itself.
        std::function<bool(const PropertyDataBase*)> visit = [&](const PropertyDataBase* n) {
            state[n] = 1;
            path.push_back(n);
            for (const auto& [to, how] : edges[n]) {
                // Meeting a property still on the path closes a loop. With A -> B -> C -> B the
                // path is A, B, C and the target is B, so the text starts at B and reads "B -> C
                // -> B", without A. A property that changes itself gives "A -> A".
                if (state[to] == 1) {
                    std::string loop;
                    auto start = std::find(path.begin(), path.end(), to);
                    for (auto it = start; it != path.end(); ++it) loop += (*it)->ID + " -> ";
                    loop += to->ID;
                    const Source& src = where[n];
                    E().Add(src.file, src.path, "changes loop back to their source: " + loop);
                    return true;
                }
                // Properties in state 2 are not entered again: all that can be reached from them
                // was walked without finding a loop. This keeps the walk short where many paths
                // meet.
                if (state[to] == 0 && visit(to)) return true;
            }
            path.pop_back();
            state[n] = 2;
            return false;
        };
        // Each property not yet seen is tried as a start, since the graph may fall into separate
        // parts. The search ends at the first loop, so further loops show up only after that one
        // is gone from the data.
        for (const auto& rec : gd.allProperty) {
            if (state[rec.get()] == 0) {
                path.clear();
                if (visit(rec.get())) return;
            }
        }
    }
};

}  // namespace

// The pointer leads into the characterProperty vector, so it holds only as long as that vector is
// not changed or dropped.
const CharacterPropertyData* GlobalData::FindCharacterProperty(std::string_view id) const {
    for (const auto& cp : characterProperty)
        if (cp.basicProperty->ID == id) return &cp;
    return nullptr;
}

namespace {

// Phase one: every file of the character core.
void ReadFiles(Loader& L, const std::string& contentDir) {
    engine::DataErrors& errors = L.E();
    const std::string propsDir = contentDir + "/properties";
    // A missing folder is noted without stopping, so the problems in buffs and tuning are still
    // collected in the same run.
    if (!std::filesystem::is_directory(propsDir))
        errors.Add("properties/", "", "the folder of property records is missing");
    for (const auto& [file, doc] : engine::ReadJsonFolder(propsDir, "properties/", errors))
        L.ReadProperties(file, doc);
    for (const auto& [file, doc] : engine::ReadJsonFolder(contentDir + "/buffs", "buffs/", errors))
        L.ReadBuffs(file, doc);
    if (auto doc =
            engine::ReadJsonFile(contentDir + "/tuning/core.json", "tuning/core.json", errors))
        L.ReadTuning("tuning/core.json", *doc);

    GlobalData& gd = L.gd;
    gd.characterProperty.reserve(gd.allProperty.Size());
    // Built after all property files are in, one entry per accepted record and in the registry's
    // order.
    for (const auto& rec : gd.allProperty)
        gd.characterProperty.push_back({rec.get(), L.initial[rec.get()]});
}

engine::LoadedContent<GlobalData>& Content() {
    static engine::LoadedContent<GlobalData> content(GlobalData::ins);
    return content;
}

// Kept outside the catalogue's callbacks because the phases are separate steps that need the same
// `where` map.
std::unique_ptr<Loader> g_load;  // the load underway

}  // namespace

const engine::Catalogue& PropertyCatalogue() {
    static const engine::Catalogue catalogue = engine::LoaderCatalogue(
        "properties", g_load,
        [](const std::string& contentDir, engine::DataErrors& errors) {
            // Each load starts with a new Loader and empty maps, so no record address from an
            // earlier load is left in them.
            g_load = std::make_unique<Loader>(Loader{Content().Stage(), {}, {}, &errors});
            ReadFiles(*g_load, contentDir);
        },
        [] { Content().Clear(); }, [](bool install) { Content().Finish(install); });
    return catalogue;
}

const GlobalData* GlobalData::Latest() {
    return Content().Latest();
}

std::unique_ptr<GlobalData> GlobalData::Read(const std::string& contentDir,
                                             engine::DataErrors& errors) {
    // Works on its own object and leaves `ins` and the catalogue's state alone. The object is
    // returned even when there were errors, so the caller must look at `errors` before using it.
    auto gd = std::make_unique<GlobalData>();
    Loader L{*gd, {}, {}, &errors};
    ReadFiles(L, contentDir);
    L.Resolve();
    L.Check("properties/");
    return gd;
}

bool GlobalData::LoadAll(const std::string& contentDir, engine::DataErrors& errors) {
    return engine::LoadCatalogues({&PropertyCatalogue()}, contentDir, errors);
}

void GlobalData::Unload() {
    Content().Clear();
}

// Gives a neutral 1 while no data is installed. Without a face the rate is the flat noFaceRate;
// with one it is the curve at the character's final Charm, taken as 0 when there is no controller
// or no Charm yet.
float GlobalData::GetGlobalCharmRate(bool face) {
    if (!ins) return 1.0f;
    if (!face) return ins->noFaceRate;
    auto* pc = PropertyController::Property;
    int charm = pc && pc->Charm ? pc->Charm->finalValue : 0;
    return ins->globalCharmRate.Evaluate(static_cast<float>(charm));
}

float GlobalData::EffectByTime() {
    if (!ins) return 1.0f;
    // Only the whole hour counts: 7:00 and 7:59 both read the curve at 7.
    return ins->timeEffectData.Evaluate(static_cast<float>(GameTime::hour));
}

std::string GlobalData::GetUpColor() {
    // The kit's colours are held without the leading "#", which is added here and in the two
    // getters below.
    return "#" + UiKitData::Global().upColor;
}
std::string GlobalData::GetDownColor() {
    return "#" + UiKitData::Global().downColor;
}
std::string GlobalData::GetEqualColor() {
    return "#" + UiKitData::Global().equalColor;
}

}  // namespace lifesim
