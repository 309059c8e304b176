// Loading of data/items/*.json: item kinds, the player's bag and the starting items, in the
// catalogue phases with every problem kept. Garments are item kinds too: the clothes catalogue
// reads them and hands them over, and they are resolved and checked here with the others.
#include "items/ItemData.h"

#include <algorithm>
#include <map>
#include <set>

#include "behaviours/BehaviourCatalog.h"
#include "clothing/PlayerClothSO.h"
#include "core/GlobalData.h"

namespace lifesim {

// Turns the item JSON into an ItemGlobalData by way of one Loader, which lives through reading,
// resolving and checking. Reading keeps references between records as plain IDs, because the kind
// they name may come later or from another file; resolving turns them into pointers once the kinds
// are in, and checking then tests values and rules. The clothes catalogue reaches the same Loader
// through g_load and the small functions near the end, so the item catalogue has to be read first.
// LoadItemData and ItemGlobalData::Read run the same two catalogues in that order.
ItemGlobalData* ItemGlobalData::ins = nullptr;

ItemGlobalData::ItemGlobalData() = default;
// Defined here because destroying a unique_ptr needs its complete type: useBehaviours owns
// BehaviorData records, which GamePropsData.h only declares.
ItemGlobalData::~ItemGlobalData() = default;

namespace {

// Where a kind was written, kept so that resolving and checking can still point at the record
// after its JSON has been read.
struct Where {
    std::string file;
    std::string path;
};

// Working state of one load. Its maps are keyed by the address of a kind, so a kind must stay at
// the same address from ReadCommon on; moving the unique_ptr is fine, copying the record is not.
class Loader {
public:
    Loader(ItemGlobalData& d, engine::DataErrors& errors) : d_(d), errs_(&errors) {}

    // The error list is held by pointer so that a later phase can report into a different list
    // than the one reading used.
    void SetErrors(engine::DataErrors& errors) { errs_ = &errors; }
    engine::DataErrors& E() { return *errs_; }
    ItemGlobalData& Data() { return d_; }

    // ---- phase one: reading ----

    void ReadAll(const std::string& contentDir) {
        for (const auto& [file, doc] :
             engine::ReadJsonFolder(contentDir + "/items", "data/items/", E()))
            ReadItemsFile(file, doc);
    }

    // Fills the fields that plain kinds, dishes and garments share. It returns nothing: ReadKinds
    // and ReadDishes compare the number of error lines before and after to learn whether the
    // record is usable.
    void ReadCommon(engine::JsonReader& r, GamePropsDataBase& k, bool clothes) {
        r.Get("ID", k.ID);
        r.Get("propName", k.propName);
        // A garment may leave its type out, and k.type then stays as the caller set it; for other
        // kinds a missing type is an error.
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
        // A behaviour given by ID is stored as text, one written in place is set aside as JSON
        // under the kind's address. Both wait for ResolveBehaviour, since reading the record needs
        // the property records.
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

    bool AddKind(std::unique_ptr<GamePropsDataBase> rec, const std::string& file,
                 const std::string& path) {
        // The address and the ID are copied first because rec is empty once it has been moved into
        // Add.
        GamePropsDataBase* raw = rec.get();
        std::string id = rec->ID;
        // After a refusal the kind may already be destroyed, so raw serves only as a map key here
        // and must not be dereferenced.
        if (!d_.allInitialProps.Add(std::move(rec), id, file, path, E())) {
            Forget(raw);
            return false;
        }
        where_[raw] = {file, path};
        return true;
    }

    // Drops what was read of a kind that is not added.
    void Forget(const GamePropsDataBase* k) {
        // Entries have to go together with the kind: its memory can be reused for the next one,
        // which would then inherit the behaviour of the dropped record. Only the address is used,
        // so the kind itself may be gone.
        inlineBehaviours_.erase(k);
        inlineCook_.erase(k);
    }

    // ---- phase two: resolving ----

    void Resolve() {
        // A dish passes through both loops: the first sets the behaviour of using it, the second
        // the behaviour of cooking it and its ingredients. Both need the full set of kinds, which
        // is why none of this happens while reading.
        for (const auto& rec : d_.allInitialProps) ResolveBehaviour(*rec, where_[rec.get()]);
        for (const auto& rec : d_.allInitialProps)
            if (auto* dish = dynamic_cast<GamePropsCookDishData*>(rec.get()))
                ResolveDish(*dish, where_[rec.get()]);
        ResolveStarting();
        ResolveDishPanel();
    }

    // ---- phase three: checking ----

    void Check() {
        // No single file is to blame for a missing section, so the folder is named instead.
        if (!sections_.Has("playerBag"))
            E().Add("data/items", "playerBag", "the player's bag record is missing");
        for (const auto& rec : d_.allInitialProps) CheckKind(*rec, where_[rec.get()]);
        CheckBehaviourItems();
    }

private:
    void ReadItemsFile(const std::string& file, const engine::Json& doc) {
        engine::JsonReader top(doc, file, "", E());
        if (!top.IsObject()) {
            E().Add(file, "", "expected an object");
            return;
        }
        // Kinds and dishes may be spread over several files and add up. The four sections below
        // are each claimed through sections_, since they have one owner for the whole folder.
        if (const engine::Json* list = top.Raw("props")) ReadKinds(file, *list);
        if (const engine::Json* list = top.Raw("dishes")) ReadDishes(file, *list);
        if (const engine::Json* panel = top.Raw("allDishCanCookData"))
            if (sections_.Claim(file, "allDishCanCookData", E())) ReadDishPanel(file, *panel);
        if (const engine::Json* bag = top.Raw("playerBag"))
            if (sections_.Claim(file, "playerBag", E())) ReadBag(file, *bag);
        if (const engine::Json* st = top.Raw("storages"))
            if (sections_.Claim(file, "storages", E())) ReadStorages(file, *st);
        if (const engine::Json* start = top.Raw("startingProps"))
            if (sections_.Claim(file, "startingProps", E())) ReadStarting(file, *start);
        top.Finish();
    }

    void ReadKinds(const std::string& file, const engine::Json& list) {
        if (!list.is_array()) {
            E().Add(file, "props", "expected a list");
            return;
        }
        for (std::size_t i = 0; i < list.size(); ++i) {
            std::string path = engine::RecordPath(list[i], "props", i);
            engine::JsonReader r(list[i], file, path, E());
            if (!r.IsObject()) {
                E().Add(file, path, "expected an object");
                continue;
            }
            // The number of error lines marks the state before this record; if it has grown
            // afterwards, the record is dropped and the loop goes on, so one load reports the
            // problems of all records.
            std::size_t before = E().Lines().size();
            auto rec = std::make_unique<GamePropsDataBase>();
            ReadCommon(r, *rec, false);
            r.Finish();
            if (E().Lines().size() != before) {
                // ReadCommon may already have stored an in-place behaviour for this kind, so it is
                // forgotten before rec is destroyed.
                Forget(rec.get());
                continue;
            }
            AddKind(std::move(rec), file, path);
        }
    }

    void ReadDishes(const std::string& file, const engine::Json& list) {
        if (!list.is_array()) {
            E().Add(file, "dishes", "expected a list");
            return;
        }
        for (std::size_t i = 0; i < list.size(); ++i) {
            std::string path = engine::RecordPath(list[i], "dishes", i);
            engine::JsonReader r(list[i], file, path, E());
            if (!r.IsObject()) {
                E().Add(file, path, "expected an object");
                continue;
            }
            std::size_t before = E().Lines().size();
            auto rec = std::make_unique<GamePropsCookDishData>();
            ReadCommon(r, *rec, false);
            // Cooking records are kept in a map of their own because a dish can also have an
            // in-place behaviorData, stored under the same address.
            if (const engine::Json* c = r.Raw("cookData")) {
                if (c->is_string())
                    rec->cookDataID = c->get<std::string>();
                else if (c->is_object())
                    inlineCook_[rec.get()] = *c;
                else
                    r.Fail("cookData", "expected a behaviour ID or a behaviour record");
            } else {
                r.Fail("cookData", "a dish needs the behaviour of cooking it");
            }
            ReadRecipe(file, path, r, *rec);
            r.Finish();
            if (E().Lines().size() != before) {
                Forget(rec.get());
                continue;
            }
            AddKind(std::move(rec), file, path);
        }
    }

    // Reads the recipe with its ingredients as IDs only; ResolveDish looks them up. An empty list
    // is refused, so a dish that is added has at least one ingredient.
    void ReadRecipe(const std::string& file, const std::string& path, engine::JsonReader& r,
                    GamePropsCookDishData& dish) {
        const engine::Json* list = r.Raw("Ingredients");
        if (!list) {
            r.Fail("Ingredients", "a dish needs its recipe");
            return;
        }
        if (!list->is_array() || list->empty()) {
            r.Fail("Ingredients", "expected a list of at least one ingredient");
            return;
        }
        for (std::size_t i = 0; i < list->size(); ++i) {
            std::string at = path + ".Ingredients[" + std::to_string(i) + "]";
            engine::JsonReader e((*list)[i], file, at, E());
            if (!e.IsObject()) {
                E().Add(file, at, "expected an object");
                continue;
            }
            GamePropsCookDishData::Ingredient ing;
            e.Get("ingredient", ing.ingredientID);
            if (e.Get("ingredientCount", ing.ingredientCount) && ing.ingredientCount < 1)
                e.Fail("ingredientCount", "must be at least 1");
            e.Finish();
            // An entry with a bad count is appended too; that does no harm, because the reported
            // error makes ReadDishes drop the whole dish.
            dish.Ingredients.push_back(std::move(ing));
        }
    }

    void ReadDishPanel(const std::string& file, const engine::Json& j) {
        if (!j.is_array()) {
            E().Add(file, "allDishCanCookData", "expected a list of dish IDs");
            return;
        }
        for (std::size_t i = 0; i < j.size(); ++i) {
            std::string path = "allDishCanCookData[" + std::to_string(i) + "]";
            if (!j[i].is_string()) {
                E().Add(file, path, "expected a dish ID");
                continue;
            }
            // The count of PendingStart has no meaning for panel entries and is left at 0.
            dishPanel_.push_back({file, path, j[i].get<std::string>(), 0});
        }
    }

    void ReadBag(const std::string& file, const engine::Json& j) {
        ReadBagSo(file, "playerBag", j, d_.playerBagSo);
    }

    // Shared by the player's bag and the named storages. It writes straight into so even when it
    // returns false, so a caller that must not keep bad values passes a temporary.
    bool ReadBagSo(const std::string& file, const std::string& path, const engine::Json& j,
                   BagSo& so) {
        engine::JsonReader r(j, file, path, E());
        if (!r.IsObject()) {
            E().Add(file, path, "expected an object");
            return false;
        }
        std::size_t before = E().Lines().size();
        // The range is tested only if a value was read. A limit of 0 is accepted, while the rate
        // must be 1 or more.
        if (r.Get("basicStorageLimit", so.basicStorageLimit) && so.basicStorageLimit < 0)
            r.Fail("basicStorageLimit", "cannot be negative");
        if (r.Opt("QualityPeriodRate", so.QualityPeriodRate) && so.QualityPeriodRate < 1)
            r.Fail("QualityPeriodRate", "must be a whole number of at least 1");
        r.Finish();
        return E().Lines().size() == before;
    }

    void ReadStorages(const std::string& file, const engine::Json& j) {
        if (!j.is_object()) {
            E().Add(file, "storages", "expected an object of storage records by name");
            return;
        }
        for (auto it = j.begin(); it != j.end(); ++it) {
            // Read into a local first, so a storage with a problem never reaches storageBagSo.
            BagSo so;
            if (ReadBagSo(file, "storages." + it.key(), it.value(), so))
                d_.storageBagSo[it.key()] = so;
        }
    }

    void ReadStarting(const std::string& file, const engine::Json& j) {
        if (!j.is_array()) {
            E().Add(file, "startingProps", "expected a list");
            return;
        }
        for (std::size_t i = 0; i < j.size(); ++i) {
            std::string path = "startingProps[" + std::to_string(i) + "]";
            engine::JsonReader r(j[i], file, path, E());
            if (!r.IsObject()) {
                E().Add(file, path, "expected an object");
                continue;
            }
            PendingStart p{file, path, {}, 0};
            // Only entries whose ID and count were both read and in range are kept, so
            // ResolveStarting does not look up a half-read one.
            bool ok = r.Get("ID", p.id);
            if (r.Get("count", p.count) && p.count < 1) {
                r.Fail("count", "must be at least 1");
                ok = false;
            }
            r.Finish();
            if (ok) starting_.push_back(std::move(p));
        }
    }

    // An action's richer version for a carried item names a kind of this catalogue.
    void CheckBehaviourItems() {
        const BehaviourCatalog* behaviours = BehaviourCatalog::Latest();
        // Without a behaviour catalogue there are no item names to compare, so this is not an
        // error.
        if (!behaviours) return;
        for (const auto& b : behaviours->behaviours) {
            const std::string& item = b->withItem.item;
            if (!item.empty() && !d_.Find(item))
                E().Add("data/behaviours", b->ID + ".withItem.item",
                        "item \"" + item + "\" is not defined");
        }
    }

    // Using an item opens the behaviour panel, so its record is read and checked like any
    // behaviour; the item only adds a default ID and a required duration.
    bool ReadUseBehaviour(engine::Json j, const std::string& file, const std::string& path,
                          const GamePropsDataBase& kind, BehaviorData& out,
                          const char* idPrefix = "use_") {
        // A kind with the ID "soup" gets "use_soup" here, or "cook_soup" when called for cookData,
        // so the two in-place behaviours of one dish get different default IDs.
        if (!j.contains("ID")) j["ID"] = idPrefix + kind.ID;
        std::size_t before = E().Lines().size();
        if (!ReadBehaviourRecord(j, file, path, E(), out)) return false;
        if (out.time.empty()) E().Add(file, path + ".time", "an item's behaviour needs a duration");
        const BehaviourCatalog* cat = BehaviourCatalog::Latest();
        ResolveBehaviourRecord(*GlobalData::Latest(), out, file, path, E());
        // Without a behaviour catalogue the check falls back to 5 bar steps and is given no
        // dialogues.
        CheckBehaviourRecord(cat ? cat->panel.barSteps : 5, out, file, path, E(),
                             cat ? &cat->dialogues : nullptr);
        return E().Lines().size() == before;
    }

    // Sets k.behaviorData from the record written in the kind or from its behaviour ID. A kind
    // with neither keeps the null pointer, which means it cannot be used.
    void ResolveBehaviour(GamePropsDataBase& k, const Where& w) {
        auto inl = inlineBehaviours_.find(&k);
        if (inl != inlineBehaviours_.end()) {
            if (!GlobalData::Latest()) {
                E().Add(w.file, w.path + ".behaviorData",
                        "the property records must be loaded first");
                return;
            }
            auto rec = std::make_unique<BehaviorData>();
            if (ReadUseBehaviour(inl->second, w.file, w.path + ".behaviorData", k, *rec)) {
                // The raw pointer is taken before the move empties rec. It stays valid as
                // useBehaviours grows, because the vector moves only the owning pointers, not the
                // records.
                k.behaviorData = rec.get();
                d_.useBehaviours.push_back(std::move(rec));
            }
            return;
        }
        if (k.behaviorDataID.empty()) return;
        const BehaviourCatalog* behaviours = BehaviourCatalog::Latest();
        if (!behaviours) {
            E().Add(w.file, w.path + ".behaviorData",
                    "behaviour \"" + k.behaviorDataID +
                        "\" cannot be found: the behaviour data must be loaded first");
            return;
        }
        // A behaviour found by ID is borrowed and not added to useBehaviours, which owns only the
        // records written inside items.
        k.behaviorData = behaviours->Find(k.behaviorDataID);
        if (!k.behaviorData)
            E().Add(w.file, w.path + ".behaviorData",
                    "behaviour \"" + k.behaviorDataID + "\" is not defined");
        else if (k.behaviorData->time.empty())
            E().Add(w.file, w.path + ".behaviorData",
                    "behaviour \"" + k.behaviorDataID +
                        "\" has no durations, so the panel cannot show it");
    }

    // The behaviour of cooking a dish, by ID or written inside it, and its recipe's kinds: every
    // ingredient is perishable, since its units are counted as records.
    void ResolveDish(GamePropsCookDishData& dish, const Where& w) {
        auto inl = inlineCook_.find(&dish);
        if (inl != inlineCook_.end()) {
            auto rec = std::make_unique<BehaviorData>();
            if (GlobalData::Latest() &&
                ReadUseBehaviour(inl->second, w.file, w.path + ".cookData", dish, *rec, "cook_")) {
                // Ownership goes to useBehaviours, as for in-place use behaviours; the dish keeps
                // a plain pointer.
                dish.cookData = rec.get();
                d_.useBehaviours.push_back(std::move(rec));
            }
        } else if (!dish.cookDataID.empty()) {
            const BehaviourCatalog* behaviours = BehaviourCatalog::Latest();
            dish.cookData = behaviours ? behaviours->Find(dish.cookDataID) : nullptr;
            if (!dish.cookData)
                E().Add(w.file, w.path + ".cookData",
                        "behaviour \"" + dish.cookDataID + "\" is not defined");
            else if (dish.cookData->time.empty())
                E().Add(w.file, w.path + ".cookData",
                        "behaviour \"" + dish.cookDataID +
                            "\" has no durations, so the panel cannot show it");
        }
        for (std::size_t i = 0; i < dish.Ingredients.size(); ++i) {
            auto& ing = dish.Ingredients[i];
            const std::string at = w.path + ".Ingredients[" + std::to_string(i) + "].ingredient";
            // The lookup covers the kinds of all files, so a recipe may name an item that is
            // written after the dish.
            ing.ingredient = d_.Find(ing.ingredientID);
            if (!ing.ingredient)
                E().Add(w.file, at, "item \"" + ing.ingredientID + "\" is not defined");
            else if (!ing.ingredient->ifHaveQualityPeriod)
                E().Add(w.file, at,
                        "item \"" + ing.ingredientID +
                            "\" has no quality period, so its units cannot be counted");
            // Compares with the earlier entries only, so a repeat is reported at its later place:
            // for egg, flour, egg the error is on Ingredients[2], found when i is 2 and j is 0.
            for (std::size_t j = 0; j < i; ++j)
                if (dish.Ingredients[j].ingredientID == ing.ingredientID)
                    E().Add(w.file, at, "\"" + ing.ingredientID + "\" is already in the recipe");
        }
    }

    void ResolveDishPanel() {
        // With no panel entries, because the section is absent or its list is empty, the panel
        // offers each dish that has ifUse set. With entries it holds just the named dishes in
        // their written order, and ifUse is not consulted.
        if (dishPanel_.empty()) {
            for (const auto& rec : d_.allInitialProps)
                if (auto* dish = dynamic_cast<const GamePropsCookDishData*>(rec.get()))
                    if (dish->ifUse) d_.allDishCanCookData.push_back(dish);
            return;
        }
        for (const auto& p : dishPanel_) {
            const GamePropsCookDishData* dish = d_.FindDish(p.id);
            auto& list = d_.allDishCanCookData;
            if (!dish)
                E().Add(p.file, p.path, "dish \"" + p.id + "\" is not defined");
            else if (std::find(list.begin(), list.end(), dish) != list.end())
                E().Add(p.file, p.path, "dish \"" + p.id + "\" is listed already");
            else
                list.push_back(dish);
        }
    }

    // Tests one kind after resolving, garments included. The tests do not stop at the first
    // failure, so a kind can get several messages.
    void CheckKind(const GamePropsDataBase& k, const Where& w) {
        auto fail = [&](const char* key, const std::string& problem) {
            E().Add(w.file, w.path + "." + key, problem);
        };
        if (k.weight < 0) fail("weight", "cannot be negative");
        if (k.price < 0) fail("price", "cannot be negative");
        if (k.soldPrice < 0) fail("soldPrice", "cannot be negative");
        if (k.buyMinCount < 1) fail("buyMinCount", "must be at least 1");
        // The default maximum is 10, so a kind that sets buyMinCount to 12 and leaves the maximum
        // out is refused; it has to raise both.
        if (k.oneTimeBuyMaxCount < k.buyMinCount)
            fail("oneTimeBuyMaxCount", "must be at least buyMinCount");
        if (k.useInterval < 0) fail("useInterval", "cannot be negative");
        if (k.qualityPeriodInitialValue < 0)
            fail("qualityPeriodInitialValue", "cannot be negative");
        // Overlaps with the test above on purpose of range: a perishable kind with 0 hours gets
        // this message alone, one with -3 gets both.
        if (k.ifHaveQualityPeriod && k.qualityPeriodInitialValue < 1)
            fail("qualityPeriodInitialValue",
                 "a perishable kind needs a quality period of at "
                 "least 1 hour");
        // A perishable record holds one unit, so it could never stack.
        if (k.ifHaveQualityPeriod && k.ifCanOverlap)
            fail("ifCanOverlap", "a perishable kind cannot be stackable");
        // The authored forms are tested besides the pointer: a behaviour that failed to resolve
        // has its own error already, and calling the kind unusable would be wrong.
        if (k.useInterval > 0 && !k.behaviorData && k.behaviorDataID.empty() &&
            !inlineBehaviours_.count(&k))
            fail("useInterval", "a kind that cannot be used has no use interval");
        // Together with the next test this ties the movement way to the type: vehicles must have
        // one and other kinds must not. Whether the ID exists is not checked here.
        if (k.type == PropType::vehicle && k.PlayerMoveWayDB.empty())
            fail("PlayerMoveWayDB", "a vehicle names the movement way it gives");
        if (k.type != PropType::vehicle && !k.PlayerMoveWayDB.empty())
            fail("PlayerMoveWayDB", "only vehicles give a movement way");
        if (k.type == PropType::vehicle && k.ifCanOverlap)
            fail("ifCanOverlap", "each vehicle is its own record");
        // Dishes are eaten from the bag's food tab.
        if (dynamic_cast<const GamePropsCookDishData*>(&k) && k.type != PropType::food)
            fail("type", "a dish's type is food");
    }

    // Turns the starting entries into pairs of kind and count. Entries that fail are reported and
    // skipped, the others are still added.
    void ResolveStarting() {
        for (const auto& p : starting_) {
            const GamePropsDataBase* k = d_.Find(p.id);
            if (!k) {
                E().Add(p.file, p.path + ".ID", "item \"" + p.id + "\" is not defined");
                continue;
            }
            if (k->IsCloth()) {
                E().Add(p.file, p.path + ".ID",
                        "garments are given by the starting outfit of the clothes catalogue");
                continue;
            }
            d_.startingProps.push_back({k, p.count});
        }
    }

    // A reference by ID waiting for the kinds to be complete, with the place to report if it
    // cannot be found. Starting items and panel dishes both use it.
    struct PendingStart {
        std::string file;
        std::string path;
        std::string id;
        int count = 0;
    };

    // The data being filled belongs to Content(), not to the Loader, so the Loader must not be
    // used after that data is gone.
    ItemGlobalData& d_;
    engine::DataErrors* errs_;
    engine::OnceSections sections_;
    // Has entries only for kinds that AddKind accepted, which are the ones the later phases walk
    // through.
    std::map<const GamePropsDataBase*, Where> where_;
    // In-place behaviour records by kind, waiting for the resolving phase. Entries stay after
    // resolving, and CheckKind relies on that for its use interval test.
    std::map<const GamePropsDataBase*, engine::Json> inlineBehaviours_;
    std::map<const GamePropsDataBase*, engine::Json> inlineCook_;
    std::vector<PendingStart> starting_;
    std::vector<PendingStart> dishPanel_;
};

// Built on the first call, so it does not depend on the order in which the globals of different
// files are initialised.
engine::LoadedContent<ItemGlobalData>& Content() {
    static engine::LoadedContent<ItemGlobalData> content(ItemGlobalData::ins);
    return content;
}

// While this is null, the functions for garments below have no load to join: they do nothing, or
// return null or false.
std::unique_ptr<Loader> g_load;  // the load underway

}  // namespace

const engine::Catalogue& ItemCatalogue() {
    static const engine::Catalogue catalogue = engine::LoaderCatalogue(
        "items", g_load,
        [](const std::string& contentDir, engine::DataErrors& errors) {
            // Each read starts with a fresh Loader, so no pending names, claimed sections or
            // in-place records carry over from an earlier load.
            g_load = std::make_unique<Loader>(Content().Stage(), errors);
            g_load->ReadAll(contentDir);
        },
        [] { Content().Clear(); }, [](bool install) { Content().Finish(install); });
    return catalogue;
}

// Gives the data being filled, not the installed ItemGlobalData::ins, so that code running during
// a load can see the new kinds.
ItemGlobalData* ItemDataBeingLoaded() {
    return g_load ? &g_load->Data() : nullptr;
}

// First step for a garment. The same object must then go to AddLoadedItemKind or, if it is given
// up, to ForgetLoadedItemKind, because an in-place behaviour may be stored under its address.
void ReadItemKindFields(engine::JsonReader& r, GamePropsDataBase& kind, bool garment) {
    if (g_load) g_load->ReadCommon(r, kind, garment);
}

// Takes ownership in every case: on false the kind is not in the catalogue and the caller no
// longer has it.
bool AddLoadedItemKind(std::unique_ptr<GamePropsDataBase> kind, const std::string& file,
                       const std::string& path) {
    return g_load && g_load->AddKind(std::move(kind), file, path);
}

void ForgetLoadedItemKind(const GamePropsDataBase* kind) {
    if (g_load) g_load->Forget(kind);
}

std::unique_ptr<ItemGlobalData> ItemGlobalData::Read(const std::string& contentDir,
                                                     engine::DataErrors& errors) {
    // The same phases as a start-up load, without installing what was read.
    engine::DataErrors mine;
    // Items come first because their read creates the Loader that garments are added to.
    const engine::Catalogue* catalogues[] = {&ItemCatalogue(), &ClothesCatalogue()};
    for (const auto* c : catalogues) c->read(contentDir, mine);
    // Each phase runs for both catalogues before the next begins, so the garments are already
    // among the kinds when the items are resolved.
    for (const auto* c : catalogues) c->resolve(mine);
    for (const auto* c : catalogues) c->check(mine);
    // The result is taken out before finish(false) ends the load without installing it.
    auto d = Content().TakeStaged();
    for (const auto* c : catalogues) c->finish(false);
    errors.Merge(mine);
    // Judged by the local list, so problems the caller had collected earlier do not make this read
    // fail; any problem of its own discards the data.
    if (!mine.Empty()) return nullptr;
    return d;
}

// Keeps the same order as Read, items before clothes, since the clothes catalogue adds to the item
// load.
bool LoadItemData(const std::string& contentDir, engine::DataErrors& errors) {
    return engine::LoadCatalogues({&ItemCatalogue(), &ClothesCatalogue()}, contentDir, errors);
}

void UnloadItemData() {
    engine::ClearCatalogues({&ItemCatalogue(), &ClothesCatalogue()});
}

}  // namespace lifesim
