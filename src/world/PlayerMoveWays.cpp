// Movement-way buttons and rules, and the player controller's record.
#include "world/PlayerMoveWays.h"

#include <vector>

#include "core/GameServices.h"
#include "core/PropertyController.h"
#include "engine/Engine.h"
#include "engine/Kvs.h"
#include "engine/Log.h"
#include "engine/Physics.h"
#include "engine/Ui.h"
#include "save/KvsOperation.h"
#include "ui/WarningController.h"
#include "world/PlayerAvatar.h"

namespace lifesim {

// Keeps the avatar's movement way in step with three toggle buttons and keeps the avatar's saved
// record. A toggle going on runs ChangeWay, which tests the way's needs and then hands it to Take,
// where the record's way ID and the avatar change together. Refused ways and removed vehicles end
// in SetToWalk, which goes back through the walk button, or straight to Take when there is none.
// The record passes through one player file held in g_file until Reset. Load sets the avatar's way
// and position only if the avatar already exists, and Place settles the position once a scene has
// loaded.
PlayerMoveWayBtn* PlayerMoveWayBtn::currentPlayerMoveWayBtn = nullptr;
PlayerMoveWayBtn* PlayerMoveWays::walkBtn = nullptr;
PlayerMoveWayBtn* PlayerMoveWays::runBtn = nullptr;
PlayerMoveWayBtn* PlayerMoveWays::vehicleBtn = nullptr;
std::string PlayerMoveWays::registeredVehicleWay;
bool PlayerMoveWays::vehiclesAllowed = true;

namespace {

PlayerMoveWayDB* WalkWay() {
    return WorldData::ins ? WorldData::ins->WalkWay() : nullptr;
}

// The avatar takes a way, and the saved way follows.
void Take(PlayerMoveWayDB* way) {
    // A null way leaves both the record and the avatar as they were, which is the case when
    // WalkWay has no world data to ask.
    if (!way) return;
    PlayerController::kvs.playerMoveWayDBID = way->ID;
    if (PlayerMove* p = PlayerMove::PlayerIns) p->SwitchToThisWay(way);
}

}  // namespace

// ---- buttons ----

void PlayerMoveWayBtn::Awake() {
    thisToggle = gameObject().GetComponent<engine::Toggle>();
    if (thisToggle) thisToggle->onValueChanged.AddForever([this](bool on) { ChangeWay(on); });
}

// Clears the shared pointers that name this button, so SetToWalk and Choose see null and take
// their no-button branches instead of reaching a destroyed component.
void PlayerMoveWayBtn::OnDestroy() {
    actionSub_.Reset();
    kneeSub_.Reset();
    if (currentPlayerMoveWayBtn == this) currentPlayerMoveWayBtn = nullptr;
    for (PlayerMoveWayBtn** b :
         {&PlayerMoveWays::walkBtn, &PlayerMoveWays::runBtn, &PlayerMoveWays::vehicleBtn})
        if (*b == this) *b = nullptr;
}

// Switching off only hides the mark and drops the property watches; the avatar's way changes when
// some button switches on. Switching on passes the gates in order: a way is loaded, its needs are
// met, the watches are set, and only then is the way taken. Other methods also call this directly
// with true to apply a way whose toggle is already on.
void PlayerMoveWayBtn::ChangeWay(bool value) {
    if (CheckMark) CheckMark->SetActive(value);
    if (!value) {
        actionSub_.Reset();
        kneeSub_.Reset();
        return;
    }
    if (!db) {
        WarningController::Warn(EmptyVehicleWarning);
        // The toggle is already on at this point, so the choice is handed back to the button whose
        // way was last taken. Without one, this toggle is put off and its mark hidden here.
        PlayerMoveWayBtn* previous = currentPlayerMoveWayBtn;
        if (previous && previous != this && previous->thisToggle) {
            previous->thisToggle->SetIsOn(true);
        } else if (thisToggle) {
            thisToggle->SetIsOn(false, false);
            if (CheckMark) CheckMark->SetActive(false);
        }
        return;
    }
    // If walking could be refused, SetToWalk would call ChangeWay(true) on the walk button, which
    // would refuse and call SetToWalk again without end.
    const bool isWalk = db == WalkWay();
    // Walking is what a refused way falls back to, so walking itself is never refused.
    if (!isWalk && (!db->JudgeKnee(true) || !db->ActionJudge(true))) {
        PlayerMoveWays::SetToWalk();
        return;
    }
    // A way that was affordable when chosen has to end once Action or knee falls short, so the
    // same tests run again on each change of those properties. The handlers read db when the event
    // comes, so a vehicle swapped in by LoadVehicle is judged by its own needs.
    if (!isWalk && PropertyController::Property) {
        auto* pc = PropertyController::Property;
        if (pc->Action)
            actionSub_ = pc->Action->ValueChangeEvent2.Add([this] {
                if (db && !db->ActionJudge(true)) {
                    PlayerMoveWays::SetToWalk();
                    if (PlayerMove::PlayerIns) PlayerMove::PlayerIns->PlayWayAnimation();
                }
            });
        if (pc->knee)
            kneeSub_ = pc->knee->ValueChangeEvent2.Add([this] {
                if (db && !db->JudgeKnee(true)) PlayerMoveWays::SetToWalk();
            });
    }
    Take(db);
    // Set only after the way is taken, so a tap on an empty button can still find the button to go
    // back to.
    currentPlayerMoveWayBtn = this;
}

// A null way makes the button show as empty and leaves the avatar's current way alone. A new
// vehicle goes straight to Take, without the tests and watches that ChangeWay sets up.
void PlayerMoveWayBtn::LoadVehicle(PlayerMoveWayDB* way) {
    db = way;
    JudgeIcon();
    // A rider whose vehicle changed rides the new one at once.
    if (thisToggle && thisToggle->IsOn() && way) Take(way);
}

// db is cleared before the switch to walking, so a property handler still subscribed finds no way
// to judge.
void PlayerMoveWayBtn::UnLoadVehicle() {
    db = nullptr;
    JudgeIcon();
    if (thisToggle && thisToggle->IsOn()) PlayerMoveWays::SetToWalk();
}

void PlayerMoveWayBtn::JudgeIcon() {
    if (thisToggle) {
        thisToggle->SetIcon(db && !db->Icon.empty() ? db->Icon : questionMark);
        // The fallback label is the general word for a vehicle, shown while no way is loaded.
        thisToggle->SetText(db ? db->name : "载具");
    }
}

// ---- rules ----

PlayerMoveWayDB* PlayerMoveWays::Current() {
    return PlayerMove::PlayerIns ? PlayerMove::PlayerIns->currentMoveWay : nullptr;
}

// A toggle that is already on gets its handler called by hand, so walking is applied again without
// relying on a change event from the toggle.
void PlayerMoveWays::SetToWalk() {
    if (walkBtn && walkBtn->thisToggle) {
        if (walkBtn->thisToggle->IsOn())
            walkBtn->ChangeWay(true);
        else
            walkBtn->thisToggle->SetIsOn(true);
        return;
    }
    Take(WalkWay());
}

void PlayerMoveWays::LoadVehicle(const std::string& wayID) {
    // The ID is kept even when there is no button yet; InitialPlayerMoveWayBtn looks it up again
    // when the main interface starts. An empty ID means no vehicle and is not logged as an error.
    registeredVehicleWay = wayID;
    PlayerMoveWayDB* way = WorldData::ins ? WorldData::ins->Way(wayID) : nullptr;
    if (!way && !wayID.empty())
        engine::Log::Error("the registered vehicle's way \"" + wayID + "\" does not exist");
    if (vehicleBtn) vehicleBtn->LoadVehicle(way);
}

void PlayerMoveWays::UnLoadVehicle() {
    registeredVehicleWay.clear();
    // The button sends its own rider walking. Without a button, the type of the avatar's current
    // way tells whether it is riding.
    if (vehicleBtn) {
        vehicleBtn->UnLoadVehicle();
    } else if (PlayerMoveWayDB* cur = Current(); cur && cur->type == PlayerMoveWayType::载具) {
        SetToWalk();
    }
}

void PlayerMoveWays::OnSceneStart(bool allowed) {
    // The flag is stored as well as applied, because the buttons may be set up later and
    // InitialPlayerMoveWayBtn then reads it.
    vehiclesAllowed = allowed;
    if (!allowed) {
        if (PlayerMoveWayDB* cur = Current(); cur && cur->type == PlayerMoveWayType::载具)
            SetToWalk();
    }
    if (vehicleBtn && vehicleBtn->thisToggle) vehicleBtn->thisToggle->SetInteractable(allowed);
}

// Loads the vehicle button before choosing, since its way must be in place when its toggle goes
// on. A saved ID that is neither the walking nor the running way counts as riding: the registered
// vehicle is then used, even if the saved ID named another one. With no registered vehicle, or in
// a scene that forbids them, the walk button is chosen.
void PlayerMoveWays::InitialPlayerMoveWayBtn(const std::string& savedWayID) {
    if (!WorldData::ins) return;
    PlayerMoveWayDB* registered =
        registeredVehicleWay.empty() ? nullptr : WorldData::ins->Way(registeredVehicleWay);
    if (vehicleBtn) vehicleBtn->LoadVehicle(registered);
    if (walkBtn) walkBtn->JudgeIcon();
    if (runBtn) runBtn->JudgeIcon();
    PlayerMoveWayBtn* chosen = walkBtn;
    if (savedWayID == WorldData::ins->runWayID)
        chosen = runBtn;
    else if (savedWayID != WorldData::ins->walkWayID && registered && vehiclesAllowed)
        chosen = vehicleBtn;
    if (!chosen || !chosen->thisToggle) {
        PlayerMoveWayDB* way = WorldData::ins->Way(savedWayID);
        // With no usable button, a saved vehicle way is accepted only if it is the very record
        // registered now; an unknown ID or another vehicle gives walking.
        if (!way || (way->hasVehicle && way != registered)) way = WalkWay();
        Take(way);
        return;
    }
    if (chosen->thisToggle->IsOn())
        chosen->ChangeWay(true);
    else
        chosen->thisToggle->SetIsOn(true);
}

bool PlayerMoveWays::Choose(PlayerMoveWayType type) {
    PlayerMoveWayBtn* b = type == PlayerMoveWayType::行走   ? walkBtn
                          : type == PlayerMoveWayType::跑步 ? runBtn
                                                            : vehicleBtn;
    if (!b || !b->thisToggle) return false;
    if (!b->thisToggle->Interactable()) return false;
    if (b->thisToggle->IsOn())
        b->ChangeWay(true);
    else
        b->thisToggle->SetIsOn(true);
    // Success is read from the avatar and not from the toggle, because ChangeWay may have fallen
    // back. Choosing to run with too little Action ends in walking, the types differ, and the
    // answer is false.
    PlayerMoveWayDB* cur = Current();
    return cur && cur->type == type;
}

void PlayerMoveWays::Reset() {
    walkBtn = runBtn = vehicleBtn = nullptr;
    PlayerMoveWayBtn::currentPlayerMoveWayBtn = nullptr;
    registeredVehicleWay.clear();
    vehiclesAllowed = true;
    // The way records belong to the world data and outlive a game, so their timers and computed
    // speeds must be put back for the next one.
    if (WorldData::ins)
        for (const auto& w : WorldData::ins->ways) w->Reset();
}

// ---- the player controller ----

PlayerKvs PlayerController::kvs;
bool PlayerController::hasRecord = false;

namespace {
// Null until File opens it. Reset empties it, so the next call to File opens the player file
// afresh.
std::unique_ptr<engine::KvsFile> g_file;
bool g_placed = false;  // the game's first scene has placed the avatar

engine::Json Vec(const glm::vec3& v) {
    return engine::Json::array({v.x, v.y, v.z});
}
}  // namespace

// The keys must stay the same as those ReadKvs looks up, spelling included; under a changed key an
// older record would quietly read as the default.
void to_json(engine::Json& j, const PlayerKvs& k) {
    j = engine::Json{{"PlayerPostion", Vec(k.PlayerPostion)},
                     {"playerMoveWayDBID", k.playerMoveWayDBID},
                     {"scene", k.scene}};
}

engine::KvsFile& PlayerController::File(
    const std::function<void(const engine::KvsFile&)>& alsoCheck) {
    if (!g_file) {
        // ReadKvs runs here only for the damage it notes on the file; its result is dropped and
        // Load reads the record again. The check holds alsoCheck by reference, so it is valid only
        // during this call.
        KvsOperation::InitCacheFile(g_file, KvsOperation::KvsPlayerFile(),
                                    [&alsoCheck](const engine::KvsFile& f) {
                                        (void)ReadKvs(f);
                                        if (alsoCheck) alsoCheck(f);
                                    });
    }
    return *g_file;
}

// Fields are read one by one, so a damaged field keeps its default without costing the others. A
// missing field also keeps its default, but is not noted as damage.
PlayerKvs PlayerController::ReadKvs(const engine::KvsFile& file) {
    PlayerKvs k;
    const engine::Json* v = file.Find(PlayerKey);
    if (!v) return k;
    const std::string at = std::string(PlayerKey);
    if (!v->is_object()) {
        file.NoteDamage(at, "expected an object; the defaults stand");
        return k;
    }
    if (auto it = v->find("PlayerPostion"); it != v->end()) {
        const engine::Json& p = *it;
        bool ok = p.is_array() && p.size() == 3;
        // The three numbers stand or fall together. The finite test works on the float, so a value
        // beyond its range, such as 1e39, is refused too.
        for (std::size_t i = 0; ok && i < 3; ++i)
            ok = p[i].is_number() && std::isfinite(p[i].get<float>());
        if (ok)
            k.PlayerPostion = {p[0].get<float>(), p[1].get<float>(), p[2].get<float>()};
        else
            file.NoteDamage(at + ".PlayerPostion", "expected [x, y, z]; the default stands");
    }
    if (auto it = v->find("playerMoveWayDBID"); it != v->end()) {
        if (it->is_string())
            k.playerMoveWayDBID = it->get<std::string>();
        else
            file.NoteDamage(at + ".playerMoveWayDBID", "expected a way ID; walking stands");
    }
    if (auto it = v->find("scene"); it != v->end()) {
        if (it->is_string())
            k.scene = it->get<std::string>();
        else
            file.NoteDamage(at + ".scene", "expected a scene name");
    }
    return k;
}

engine::GameObject* PlayerController::Create(engine::Engine& e) {
    engine::DataErrors errors;
    engine::GameObject* avatar = e.scenes().BuildPrefab("player", e.PersistentRoot(), errors);
    for (const auto& l : errors.Lines()) engine::Log::Error(l);
    if (!avatar) engine::Log::Error("the avatar could not be made from the \"player\" prefab");
    // A new avatar has not been placed, so the next scene load counts as the first and may restore
    // the saved position.
    g_placed = false;
    return avatar;
}

void PlayerController::Load() {
    engine::KvsFile& f = File();
    // Tells a loaded record from the defaults of a new game: Place restores a position only with a
    // record, and an unknown way ID is logged only with one.
    hasRecord = f.KeyExists(PlayerKey);
    kvs = ReadKvs(f);
    if (WorldData::ins) {
        for (const auto& w : WorldData::ins->ways) w->Load(f);
        if (!WorldData::ins->Way(kvs.playerMoveWayDBID)) {
            if (hasRecord)
                engine::Log::Error("/Player.kvs: " + std::string(PlayerKey) +
                                   ".playerMoveWayDBID: no way \"" + kvs.playerMoveWayDBID +
                                   "\"; walking instead");
            kvs.playerMoveWayDBID = WorldData::ins->walkWayID;
        }
    }
    if (PlayerMove* p = PlayerMove::PlayerIns) {
        PlayerMoveWayDB* way =
            WorldData::ins ? WorldData::ins->Way(kvs.playerMoveWayDBID) : nullptr;
        // A vehicle way needs its vehicle in the bag; the buttons settle that when they start.
        if (way && way->hasVehicle && way->ID != PlayerMoveWays::registeredVehicleWay)
            way = WorldData::ins->WalkWay();
        p->SwitchToThisWay(way);
        p->Teleport(kvs.PlayerPostion, 0.0f);
    }
}

void PlayerController::Write(engine::KvsFile& file) {
    const auto& services = GameServices::Current();
    if (PlayerMove* p = PlayerMove::PlayerIns) {
        // When the position should not be saved, or no scene is current, the record keeps what it
        // held before, for instance the point stored by KeepPosition.
        if (services.saveScenePosition && services.saveScenePosition() &&
            p->engine().scenes().CurrentName().size()) {
            kvs.PlayerPostion = p->gameObject().WorldPosition();
            kvs.scene = p->engine().scenes().CurrentName();
        }
        if (p->currentMoveWay) kvs.playerMoveWayDBID = p->currentMoveWay->ID;
    }
    file.Save(PlayerKey, kvs);
    if (WorldData::ins)
        for (const auto& w : WorldData::ins->ways) w->Save(file);
}

void PlayerController::KeepPosition(const std::string& scene) {
    if (PlayerMove* p = PlayerMove::PlayerIns) {
        kvs.PlayerPostion = p->gameObject().WorldPosition();
        kvs.scene = scene;
    }
}

bool PlayerController::Save() {
    engine::KvsFile& f = File();
    Write(f);
    return KvsOperation::Save(g_file, KvsOperation::KvsPlayerFile());
}

void PlayerController::OnSceneLoaded(engine::Engine& e, const std::string& scene) {
    // Returning before g_placed is set means a load without an avatar does not use up the first
    // placement.
    if (!PlayerMove::PlayerIns) return;
    const bool first = !g_placed;
    g_placed = true;
    Place(e, scene, first);
}

void PlayerController::Place(engine::Engine& e, const std::string& scene, bool first) {
    PlayerMove* p = PlayerMove::PlayerIns;
    if (!p) return;
    // The game's first scene keeps the saved position when it was saved there; anywhere else
    // the avatar starts at the scene's spawn point ("PlayerSpawn", beside its first entrance).
    if (first && hasRecord && kvs.scene == scene) {
        // The record holds no facing, so the avatar keeps the yaw it has.
        p->Teleport(kvs.PlayerPostion, p->gameObject().LocalRotation().y);
        return;
    }
    // The scene's arrival (an entrance) may move it again when the scene starts.
    if (engine::GameObject* spawn = e.SceneRoot().FindDeep("PlayerSpawn")) {
        p->Teleport(spawn->WorldPosition(), spawn->LocalRotation().y);
        return;
    }
    // A game opened in a scene its position was not saved in, with no spawn point there: the
    // scene's first entrance, not the other scene's coordinates inside these walls.
    if (!first) return;
    // An unset service counts as an empty list, and the avatar then stays where it is. An entry
    // holds x, y, z and the yaw.
    const auto& entrances = GameServices::Current().sceneEntrances;
    if (const auto list = entrances ? entrances() : decltype(entrances()){}; !list.empty())
        p->Teleport({list[0][0], list[0][1], list[0][2]}, list[0][3]);
}

void PlayerController::Reset() {
    g_file.reset();
    g_placed = false;
    kvs = PlayerKvs{};
    hasRecord = false;
}

}  // namespace lifesim
