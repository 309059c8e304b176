// The owned-furniture store, the pieces and the room's bookkeeping.
#include "furniture/FurnitureController.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "behaviours/BehaviorGo.h"
#include "core/GameServices.h"
#include "engine/Engine.h"
#include "engine/Kvs.h"
#include "engine/Log.h"
#include "engine/Physics.h"
#include "engine/Scenes.h"
#include "engine/Subsystem.h"
#include "items/BagComponents.h"
#include "save/KvsOperation.h"
#include "scenes/TheScene.h"

namespace lifesim {

// Neither pointer owns its object. They are null before creation and after destruction, and the
// room's is also null in scenes that belong to no house, so users test them first.
FurnitureController* FurnitureController::ins = nullptr;
FurnitureRoom* FurnitureRoom::ins = nullptr;

namespace {

// The open save file and the scene subscription live outside the controller object; Destroy
// releases both.
std::unique_ptr<engine::KvsFile> g_furFile;
engine::Subscription g_furSceneAwake;

// How far from its room's origin a saved piece may stand: rooms are a few metres across, and a
// piece beyond this was saved from a broken drag.
constexpr float kFurRoomReach = 50.0f;

// Field names and number order must agree with Read. The rotation is written x, y, z, w, whereas
// glm's constructor takes w first.
engine::Json FurSaveJson(const std::string& key, const FurnitureSave& s) {
    return engine::Json{{"key", key},
                        {"Position", {s.Position.x, s.Position.y, s.Position.z}},
                        {"Rotation", {s.Rotation.x, s.Rotation.y, s.Rotation.z, s.Rotation.w}},
                        {"id", s.id},
                        {"matIndex", s.matIndex},
                        {"scaleFactor", s.scaleFactor},
                        {"storageScene", s.storageScene}};
}

// Succeeds only for an array of exactly n finite numbers. On failure `out` may already hold the
// leading values, so the caller must drop it.
bool FurFloats(const engine::Json& j, const char* key, float* out, std::size_t n) {
    auto it = j.find(key);
    if (it == j.end() || !it->is_array() || it->size() != n) return false;
    for (std::size_t i = 0; i < n; ++i) {
        const engine::Json& v = (*it)[i];
        if (!v.is_number() || !std::isfinite(v.get<double>())) return false;
        out[i] = v.get<float>();
    }
    return true;
}

// An empty string counts as success. Read relies on this: an empty storageScene means storage,
// while an empty key is rejected there separately.
bool FurText(const engine::Json& j, const char* key, std::string& out) {
    auto it = j.find(key);
    if (it == j.end() || !it->is_string()) return false;
    out = it->get<std::string>();
    return true;
}

const FurnitureCatalogueData* FurCatalogue() {
    return FurnitureCatalogueData::ins;
}

// Walks the whole tree, as a layer set on the root alone would leave the child objects on their
// old one. Children attached later are not covered.
void FurLayerAll(engine::GameObject& o, int layer) {
    o.SetLayer(layer);
    for (auto& c : o.Children()) FurLayerAll(*c, layer);
}

}  // namespace

// Price and comfort grow with the square of the scale: base 100 at scale 1.5 gives 225, at 0.5 it
// gives 25. The fraction is cut off, so 10 at 1.25 is 15.625 and becomes 15. The clamp keeps the
// float within int's range, since converting a larger one is undefined; infinity and NaN give 0.
int FurnitureFinal(int base, float scaleFactor) {
    const float v = scaleFactor * static_cast<float>(base) * scaleFactor;
    if (!std::isfinite(v)) return 0;
    return static_cast<int>(std::clamp(v, -2.0e9f, 2.0e9f));
}

// Takes degrees. The product turns about Z first, then X, then Y. FurnitureEulerFromQuat takes
// apart exactly this order, so a change here must be made there too.
glm::quat FurnitureQuatFromEuler(const glm::vec3& e) {
    const glm::quat y = glm::angleAxis(glm::radians(e.y), glm::vec3(0, 1, 0));
    const glm::quat x = glm::angleAxis(glm::radians(e.x), glm::vec3(1, 0, 0));
    const glm::quat z = glm::angleAxis(glm::radians(e.z), glm::vec3(0, 0, 1));
    return y * x * z;
}

// Inverse of FurnitureQuatFromEuler, in degrees. The turn is preserved but not always the numbers:
// 270 about Y comes back as -90. The quaternion must not be zero, as it is normalized first; Read
// sees to that for loaded records.
glm::vec3 FurnitureEulerFromQuat(const glm::quat& q) {
    const glm::mat3 m = glm::mat3_cast(glm::normalize(q));
    // m = Ry * Rx * Rz; m[col][row].
    const float sx = std::clamp(-m[2][1], -1.0f, 1.0f);
    const float x = std::asin(sx);
    float y, z;
    // Near 90 degrees of X the Y and Z axes line up and the usual terms shrink towards 0/0. Z is
    // then fixed at 0 and the whole remaining turn goes to Y: X 90, Y 50, Z 20 comes back as X 90,
    // Y 30, Z 0.
    if (std::abs(sx) < 0.9999f) {
        y = std::atan2(m[2][0], m[2][2]);
        z = std::atan2(m[0][1], m[1][1]);
    } else {
        y = std::atan2(-m[0][2], m[0][0]);
        z = 0;
    }
    return glm::degrees(glm::vec3(x, y, z));
}

// ---- the store ----

void FurnitureController::Create(engine::Engine& e) {
    if (ins) return;
    auto& obj = engine::CreateKeptObject(e, "FurnitureController");
    ins = &obj.AddComponent<FurnitureController>();
}

// Turns the saved list into entries, judging each record by itself so that one bad record does not
// cost the others. A missing list is a normal empty store. `log` governs just the messages about
// pieces moved to storage; damage is noted on the file either way.
std::vector<FurnitureController::Entry> FurnitureController::Read(const engine::KvsFile& file,
                                                                  bool log) {
    std::vector<Entry> out;
    const engine::Json* j = file.Find(SaveKey);
    if (!j) return out;
    if (!j->is_array()) {
        file.NoteDamage(SaveKey, "is not a list of furniture; no piece is kept");
        return out;
    }
    const FurnitureCatalogueData* cat = FurCatalogue();
    for (std::size_t i = 0; i < j->size(); ++i) {
        const engine::Json& r = (*j)[i];
        const std::string where = std::string(SaveKey) + "[" + std::to_string(i) + "]";
        auto s = std::make_shared<FurnitureSave>();
        std::string key;
        float pos[3], rot[4];
        if (!r.is_object() || !FurText(r, "key", key) || key.empty() || !FurText(r, "id", s->id) ||
            !FurText(r, "storageScene", s->storageScene) || !FurFloats(r, "Position", pos, 3) ||
            !FurFloats(r, "Rotation", rot, 4)) {
            file.NoteDamage(where, "is not a furniture record; it is left out");
            continue;
        }
        auto mi = r.find("matIndex");
        auto sf = r.find("scaleFactor");
        if (mi == r.end() || !mi->is_number_integer() || sf == r.end() || !sf->is_number() ||
            !std::isfinite(sf->get<double>())) {
            file.NoteDamage(where, "has no colour variant or scale; it is left out");
            continue;
        }
        // The first record with a key wins. Keys must be unique because GetFurShared stops at the
        // first match, and the room recognises its pieces by key.
        if (std::any_of(out.begin(), out.end(), [&](const Entry& e) { return e.key == key; })) {
            file.NoteDamage(where, "repeats the storage key \"" + key + "\"; it is left out");
            continue;
        }
        s->Position = {pos[0], pos[1], pos[2]};
        s->Rotation = glm::quat(rot[3], rot[0], rot[1], rot[2]);
        // Brings the rotation to unit length, as the conversions expect. A length near zero has no
        // direction to keep, so it becomes no turn at all instead of a division by zero.
        const float len = glm::length(s->Rotation);
        s->Rotation = len > 1e-6f ? s->Rotation / len : glm::quat(1, 0, 0, 0);
        // Clamped while still a long long, so a huge number cannot wrap when narrowed to int. The
        // catalogue then tightens the limit: with three variants, 7 becomes 2.
        s->matIndex = static_cast<int>(std::clamp<long long>(mi->get<long long>(), 0, 1000));
        s->scaleFactor = sf->get<float>();
        const FurnitureDB* db = cat ? cat->Find(s->id) : nullptr;
        if (db) {
            s->matIndex = std::min(s->matIndex, static_cast<int>(db->iconAndMats.size()) - 1);
            s->scaleFactor =
                std::clamp(s->scaleFactor, db->scaleRange.first, db->scaleRange.second);
        }
        // A piece that cannot stand where it was is kept, in storage: nothing the player paid
        // for is lost.
        if (!s->storageScene.empty()) {
            // Without a catalogue no kind can be judged unknown, so the piece keeps its scene;
            // only a loaded catalogue that lacks the id sends it to storage.
            if (cat && !db) {
                if (log)
                    engine::Log::Error("/Room/Fur.kvs: " + where + ": unknown furniture kind \"" +
                                       s->id + "\"; the piece is moved to storage");
                s->storageScene.clear();
            } else if (glm::length(s->Position) > kFurRoomReach) {
                if (log)
                    engine::Log::Error(
                        "/Room/Fur.kvs: " + where +
                        ": the piece stands outside its room; it is moved to storage");
                s->storageScene.clear();
            }
        }
        out.push_back({key, std::move(s)});
    }
    return out;
}

void FurnitureController::LoadFromSlot() {
    if (!ins) return;
    // The callback drops the list it reads; what it leaves behind is the damage noted on the file.
    // Its log flag is off so that the real read below is the one that reports moved pieces.
    KvsOperation::InitCacheFile(g_furFile, KvsOperation::KvsFurnitureFile(),
                                [](const engine::KvsFile& f) { (void)Read(f, false); });
    ins->AllFurSaveData = g_furFile ? Read(*g_furFile, true) : std::vector<Entry>{};
    g_furSceneAwake = TheScene::SceneAwakeEvent.Add([] {
        if (engine::Engine* e = engine::Engine::Current()) FurnitureRoom::OnSceneStarted(*e);
    });
    // A game loaded into a scene that is already open hears no start of it.
    if (TheScene::ins && TheScene::ins->Started())
        if (engine::Engine* e = engine::Engine::Current()) FurnitureRoom::OnSceneStarted(*e);
}

// Writes the whole store anew, so the file's list afterwards holds just what is in memory: records
// that Read left out are not written back. With no controller there is nothing to write, which
// counts as success.
bool FurnitureController::Save() {
    if (!ins) return true;
    const std::string path = KvsOperation::KvsFurnitureFile();
    KvsOperation::InitCacheFile(g_furFile, path);
    engine::Json list = engine::Json::array();
    for (const auto& e : ins->AllFurSaveData) list.push_back(FurSaveJson(e.key, *e.save));
    g_furFile->SaveJson(SaveKey, std::move(list));
    return KvsOperation::Save(g_furFile, path);
}

// After the game's objects are gone.
void FurnitureController::Destroy() {
    // Dropped first, so that a scene starting later cannot build a room with no store behind it.
    g_furSceneAwake.Reset();
    ins = nullptr;
    g_furFile.reset();
}

void FurnitureController::OnDestroy() {
    if (ins == this) ins = nullptr;
}

FurnitureSave* FurnitureController::GetFur(const std::string& key) const {
    return GetFurShared(key).get();
}

// Hands out the shared record itself, not a copy, so a change made through it is a change to the
// store. Unknown keys give null.
std::shared_ptr<FurnitureSave> FurnitureController::GetFurShared(const std::string& key) const {
    for (const auto& e : AllFurSaveData)
        if (e.key == key) return e.save;
    return nullptr;
}

// Refuses an empty key, a missing record and a key already in use, leaving the store unchanged.
// The new entry is in memory only until Save is called.
bool FurnitureController::AddFurToList(const std::string& key,
                                       std::shared_ptr<FurnitureSave> save) {
    if (key.empty() || !save || GetFur(key)) return false;
    AllFurSaveData.push_back({key, std::move(save)});
    return true;
}

// ---- a piece ----

std::string SetFurniture::SetStorageKey(const FurnitureDB& db) {
    engine::Engine* e = engine::Engine::Current();
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.4f", e ? e->Time() : 0.0);
    std::string secs(buf);
    std::replace(secs.begin(), secs.end(), '.', ' ');
    std::string key = db.id + "_" + secs;
    // Two pieces bought within one frame would share a time.
    for (int n = 2; FurnitureController::ins && FurnitureController::ins->GetFur(key); ++n)
        key = db.id + "_" + secs + " " + std::to_string(n);
    return key;
}

// Builds the object and marks it as furniture, but attaches no record. The caller must follow with
// New or Preview, which supply the catalogue row, the record and the scale.
SetFurniture* SetFurniture::Instantiate(engine::Engine& e, const FurnitureDB& db, bool asPreview) {
    engine::DataErrors errors;
    engine::GameObject* root = e.scenes().BuildPrefab(db.model, e.SceneRoot(), errors);
    if (!root) {
        engine::Log::Error("furniture: the model \"" + db.model + "\" of \"" + db.id +
                           "\" cannot be built" +
                           (errors.Empty() ? std::string() : ": " + errors.Lines().front()));
        return nullptr;
    }
    root->SetName(db.id);
    FurLayerAll(*root, engine::kLayerFurniture);
    // Done before SetFurniture is added, so the piece's own component is not switched off with the
    // rest. Colliders on the root stay enabled too.
    if (asPreview) {
        // A preview is only its look: nothing of its use runs until it is bought.
        for (auto& c : root->Components())
            if (!dynamic_cast<engine::Collider*>(c.get())) c->SetEnabled(false);
    }
    auto& piece = root->AddComponent<SetFurniture>();
    piece.Root = root;
    piece.preview = asPreview;
    return &piece;
}

// Gathers the colliders that take up space. Triggers are left out because they mark areas and do
// not block.
void SetFurniture::Collect() {
    Collider.clear();
    std::vector<engine::Collider*> all;
    Root->GetComponentsInChildren<engine::Collider>(all, true);
    for (auto* c : all)
        if (!c->isTrigger) Collider.push_back(c);
}

void SetFurniture::Preview(const FurnitureDB& d, engine::GameObject& root,
                           std::shared_ptr<FurnitureSave> s) {
    db = &d;
    save = std::move(s);
    Root = &root;
    Collect();
    // Has to be read before SetScale changes it, since it is the base for each later scaling. With
    // a model scale of 2 and a factor of 1.5 the piece stands at 3; reading the base afterwards
    // would multiply the factor in again.
    modelScale = root.LocalScale();
    InitialMats = GetMats();
    ApplyMats(InitialMats);
    SetScale();
}

// Binds an owned piece to its record. Unlike Preview, it also sets the storage key and enters
// NewFur or LoadFur. The row, record and scale come first because joining the room already
// computes the comfort from them.
void SetFurniture::New(const FurnitureDB& d, std::shared_ptr<FurnitureSave> s,
                       const std::string& key, engine::GameObject& root, bool ifNewFur) {
    db = &d;
    save = std::move(s);
    Root = &root;
    Collect();
    InitialMats = GetMats();
    ApplyMats(InitialMats);
    modelScale = root.LocalScale();
    SetScale();
    if (!key.empty()) StorageKey = key;
    // Each fridge keeps its own shelf.
    std::vector<StorageFurniture*> stores;
    root.GetComponentsInChildren<StorageFurniture>(stores, true);
    // Must follow the assignment of StorageKey, or the shelves would be filed under an empty or
    // old key.
    for (auto* st : stores) st->storageKey = StorageKey;
    if (ifNewFur)
        NewFur();
    else
        LoadFur();
}

void SetFurniture::LoadFur() {
    if (FurnitureRoom::ins) FurnitureRoom::ins->AddFur(*this);
    InitialTransform();
}

// Takes the piece out of the room but not out of the store: with its scene cleared, the record
// counts as stored. Leaving the room first means OnDestroy no longer finds the piece there, so its
// comfort is subtracted once.
void SetFurniture::Delete() {
    if (FurnitureRoom::ins) FurnitureRoom::ins->RemoveFur(*this);
    if (save) save->storageScene.clear();
    if (Root) Root->Destroy();
}

// Records where the piece now stands. It also serves a piece that was merely moved, because AddFur
// ignores one already listed and the comfort is not counted twice.
void SetFurniture::SetRoom(bool /*preview*/) {
    engine::Engine& e = engine();
    if (save) save->storageScene = e.scenes().CurrentName();
    StorePose();
    if (FurnitureRoom::ins) FurnitureRoom::ins->AddFur(*this);
}

void SetFurniture::SetScale() {
    if (!Root || !save) return;
    // Computed from the model's own scale, not the current one, so repeated calls do not add up.
    Root->SetLocalScale(modelScale * save->scaleFactor);
}

std::vector<std::string> SetFurniture::GetMats() const {
    if (!db || !save || db->iconAndMats.empty()) return {};
    const int i = std::clamp(save->matIndex, 0, static_cast<int>(db->iconAndMats.size()) - 1);
    return db->iconAndMats[static_cast<std::size_t>(i)].mats;
}

// Colour i goes to slot i; slots beyond the end of the list keep what they have.
void SetFurniture::ApplyMats(const std::vector<std::string>& mats) {
    if (!Root) return;
    for (std::size_t i = 0; i < mats.size(); ++i) Root->SetSlotColor(static_cast<int>(i), mats[i]);
}

// Paints a copy of the shapes and then hands the whole set back, which overwrites the colour of
// each one.
void SetFurniture::ApplyOneColour(const std::string& colour) {
    if (!Root) return;
    std::vector<engine::Shape> shapes = Root->Shapes();
    for (auto& s : shapes) s.color = colour;
    Root->SetShapes(std::move(shapes));
}

void SetFurniture::InitialTransform() {
    if (!Root || !save) return;
    Root->SetLocalPosition(save->Position);
    Root->SetLocalRotation(FurnitureEulerFromQuat(save->Rotation));
}

// The counterpart of InitialTransform. The record is shared with the store, so the next Save
// writes this pose.
void SetFurniture::StorePose() {
    if (!Root || !save) return;
    save->Position = Root->LocalPosition();
    save->Rotation = FurnitureQuatFromEuler(Root->LocalRotation());
}

int SetFurniture::GetFinalPrice() const {
    return db && save ? FurnitureFinal(db->price, save->scaleFactor) : 0;
}

int SetFurniture::GetFinalComfort() const {
    return db && save ? FurnitureFinal(db->comfortValue, save->scaleFactor) : 0;
}

void SetFurniture::SetTipActive(bool on) {
    if (!Root || preview) return;
    // Only the shown buttons: the tip keeps counting the avatar in its area.
    std::vector<GOWithTip*> tips;
    Root->GetComponentsInChildren<GOWithTip>(tips, true);
    // Switching off hides every tip; switching on shows just those whose use is possible at this
    // moment. Previews never take part.
    for (auto* t : tips)
        if (engine::GameObject* g = t->tip()) g->SetActive(on && t->Usable());
}

// Covers a piece destroyed by a route other than Delete, which would otherwise leave a dangling
// pointer in the room's list and its comfort in the total.
void SetFurniture::OnDestroy() {
    if (FurnitureRoom::ins && FurnitureRoom::ins->Has(*this)) FurnitureRoom::ins->RemoveFur(*this);
}

// ---- the room ----

bool FurnitureRoom::Has(const SetFurniture& piece) const {
    return std::find(AllFurnitureInScene.begin(), AllFurnitureInScene.end(), &piece) !=
           AllFurnitureInScene.end();
}

// Being listed and being counted go together: comfort is added exactly when the piece enters the
// list. The service may be unset, in which case just the list changes.
void FurnitureRoom::AddFur(SetFurniture& piece) {
    if (Has(piece)) return;
    AllFurnitureInScene.push_back(&piece);
    if (auto& add = GameServices::Current().addRoomComfort) add(piece.GetFinalComfort());
}

void FurnitureRoom::RemoveFur(SetFurniture& piece) {
    auto it = std::find(AllFurnitureInScene.begin(), AllFurnitureInScene.end(), &piece);
    if (it == AllFurnitureInScene.end()) return;
    AllFurnitureInScene.erase(it);
    // The amount is computed afresh, not remembered, so it cancels what AddFur added only if the
    // scale is the same as then.
    if (auto& add = GameServices::Current().addRoomComfort) add(-piece.GetFinalComfort());
}

void FurnitureRoom::SetAllFurTipActive(bool on) {
    for (auto* p : AllFurnitureInScene) p->SetTipActive(on);
}

void FurnitureRoom::OnSceneStarted(engine::Engine& e) {
    const auto& houseOf = GameServices::Current().houseOfScene;
    const std::string scene = e.scenes().CurrentName();
    const std::string house = houseOf ? houseOf(scene) : std::string();
    // The room of the scene left may still be going away: this one replaces it.
    if (house.empty()) return;
    auto& obj = e.SceneRoot().CreateChild("FurnitureRoom");
    auto& room = obj.AddComponent<FurnitureRoom>();
    room.houseId = house;
    room.scene = scene;
    // Set while the old room may still exist. OnDestroy clears the pointer only if it still names
    // the room being destroyed, so the late end of the old one does not wipe out this one.
    ins = &room;
}

void FurnitureRoom::Start() {
    loading = true;
    StartCoroutine(LoadPieces());
}

void FurnitureRoom::OnDestroy() {
    if (ins == this) ins = nullptr;
}

// Makes one piece if its kind is known and it belongs to this scene. The piece receives the
// store's own record, so later moves reach the store without copying. A model that cannot be built
// leaves the record as it was.
void FurnitureRoom::LoadOne(const FurnitureController::Entry& entry) {
    const FurnitureCatalogueData* cat = FurCatalogue();
    const FurnitureDB* db = cat ? cat->Find(entry.save->id) : nullptr;
    if (!db || entry.save->storageScene != scene) return;
    SetFurniture* piece = SetFurniture::Instantiate(engine(), *db, false);
    if (piece) piece->New(*db, entry.save, entry.key, *piece->Root, false);
}

engine::Co FurnitureRoom::LoadPieces() {
    if (!FurnitureController::ins) {
        loading = false;
        co_return;
    }
    // A copy: a piece bought while the room loads joins the store, not this walk.
    const auto entries = FurnitureController::ins->AllFurSaveData;
    for (const auto& entry : entries) {
        const FurnitureCatalogueData* cat = FurCatalogue();
        // Filtered before the wait, so that pieces of other rooms cost no frame: 3 pieces here
        // among 40 owned take 3 frames. LoadOne checks again, because the shared record may have
        // changed during the wait.
        if (!cat || !cat->Find(entry.save->id) || entry.save->storageScene != scene) continue;
        co_await engine::NextFrame{};
        LoadOne(entry);
    }
    loading = false;
    Loaded.Raise();
}

// Completes a running load at once and does nothing if none is running. The coroutine is stopped
// first; left alone, it would go on to build the same pieces again and raise Loaded a second time.
void FurnitureRoom::LoadAllNow() {
    if (!loading || !FurnitureController::ins) return;
    StopAllCoroutines();
    // The pieces already made stay; the rest appear now.
    for (const auto& entry : FurnitureController::ins->AllFurSaveData) {
        bool made = false;
        for (auto* p : AllFurnitureInScene) made = made || p->StorageKey == entry.key;
        if (!made) LoadOne(entry);
    }
    loading = false;
    Loaded.Raise();
}

}  // namespace lifesim
