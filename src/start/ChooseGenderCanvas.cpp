// Character creation's screen, its turntable and its console command.
#include "start/ChooseGenderCanvas.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "clothing/PlayerCloth.h"
#include "core/GameFlow.h"
#include "core/GameServices.h"
#include "core/PropertyController.h"
#include "core/TimeStopIcon.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "save/KvsOperation.h"
#include "scenes/SceneController.h"
#include "scenes/TheScene.h"
#include "start/InitialCharacter.h"
#include "start/InitialCharacterData.h"
#include "start/InitialCharacterDiff.h"
#include "ui/WidgetBuild.h"
#include "world/BasicCanvas.h"
#include "world/PlayerAvatar.h"

namespace lifesim {

// Runs the screen where a new character is made: a turning model, gender and difficulty toggles,
// and one pool of points shared by the property rows. Start finds the model and builds the
// widgets; the rows follow a frame later, and nothing can be confirmed before then. A row's
// buttons spend or return points through SetPointP, which then refreshes the buttons of every row.
// Confirm succeeds once, applies the choices in a fixed order and starts the change to the first
// scene. The `create` command works the same widgets, so the same rules bind it.
ChooseGenderCanvas* ChooseGenderCanvas::ins = nullptr;

bool ChooseGenderCanvas::InProgress() {
    return ins && !ins->Confirmed();
}

namespace {

using ui::AddPanel;
using ui::AddText;

// Shows the avatar again once the new game's first scene is up (it was hidden while the
// creation screen showed its own model).
engine::Subscription g_arrival;

std::string PointsText(int left) {
    return "剩余点数：" + std::to_string(left);
}

}  // namespace

void ChooseGenderCanvas::Awake() {
    if (!ins) ins = this;
    creation::ResetDiffChoice();
}

void ChooseGenderCanvas::OnDestroy() {
    // Only the registered screen clears `ins`, so destroying a second instance leaves the first
    // one reachable.
    if (ins == this) ins = nullptr;
    // heldCamera_ is set only where Start switched the follow camera off, so a camera this screen
    // never touched is not switched on here.
    if (heldCamera_ && PlayerMove::PlayerIns)
        if (auto* follow = PlayerMove::PlayerIns->gameObject().GetComponent<FollowCamera>())
            follow->SetEnabled(true);
}

void ChooseGenderCanvas::Start() {
    const CreationSo& so = CreationSo::Global();
    // Read before BuildUi, which already prints the full pool in the points text although
    // propertyPoint stays 0 until the rows exist.
    propertyInitialPoint = so.propertyInitialPoint;
    choosedSo = so.choosedSo;
    engine::CameraState cam;
    cam.pos = cameraPos;
    cam.look = cameraLook;
    engine().SetCamera(cam);
    // The model and its PlayerCloth must be known before the boy toggle is switched on below:
    // ChooseBoy does nothing while `player` is null.
    if (engine::GameObject* m = engine().SceneRoot().FindDeep(modelName)) {
        model = m;
        modelBase_ = m->LocalPosition();
        player = m->GetComponent<PlayerCloth>();
    }
    if (!player) engine::Log::Error("InitialCharacter: no model \"" + modelName + "\" to dress");
    // The screen stands in for the main interface and the avatar until the game begins.
    SceneArrival::HideAvatar();
    SceneArrival::CloseInterface();
    // The screen holds its own view of the turntable while it is shown.
    if (PlayerMove::PlayerIns)
        if (auto* follow = PlayerMove::PlayerIns->gameObject().GetComponent<FollowCamera>()) {
            follow->SetEnabled(false);
            heldCamera_ = true;
        }
    BuildUi();
    // The boy is shown until the player picks.
    if (boyToggle) boyToggle->SetIsOn(true);
    StartCoroutine(RowsNextFrame());
}

engine::Co ChooseGenderCanvas::RowsNextFrame() {
    // The property controller finishes starting in the frame the scene opens.
    co_await engine::NextFrame{};
    // The rows come before the pool is filled, because SetPointP also sets the buttons of the rows
    // in allP. propertyPoint starts at 0, so adding the whole pool passes the range check: with 10
    // points, 0 + 10 is still within 0 to 10.
    BuildRows();
    SetPointP(propertyInitialPoint);
    // Set even when BuildRows found no running game; Confirm checks for that case itself.
    rowsReady_ = true;
}

void ChooseGenderCanvas::BuildUi() {
    auto& canvasObj = gameObject().CreateChild(std::string(CreationIds::Canvas));
    canvasObj.AddComponent<engine::Canvas>();
    // A full-screen screen: the clock waits while it is shown.
    canvasObj.AddComponent<TimeStopIcon>();

    auto& left = AddPanel(canvasObj, "Left", "column", "card create-left");
    left.GetComponent<engine::Panel>()->SetAnchor("left");
    AddText(left, "Title", "创建角色", "title");
    AddText(left, "GenderTitle", "性别", "small create-group");
    auto& gender = left.CreateChild("Gender");
    auto& genders = gender.AddComponent<engine::ToggleGroup>();
    genders.SetLayout("row");
    boyToggle = &gender.CreateChild("Boy").AddComponent<engine::Toggle>();
    boyToggle->SetText("男生");
    boyToggle->SetIcon("male");
    girlToggle = &gender.CreateChild("Girl").AddComponent<engine::Toggle>();
    girlToggle->SetText("女生");
    girlToggle->SetIcon("female");
    boyToggle->SetGroup(&genders);
    girlToggle->SetGroup(&genders);
    // The handlers receive the toggle's new state and act only on true, so the toggle that goes
    // off when the other is picked does not dress the model.
    boyToggle->onValueChanged.AddForever([this](bool on) { ChooseBoy(on); });
    girlToggle->onValueChanged.AddForever([this](bool on) { ChooseGirl(on); });

    AddText(left, "DiffTitle", "难度", "small create-group");
    auto& diffs = left.CreateChild("Diffs");
    auto& diffGroup = diffs.AddComponent<engine::ToggleGroup>();
    diffGroup.SetLayout("row");
    // None is on at first (a game nobody chose a difficulty for plays easy); once one is on,
    // one stays on, so the choice always matches what is shown.
    diffGroup.allowSwitchOff = false;
    int i = 0;
    // The position in diffToggles is the number in the widget's name and also the DIFFICULTY index
    // that `create` takes, so reordering DiffTypes changes what both refer to.
    for (int dType : creation::DiffTypes()) {
        auto& t = creation::BuildDiffToggle(diffs, "Diff" + std::to_string(i++), dType);
        t.SetGroup(&diffGroup);
        diffToggles.push_back(&t);
    }

    auto& right = AddPanel(canvasObj, "Right", "column", "card create-right");
    right.GetComponent<engine::Panel>()->SetAnchor("right");
    auto& header = AddPanel(right, "Header", "row", "create-header");
    AddText(header, "Title", "分配属性点", "title");
    restPointP = &AddText(header, "PointsLeft", PointsText(propertyInitialPoint), "create-points");
    rowContainer = &right.CreateChild("Rows");
    auto& rows = rowContainer->AddComponent<engine::ScrollList>();
    rows.SetLayout("grid 2");
    rows.SetStyleClass("create-rows");

    confirmBtn = &left.CreateChild("Confirm").AddComponent<engine::Button>();
    confirmBtn->SetText("开始新生活");
    confirmBtn->SetStyleClass("primary");
    // The result is dropped because a refused click needs no answer here: before the rows are
    // ready it simply changes nothing.
    confirmBtn->onClick.AddForever([this] { (void)Confirm(); });
}

void ChooseGenderCanvas::BuildRows() {
    auto* pc = PropertyController::Property;
    if (!pc || !rowContainer) {
        engine::Log::Error("InitialCharacter: no game runs, so there is nothing to set");
        return;
    }
    // In the controller's order, only the properties offered at creation.
    for (const auto& prop : pc->AllProperty) {
        if (!prop->Record().ifInitialSetting) continue;
        // The object is named by the property's ID, the same key Row() looks up, so widget paths
        // and the NAME of the `create` command agree.
        auto& rowObj = rowContainer->CreateChild(prop->ID());
        rowObj.AddComponent<engine::Panel>().SetLayout("column");
        rowObj.GetComponent<engine::Panel>()->SetStyleClass("create-row");
        auto& row = rowObj.AddComponent<InitialPropertySetting>();
        // The row keeps a plain pointer to a property the controller owns, so it must not be used
        // after that property is gone.
        row.InitialP(prop.get(), this);
        allP.push_back(&row);
    }
}

InitialPropertySetting* ChooseGenderCanvas::Row(std::string_view field) const {
    for (auto* r : allP)
        if (r->p && r->p->ID() == field) return r;
    return nullptr;
}

bool ChooseGenderCanvas::CanSetPointP(int val) const {
    // Added in 64 bits so that an extreme `val` cannot overflow. With 10 points given and 4 left,
    // -5 is refused (-1), +6 is accepted (10) and +7 is refused (11).
    const long long next = static_cast<long long>(propertyPoint) + val;
    return next >= 0 && next <= propertyInitialPoint;
}

bool ChooseGenderCanvas::SetPointP(int val) {
    if (!CanSetPointP(val)) return false;
    propertyPoint += val;
    if (restPointP) restPointP->SetText(PointsText(propertyPoint));
    // Every row is refreshed, not just the one clicked, since a spend in one row can leave too few
    // points for a step in another.
    for (auto* r : allP) r->RefreshButtons(propertyPoint);
    return true;
}

void ChooseGenderCanvas::ChooseBoy(bool ifOn) {
    if (!ifOn || !player) return;
    player->ChooseBoy();
    Dressed();
}

void ChooseGenderCanvas::ChooseGirl(bool ifOn) {
    if (!ifOn || !player) return;
    player->ChooseGirl();
    Dressed();
}

void ChooseGenderCanvas::Dressed() {
    // Dressing turns the model once around, so the new outfit is seen from every side.
    spinLeft_ = CreationSo::Global().dressTurnDegrees;
    ConfirmGender();
}

void ChooseGenderCanvas::ConfirmGender() {
    // Without an authored pose there is no animation and no hop, but the dressing turn set by
    // Dressed still runs.
    if (!model || choosedSo.empty()) return;
    model->SetAnim(choosedSo, 1.0f);
    // The lower limit keeps the timer above zero even for an authored duration of 0, so Update
    // still runs the branch that clears the pose.
    poseLeft_ = std::max(CreationSo::Global().choosedSeconds, 0.001f);
}

void ChooseGenderCanvas::Update(float dt) {
    if (!model) return;
    const CreationSo& so = CreationSo::Global();
    float turn = so.turnDegreesPerSecond * dt;
    if (spinLeft_ > 0.0f) {
        // The dressing turn comes on top of the steady one. With 360 degrees over 1.2 seconds, a
        // frame of 1/60 second adds 5 degrees; the min cuts the last step so that the extra turn
        // ends at exactly the authored angle.
        const float fast = so.dressTurnDegrees / so.dressTurnSeconds * dt;
        const float step = std::min(spinLeft_, fast);
        spinLeft_ -= step;
        turn += step;
    }
    turned_ += turn;
    // The yaw is kept in 0 to 360 while turned_ keeps the unwrapped sum. 350 + 20 becomes 10; fmod
    // keeps the sign, so with a negative turn rate -30 needs the added 360 to become 330.
    yaw_ = std::fmod(yaw_ + turn, 360.0f);
    if (yaw_ < 0.0f) yaw_ += 360.0f;
    model->SetLocalRotation(glm::vec3(0.0f, yaw_, 0.0f));
    if (poseLeft_ > 0.0f) {
        poseLeft_ -= dt;
        // Two little hops while the pose plays, so the choice is seen on the model itself.
        const float t = std::max(poseLeft_, 0.0f) / std::max(so.choosedSeconds, 0.001f);
        // t falls from 1 to 0, and the absolute sine over one full period gives two humps, each
        // 0.12 high, at t = 0.75 and t = 0.25. Once the time is up the hop is exactly 0, which
        // puts the model back on modelBase_.
        const float hop = poseLeft_ > 0.0f ? 0.12f * std::abs(std::sin(t * 6.2831853f)) : 0.0f;
        model->SetLocalPosition(modelBase_ + glm::vec3(0.0f, hop, 0.0f));
        if (poseLeft_ <= 0.0f) model->SetAnim({}, 1.0f);
    }
}

bool ChooseGenderCanvas::Confirm() {
    // Before the rows are ready allP is incomplete and the player has had no chance to spend
    // points. A second run would apply the row steps again.
    if (confirmed_ || !rowsReady_) return false;
    if (!PropertyController::Property) {
        engine::Log::Error("InitialCharacter: no game runs, so nothing can be confirmed");
        return false;
    }
    // Set before any of the steps below, so InProgress() is already false while they run.
    confirmed_ = true;
    if (confirmBtn) confirmBtn->SetInteractable(false);
    // The recorded gender's starting outfit becomes owned and worn (the new-game gifts), and
    // the avatar takes that body and outfit.
    if (GameFlow::newGameHooks) GameFlow::newGameHooks();
    if (PlayerCloth* avatar = PlayerCloth::Avatar()) avatar->MyStart();
    // The rows apply their steps after the new-game hooks and before the difficulty; keep this
    // order, as all three work on the same new game.
    for (auto* r : allP) r->FinalSet();
    creation::ApplyDiff();
    FinishInitialCharacter();
    return true;
}

void ChooseGenderCanvas::FinishInitialCharacter() {
    const std::string scene = SceneController::NewGameScene;
    engine::Engine* e = &engine();
    // Subscribed before the scene change is requested, so the arrival cannot be missed. The
    // handler captures no `this` and the subscription lives at file scope, so neither depends on
    // this screen still existing.
    g_arrival = e->scenes().SceneLoaded().Add([e, scene](const std::string& name) {
        if (name != scene) return;
        if (PlayerMove::PlayerIns) {
            auto& av = PlayerMove::PlayerIns->gameObject();
            // The avatar is placed at its own current position and yaw, so it stays where it is.
            SceneArrival::PlaceAvatar(av.WorldPosition(), av.LocalRotation().y);
        }
        // Drops the subscription after the first match, so a later visit to the same scene does
        // not place the avatar again.
        g_arrival = {};
    });
    // A new game's avatar starts where its first scene puts it, not at an entrance.
    if (!ChangeScene::FinishInitialCharacter(*e))
        engine::Log::Error("InitialCharacter: the new game's first scene could not be opened");
}

// ---- factories ----

void RegisterCreationComponents(engine::ComponentRegistry& registry) {
    registry.Register("ChooseGenderCanvas", [](engine::GameObject& obj, engine::JsonReader& r) {
        auto& c = obj.AddComponent<ChooseGenderCanvas>();
        r.Opt("model", c.modelName);
        auto vec = [&r](const char* key, glm::vec3& out) {
            std::vector<float> v;
            // An absent key keeps the default from the class. A list of any length but three is
            // reported and leaves the default as well.
            if (!r.Opt(key, v)) return;
            if (v.size() == 3)
                out = {v[0], v[1], v[2]};
            else
                r.Fail(key, "must be [x, y, z]");
        };
        vec("cameraPos", c.cameraPos);
        vec("cameraLook", c.cameraLook);
    });
}

// ---- console ----

namespace {

using engine::ConsoleResult;

constexpr float kFrame = 1.0f / 60.0f;
// 1800 frames of 1/60 second, so each wait below gives up after 30 simulated seconds.
constexpr int kMaxFrames = 60 * 30;

void Frames(engine::Engine& e, int n) {
    for (int i = 0; i < n && !e.QuitRequested(); ++i) e.Step(kFrame);
}

bool ParseInt(std::string_view s, int& out) {
    // from_chars takes a minus sign but not a plus, so "+3" is read as "3". The whole text must be
    // used: "3x" and an empty string fail, as does a number too large for int.
    if (!s.empty() && s.front() == '+') s.remove_prefix(1);
    auto [ptr, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
    return ec == std::errc() && ptr == s.data() + s.size();
}

}  // namespace

void RegisterCreationCommands(engine::ConsoleCommands& console, engine::Engine& e) {
    console.Register(
        "create", "create boy|girl DIFFICULTY [NAME=STEPS...]",
        [&e](const std::vector<std::string>& args) {
            const char* usage = "usage: create boy|girl DIFFICULTY [NAME=STEPS...]";
            if (args.size() < 2) return ConsoleResult::Error(usage);
            if (args[0] != "boy" && args[0] != "girl")
                return ConsoleResult::Error("the gender is boy or girl, not \"" + args[0] + "\"");
            int diff = 0;
            if (!ParseInt(args[1], diff))
                return ConsoleResult::Error("DIFFICULTY is a toggle's index, not \"" + args[1] +
                                            "\"");
            struct Taps {
                std::string field;
                int steps;
            };
            // All arguments are parsed before a running game is ended, so a malformed command
            // costs nothing.
            std::vector<Taps> taps;
            for (std::size_t i = 2; i < args.size(); ++i) {
                const auto eq = args[i].find('=');
                int steps = 0;
                if (eq == std::string::npos || eq == 0 ||
                    !ParseInt(std::string_view(args[i]).substr(eq + 1), steps))
                    return ConsoleResult::Error("\"" + args[i] + "\" is not NAME=STEPS");
                taps.push_back({args[i].substr(0, eq), steps});
            }
            if (!ChooseGenderCanvas::ins) {
                // As from the start page: the game on now ends, a new slot's screen opens.
                if (GameFlow::gameRunning && GameFlow::gameRunning() && GameFlow::endGame)
                    GameFlow::endGame();
                if (!ChangeScene::NewGame(e))
                    return ConsoleResult::Error("the creation screen could not be opened");
            }
            // A screen opened just now has no rows yet, so frames are stepped until RowsReady().
            for (int i = 0; i < kMaxFrames &&
                            !(ChooseGenderCanvas::ins && ChooseGenderCanvas::ins->RowsReady());
                 ++i)
                Frames(e, 1);
            ChooseGenderCanvas* c = ChooseGenderCanvas::ins;
            if (!c || !c->RowsReady())
                return ConsoleResult::Error("the creation screen did not come up");
            if (c->Confirmed()) return ConsoleResult::Error("this character is already confirmed");
            // Checked only now because the number of toggles is known only once the screen is
            // built.
            if (diff < 0 || diff >= static_cast<int>(c->diffToggles.size()))
                return ConsoleResult::Error("DIFFICULTY is 0 to " +
                                            std::to_string(c->diffToggles.size() - 1));
            // Every row is checked before the first tap, so a mistyped name changes nothing.
            for (const auto& t : taps)
                if (!c->Row(t.field))
                    return ConsoleResult::Error("no point row \"" + t.field + "\"");
            (args[0] == "girl" ? c->girlToggle : c->boyToggle)->SetIsOn(true);
            c->diffToggles[static_cast<std::size_t>(diff)]->SetIsOn(true);
            Frames(e, 1);
            for (const auto& t : taps) {
                InitialPropertySetting* row = c->Row(t.field);
                // The sign picks the button, not whether the step is good for the character: where
                // lower is better, negative steps are the ones that spend points.
                engine::Button* btn = t.steps >= 0 ? row->addBtn : row->minusBtn;
                for (int n = 0; n < std::abs(t.steps); ++n) {
                    // Each successful tap refreshes the buttons, so the next one meets the current
                    // rules. If the third tap is refused, n is 2, and the taps already made stay
                    // in place.
                    if (!btn->Click())
                        return ConsoleResult::Error(
                            t.field + ": the " + (t.steps >= 0 ? "+" : "-") +
                            " button is disabled after " + std::to_string(n) + " taps (" +
                            std::to_string(c->propertyPoint) + " points left)");
                }
            }
            Frames(e, 1);
            // Both are checked: the click may go through while Confirm itself refuses, for example
            // when no game runs.
            if (!c->confirmBtn->Click() || !c->Confirmed())
                return ConsoleResult::Error("the character could not be confirmed");
            const std::string slot = KvsOperation::CurrentSaveKey;
            std::string scene;
            // `c` is not used from here on, because confirming has started the change to another
            // scene.
            for (int i = 0; i < kMaxFrames; ++i) {
                Frames(e, 1);
                if (!MySceneLoader::Busy() && TheScene::ins && TheScene::ins->Started()) {
                    scene = e.scenes().CurrentName();
                    break;
                }
            }
            if (scene.empty()) return ConsoleResult::Error("the new game's first scene never came");
            return ConsoleResult::Answer(engine::Json{{"slot", slot}, {"scene", scene}});
        });
}

}  // namespace lifesim
