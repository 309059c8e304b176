// The clothes catalogue (data/clothes/*.json): the garments, which are item kinds handed over to
// the item data, and the catalogue of colours, skins, starting outfits, passers-by wardrobes and
// body models, resolved against the garments and checked in the catalogue phases.
#include <map>
#include <set>

#include "clothing/ClothData.h"
#include "clothing/PlayerClothSO.h"
#include "items/ItemData.h"

namespace lifesim {

namespace {

using CT = PlayerCloth::ClothType;

// Reads garments, colours and outfits from JSON in three phases run by one `Loader`. `ReadAll`
// adds each faultless garment to the item data being loaded and keeps outfits and wardrobes as
// IDs, because a garment may stand in a file read later. `Resolve` then turns those IDs into
// pointers, and `Check` tests every accepted garment against the rules for its kind. The phases
// share the pending IDs, the target item data and the place each garment was written, so they must
// run in this order on the same loader.
bool ReadIds(engine::JsonReader& r, std::string_view key, std::vector<std::string>& out) {
    return engine::ReadTextList(r, key, out, "IDs");
}

// Where the IDs of one outfit or wardrobe were written, to be resolved once every kind is read.
struct PendingInitial {
    std::string hair, top, bottom, shoe, skin, eye;
    // One colour ID per colour slot of the garment, in slot order; `ResolveInitial` compares the
    // counts.
    std::vector<std::string> matHair, matTop, matBottom, matShoe;
};
struct PendingWardrobe {
    // Indexed by the number of the `ClothType`, as `ResolveWardrobe` casts the index back to that
    // type.
    std::vector<std::string> lists[PlayerCloth::kSlotCount];
};

// The order must follow the numbers of `ClothType`: the list read under entry `s` accepts only
// garments whose slot is `static_cast<CT>(s)`. Reordering either side alone would make valid
// wardrobes fail.
constexpr const char* kWardrobeKeys[PlayerCloth::kSlotCount] = {
    "allCloth_Hair",   "allCloth_Top",      "allCloth_Bottom", "allCloth_Shoe",
    "allCloth_EyePos", "allCloth_MousePos", "allCloth_EarPos"};

class Loader {
public:
    explicit Loader(engine::DataErrors& errors) : errs_(&errors) {}

    // Lets a later phase report into another collector than the constructor's. Only the pointer is
    // kept, so the collector must outlive its use here.
    void SetErrors(engine::DataErrors& errors) { errs_ = &errors; }

    // Phase one: the garments go to the item data being loaded, the catalogue is kept as IDs.
    void ReadAll(const std::string& contentDir) {
        // Null when no item data is being loaded. `d_` then stays null, which turns `Resolve` and
        // `Check` into no-ops after the one message below.
        d_ = ItemDataBeingLoaded();
        if (!d_) {
            E().Add("data/clothes", "", "the clothes are loaded with the item data");
            return;
        }
        for (const auto& [file, doc] :
             engine::ReadJsonFolder(contentDir + "/clothes", "data/clothes/", E()))
            ReadClothesFile(file, doc);
    }

    // Phase two: the catalogue's garment and colour IDs become pointers.
    void Resolve() {
        // Without a catalogue there is nothing to resolve; `Check` is the phase that reports it
        // missing.
        if (d_ && sections_.Has("catalogue")) ResolveCatalogue();
    }

    // Phase three: each garment is its own record with its own colours.
    void Check() {
        if (!d_) return;
        if (!sections_.Has("catalogue"))
            E().Add("data/clothes", "catalogue", "the clothes catalogue is missing");
        // Holds just the garments that were read without errors and accepted, so a rejected one
        // isn't reported a second time here.
        for (const auto& [c, w] : where_) CheckGarment(*c, w);
    }

private:
    // The file and JSON path of a garment, kept because its reader is gone by the time `Check` has
    // something to report.
    struct Where {
        std::string file;
        std::string path;
    };

    engine::DataErrors& E() { return *errs_; }

    void ReadClothesFile(const std::string& file, const engine::Json& doc) {
        engine::JsonReader top(doc, file, "", E());
        if (!top.IsObject()) {
            E().Add(file, "", "expected an object");
            return;
        }
        if (const engine::Json* list = top.Raw("clothes")) ReadGarments(file, *list);
        // One catalogue serves the whole folder, so a file must claim the section before its
        // contents are read. Garments have no such limit and may be spread over many files.
        if (const engine::Json* cat = top.Raw("catalogue"))
            if (sections_.Claim(file, "catalogue", E())) ReadCatalogue(file, *cat);
        top.Finish();
    }

    void ReadGarments(const std::string& file, const engine::Json& list) {
        if (!list.is_array()) {
            E().Add(file, "clothes", "expected a list");
            return;
        }
        for (std::size_t i = 0; i < list.size(); ++i) {
            std::string path = engine::RecordPath(list[i], "clothes", i);
            engine::JsonReader r(list[i], file, path, E());
            if (!r.IsObject()) {
                E().Add(file, path, "expected an object");
                continue;
            }
            // The number of messages so far. Any growth while this garment is read, unread keys
            // found by `Finish` included, means it is faulty: 3 before and 4 after drops it.
            std::size_t before = E().Lines().size();
            auto c = std::make_unique<GamePropsClothDataBase>();
            c->type = PropType::cloth;
            ReadItemKindFields(r, *c, true);
            ReadGarment(r, *c);
            r.Finish();
            if (E().Lines().size() != before) {
                // Done while `c` still owns the garment, since `continue` frees it and nothing may
                // go on referring to it.
                ForgetLoadedItemKind(c.get());
                continue;
            }
            // Taken before the move empties `c`; it is the key under which the accepted garment's
            // place is stored.
            const GamePropsClothDataBase* raw = c.get();
            if (AddLoadedItemKind(std::move(c), file, path)) where_[raw] = {file, path};
        }
    }

    // Fills in what a garment has beyond an ordinary item kind. The model, slot and gender are
    // reported when absent, whereas an absent `cType2` leaves "none" and an absent `IfCanRemove`
    // leaves true.
    void ReadGarment(engine::JsonReader& r, GamePropsClothDataBase& c) {
        if (const engine::Json* go = r.Raw("go"))
            ReadClothModel(*go, r.File(), r.FieldPath("go"), E(), c.go);
        else
            r.Fail("go", "is missing");
        if (!r.Has("cType")) r.Fail("cType", "is missing");
        engine::ReadEnum<CT>(r, "cType",
                             {{"head", CT::head},
                              {"cloth", CT::cloth},
                              {"pant", CT::pant},
                              {"shoe", CT::shoe},
                              {"eye", CT::eye},
                              {"mouse", CT::mouse},
                              {"ear", CT::ear}},
                             c.cType, "head, cloth, pant, shoe, eye, mouse or ear");
        engine::ReadEnum<PlayerCloth::ClothType2>(
            r, "cType2",
            {{"none", PlayerCloth::ClothType2::none}, {"dress", PlayerCloth::ClothType2::dress}},
            c.cType2, "none or dress");
        if (!r.Has("gender")) r.Fail("gender", "is missing");
        engine::ReadEnum<PlayerGender>(r, "gender",
                                       {{"boy", PlayerGender::boy},
                                        {"girl", PlayerGender::girl},
                                        {"both", PlayerGender::both}},
                                       c.gender, "boy, girl or both");
        r.Opt("IfCanRemove", c.IfCanRemove);
        r.Get("CharmVal", c.CharmVal);
    }

    // Collects the usable colours of a list. A faulty entry is reported and left out, and the
    // entries after it are still read.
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
            engine::JsonReader mr((*list)[i], r.File(), at, E());
            if (!mr.IsObject()) {
                E().Add(r.File(), at, "expected an object");
                continue;
            }
            MyMat m;
            bool ok = mr.Get("ID", m.ID);
            // The read stands before `&& ok` so that it runs even after a failed ID; swapped, one
            // fault would hide the next.
            ok = mr.Get("name", m.mat.name) && ok;
            if (!engine::ReadColor(mr, "color", m.mat.color, true, true)) ok = false;
            mr.Finish();
            // Only entries sound so far claim their ID, and the first to claim it wins: of two
            // colours with the same ID, the second is reported and dropped.
            if (ok && !seen.insert(m.ID).second) {
                E().Add(r.File(), at + ".ID", "duplicate ID \"" + m.ID + "\"");
                ok = false;
            }
            if (ok) out.push_back(std::move(m));
        }
    }

    // Reads the required object `key` of `top` with `read`, then reports its unread keys.
    template <class Read>
    void ReadSection(engine::JsonReader& top, const char* key, Read read) {
        const engine::Json* j = top.Raw(key);
        if (!j) {
            top.Fail(key, "is missing");
            return;
        }
        engine::JsonReader r(*j, top.File(), top.FieldPath(key), E());
        if (!r.IsObject()) {
            E().Add(top.File(), top.FieldPath(key), "expected an object");
            return;
        }
        // `read` has to fetch every key it knows before `Finish`, which would otherwise report
        // them as unread.
        read(r);
        r.Finish();
    }

    void ReadInitial(engine::JsonReader& top, const char* key, PendingInitial& p) {
        ReadSection(top, key, [&](engine::JsonReader& r) { ReadInitialFields(r, p); });
    }

    void ReadInitialFields(engine::JsonReader& r, PendingInitial& p) {
        r.Get("HairGo", p.hair);
        r.Get("TopGo", p.top);
        r.Get("BottomGo", p.bottom);
        r.Get("ShoeGo", p.shoe);
        ReadIds(r, "mat_hair", p.matHair);
        ReadIds(r, "mat_top", p.matTop);
        ReadIds(r, "mat_bottom", p.matBottom);
        // This key has a capital S, unlike the other three colour lists. The table in
        // `ResolveInitial` repeats the spelling for its messages.
        ReadIds(r, "mat_Shoe", p.matShoe);
        r.Get("mat_Skin", p.skin);
        r.Get("mat_Eye", p.eye);
    }

    void ReadWardrobe(engine::JsonReader& top, const char* key, PendingWardrobe& p) {
        ReadSection(top, key, [&](engine::JsonReader& r) {
            // Every slot's key is read, in the order of the key table, so each list lands at its
            // slot's index.
            for (int i = 0; i < PlayerCloth::kSlotCount; ++i)
                ReadIds(r, kWardrobeKeys[i], p.lists[i]);
        });
    }

    // Colours and body models go straight into the item data, as they refer to nothing else.
    // Outfits, wardrobes and the passers-by's eyes and skins wait as IDs for `Resolve`.
    void ReadCatalogue(const std::string& file, const engine::Json& j) {
        // The resolving methods have no reader to ask for the file name, so it is kept for their
        // messages.
        catalogueFile_ = file;
        engine::JsonReader r(j, file, "catalogue", E());
        if (!r.IsObject()) {
            E().Add(file, "catalogue", "expected an object");
            return;
        }
        auto& so = d_->playerClothSO;
        ReadMats(r, "AllClothMats", so.AllClothMats);
        ReadMats(r, "AllSkinMats", so.AllSkinMats);
        ReadInitial(r, "Boy_initial", boyInitial_);
        ReadInitial(r, "Girl_initial", girlInitial_);
        ReadWardrobe(r, "BoyAIRandomAll", boyWardrobe_);
        ReadWardrobe(r, "GirlAIRandomAll", girlWardrobe_);
        ReadIds(r, "AllAiEyeMats", aiEyes_);
        ReadIds(r, "AllAiSkinMats", aiSkins_);
        for (const char* key : {"BoyModel", "GirlModel"}) {
            // Compared as a `string_view` because `==` on two `const char*` would compare
            // addresses, not text.
            ClothModel& m = std::string_view(key) == "BoyModel" ? so.BoyModel : so.GirlModel;
            if (const engine::Json* mj = r.Raw(key)) {
                // The count is looked at only if the model itself could be read. Two materials
                // pass, three are reported.
                if (ReadClothModel(*mj, file, r.FieldPath(key), E(), m) && m.MatCount() > 2)
                    r.Fail(key, "a body has two materials: 0 for skin, 1 for eyes");
            } else {
                r.Fail(key, "is missing");
            }
        }
        r.Finish();
    }

    // These rules need the finished record, and each is tested on its own, so one garment can get
    // several messages.
    void CheckGarment(const GamePropsClothDataBase& k, const Where& w) {
        auto fail = [&](const char* key, const std::string& problem) {
            E().Add(w.file, w.path + "." + key, problem);
        };
        const auto* c = &k;
        // Each garment is its own record with its own colours.
        if (c->ifCanOverlap) fail("ifCanOverlap", "a garment cannot be stackable");
        if (c->ifHaveQualityPeriod) fail("ifHaveQualityPeriod", "a garment does not spoil");
        if (c->go.MatCount() < 1)
            fail("go", "a garment needs at least one shape with a colour slot (\"mat\")");
        // The second type only refines a top: "dress" together with "pant", for example, is
        // reported.
        if (c->cType2 == PlayerCloth::ClothType2::dress && c->cType != CT::cloth)
            fail("cType2", "only a top can be a dress");
        if (c->CharmVal < 0) fail("CharmVal", "cannot be negative");
    }

    // Looks the ID up among all item kinds, not just garments, so an ID of some other item gets
    // its own message. Null means the problem has been reported already.
    const GamePropsClothDataBase* FindGarment(const std::string& id, const std::string& path) {
        const GamePropsDataBase* k = d_->Find(id);
        if (!k) {
            E().Add(catalogueFile_, path, "garment \"" + id + "\" is not defined");
            return nullptr;
        }
        if (!k->IsCloth()) {
            E().Add(catalogueFile_, path, "\"" + id + "\" is not a garment");
            return nullptr;
        }
        // The downcast is valid only after the `IsCloth` test above; garments are created as this
        // type in `ReadGarments`.
        return static_cast<const GamePropsClothDataBase*>(k);
    }

    std::vector<const ClothMaterial*> FindMats(const std::vector<std::string>& ids,
                                               const std::string& path) {
        std::vector<const ClothMaterial*> out;
        for (std::size_t i = 0; i < ids.size(); ++i) {
            const ClothMaterial* m = PlayerClothSO::FindMat(d_->playerClothSO.AllClothMats, ids[i]);
            if (!m)
                E().Add(catalogueFile_, path + "[" + std::to_string(i) + "]",
                        "colour \"" + ids[i] + "\" is not in AllClothMats");
            // An unknown colour is added as null, so positions still match the slots: with the
            // second of three IDs unknown, the result is colour, null, colour.
            out.push_back(m);
        }
        return out;
    }

    // A garment for both genders fits either outfit; any other must match exactly.
    bool FitsGender(const GamePropsClothDataBase& c, PlayerGender g) {
        return c.gender == PlayerGender::both || c.gender == g;
    }

    // Resolves the four garments of a starting outfit with their colours, then its skin and eyes.
    // `key` is used only to build the paths in messages.
    void ResolveInitial(const PendingInitial& p, PlayerGender g, const char* key,
                        PlayerClothSO::InitialCloth& out) {
        std::string base = std::string("catalogue.") + key;
        // One row of the table below: the IDs to look up, the key names for messages, the slot
        // required and where the results go. It refers to `p` and `out` without copying, so it
        // must not outlive this call.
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
            // Comes after the colours are looked up, so that unknown colours are reported even
            // when the garment itself is undefined.
            if (!c) continue;
            // The tests form a chain, so a garment gets at most one of these messages: slot first,
            // then gender, then the colour count. Two colours for a garment with three slots fail
            // the last.
            if (c->cType != part.slot)
                E().Add(catalogueFile_, at,
                        "\"" + part.id + "\" is worn on " + ClothTypeName(c->cType) + ", not on " +
                            ClothTypeName(part.slot));
            else if (!FitsGender(*c, g))
                E().Add(catalogueFile_, at,
                        "\"" + part.id + "\" is not made for a " + PlayerGenderName(g));
            else if (static_cast<int>(part.mats.size()) != c->go.MatCount())
                E().Add(catalogueFile_, base + "." + part.matKey,
                        "gives " + std::to_string(part.mats.size()) + " colours; \"" + part.id +
                            "\" has " + std::to_string(c->go.MatCount()) + " colour slots");
            *part.go = c;
        }
        // Skins have a list of their own, while the eye colour below is looked up among the
        // clothes colours.
        out.mat_Skin = PlayerClothSO::FindMat(d_->playerClothSO.AllSkinMats, p.skin);
        if (!out.mat_Skin)
            E().Add(catalogueFile_, base + ".mat_Skin",
                    "skin \"" + p.skin + "\" is not in AllSkinMats");
        out.mat_Eye = PlayerClothSO::FindMat(d_->playerClothSO.AllClothMats, p.eye);
        if (!out.mat_Eye)
            E().Add(catalogueFile_, base + ".mat_Eye",
                    "colour \"" + p.eye + "\" is not in AllClothMats");
    }

    // Adds a garment to the wardrobe only if it is defined, sits in the right slot and fits the
    // gender. Others are reported and left out, so the lists hold neither nulls nor misfits.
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
                    E().Add(catalogueFile_, at,
                            "\"" + ids[i] + "\" is worn on " + ClothTypeName(c->cType));
                else if (!FitsGender(*c, g))
                    E().Add(catalogueFile_, at,
                            "\"" + ids[i] + "\" is not made for a " + PlayerGenderName(g));
                else
                    out.ForSlot(static_cast<CT>(s)).push_back(c);
            }
        }
    }

    // Runs after every file has been read, so garments and colours can be found whatever file they
    // came from.
    void ResolveCatalogue() {
        auto& so = d_->playerClothSO;
        ResolveInitial(boyInitial_, PlayerGender::boy, "Boy_initial", so.Boy_initial);
        ResolveInitial(girlInitial_, PlayerGender::girl, "Girl_initial", so.Girl_initial);
        ResolveWardrobe(boyWardrobe_, PlayerGender::boy, "BoyAIRandomAll", so.BoyAIRandomAll);
        ResolveWardrobe(girlWardrobe_, PlayerGender::girl, "GirlAIRandomAll", so.GirlAIRandomAll);
        for (std::size_t i = 0; i < aiEyes_.size(); ++i) {
            // Unlike in `FindMats`, an unknown ID adds nothing here: this is a plain pool with no
            // slots to line up, and it stays free of nulls.
            const ClothMaterial* m = PlayerClothSO::FindMat(so.AllClothMats, aiEyes_[i]);
            if (m)
                so.AllAiEyeMats.push_back(m);
            else
                E().Add(catalogueFile_, "catalogue.AllAiEyeMats[" + std::to_string(i) + "]",
                        "colour \"" + aiEyes_[i] + "\" is not in AllClothMats");
        }
        for (std::size_t i = 0; i < aiSkins_.size(); ++i) {
            // Looked up among the skins, so a clothes colour's ID is refused here unless a skin
            // has the same one.
            const ClothMaterial* m = PlayerClothSO::FindMat(so.AllSkinMats, aiSkins_[i]);
            if (m)
                so.AllAiSkinMats.push_back(m);
            else
                E().Add(catalogueFile_, "catalogue.AllAiSkinMats[" + std::to_string(i) + "]",
                        "skin \"" + aiSkins_[i] + "\" is not in AllSkinMats");
        }
    }

    // Not owned: the item data under construction, set by `ReadAll` and null until then.
    ItemGlobalData* d_ = nullptr;
    engine::DataErrors* errs_;
    engine::OnceSections sections_;
    // The keys point at garments handed over to the item data, so they are usable only while that
    // load is alive.
    std::map<const GamePropsClothDataBase*, Where> where_;
    std::string catalogueFile_;
    // Filled by `ReadCatalogue` and consumed by `ResolveCatalogue`; nothing outside the loader
    // sees these IDs.
    PendingInitial boyInitial_, girlInitial_;
    PendingWardrobe boyWardrobe_, girlWardrobe_;
    std::vector<std::string> aiEyes_, aiSkins_;
};

// Must survive from the reading phase to the last check, because the IDs and places collected
// first are needed by the later phases.
std::unique_ptr<Loader> g_load;  // the load underway

}  // namespace

const engine::Catalogue& ClothesCatalogue() {
    // What it reads is installed with the item data, so clearing and finishing are the item
    // catalogue's; this one only drops its own bookkeeping.
    static const engine::Catalogue catalogue = engine::LoaderCatalogue(
        "clothes", g_load,
        [](const std::string& contentDir, engine::DataErrors& errors) {
            // Every load starts with a new loader, so no IDs or claimed sections from an earlier
            // one remain.
            g_load = std::make_unique<Loader>(errors);
            g_load->ReadAll(contentDir);
        },
        [] { g_load.reset(); }, nullptr);
    return catalogue;
}

}  // namespace lifesim
