// Script-console commands of the courier job. Each acts as the player does: the phone button,
// the app's icon and its buttons are tapped; the avatar walks through doors and into markers.
#include <cmath>

#include "core/PropertyController.h"
#include "engine/Console.h"
#include "engine/ConsoleDrive.h"
#include "engine/Engine.h"
#include "engine/Physics.h"
#include "phone/PhoneCanvas.h"
#include "scenes/ScenesConsole.h"
#include "scenes/TheScene.h"
#include "takeout/TakeoutCanvas.h"
#include "takeout/TakeoutController.h"
#include "ui/WarningController.h"
#include "world/PlayerAvatar.h"

namespace lifesim {

using engine::ConsoleResult;
using engine::Json;
using engine::drive::Frames;
using engine::drive::Tap;

namespace {

// Registers the script-console commands that drive the courier job through the same buttons and
// markers a player uses. The commands check their arguments and that a controller exists, open the
// app when buttons are needed, and afterwards read the controller's state to learn what happened.
// A refusal by the game comes back as an answer with a "refused" field, while bad usage or an
// unmet condition comes back as an error. takeout.goto changes the scene if needed and walks the
// avatar into the order's marker, so the marker's trigger advances the order and not the command.
const char* TakeoutStatusName(TakeoutOrder::Status s) {
    switch (s) {
        case TakeoutOrder::Status::noget:
            return "noget";
        case TakeoutOrder::Status::getGood:
            return "getGood";
        case TakeoutOrder::Status::deliverGood:
            return "deliverGood";
    }
    return "noget";
}

// Needs a live controller, which the commands establish with need() first. Numbers start at 1 and
// follow save.orders, so n is what takeout.accept expects, and it shifts down when an earlier
// order is removed. A place that could not be resolved shows as an empty text.
Json TakeoutState() {
    const TakeoutController& c = *TakeoutController::ins;
    Json orders = Json::array();
    int n = 1;
    for (const auto& o : c.save.orders) {
        orders.push_back(
            {{"n", n++},
             {"status", TakeoutStatusName(o->status)},
             {"stall", o->GetGetInfo() ? o->GetGetInfo()->fullName : ""},
             {"stallScene", o->GetGetInfo() ? o->GetGetInfo()->inWhichScene : ""},
             {"customer", o->GetDeliverInfo() ? o->GetDeliverInfo()->fullName : ""},
             {"customerScene", o->GetDeliverInfo() ? o->GetDeliverInfo()->inWhichScene : ""},
             {"acceptLeft", o->GetOrderTimer},
             {"deliveryLeft", o->DeliveryOrderTimer},
             {"price", o->orderPrice}});
    }
    return Json{{"registered", TakeoutController::Registered()},
                {"deposit", c.so ? c.so->registerPrice : 0},
                {"completed", c.save.completeOrderCount},
                {"needed", c.so ? c.so->orderCountExitReg : 0},
                {"orders", orders}};
}

// Searches from the back of the list and skips entries of other styles. Accepting and collecting
// an order report through Info, so they do not hide an earlier Warn; an empty text means the list
// holds none.
std::string TakeoutLastWarning() {
    auto recent = WarningController::Recent();
    for (auto it = recent.rbegin(); it != recent.rend(); ++it)
        if (it->style == MessageStyle::Warn) return it->text;
    return {};
}

// Opens the app the way a player does: the phone button, then the app's icon; waits for its rows.
std::string TakeoutOpenApp(engine::Engine& e) {
    // Each failure returns its own text and success returns an empty one, so callers test the
    // result with empty().
    if (!e.FindWidget(PhoneIds::HudButton)) return "the phone is not on the screen";
    Tap(e, std::string(PhoneIds::HudButton));
    if (!PhoneCanvas::ins || !PhoneCanvas::ins->IsOpen()) return "the phone did not open";
    const auto& apps = PhoneCanvas::Apps();
    // Icons are matched to the app list by index, so the loop stops at the shorter of the two.
    for (std::size_t i = 0; i < apps.size() && i < PhoneCanvas::ins->appButtons.size(); ++i)
        if (apps[i].id == TakeoutIds::AppId) Tap(e, PhoneCanvas::ins->appButtons[i]->Id());
    // The canvas may need some frames after the tap before it is ready. Five is the limit, and a
    // canvas that does not exist ends the wait at once.
    for (int i = 0; i < 5 && TakeoutCanvas::ins && !TakeoutCanvas::ins->Ready(); ++i) Frames(e, 1);
    if (!TakeoutCanvas::ins || !TakeoutCanvas::ins->IsOpen()) return "the courier app did not open";
    return {};
}

// Looks at direct children of the scene root, because that is where TakeoutSpawn builds its
// markers. The order is compared by address through the marker's weak pointer, so a marker whose
// order is gone does not match.
engine::GameObject* TakeoutMarkerFor(engine::Engine& e, const TakeoutOrder& o,
                                     TakeoutMarker::Kind k) {
    for (auto& child : e.SceneRoot().Children())
        if (auto* m = child->GetComponent<TakeoutMarker>())
            if (m->kind == k && !child->IsDestroyed() && m->order.lock().get() == &o)
                return child.get();
    return nullptr;
}

// Stands the avatar a few steps from the marker and walks it in, trying each side in turn.
bool TakeoutWalkInto(engine::Engine& e, TakeoutOrder& o, TakeoutMarker::Kind k,
                     TakeoutOrder::Status before) {
    engine::GameObject* marker = TakeoutMarkerFor(e, o, k);
    PlayerMove* avatar = PlayerMove::PlayerIns;
    if (!marker || !avatar) return false;
    const glm::vec3 at = marker->WorldPosition();
    auto* body = avatar->gameObject().GetComponent<engine::CharacterController>();
    const glm::vec3 sides[] = {{0, 0, 3}, {0, 0, -3}, {3, 0, 0}, {-3, 0, 0}};
    // Delivery takes the order out of the controller's list, so progress is watched through a weak
    // pointer. An order that is gone, deleted or no longer in status `before` counts as a finished
    // walk.
    std::weak_ptr<TakeoutOrder> keep = o.shared_from_this();
    for (const glm::vec3& side : sides) {
        const glm::vec3 start = at + side + glm::vec3(0, 0.1f, 0);
        // The yaw turns the avatar towards the marker: the offset is negated and radians become
        // degrees. From side {3, 0, 0} the result is about -90 degrees.
        avatar->Teleport(start, std::atan2(-side.x, -side.z) * 57.29578f);
        Frames(e, 2);
        // Sixty steps of at most 4/60 cover 4 units, enough for the start distance of 3, which
        // takes about 45 steps on open ground. A blocked avatar uses up its steps and the next
        // side is tried.
        for (int f = 0; f < 60; ++f) {
            auto alive = keep.lock();
            if (!alive || alive->Deleted() || alive->status != before) return true;
            glm::vec3 to = at - avatar->gameObject().WorldPosition();
            to.y = 0;
            const float len = std::sqrt(to.x * to.x + to.z * to.z);
            // Close enough counts as arrived; leaving here also keeps the division by len away
            // from zero.
            if (len < 0.05f) break;
            // The minimum shortens the last step, so the avatar does not run past the centre.
            const glm::vec3 step = to / len * std::min(len, 4.0f / 60.0f);
            if (body)
                body->Move(step);
            else
                avatar->gameObject().SetWorldPosition(avatar->gameObject().WorldPosition() + step);
            Frames(e, 1);
        }
        // The last frame of the walk may have fired the trigger after the loop's own check, so the
        // order is tested once more before the avatar is moved to another side.
        auto alive = keep.lock();
        if (!alive || alive->Deleted() || alive->status != before) return true;
    }
    // Nothing open around it (a pavilion over water, say): stand in the area itself, as `goto`
    // stands the avatar in a door's area.
    avatar->Teleport(at + glm::vec3(0, 0.1f, 0), avatar->gameObject().LocalRotation().y);
    for (int f = 0; f < 10; ++f) {
        auto alive = keep.lock();
        if (!alive || alive->Deleted() || alive->status != before) return true;
        Frames(e, 1);
    }
    // Covers the tenth frame, which runs after the last check inside the loop.
    auto alive = keep.lock();
    return !alive || alive->Deleted() || alive->status != before;
}

ConsoleResult TakeoutGoto(engine::Engine& e, const std::string& which) {
    if (which != "pickup" && which != "customer")
        return ConsoleResult::Error("usage: takeout.goto pickup|customer");
    const bool pick = which == "pickup";
    // A pick-up needs an order that is accepted but not collected, a customer visit one that is
    // collected. With several candidates the earliest in the list is used.
    const auto want = pick ? TakeoutOrder::Status::getGood : TakeoutOrder::Status::deliverGood;
    // Holding a shared pointer keeps the order readable after delivery has removed it from the
    // list; lastTip and status are read from it at the end.
    std::shared_ptr<TakeoutOrder> order;
    for (const auto& o : TakeoutController::ins->save.orders)
        if (o->status == want) {
            order = o;
            break;
        }
    if (!order)
        return ConsoleResult::Error(pick ? "no accepted order waits for its pick-up"
                                         : "no collected order waits for its customer");
    const DeliverPostionInfo* place = pick ? order->GetGetInfo() : order->GetDeliverInfo();
    if (!place) return ConsoleResult::Error("the order has no place");
    const std::string here = e.scenes().CurrentName();
    if (here != place->inWhichScene) {
        std::string door;
        ChangeScene* change = nullptr;
        // There is no break, so among several doors to the scene the last one is used, and the
        // name and the component stay a matching pair.
        for (ChangeScene* c : SceneDoors(e))
            if (c->Destination() == place->inWhichScene) {
                door = c->gameObject().Name();
                change = c;
            }
        if (door.empty())
            return ConsoleResult::Error("no door of " + here + " leads to " + place->inWhichScene);
        ConsoleResult went = GotoThroughDoor(e, door);
        if (went.error.find("has no tip") != std::string::npos && change) {
            // A game loaded into a scene already open has no door tips yet: the door's own
            // change, as its tip would make it, through the loading scene.
            if (!change->LoadTransation())
                return ConsoleResult::Answer(Json{{"refused", TakeoutLastWarning()}});
            // Waits at most 1800 frames. The scene's name alone is not enough: the loader must be
            // idle and the scene started before the marker is looked for.
            for (int i = 0; i < 60 * 30; ++i) {
                Frames(e, 1);
                if (!MySceneLoader::Busy() && TheScene::ins && TheScene::ins->Started() &&
                    e.scenes().CurrentName() == place->inWhichScene)
                    break;
            }
            if (e.scenes().CurrentName() != place->inWhichScene)
                return ConsoleResult::Error("the scene change did not finish");
            went = ConsoleResult::Answer(Json{{"scene", place->inWhichScene}});
        }
        if (!went.error.empty()) return went;
        // A refusal travels as an answer and not as an error, so it needs its own check; without
        // it the search for the marker would go on in the wrong scene.
        if (went.answer && went.answer->contains("refused")) return went;
        Frames(e, 2);
    }
    if (!TakeoutMarkerFor(e, *order,
                          pick ? TakeoutMarker::Kind::pickup : TakeoutMarker::Kind::dropoff))
        return ConsoleResult::Error("there is no marker at " + place->fullName);
    // Read before the walk, because Delivered pays from inside the trigger. With 100 before and
    // 130 after, "paid" is 30, price and tip together.
    const int moneyBefore = PropertyController::FinalValue(&PropertyController::Money);
    if (!TakeoutWalkInto(e, *order,
                         pick ? TakeoutMarker::Kind::pickup : TakeoutMarker::Kind::dropoff, want))
        return ConsoleResult::Error("the avatar could not step into the marker at " +
                                    place->fullName);
    Json j{{"scene", e.scenes().CurrentName()}, {"place", place->fullName}};
    if (pick) {
        j["status"] = TakeoutStatusName(order->status);
    } else {
        j["delivered"] = true;
        j["paid"] = PropertyController::FinalValue(&PropertyController::Money) - moneyBefore;
        j["tip"] = order->lastTip;
        // Delivered shows its receipt through Warn, which is why the last warning is the message
        // to return.
        j["message"] = TakeoutLastWarning();
    }
    return ConsoleResult::Answer(j);
}

}  // namespace

// The handlers hold the engine by reference, so it must outlive the registered commands. The need
// check runs at call time, since a game may start or end after registration.
void RegisterTakeoutConsole(engine::ConsoleCommands& c, engine::Engine& e) {
    auto need = [] { return TakeoutController::ins != nullptr; };
    c.Register("takeout", "takeout", [need](const std::vector<std::string>& a) {
        if (!a.empty()) return ConsoleResult::Error("takeout takes no arguments");
        if (!need()) return ConsoleResult::Error("no game is running");
        return ConsoleResult::Answer(TakeoutState());
    });
    c.Register("takeout.register", "takeout.register",
               [&e, need](const std::vector<std::string>& a) {
                   if (!a.empty())
                       return ConsoleResult::Error("takeout.register takes no arguments");
                   if (!need()) return ConsoleResult::Error("no game is running");
                   if (TakeoutController::Registered())
                       return ConsoleResult::Error("already registered");
                   if (std::string p = TakeoutOpenApp(e); !p.empty())
                       return ConsoleResult::Error(p);
                   Tap(e, TakeoutCanvas::ins->registerBtn->Id());
                   // The tap gives no result, so the registration state tells whether it was
                   // accepted. A refusal passes on the last warning as its reason and closes the
                   // app; success leaves the app open.
                   if (!TakeoutController::Registered()) {
                       const std::string why = TakeoutLastWarning();
                       TakeoutCanvas::ins->Close();
                       return ConsoleResult::Answer(Json{{"refused", why}});
                   }
                   return ConsoleResult::Answer(TakeoutState());
               });
    c.Register("takeout.accept", "takeout.accept N", [&e, need](const std::vector<std::string>& a) {
        if (a.size() != 1) return ConsoleResult::Error("usage: takeout.accept N");
        if (!need()) return ConsoleResult::Error("no game is running");
        int n = 0;
        try {
            std::size_t used = 0;
            n = std::stoi(a[0], &used);
            // stoi stops at the first character that is not part of the number, so "3x" would pass
            // as 3; comparing the used length turns it into 0, which the range check refuses. Text
            // without a number and values too large for int throw and end the same way.
            if (used != a[0].size()) n = 0;
        } catch (...) {
            n = 0;
        }
        const auto& orders = TakeoutController::ins->save.orders;
        if (n < 1 || n > static_cast<int>(orders.size()))
            return ConsoleResult::Error("N must be an order's number from 1 to " +
                                        std::to_string(orders.size()));
        TakeoutOrder* o = orders[static_cast<std::size_t>(n - 1)].get();
        if (o->status != TakeoutOrder::Status::noget)
            return ConsoleResult::Error("order " + a[0] + " is already accepted");
        if (std::string p = TakeoutOpenApp(e); !p.empty()) return ConsoleResult::Error(p);
        // The row is found by the order's address and not by N, because opening the app runs
        // frames and the list may have shifted meanwhile.
        TakeoutOrderRow* row = TakeoutCanvas::ins->RowOf(o);
        if (!row) return ConsoleResult::Error("the app shows no row for order " + a[0]);
        Tap(e, row->takeBtn->Id());
        Json j = TakeoutState();
        j["accepted"] = n;
        return ConsoleResult::Answer(j);
    });
    c.Register("takeout.goto", "takeout.goto pickup|customer",
               [&e, need](const std::vector<std::string>& a) {
                   if (a.size() != 1)
                       return ConsoleResult::Error("usage: takeout.goto pickup|customer");
                   if (!need()) return ConsoleResult::Error("no game is running");
                   return TakeoutGoto(e, a[0]);
               });
    c.Register("takeout.quit", "takeout.quit", [&e, need](const std::vector<std::string>& a) {
        if (!a.empty()) return ConsoleResult::Error("takeout.quit takes no arguments");
        if (!need()) return ConsoleResult::Error("no game is running");
        if (!TakeoutController::Registered()) return ConsoleResult::Error("not registered");
        if (std::string p = TakeoutOpenApp(e); !p.empty()) return ConsoleResult::Error(p);
        Tap(e, TakeoutCanvas::ins->exitBtn->Id());
        // The confirm button's state decides whether quitting is allowed. When it is disabled, the
        // panel's own text is returned as the reason, copied before the app is closed.
        if (!TakeoutCanvas::ins->quitConfirm->Interactable()) {
            const std::string count = TakeoutCanvas::ins->quitText->Text();
            TakeoutCanvas::ins->Close();
            return ConsoleResult::Answer(Json{{"refused", count}});
        }
        Tap(e, TakeoutCanvas::ins->quitConfirm->Id());
        Json j = TakeoutState();
        TakeoutCanvas::ins->Close();
        return ConsoleResult::Answer(j);
    });
}

}  // namespace lifesim
