// Script-console commands of the scenes: doors, goto, taxi. Each acts as the player does — the
// avatar stands at the door and taps its tip; the taxi panel's row is tapped and confirmed — and
// runs the loading scene to its end.
#include "scenes/ScenesConsole.h"

#include <functional>

#include "behaviours/BehaviorGo.h"
#include "behaviours/BehaviourConsole.h"
#include "engine/Console.h"
#include "engine/ConsoleDrive.h"
#include "engine/Engine.h"
#include "engine/Scenes.h"
#include "engine/Ui.h"
#include "scenes/PublicTransit.h"
#include "scenes/TheScene.h"
#include "ui/GlobalConfirmCanvas.h"
#include "ui/UiKit.h"
#include "ui/WarningController.h"
#include "world/PlayerAvatar.h"

namespace lifesim {

using engine::ConsoleResult;
using engine::Json;

namespace {

// A change takes at least two seconds of bar; far more than that means it is stuck.
constexpr int kMaxChangeFrames = 60 * 30;

using engine::drive::Frames;

// Walks the tree depth first and takes an object's own scene changes before its children's. An
// inactive object hides its whole subtree, while a disabled ChangeScene is passed over alone and
// the objects below it are still searched.
void Collect(engine::GameObject& obj, std::vector<ChangeScene*>& out) {
    if (!obj.ActiveInHierarchy()) return;
    for (auto& c : obj.Components())
        if (auto* ch = dynamic_cast<ChangeScene*>(c.get()); ch && ch->Enabled()) out.push_back(ch);
    for (auto& k : obj.Children()) Collect(*k, out);
}

std::string LastWarning() {
    // Reads the list from its back and stops at the first Warn entry, so messages of other styles
    // after the warning do not hide it. With no warning in the list the text is empty.
    auto recent = WarningController::Recent();
    for (auto it = recent.rbegin(); it != recent.rend(); ++it)
        if (it->style == MessageStyle::Warn) return it->text;
    return {};
}

// The words of a refusal: the place's own reason when it has one, else the warning shown.
std::string RefusalText(const SceneSoData* target) {
    // The reason is worked out at the moment of asking, so it must be read before more frames move
    // the clock. A target without a record has no rules of its own, and then the warning is all
    // there is to report.
    if (target)
        if (auto why = target->Refusal()) return *why;
    return LastWarning();
}

// Runs frames until the change to `scene` starts (a taxi leaves a second after it is paid) and
// until that scene is up; false when it never came.
bool RunChange(engine::Engine& e, const std::string& scene) {
    // This wait and the next have separate limits of 1800 frames, so a stuck change gives up after
    // 3600 at the latest. When the change is already pending, as after a door, no frame is spent
    // here.
    for (int i = 0; i < kMaxChangeFrames && !MySceneLoader::Busy(); ++i) Frames(e, 1);
    for (int i = 0; i < kMaxChangeFrames; ++i) {
        // An idle loader alone does not prove arrival: a destination that could not be opened
        // sends the player back to the scene they left, which ends just as quietly. Hence the name
        // is compared too, and Started() makes sure the avatar has been placed before the command
        // answers.
        Frames(e, 1);
        if (!MySceneLoader::Busy() && TheScene::ins && TheScene::ins->Started() &&
            e.scenes().CurrentName() == scene)
            return true;
    }
    return false;
}

using engine::drive::Tap;

ChangeScene* NearestDoor(engine::Engine& e, const glm::vec3& at) {
    ChangeScene* best = nullptr;
    // The 0 is never compared with a distance, because the first door is taken whatever its
    // distance. After that a door must be strictly nearer, so on a tie the earlier one in tree
    // order stays. Without doors the result is null.
    float bestD = 0;
    for (ChangeScene* c : SceneDoors(e)) {
        const float d = glm::length(c->gameObject().WorldPosition() - at);
        if (!best || d < bestD) {
            best = c;
            bestD = d;
        }
    }
    return best;
}

// Finds the door, puts the avatar beside it and taps the way through. The checks that need no
// movement come first. Once the avatar has been moved, the paths on which no change starts put it
// back, so a refused goto leaves it where it stood.
ConsoleResult Goto(engine::Engine& e, const std::string& name) {
    // With an older change pending, LoadTransation would turn the tap down, yet the Busy() test
    // after the tap would take that older change for this one.
    if (MySceneLoader::Busy()) return ConsoleResult::Error("a scene change is underway");
    if (!TheScene::ins) return ConsoleResult::Error("this scene has no doors");
    ChangeScene* door = nullptr;
    // The loop does not stop at a match, so of two doors with the same object name the later in
    // tree order is used.
    for (ChangeScene* c : SceneDoors(e))
        if (c->gameObject().Name() == name) door = c;
    if (!door) {
        // An entrance's name: the door beside it.
        for (auto it = PostionForEntrance::AllPositionInScene.rbegin();
             !door && it != PostionForEntrance::AllPositionInScene.rend(); ++it)
            if ((*it)->PostionStr == name)
                door = NearestDoor(e, (*it)->gameObject().WorldPosition());
    }
    if (!door) return ConsoleResult::Error("no door or entrance \"" + name + "\" in this scene");
    auto* tip = door->gameObject().GetComponent<GOWithTip>();
    // A scene loaded by the line before has not run its first frame: its tips come with it.
    for (int i = 0; i < 3 && tip && !tip->tip(); ++i) Frames(e, 1);
    if (!tip || !tip->tip()) return ConsoleResult::Error("\"" + name + "\" has no tip to tap");
    PlayerMove* avatar = PlayerMove::PlayerIns;
    if (!avatar) return ConsoleResult::Error("there is no avatar");
    const glm::vec3 fromPos = avatar->gameObject().WorldPosition();
    const float fromYaw = avatar->gameObject().LocalRotation().y;
    // Used only while the present scene stays up. Once a change is underway, the next scene's
    // start decides where the avatar stands.
    auto goBack = [&] {
        avatar->Teleport(fromPos, fromYaw);
        Frames(e, 2);
    };
    // The door's own object name is passed, not `name`, which may have been an entrance's.
    if (std::string problem = PutAvatarNear(e, door->gameObject().Name()); !problem.empty()) {
        goBack();
        return ConsoleResult::Error(problem);
    }
    std::size_t index = 0;
    bool found = false;
    // A prefix test picks the button: "Door" or "DoorIn" would match, "BackDoor" would not. The
    // first match counts, and its index is kept for the tap.
    const auto& buttons = tip->tip()->Children();
    for (std::size_t i = 0; i < buttons.size() && !found; ++i)
        if (buttons[i]->Name().rfind("Door", 0) == 0) {
            index = i;
            found = true;
        }
    if (!found) {
        goBack();
        return ConsoleResult::Error("\"" + name + "\" offers no way through");
    }
    // The door goes with its scene.
    const std::string target = door->Destination();
    Tap(e, buttons[index]->GetComponent<engine::Widget>()->Id());
    // ChangeScene::Load marks the change as pending before any flash delay, so an idle loader here
    // means that the door refused.
    if (!MySceneLoader::Busy()) {
        const std::string text = RefusalText(door->nextScenedata);
        goBack();
        return ConsoleResult::Answer(Json{{"refused", text}});
    }
    if (!RunChange(e, target)) return ConsoleResult::Error("the scene change did not finish");
    return ConsoleResult::Answer(Json{{"scene", e.scenes().CurrentName()},
                                      {"entrance", PostionForEntrance::postionStrGlobal}});
}

// Books the ride through the panel and learns from the Departed event whether it was really taken.
// Two answers are no error: a refusal with its words, and an arrival with fare and minutes.
ConsoleResult Taxi(engine::Engine& e, const std::string& scene) {
    if (MySceneLoader::Busy()) return ConsoleResult::Error("a scene change is underway");
    const SceneSoData* here = TheScene::ins ? TheScene::ins->data : nullptr;
    if (!here) return ConsoleResult::Error("this scene has no taxi");
    // Checked apart from the route, so that a mistyped scene name gets a different message from a
    // known scene no taxi goes to.
    if (!FindSceneRecord(scene)) return ConsoleResult::Error("no scene \"" + scene + "\"");
    if (!here->RouteTo(scene))
        return ConsoleResult::Error("no taxi route from " + here->sceneName + " to " + scene);
    PublicTransitCanvas* panel = PublicTransitCanvas::ins;
    if (!panel) return ConsoleResult::Error("no game is running");
    PublicTransitController::Open();
    Frames(e, 2);
    PublicTransitRow* row = nullptr;
    // Inactive rows are skipped, since only a row that is showing can be tapped.
    for (PublicTransitRow* r : panel->rows)
        if (r->gameObject().ActiveSelf() && r->target && r->target->sceneName == scene) row = r;
    if (!row || !row->button) {
        panel->Close();
        return ConsoleResult::Error("the taxi panel has no row for " + scene);
    }
    // A fare of -1 stands for "not departed", so a free ride with fare 0 still counts as taken.
    // The handler writes to these locals by reference; `sub` is declared after them and is
    // therefore destroyed before them.
    int fare = -1, minutes = 0;
    auto sub = panel->Departed.Add([&](const PublicTransitRow& r) {
        fare = r.GetPriceByTime();
        minutes = r.route.minute;
    });
    // The fare shown when the row is tapped is the one paid.
    const int shownFare = row->GetPriceByTime();
    Tap(e, row->button->Id());
    // A tap that is turned down at once may open no confirmation. Then nothing is confirmed, fare
    // stays -1 and the refusal is answered below.
    if (GlobalConfirmCanvas::ins && GlobalConfirmCanvas::ins->IsOpen())
        Tap(e, std::string(UiKitIds::ConfirmBtn));
    if (fare < 0) {
        const std::string text = RefusalText(row->target);
        panel->Close();
        Frames(e, 1);
        return ConsoleResult::Answer(Json{{"refused", text}});
    }
    if (!RunChange(e, scene)) return ConsoleResult::Error("the ride did not arrive");
    return ConsoleResult::Answer(
        Json{{"scene", e.scenes().CurrentName()}, {"fare", shownFare}, {"minutes", minutes}});
}

}  // namespace

engine::ConsoleResult GotoThroughDoor(engine::Engine& engine, const std::string& entrance) {
    return Goto(engine, entrance);
}

// The list is built anew on each call. Its pointers are good only while the scene stays loaded, so
// callers must not keep them across a change.
std::vector<ChangeScene*> SceneDoors(engine::Engine& engine) {
    std::vector<ChangeScene*> out;
    Collect(engine.SceneRoot(), out);
    return out;
}

// The handlers hold the engine by reference, so it must outlive the registered commands. Argument
// counts are checked here, before Goto or Taxi can touch the game.
void RegisterScenesConsole(engine::ConsoleCommands& c, engine::Engine& e) {
    c.Register("doors", "doors", [&e](const std::vector<std::string>& a) {
        if (!a.empty()) return ConsoleResult::Error("doors takes no arguments");
        Json list = Json::array();
        for (ChangeScene* d : SceneDoors(e)) {
            const SceneSoData* target = d->nextScenedata;
            // A door counts as closed when its target refuses entry for rain or hours. A target
            // without a record has no such rules and is listed as open.
            list.push_back({{"name", d->gameObject().Name()},
                            {"target", d->Destination()},
                            {"open", !(target && target->Refusal())}});
        }
        return ConsoleResult::Answer(Json{{"doors", list}});
    });
    c.Register("goto", "goto ENTRANCE", [&e](const std::vector<std::string>& a) {
        if (a.size() != 1) return ConsoleResult::Error("usage: goto ENTRANCE");
        return Goto(e, a[0]);
    });
    c.Register("taxi", "taxi SCENE", [&e](const std::vector<std::string>& a) {
        if (a.size() != 1) return ConsoleResult::Error("usage: taxi SCENE");
        return Taxi(e, a[0]);
    });
}

}  // namespace lifesim
