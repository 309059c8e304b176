// Scene start and leave, closing time, entrances and arrival, scene changes through the loading
// scene, and the loader; with their scene factories checked at load.
#include "scenes/TheScene.h"

#include <algorithm>
#include <cmath>

#include "core/GameServices.h"
#include "core/GameTime.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/Random.h"
#include "save/KvsOperation.h"
#include "scenes/SceneController.h"
#include "settings/AudioController.h"
#include "ui/WarningController.h"
#include "world/BasicCanvas.h"
#include "world/PlayerAvatar.h"
#include "world/PlayerMoveWays.h"

namespace lifesim {

TheScene* TheScene::ins = nullptr;
// Leave does not clear this, so it keeps naming the scene just left until another TheScene awakes.
// A save made while the loading scene is up can therefore still tell where the player was.
const SceneSoData* TheScene::dataToSave = nullptr;
engine::Event<> TheScene::SceneAwakeEvent;
engine::Event<> TheScene::SceneDisableEvent;
// The entrance wanted in the next scene. It is static because the door that writes it is gone by
// the time GetEntranceTransform reads it.
std::string PostionForEntrance::postionStrGlobal;
std::vector<PostionForEntrance*> PostionForEntrance::AllPositionInScene;
std::vector<PostionForEntrance*> PostionForEntrance::AllSceneDoorPos;
std::vector<PostionForEntrance*> PostionForEntrance::PassByDoors;
engine::Event<> ChangeScene::LoadEvent;
std::string MySceneLoader::destination = "Start";
// Holds for one scene start: TheScene::Start reads it and then sets it back to true. A change that
// must leave the avatar alone sets it to false before its load begins.
bool SceneArrival::moveOnArrival = false;

namespace {

// The lock of a whole scene change. It is set when a change is asked for and cleared when the
// loading scene goes after its hand-over, when a load fails, or on reset.
bool g_pending = false;
std::string g_previousScene;  // where a failed load goes back to
int g_holds = 0;

constexpr const char* kLoadingScene = "Transition";

// Gathers the usable scene changes in tree order. An inactive object shuts out everything below
// it; a disabled component is left out by itself.
void CollectChanges(engine::GameObject& obj, std::vector<ChangeScene*>& out) {
    if (!obj.ActiveInHierarchy()) return;
    for (auto& c : obj.Components())
        if (auto* ch = dynamic_cast<ChangeScene*>(c.get()); ch && ch->Enabled()) out.push_back(ch);
    for (auto& k : obj.Children()) CollectChanges(*k, out);
}

// The scene change that belongs to an entrance: one on its own object or below it, else the
// door nearest to it (an interior's first entrance stands just inside its exit).
ChangeScene* ChangeOfEntrance(PostionForEntrance& entrance) {
    std::vector<ChangeScene*> own;
    CollectChanges(entrance.gameObject(), own);
    // A change on or under the entrance wins even if another door stands nearer. With several of
    // its own, the first in tree order is used.
    if (!own.empty()) return own.front();
    std::vector<ChangeScene*> all;
    CollectChanges(entrance.engine().SceneRoot(), all);
    ChangeScene* best = nullptr;
    float bestDistance = 0;
    const glm::vec3 at = entrance.gameObject().WorldPosition();
    for (ChangeScene* c : all) {
        const float d = glm::length(c->gameObject().WorldPosition() - at);
        // For doors at distances 4, 1.5 and 1.5 the second is chosen, because an equal distance
        // does not replace the best so far. A scene without usable doors gives null.
        if (!best || d < bestDistance) {
            best = c;
            bestDistance = d;
        }
    }
    return best;
}

// Where an entrance faces in the world: an entrance placed under its door turns with the door.
float WorldYaw(const engine::GameObject& obj) {
    float yaw = 0.0f;
    // Sums the turns about the vertical axis up to the root. A door at 270 with an entrance at 180
    // below it gives 450, which becomes 90. fmod keeps the sign, so -90 stays -90.
    for (const engine::GameObject* o = &obj; o; o = o->Parent()) yaw += o->LocalRotation().y;
    return std::fmod(yaw, 360.0f);
}

}  // namespace

// ---- TheScene ----

void TheScene::Awake() {
    ins = this;
    // The handler holds `this`, so the subscription is kept in clock_ and Leave ends it before the
    // object goes.
    clock_ = GameTime::Event1.Add([this] { JudgeTime(); });
    dataToSave = data;
    if (!data) engine::Log::Error("TheScene on \"" + gameObject().Path() + "\": no scene record");
}

void TheScene::Start() {
    // Entrances enter the list in their own Awake, so it is read here and not in Awake. The first
    // entrance decides the exit used at closing time; with no entrance there is no exit, and
    // nobody is sent out.
    exit_ = PostionForEntrance::AllPositionInScene.empty()
                ? nullptr
                : ChangeOfEntrance(*PostionForEntrance::AllPositionInScene.front());
    // False after a new or loaded game, where the avatar's place does not come from an entrance.
    // Then the avatar is neither moved nor shown here.
    if (SceneArrival::moveOnArrival) {
        if (PostionForEntrance* at = PostionForEntrance::GetEntranceTransform()) {
            SceneArrival::PlaceAvatar(at->gameObject().WorldPosition(), WorldYaw(at->gameObject()));
        } else {
            // The avatar stays where it was, but is shown again.
            if (PlayerMove::PlayerIns) {
                auto& av = PlayerMove::PlayerIns->gameObject();
                SceneArrival::PlaceAvatar(av.WorldPosition(), av.LocalRotation().y);
            }
        }
    }
    // Set back for the scene after this one, so that a single request to leave the avatar alone
    // does not carry over.
    SceneArrival::moveOnArrival = true;
    SceneArrival::OpenInterface(data);
    // Raised after the avatar is placed and the interface is open, so listeners find both ready.
    SceneAwakeEvent.Raise();
    if (data && BGMusic::ins) BGMusic::ins->ForScene(data->BGMusic, data->type == SceneType::城市);
}

void TheScene::OnDestroy() {
    Leave();
}

void TheScene::JoinStartedGame(engine::Engine& e) {
    PlayerController::Place(e, e.scenes().CurrentName(), true);
    // Not started yet: its own start, on the next frame, opens the interface.
    TheScene* scene = ins;
    if (!scene || !scene->Started()) return;
    dataToSave = scene->data;
    SceneArrival::OpenInterface(scene->data);
    if (scene->data && BGMusic::ins)
        BGMusic::ins->ForScene(scene->data->BGMusic, scene->data->type == SceneType::城市);
}

void TheScene::Leave() {
    // Leaving can be asked for before destruction, and OnDestroy asks again. The flag makes the
    // second call do nothing, so the event is raised once and the position is not stored again.
    if (left_) return;
    left_ = true;
    // The position is taken first, while the scene is still whole. A scene that another has
    // already replaced in `ins` must not store the avatar's place under its own name.
    if (ins == this && SceneController::SaveScenePosition())
        PlayerController::KeepPosition(data->sceneName);
    SceneDisableEvent.Raise();
    SceneArrival::HideAvatar();
    SceneArrival::CloseInterface();
    clock_.Reset();
    PostionForEntrance::ClearLists();
    // Compared first, because a newer scene may have put itself here in its Awake already.
    if (ins == this) ins = nullptr;
}

// Runs on the clock's event and sends the player out through exit_ once the hours are over. The
// hours are asked without a warning, since nobody is trying to enter.
void TheScene::JudgeTime() {
    if (!data || sentOut_ || !exit_) return;
    if (data->OpenNow(false)) return;
    // Set only when the change was accepted. If the loader is busy or the place outside refuses,
    // the flag stays false and the next clock event tries again.
    sentOut_ = exit_->LoadTransation();
}

void TheScene::ResetStatics() {
    // The scene itself (its record, entrances and notifications) outlives a game; what one game
    // asked of the next scene change does not.
    PostionForEntrance::postionStrGlobal.clear();
    MySceneLoader::ResetStatics();
    SceneArrival::moveOnArrival = false;
}

// The records belong to the catalogue and are held here as plain pointers, so they must be dropped
// before it frees them. Afterwards JudgeTime returns at once for want of a record.
void TheScene::ForgetRecords() {
    dataToSave = nullptr;
    if (ins) ins->data = nullptr;
}

// ---- PostionForEntrance ----

void PostionForEntrance::Awake() {
    // One entrance can stand in up to three lists. The first holds them all in waking order, and
    // its front is the default place of arrival.
    AllPositionInScene.push_back(this);
    if (IfPassByCanEnter) PassByDoors.push_back(this);
    if (doortype == PFEtype::city) AllSceneDoorPos.push_back(this);
}

void PostionForEntrance::OnDestroy() {
    // Erasing something absent does nothing, so this also works after Leave has emptied the lists
    // or for an entrance that was in only one.
    for (auto* list : {&AllPositionInScene, &AllSceneDoorPos, &PassByDoors})
        std::erase(*list, this);
}

void PostionForEntrance::ClearLists() {
    AllPositionInScene.clear();
    AllSceneDoorPos.clear();
    PassByDoors.clear();
}

// An empty name means the first entrance. A given name is searched from the back, so of "A", "B",
// "A" the third answers to "A". An unknown name gives null and a log entry, and the caller then
// leaves the avatar where it was.
PostionForEntrance* PostionForEntrance::GetEntranceTransform() {
    if (AllPositionInScene.empty()) {
        engine::Log::Error("没有找到这个场景需要的入口名称:" + postionStrGlobal);
        return nullptr;
    }
    if (postionStrGlobal.empty()) return AllPositionInScene.front();
    for (auto it = AllPositionInScene.rbegin(); it != AllPositionInScene.rend(); ++it)
        if ((*it)->PostionStr == postionStrGlobal) return *it;
    engine::Log::Error("没有找到这个场景需要的入口名称:" + postionStrGlobal);
    return nullptr;
}

// ---- ChangeScene ----

std::string ChangeScene::Destination() const {
    return nextScenedata ? nextScenedata->sceneName : nextSceneName;
}

// The way through a door or by taxi. False means that nothing was changed: the tests for a running
// change, rain and hours come before the first write.
bool ChangeScene::LoadTransation() {
    if (MySceneLoader::Busy()) return false;  // one change at a time
    // Rain is tested before the hours, so a place closed for both reasons shows one warning and
    // not two.
    if (nextScenedata && nextScenedata->ClosedByRain()) {
        WarningController::Warn(kRainClosedText);
        return false;
    }
    if (nextScenedata && !nextScenedata->OpenNow(true)) return false;
    if (nextScenePosStr.empty())
        engine::Log::Error("ChangeScene on \"" + gameObject().Path() +
                           "\" names no entrance to arrive at; the last one stays");
    else
        PostionForEntrance::postionStrGlobal = nextScenePosStr;
    // Raised before Load marks the change as pending, so listeners still see the old scene current
    // and the loader idle, but the entrance already chosen.
    LoadEvent.Raise();
    AudioController::Play(sound);
    Load(kLoadingScene);
    return true;
}

// The argument is the loading scene, not the place to go. The destination comes from the record if
// there is one, else from the authored name, and MySceneLoader picks it up later.
void ChangeScene::Load(const std::string& sceneName) {
    if (nextScenedata) nextSceneName = nextScenedata->sceneName;
    MySceneLoader::destination = nextSceneName;
    // Set before the flash wait, so a second tap within that half second is refused.
    MySceneLoader::SetPending(true);
    // Through a door or a taxi the avatar always arrives at the entrance named.
    SceneArrival::moveOnArrival = true;
    g_previousScene = engine().scenes().CurrentName();
    if (flash) {
        StartCoroutine(FlashThenLoad(sceneName));
        return;
    }
    auto op = engine().scenes().LoadAsync(sceneName);
    // The lock must be released here. No loading scene will come up to do it, and every later
    // change would be refused.
    if (op->failed) {
        engine::Log::Error("the loading scene \"" + sceneName + "\" could not be opened");
        MySceneLoader::SetPending(false);
    }
}

// The name is taken by value because the coroutine goes on after Load has returned; a reference
// could outlive the string it points to.
engine::Co ChangeScene::FlashThenLoad(std::string sceneName) {
    co_await engine::Seconds{0.5f};
    auto op = engine().scenes().LoadAsync(sceneName);
    if (op->failed) {
        engine::Log::Error("the loading scene \"" + sceneName + "\" could not be opened");
        MySceneLoader::SetPending(false);
    }
}

bool ChangeScene::newGameNext = false;

// A change without a door: no rain rule, hours, sound or LoadEvent, and the wanted entrance is
// left as it was. With moveOnArrival false the next scene start does not place the avatar.
bool ChangeScene::Go(engine::Engine& e, const std::string& destination,
                     const std::string& loadingScene, bool moveOnArrival) {
    if (MySceneLoader::Busy()) return false;  // one change at a time
    MySceneLoader::destination = destination;
    MySceneLoader::SetPending(true);
    SceneArrival::moveOnArrival = moveOnArrival;
    g_previousScene = e.scenes().CurrentName();
    auto op = e.scenes().LoadAsync(loadingScene);
    if (op->failed) {
        engine::Log::Error("the loading scene \"" + loadingScene + "\" could not be opened");
        MySceneLoader::SetPending(false);
        return false;
    }
    return true;
}

bool ChangeScene::NewGame(engine::Engine& e) {
    // Go makes the same test, but the save key is replaced before that. Without this line a
    // refused call would still switch the running game to a new slot.
    if (MySceneLoader::Busy()) return false;
    KvsOperation::CurrentSaveKey = KvsOperation::NewSaveKey();
    // Set before the change begins, so it is in place when the next scene comes up, and taken back
    // if the change cannot start.
    newGameNext = true;
    // Where the creation scene has no file, the game begins directly in its first scene. Otherwise
    // FinishInitialCharacter makes that second step.
    const bool creation = e.scenes().HasScene(CreationScene);
    if (!Go(e, creation ? CreationScene : SceneController::NewGameScene, kLoadingScene, false)) {
        newGameNext = false;
        return false;
    }
    return true;
}

bool ChangeScene::FinishInitialCharacter(engine::Engine& e) {
    return Go(e, SceneController::NewGameScene, kLoadingScene, false);
}

bool ChangeScene::LoadGame(engine::Engine& e, const std::string& slotKey,
                           const std::string& scene) {
    // Tested before the slot key is touched, for the same reason as in NewGame.
    if (MySceneLoader::Busy()) return false;
    KvsOperation::CurrentSaveKey = slotKey;
    newGameNext = false;
    return Go(e, scene, kLoadingScene, false);
}

bool ChangeScene::LoadStartPage(engine::Engine& e) {
    return Go(e, StartScene, StartLoadingScene, false);
}

void ChangeScene::QuitGame(engine::Engine& e) {
    e.Quit();
}

// ---- MySceneLoader ----

void MySceneLoader::Hold() {
    // Holds are counted, so with two holders the destination waits until both have released.
    ++g_holds;
}

void MySceneLoader::Release() {
    // A release without a hold changes nothing; a negative count would let the next real hold pass
    // unnoticed.
    if (g_holds > 0) --g_holds;
}

int MySceneLoader::Holds() {
    return g_holds;
}

bool MySceneLoader::Busy() {
    return g_pending;
}

void MySceneLoader::SetPending(bool pending) {
    g_pending = pending;
}

void MySceneLoader::ResetStatics() {
    destination = "Start";
    g_pending = false;
    g_previousScene.clear();
}

// Both are needed: an avatar, and a bound save function. Update calls that function on the
// strength of this test alone.
bool MySceneLoader::GameRunning() {
    return PlayerMove::PlayerIns != nullptr && static_cast<bool>(GameServices::Current().saveGame);
}

void MySceneLoader::Start() {
    engine::Engine& e = engine();
    // A widget that is already set is kept. Otherwise it is looked up by path, and a missing
    // widget or one of another type gives null, which later uses test for.
    if (!bar) bar = dynamic_cast<engine::Slider*>(e.FindWidget("LoadingCanvas/Panel/Bar"));
    if (!tipText) tipText = dynamic_cast<engine::Text*>(e.FindWidget("LoadingCanvas/Panel/Tip"));
    if (!savingNote)
        savingNote = dynamic_cast<engine::Text*>(e.FindWidget("LoadingCanvas/Panel/Saving"));
    if (!animation)
        animation = dynamic_cast<engine::Image*>(e.FindWidget("LoadingCanvas/Panel/Anim"));
    // Shown under the same condition that makes Update save.
    if (savingNote) savingNote->gameObject().SetActive(GameRunning());
    shown_ = 0;
    if (bar) {
        bar->SetRange(0, 1, false);
        bar->SetValue(0, false);
    }
    if (const SceneCatalogueData* d = SceneCatalogueData::ins) {
        auto& rng = engine::Random::Global();
        // An empty list has no valid index to draw, so the animation or tip is then left as it
        // was.
        if (!d->loadingAnims.empty())
            anim_ = d->loadingAnims[static_cast<std::size_t>(
                rng.Range(0, static_cast<int>(d->loadingAnims.size())))];
        if (!d->loadingTips.empty())
            tip_ = d->loadingTips[static_cast<std::size_t>(
                rng.Range(0, static_cast<int>(d->loadingTips.size())))];
    }
    if (tipText) tipText->SetText(tip_);
    if (animation) animation->SetIcon(anim_);
    started_ = false;
}

// Goes through three stages: one frame starts the load, later ones fill the bar, and a single last
// one saves and lets the destination in.
void MySceneLoader::Update(float dt) {
    engine::Engine& e = engine();
    // The destination starts loading on the frame after the loading scene is up.
    if (!started_) {
        started_ = true;
        op_ = e.scenes().LoadAsync(destination);
        // One way back is tried, and not when the destination is the scene just left, since that
        // load has failed already.
        if (op_->failed && !g_previousScene.empty() && g_previousScene != destination) {
            engine::Log::Error("scene \"" + destination + "\" could not be opened; back to \"" +
                               g_previousScene + "\"");
            destination = g_previousScene;
            op_ = e.scenes().LoadAsync(destination);
        }
        // Nothing could be opened. The lock is released so another change can be asked for, and
        // without op_ later frames do nothing.
        if (op_->failed) {
            engine::Log::Error("scene \"" + destination + "\" could not be opened");
            g_pending = false;
            op_.reset();
            return;
        }
        // Keeps the engine from switching as soon as the load is built; the bar, the holds and the
        // save come first.
        op_->allowSceneActivation = false;
        return;
    }
    if (!op_ || saved_) return;
    // At 0.9 the load is built and waits: a full bar, though the float sums land a hair short.
    const float target = op_->progress >= 0.9f - 1e-4f ? 1.0f : op_->progress / 0.9f;
    // The bar moves toward the target at a fixed rate and never passes it. With progress at 0.45
    // the target is 0.5, and the bar waits there until more has loaded.
    shown_ = std::min(target, shown_ + progressAnimationMultiplier * dt);
    if (bar) bar->SetValue(shown_, false);
    // A full bar is not enough while a hold is open; it stays full until the last release.
    if (shown_ < 1.0f || g_holds > 0) return;
    saved_ = true;
    // Saved before activation, because the destination's Awake would replace dataToSave and its
    // Start could move the avatar.
    if (GameRunning()) GameServices::Current().saveGame();
    // Activated by the engine's next load step; the loading scene goes with the old one.
    op_->allowSceneActivation = true;
}

// If the loader is destroyed before it has let the destination in, the lock is left alone, as this
// change was not completed here.
void MySceneLoader::OnDestroy() {
    // The destination replaced the loading scene: the change is over.
    if (saved_) g_pending = false;
}

// ---- SceneArrival ----

void SceneArrival::HideAvatar() {
    if (PlayerMove::PlayerIns) PlayerMove::PlayerIns->SetHidden(true);
}

void SceneArrival::PlaceAvatar(const glm::vec3& pos, float yawDeg) {
    PlayerMove* p = PlayerMove::PlayerIns;
    if (!p) return;
    // Placed before gravity comes back, so it does not fall from where the last scene left it.
    p->Teleport(pos, yawDeg);
    // Shown only after the teleport, so the avatar is not seen for a moment at its old place.
    p->SetHidden(false);
    p->SetGravity(true);
}

void SceneArrival::OpenInterface(const SceneSoData* data) {
    BasicCanvas::Open(data && data->ifShowSceneShowName ? data->sceneShowName : "");
    // The map needs both a city scene and the record's own flag; a room with ifMap set still has
    // none.
    BasicCanvas::SetMapAvailable(data && data->type == SceneType::城市 && data->ifMap);
    // A scene without a record (a tool scene) keeps every way.
    PlayerMoveWays::OnSceneStart(!data || data->IfcanUseVehicle);
    // Town buildings do not fade like a room's walls: there they hold the camera back.
    if (engine::Engine* e = engine::Engine::Current())
        if (auto* cam = FollowCamera::Find(*e))
            cam->wallsBlock = data && data->type == SceneType::城市;
}

void SceneArrival::CloseInterface() {
    BasicCanvas::Close();
}

// ---- factories ----

void RegisterSceneComponents(engine::ComponentRegistry& registry) {
    registry.Register("TheScene", [](engine::GameObject& obj, engine::JsonReader& r) {
        auto& s = obj.AddComponent<TheScene>();
        // A missing name ends the factory here, with the component added but without a record.
        if (!r.Get("data", s.dataName)) return;
        s.data = FindSceneRecord(s.dataName);
        if (!s.data)
            r.Fail("data",
                   "unknown scene \"" + s.dataName + "\" (no record in data/world/scenes.json)");
    });
    registry.Register("PostionForEntrance", [](engine::GameObject& obj, engine::JsonReader& r) {
        auto& p = obj.AddComponent<PostionForEntrance>();
        if (r.Get("PostionStr", p.PostionStr) && p.PostionStr.empty())
            r.Fail("PostionStr", "an entrance needs a name");
        r.Opt("IfPassByCanEnter", p.IfPassByCanEnter);
        engine::ReadEnum(r, "doortype",
                         {{"normal", PostionForEntrance::PFEtype::normal},
                          {"city", PostionForEntrance::PFEtype::city}},
                         p.doortype, "normal or city");
        std::string next;
        // An empty name is accepted and leaves the pointer null; only a name that matches no
        // record fails.
        if (r.Opt("nextSceneData", next) && !next.empty()) {
            p.nextSceneData = FindSceneRecord(next);
            if (!p.nextSceneData) r.Fail("nextSceneData", "unknown scene \"" + next + "\"");
        }
    });
    registry.Register("ChangeScene", [](engine::GameObject& obj, engine::JsonReader& r) {
        auto& c = obj.AddComponent<ChangeScene>();
        r.Get("nextSceneName", c.nextSceneName);
        r.Get("nextScenePosStr", c.nextScenePosStr);
        r.Opt("tipText", c.tipText);
        r.Opt("tipIcon", c.tipIcon);
        r.Opt("flash", c.flash);
        if (c.nextSceneName.empty()) return;
        // A door into a place with a record is bound by its hours and rain rule.
        c.nextScenedata = FindSceneRecord(c.nextSceneName);
        // A scene with a file but no record is a valid target. Its door then has no hours or rain
        // rule, and Destination falls back to the authored name.
        if (!c.nextScenedata && !obj.engine().scenes().HasScene(c.nextSceneName)) {
            r.Fail("nextSceneName", "unknown scene \"" + c.nextSceneName + "\"");
            return;
        }
        if (!c.nextScenePosStr.empty()) {
            // The entrance can be checked only when the target's entrance names are known;
            // otherwise the name is accepted as written.
            const auto* known = SceneEntrances(c.nextSceneName);
            if (known && !known->count(c.nextScenePosStr))
                r.Fail("nextScenePosStr", "unknown entrance \"" + c.nextScenePosStr +
                                              "\" in data/scenes/" + c.nextSceneName + ".json");
        }
    });
    registry.Register("MySceneLoader", [](engine::GameObject& obj, engine::JsonReader&) {
        obj.AddComponent<MySceneLoader>();
    });
}

}  // namespace lifesim
