// Loading of data/items/*.json and data/clothes/*.json: item kinds, garments, the clothes
// catalogue, the player's bag and the starting items, in three phases with every problem kept.
#include "items/ItemData.h"

#include <algorithm>
#include <cctype>
#include <map>
#include <set>

#include "behaviours/BehaviourCatalog.h"
#include "core/GlobalData.h"

namespace lifesim {

ItemGlobalData* ItemGlobalData::ins = nullptr;

ItemGlobalData::ItemGlobalData() = default;
ItemGlobalData::~ItemGlobalData() = default;

namespace {

std::unique_ptr<ItemGlobalData> g_owned;

struct Where {
    std::string file;
    std::string path;
};

std::string RecordPath(const engine::Json& j, const char* list, std::size_t i) {
    if (j.is_object()) {
        auto it = j.find("ID");
        if (it != j.end() && it->is_string() && !it->get<std::string>().empty())
            return it->get<std::string>();
    }
    return std::string(list) + "[" + std::to_string(i) + "]";
}

bool ReadIdList(engine::JsonReader& r, std::string_view key, std::vector<std::string>& out) {
    const engine::Json* v = r.Raw(key);
    if (!v) return true;
    if (!v->is_array()) {
        r.Fail(key, "expected a list of IDs");
        return false;
    }
    for (const auto& e : *v) {
        if (!e.is_string()) {
            r.Fail(key, "expected a list of IDs");
            return false;
        }
        out.push_back(e.get<std::string>());
    }
    return true;
}

bool IsHexColor(const std::string& s) {
    if (s.size() != 7 || s[0] != '#') return false;
    for (std::size_t i = 1; i < s.size(); ++i)
        if (!std::isxdigit(static_cast<unsigned char>(s[i]))) return false;
    return true;
}

template <class E>
bool ReadNamedEnum(engine::JsonReader& r, std::string_view key,
                   std::initializer_list<std::pair<const char*, E>> names, E& out,
                   const char* expected) {
    const engine::Json* v = r.Raw(key);
    if (!v) return true;
    for (const auto& [name, value] : names) {
        if ((v->is_string() && v->get<std::string>() == name) ||
            (v->is_number_integer() && v->get<long long>() == static_cast<long long>(value))) {
            out = value;
            return true;
        }
    }
    r.Fail(key, std::string("expected ") + expected);
    return false;
}

using CT = PlayerCloth::ClothType;

// Where the IDs of one outfit or wardrobe were written, to be resolved once every kind is read.
struct PendingInitial {
    std::string hair, top, bottom, shoe, skin, eye;
    std::vector<std::string> matHair, matTop, matBottom, matShoe;
};
struct PendingWardrobe {
    std::vector<std::string> lists[PlayerCloth::kSlotCount];
};

constexpr const char* kWardrobeKeys[PlayerCloth::kSlotCount] = {
    "allCloth_Hair",   "allCloth_Top",      "allCloth_Bottom", "allCloth_Shoe",
    "allCloth_EyePos", "allCloth_MousePos", "allCloth_EarPos"};

class Loader {
public:
    Loader(ItemGlobalData& d, engine::DataErrors& errors) : d_(d), errors_(errors) {}

    void ReadItemsFile(const std::string& file, const engine::Json& doc) {
        engine::JsonReader top(doc, file, "", errors_);
        if (!top.IsObject()) {
            errors_.Add(file, "", "expected an object");
            return;
        }
        if (const engine::Json* list = top.Raw("props")) ReadKinds(file, *list, false);
        if (const engine::Json* bag = top.Raw("playerBag"))
            if (Once(file, "playerBag")) ReadBag(file, *bag);
        if (const engine::Json* start = top.Raw("startingProps"))
            if (Once(file, "startingProps")) ReadStarting(file, *start);
        top.Finish();
    }

    void ReadClothesFile(const std::string& file, const engine::Json& doc) {
        engine::JsonReader top(doc, file, "", errors_);
        if (!top.IsObject()) {
            errors_.Add(file, "", "expected an object");
            return;
        }
        if (const engine::Json* list = top.Raw("clothes")) ReadKinds(file, *list, true);
        if (const engine::Json* cat = top.Raw("catalogue"))
            if (Once(file, "catalogue")) ReadCatalogue(file, *cat);
        top.Finish();
    }

    void ResolveAndCheck() {
        if (!sections_.count("playerBag"))
            errors_.Add("data/items", "playerBag", "the player's bag record is missing");
        if (!sections_.count("catalogue"))
            errors_.Add("data/clothes", "catalogue", "the clothes catalogue is missing");
        for (const auto& rec : d_.allInitialProps) {
            const Where& w = where_[rec.get()];
            ResolveBehaviour(*rec, w);
            CheckKind(*rec, w);
        }
        ResolveStarting();
        if (sections_.count("catalogue")) ResolveCatalogue();
        CheckBehaviourItems();
    }

private:
    bool Once(const std::string& file, const std::string& key) {
        auto [it, fresh] = sections_.emplace(key, file);
        if (!fresh) {
            errors_.Add(file, key, "is already given in " + it->second);
            return false;
        }
        return true;
    }

    // ---- phase one: reading ----

    void ReadKinds(const std::string& file, const engine::Json& list, bool clothes) {
        const char* key = clothes ? "clothes" : "props";
        if (!list.is_array()) {
            errors_.Add(file, key, "expected a list");
            return;
        }
        for (std::size_t i = 0; i < list.size(); ++i) {
            std::string path = RecordPath(list[i], key, i);
            engine::JsonReader r(list[i], file, path, errors_);
            if (!r.IsObject()) {
                errors_.Add(file, path, "expected an object");
                continue;
            }
            std::size_t before = errors_.Lines().size();
            std::unique_ptr<GamePropsDataBase> rec;
            if (clothes) {
                auto c = std::make_unique<GamePropsClothDataBase>();
                c->type = PropType::cloth;
                ReadCommon(r, *c, true);
                ReadGarment(r, *c);
                rec = std::move(c);
            } else {
                rec = std::make_unique<GamePropsDataBase>();
                ReadCommon(r, *rec, false);
            }
            r.Finish();
            if (errors_.Lines().size() != before) continue;
            GamePropsDataBase* raw = rec.get();
            std::string id = rec->ID;
            if (d_.allInitialProps.Add(std::move(rec), id, file, path, errors_))
                where_[raw] = {file, path};
        }
    }

    void ReadCommon(engine::JsonReader& r, GamePropsDataBase& k, bool clothes) {
        r.Get("ID", k.ID);
        r.Get("propName", k.propName);
        if (const engine::Json* t = r.Raw("type")) {
            auto pt = ParsePropType(*t);
            if (!pt) {
                r.Fail("type", "unknown item type " + t->dump() +
                                   " (expected none, ingredient, food, medicine, other, vehicle "
                                   "or cloth)");
            } else if (clothes && *pt != PropType::cloth) {
                r.Fail("type", "a garment's type is cloth");
            } else if (!clothes && *pt == PropType::cloth) {
                r.Fail("type",
                       "clothes kinds are written in data/clothes with their garment "
                       "fields");
            } else {
                k.type = *pt;
            }
        } else if (!clothes) {
            r.Fail("type", "is missing");
        }
        r.Opt("ifUse", k.ifUse);
        r.Opt("propIntro1", k.propIntro1);
        r.Opt("propIntro2", k.propIntro2);
        r.Get("weight", k.weight);
        r.Opt("ifHaveQualityPeriod", k.ifHaveQualityPeriod);
        r.Opt("qualityPeriodInitialValue", k.qualityPeriodInitialValue);
        r.Opt("ifCanOverlap", k.ifCanOverlap);
        if (const engine::Json* b = r.Raw("behaviorData")) {
            if (b->is_string()) {
                k.behaviorDataID = b->get<std::string>();
            } else if (b->is_object()) {
                inlineBehaviours_[&k] = *b;
            } else {
                r.Fail("behaviorData", "expected a behaviour ID or a behaviour record");
            }
        }
        r.Opt("useInterval", k.useInterval);
        r.Opt("icon", k.icon);
        r.Get("price", k.price);
        r.Get("soldPrice", k.soldPrice);
        r.Opt("buyMinCount", k.buyMinCount);
        r.Opt("oneTimeBuyMaxCount", k.oneTimeBuyMaxCount);
        r.Opt("PlayerMoveWayDB", k.PlayerMoveWayDB);
    }

    void ReadGarment(engine::JsonReader& r, GamePropsClothDataBase& c) {
        if (const engine::Json* go = r.Raw("go"))
            ReadClothModel(*go, r.File(), r.FieldPath("go"), errors_, c.go);
        else
            r.Fail("go", "is missing");
        if (!r.Has("cType")) r.Fail("cType", "is missing");
        ReadNamedEnum<CT>(r, "cType",
                          {{"head", CT::head},
                           {"cloth", CT::cloth},
                           {"pant", CT::pant},
                           {"shoe", CT::shoe},
                           {"eye", CT::eye},
                           {"mouse", CT::mouse},
                           {"ear", CT::ear}},
                          c.cType, "head, cloth, pant, shoe, eye, mouse or ear");
        ReadNamedEnum<PlayerCloth::ClothType2>(
            r, "cType2",
            {{"none", PlayerCloth::ClothType2::none}, {"dress", PlayerCloth::ClothType2::dress}},
            c.cType2, "none or dress");
        if (!r.Has("gender")) r.Fail("gender", "is missing");
        ReadNamedEnum<PlayerGender>(r, "gender",
                                    {{"boy", PlayerGender::boy},
                                     {"girl", PlayerGender::girl},
                                     {"both", PlayerGender::both}},
                                    c.gender, "boy, girl or both");
        r.Opt("IfCanRemove", c.IfCanRemove);
        r.Get("CharmVal", c.CharmVal);
    }

    void ReadBag(const std::string& file, const engine::Json& j) {
        engine::JsonReader r(j, file, "playerBag", errors_);
        if (!r.IsObject()) {
            errors_.Add(file, "playerBag", "expected an object");
            return;
        }
        if (r.Get("basicStorageLimit", d_.playerBagSo.basicStorageLimit) &&
            d_.playerBagSo.basicStorageLimit < 0)
            r.Fail("basicStorageLimit", "cannot be negative");
        if (r.Opt("QualityPeriodRate", d_.playerBagSo.QualityPeriodRate) &&
            d_.playerBagSo.QualityPeriodRate < 1)
            r.Fail("QualityPeriodRate", "must be a whole number of at least 1");
        r.Finish();
    }

    void ReadStarting(const std::string& file, const engine::Json& j) {
        if (!j.is_array()) {
            errors_.Add(file, "startingProps", "expected a list");
            return;
        }
        for (std::size_t i = 0; i < j.size(); ++i) {
            std::string path = "startingProps[" + std::to_string(i) + "]";
            engine::JsonReader r(j[i], file, path, errors_);
            if (!r.IsObject()) {
                errors_.Add(file, path, "expected an object");
                continue;
            }
            PendingStart p{file, path, {}, 0};
            bool ok = r.Get("ID", p.id);
            if (r.Get("count", p.count) && p.count < 1) {
                r.Fail("count", "must be at least 1");
                ok = false;
            }
            r.Finish();
            if (ok) starting_.push_back(std::move(p));
        }
    }

    void ReadMats(engine::JsonReader& r, const char* key, std::vector<MyMat>& out) {
        const engine::Json* list = r.Raw(key);
        if (!list) {
            r.Fail(key, "is missing");
            return;
        }
        if (!list->is_array() || list->empty()) {
            r.Fail(key, "expected a list of at least one colour");
            return;
        }
        std::set<std::string> seen;
        for (std::size_t i = 0; i < list->size(); ++i) {
            std::string at = r.FieldPath(key) + "[" + std::to_string(i) + "]";
            engine::JsonReader mr((*list)[i], r.File(), at, errors_);
            if (!mr.IsObject()) {
                errors_.Add(r.File(), at, "expected an object");
                continue;
            }
            MyMat m;
            bool ok = mr.Get("ID", m.ID);
            ok = mr.Get("name", m.mat.name) && ok;
            if (mr.Get("color", m.mat.color) && !IsHexColor(m.mat.color)) {
                mr.Fail("color", "expected a colour \"#rrggbb\"");
                ok = false;
            }
            mr.Finish();
            if (ok && !seen.insert(m.ID).second) {
                errors_.Add(r.File(), at + ".ID", "duplicate ID \"" + m.ID + "\"");
                ok = false;
            }
            if (ok) out.push_back(std::move(m));
        }
    }

    void ReadInitial(engine::JsonReader& top, const char* key, PendingInitial& p) {
        const engine::Json* j = top.Raw(key);
        if (!j) {
            top.Fail(key, "is missing");
            return;
        }
        engine::JsonReader r(*j, top.File(), top.FieldPath(key), errors_);
        if (!r.IsObject()) {
            errors_.Add(top.File(), top.FieldPath(key), "expected an object");
            return;
        }
        r.Get("HairGo", p.hair);
        r.Get("TopGo", p.top);
        r.Get("BottomGo", p.bottom);
        r.Get("ShoeGo", p.shoe);
        ReadIdList(r, "mat_hair", p.matHair);
        ReadIdList(r, "mat_top", p.matTop);
        ReadIdList(r, "mat_bottom", p.matBottom);
        ReadIdList(r, "mat_Shoe", p.matShoe);
        r.Get("mat_Skin", p.skin);
        r.Get("mat_Eye", p.eye);
        r.Finish();
    }

    void ReadWardrobe(engine::JsonReader& top, const char* key, PendingWardrobe& p) {
        const engine::Json* j = top.Raw(key);
        if (!j) {
            top.Fail(key, "is missing");
            return;
        }
        engine::JsonReader r(*j, top.File(), top.FieldPath(key), errors_);
        if (!r.IsObject()) {
            errors_.Add(top.File(), top.FieldPath(key), "expected an object");
            return;
        }
        for (int i = 0; i < PlayerCloth::kSlotCount; ++i)
            ReadIdList(r, kWardrobeKeys[i], p.lists[i]);
        r.Finish();
    }

    void ReadCatalogue(const std::string& file, const engine::Json& j) {
        catalogueFile_ = file;
        engine::JsonReader r(j, file, "catalogue", errors_);
        if (!r.IsObject()) {
            errors_.Add(file, "catalogue", "expected an object");
            return;
        }
        auto& so = d_.playerClothSO;
        ReadMats(r, "AllClothMats", so.AllClothMats);
        ReadMats(r, "AllSkinMats", so.AllSkinMats);
        ReadInitial(r, "Boy_initial", boyInitial_);
        ReadInitial(r, "Girl_initial", girlInitial_);
        ReadWardrobe(r, "BoyAIRandomAll", boyWardrobe_);
        ReadWardrobe(r, "GirlAIRandomAll", girlWardrobe_);
        ReadIdList(r, "AllAiEyeMats", aiEyes_);
        ReadIdList(r, "AllAiSkinMats", aiSkins_);
        for (const char* key : {"BoyModel", "GirlModel"}) {
            ClothModel& m = std::string_view(key) == "BoyModel" ? so.BoyModel : so.GirlModel;
            if (const engine::Json* mj = r.Raw(key)) {
                if (ReadClothModel(*mj, file, r.FieldPath(key), errors_, m) && m.MatCount() > 2)
                    r.Fail(key, "a body has two materials: 0 for skin, 1 for eyes");
            } else {
                r.Fail(key, "is missing");
            }
        }
        r.Finish();
    }

    // ---- phases two and three: resolving and checking ----

    // An action's richer version for a carried item names a kind of this catalogue.
    void CheckBehaviourItems() {
        if (!BehaviourCatalog::ins) return;
        for (const auto& b : BehaviourCatalog::ins->behaviours) {
            const std::string& item = b->withItem.item;
            if (item.empty()) continue;
            const bool known = std::any_of(d_.allInitialProps.begin(), d_.allInitialProps.end(),
                                           [&item](const auto& k) { return k->ID == item; });
            if (!known)
                errors_.Add("data/behaviours", b->ID + ".withItem.item",
                            "item \"" + item + "\" is not defined");
        }
    }

    // Using an item opens the behaviour panel, so its record is read and checked like any
    // behaviour; the item only adds a default ID and a required duration.
    bool ReadUseBehaviour(engine::Json j, const std::string& file, const std::string& path,
                          const GamePropsDataBase& kind, BehaviorData& out) {
        if (!j.contains("ID")) j["ID"] = "use_" + kind.ID;
        std::size_t before = errors_.Lines().size();
        if (!ReadBehaviourRecord(j, file, path, errors_, out)) return false;
        if (out.time.empty())
            errors_.Add(file, path + ".time", "an item's behaviour needs a duration");
        const BehaviourCatalog* cat = BehaviourCatalog::ins;
        CheckBehaviourRecord(*GlobalData::ins, cat ? cat->panel.barSteps : 5, out, file, path,
                             errors_, cat ? &cat->dialogues : nullptr);
        return errors_.Lines().size() == before;
    }

    void ResolveBehaviour(GamePropsDataBase& k, const Where& w) {
        auto inl = inlineBehaviours_.find(&k);
        if (inl != inlineBehaviours_.end()) {
            if (!GlobalData::ins) {
                errors_.Add(w.file, w.path + ".behaviorData",
                            "the property records must be loaded first");
                return;
            }
            auto rec = std::make_unique<BehaviorData>();
            if (ReadUseBehaviour(inl->second, w.file, w.path + ".behaviorData", k, *rec)) {
                k.behaviorData = rec.get();
                d_.useBehaviours.push_back(std::move(rec));
            }
            return;
        }
        if (k.behaviorDataID.empty()) return;
        if (!BehaviourCatalog::ins) {
            errors_.Add(w.file, w.path + ".behaviorData",
                        "behaviour \"" + k.behaviorDataID +
                            "\" cannot be found: the behaviour data must be loaded first");
            return;
        }
        k.behaviorData = BehaviourCatalog::ins->Find(k.behaviorDataID);
        if (!k.behaviorData)
            errors_.Add(w.file, w.path + ".behaviorData",
                        "behaviour \"" + k.behaviorDataID + "\" is not defined");
        else if (k.behaviorData->time.empty())
            errors_.Add(w.file, w.path + ".behaviorData",
                        "behaviour \"" + k.behaviorDataID +
                            "\" has no durations, so the panel cannot show it");
    }

    void CheckKind(const GamePropsDataBase& k, const Where& w) {
        auto fail = [&](const char* key, const std::string& problem) {
            errors_.Add(w.file, w.path + "." + key, problem);
        };
        if (k.weight < 0) fail("weight", "cannot be negative");
        if (k.price < 0) fail("price", "cannot be negative");
        if (k.soldPrice < 0) fail("soldPrice", "cannot be negative");
        if (k.buyMinCount < 1) fail("buyMinCount", "must be at least 1");
        if (k.oneTimeBuyMaxCount < k.buyMinCount)
            fail("oneTimeBuyMaxCount", "must be at least buyMinCount");
        if (k.useInterval < 0) fail("useInterval", "cannot be negative");
        if (k.qualityPeriodInitialValue < 0)
            fail("qualityPeriodInitialValue", "cannot be negative");
        if (k.ifHaveQualityPeriod && k.qualityPeriodInitialValue < 1)
            fail("qualityPeriodInitialValue",
                 "a perishable kind needs a quality period of at "
                 "least 1 hour");
        // A perishable record holds one unit, so it could never stack.
        if (k.ifHaveQualityPeriod && k.ifCanOverlap)
            fail("ifCanOverlap", "a perishable kind cannot be stackable");
        if (k.useInterval > 0 && !k.behaviorData && k.behaviorDataID.empty() &&
            !inlineBehaviours_.count(&k))
            fail("useInterval", "a kind that cannot be used has no use interval");
        if (k.type == PropType::vehicle && k.PlayerMoveWayDB.empty())
            fail("PlayerMoveWayDB", "a vehicle names the movement way it gives");
        if (k.type != PropType::vehicle && !k.PlayerMoveWayDB.empty())
            fail("PlayerMoveWayDB", "only vehicles give a movement way");
        if (k.type == PropType::vehicle && k.ifCanOverlap)
            fail("ifCanOverlap", "each vehicle is its own record");
        if (const auto* c = dynamic_cast<const GamePropsClothDataBase*>(&k)) {
            // Each garment is its own record with its own colours.
            if (c->ifCanOverlap) fail("ifCanOverlap", "a garment cannot be stackable");
            if (c->ifHaveQualityPeriod) fail("ifHaveQualityPeriod", "a garment does not spoil");
            if (c->go.MatCount() < 1)
                fail("go", "a garment needs at least one shape with a colour slot (\"mat\")");
            if (c->cType2 == PlayerCloth::ClothType2::dress && c->cType != CT::cloth)
                fail("cType2", "only a top can be a dress");
            if (c->CharmVal < 0) fail("CharmVal", "cannot be negative");
        }
    }

    void ResolveStarting() {
        for (const auto& p : starting_) {
            const GamePropsDataBase* k = d_.Find(p.id);
            if (!k) {
                errors_.Add(p.file, p.path + ".ID", "item \"" + p.id + "\" is not defined");
                continue;
            }
            if (k->IsCloth()) {
                errors_.Add(p.file, p.path + ".ID",
                            "garments are given by the starting outfit of the clothes catalogue");
                continue;
            }
            d_.startingProps.push_back({k, p.count});
        }
    }

    const GamePropsClothDataBase* FindGarment(const std::string& id, const std::string& path) {
        const GamePropsDataBase* k = d_.Find(id);
        if (!k) {
            errors_.Add(catalogueFile_, path, "garment \"" + id + "\" is not defined");
            return nullptr;
        }
        if (!k->IsCloth()) {
            errors_.Add(catalogueFile_, path, "\"" + id + "\" is not a garment");
            return nullptr;
        }
        return static_cast<const GamePropsClothDataBase*>(k);
    }

    std::vector<const ClothMaterial*> FindMats(const std::vector<std::string>& ids,
                                               const std::string& path) {
        std::vector<const ClothMaterial*> out;
        for (std::size_t i = 0; i < ids.size(); ++i) {
            const ClothMaterial* m = PlayerClothSO::FindMat(d_.playerClothSO.AllClothMats, ids[i]);
            if (!m)
                errors_.Add(catalogueFile_, path + "[" + std::to_string(i) + "]",
                            "colour \"" + ids[i] + "\" is not in AllClothMats");
            out.push_back(m);
        }
        return out;
    }

    bool FitsGender(const GamePropsClothDataBase& c, PlayerGender g) {
        return c.gender == PlayerGender::both || c.gender == g;
    }

    void ResolveInitial(const PendingInitial& p, PlayerGender g, const char* key,
                        PlayerClothSO::InitialCloth& out) {
        std::string base = std::string("catalogue.") + key;
        struct Part {
            const std::string& id;
            const std::vector<std::string>& mats;
            const char* goKey;
            const char* matKey;
            CT slot;
            const GamePropsClothDataBase** go;
            std::vector<const ClothMaterial*>* outMats;
        };
        Part parts[] = {
            {p.hair, p.matHair, "HairGo", "mat_hair", CT::head, &out.HairGo, &out.mat_hair},
            {p.top, p.matTop, "TopGo", "mat_top", CT::cloth, &out.TopGo, &out.mat_top},
            {p.bottom, p.matBottom, "BottomGo", "mat_bottom", CT::pant, &out.BottomGo,
             &out.mat_bottom},
            {p.shoe, p.matShoe, "ShoeGo", "mat_Shoe", CT::shoe, &out.ShoeGo, &out.mat_Shoe},
        };
        for (auto& part : parts) {
            std::string at = base + "." + part.goKey;
            const GamePropsClothDataBase* c = FindGarment(part.id, at);
            *part.outMats = FindMats(part.mats, base + "." + part.matKey);
            if (!c) continue;
            if (c->cType != part.slot)
                errors_.Add(catalogueFile_, at,
                            "\"" + part.id + "\" is worn on " + ClothTypeName(c->cType) +
                                ", not on " + ClothTypeName(part.slot));
            else if (!FitsGender(*c, g))
                errors_.Add(catalogueFile_, at,
                            "\"" + part.id + "\" is not made for a " + PlayerGenderName(g));
            else if (static_cast<int>(part.mats.size()) != c->go.MatCount())
                errors_.Add(catalogueFile_, base + "." + part.matKey,
                            "gives " + std::to_string(part.mats.size()) + " colours; \"" + part.id +
                                "\" has " + std::to_string(c->go.MatCount()) + " colour slots");
            *part.go = c;
        }
        out.mat_Skin = PlayerClothSO::FindMat(d_.playerClothSO.AllSkinMats, p.skin);
        if (!out.mat_Skin)
            errors_.Add(catalogueFile_, base + ".mat_Skin",
                        "skin \"" + p.skin + "\" is not in AllSkinMats");
        out.mat_Eye = PlayerClothSO::FindMat(d_.playerClothSO.AllClothMats, p.eye);
        if (!out.mat_Eye)
            errors_.Add(catalogueFile_, base + ".mat_Eye",
                        "colour \"" + p.eye + "\" is not in AllClothMats");
    }

    void ResolveWardrobe(const PendingWardrobe& p, PlayerGender g, const char* key,
                         GenderClothList& out) {
        for (int s = 0; s < PlayerCloth::kSlotCount; ++s) {
            const auto& ids = p.lists[s];
            for (std::size_t i = 0; i < ids.size(); ++i) {
                std::string at = std::string("catalogue.") + key + "." + kWardrobeKeys[s] + "[" +
                                 std::to_string(i) + "]";
                const GamePropsClothDataBase* c = FindGarment(ids[i], at);
                if (!c) continue;
                if (c->cType != static_cast<CT>(s))
                    errors_.Add(catalogueFile_, at,
                                "\"" + ids[i] + "\" is worn on " + ClothTypeName(c->cType));
                else if (!FitsGender(*c, g))
                    errors_.Add(catalogueFile_, at,
                                "\"" + ids[i] + "\" is not made for a " + PlayerGenderName(g));
                else
                    out.ForSlot(static_cast<CT>(s)).push_back(c);
            }
        }
    }

    void ResolveCatalogue() {
        auto& so = d_.playerClothSO;
        ResolveInitial(boyInitial_, PlayerGender::boy, "Boy_initial", so.Boy_initial);
        ResolveInitial(girlInitial_, PlayerGender::girl, "Girl_initial", so.Girl_initial);
        ResolveWardrobe(boyWardrobe_, PlayerGender::boy, "BoyAIRandomAll", so.BoyAIRandomAll);
        ResolveWardrobe(girlWardrobe_, PlayerGender::girl, "GirlAIRandomAll", so.GirlAIRandomAll);
        for (std::size_t i = 0; i < aiEyes_.size(); ++i) {
            const ClothMaterial* m = PlayerClothSO::FindMat(so.AllClothMats, aiEyes_[i]);
            if (m)
                so.AllAiEyeMats.push_back(m);
            else
                errors_.Add(catalogueFile_, "catalogue.AllAiEyeMats[" + std::to_string(i) + "]",
                            "colour \"" + aiEyes_[i] + "\" is not in AllClothMats");
        }
        for (std::size_t i = 0; i < aiSkins_.size(); ++i) {
            const ClothMaterial* m = PlayerClothSO::FindMat(so.AllSkinMats, aiSkins_[i]);
            if (m)
                so.AllAiSkinMats.push_back(m);
            else
                errors_.Add(catalogueFile_, "catalogue.AllAiSkinMats[" + std::to_string(i) + "]",
                            "skin \"" + aiSkins_[i] + "\" is not in AllSkinMats");
        }
    }

    struct PendingStart {
        std::string file;
        std::string path;
        std::string id;
        int count = 0;
    };

    ItemGlobalData& d_;
    engine::DataErrors& errors_;
    std::map<std::string, std::string> sections_;
    std::map<const GamePropsDataBase*, Where> where_;
    std::map<const GamePropsDataBase*, engine::Json> inlineBehaviours_;
    std::vector<PendingStart> starting_;
    std::string catalogueFile_;
    PendingInitial boyInitial_, girlInitial_;
    PendingWardrobe boyWardrobe_, girlWardrobe_;
    std::vector<std::string> aiEyes_, aiSkins_;
};

}  // namespace

std::unique_ptr<ItemGlobalData> ItemGlobalData::Read(const std::string& contentDir,
                                                     engine::DataErrors& errors) {
    engine::DataErrors mine;
    auto d = std::make_unique<ItemGlobalData>();
    Loader loader(*d, mine);
    for (const auto& [file, doc] :
         engine::ReadJsonFolder(contentDir + "/items", "data/items/", mine))
        loader.ReadItemsFile(file, doc);
    for (const auto& [file, doc] :
         engine::ReadJsonFolder(contentDir + "/clothes", "data/clothes/", mine))
        loader.ReadClothesFile(file, doc);
    loader.ResolveAndCheck();
    errors.Merge(mine);
    if (!mine.Empty()) return nullptr;
    return d;
}

bool LoadItemData(const std::string& contentDir, engine::DataErrors& errors) {
    auto d = ItemGlobalData::Read(contentDir, errors);
    if (!d) return false;
    g_owned = std::move(d);
    ItemGlobalData::ins = g_owned.get();
    return true;
}

void UnloadItemData() {
    ItemGlobalData::ins = nullptr;
    g_owned.reset();
}

}  // namespace lifesim
