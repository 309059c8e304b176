// The courier job at run time and its save file.
#include "takeout/TakeoutController.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <unordered_map>

#include "core/GameTime.h"
#include "core/MyMath.h"
#include "core/PropertyController.h"
#include "core/TickOrder.h"
#include "engine/Engine.h"
#include "engine/Kvs.h"
#include "engine/Log.h"
#include "engine/Physics.h"
#include "engine/Random.h"
#include "engine/Scenes.h"
#include "engine/Subsystem.h"
#include "save/KvsOperation.h"
#include "scenes/ScenesConsole.h"
#include "scenes/TheScene.h"
#include "ui/WarningController.h"
#include "world/PlayerAvatar.h"

namespace lifesim {

// Runs the courier job: creates orders by chance in city scenes, counts them down, pays or fines,
// and loads and saves them. The clock calls OnMinute, which may add an order and then raises
// MinuteEvent, where each order listens with one countdown at a time. An order goes from noget to
// getGood by Take, to deliverGood at the pickup marker, and is deleted on delivery or time-out.
// The controller's list owns the orders, while markers hold weak pointers and are made again when
// a scene awakes. Create must come before LoadFromSlot, and the registration state must be set
// before generation is started or stopped.
TakeoutController* TakeoutController::ins = nullptr;

namespace {

// The slot's save file kept in memory between load and save. Destroy drops it, so that the next
// game does not see the last one's data.
std::unique_ptr<engine::KvsFile> g_takeoutFile;

// Prefers the record the controller took at load and falls back to the global one, so orders can
// resolve their places without a controller. The result can still be null, and callers check it.
const TakeoutControllerSo* TakeoutSo() {
    return TakeoutController::ins && TakeoutController::ins->so ? TakeoutController::ins->so
                                                                : TakeoutControllerSo::ins;
}

// The member pointer lets money and popularity share one path. The amount arrives as 64 bits and
// is clamped, so a price plus a tip cannot overflow int on the way.
void TakeoutAdd(lifesim::Property* PropertyController::*field, long long delta) {
    if (!PropertyController::Property) return;
    if (lifesim::Property* p = PropertyController::Property->*field)
        p->SetBasicValue(ClampToInt(delta));
}

std::string TakeoutFormat(lifesim::Property* PropertyController::*field, int value) {
    const lifesim::Property* p =
        PropertyController::Property ? PropertyController::Property->*field : nullptr;
    return PropertyController::Format(p, value);
}

// The keys must match those read by TakeoutOrderFrom. Places are stored by ID and looked up again
// after loading; the last tip and the subscriptions are not saved.
engine::Json TakeoutOrderJson(const TakeoutOrder& o) {
    return engine::Json{{"DeliverPostionInfoID", o.DeliverPostionInfoID},
                        {"StallPostionInfoID", o.StallPostionInfoID},
                        {"GetOrderTimer", o.GetOrderTimer},
                        {"DeliveryOrderTimer", o.DeliveryOrderTimer},
                        {"orderPrice", o.orderPrice},
                        {"status", static_cast<int>(o.status)}};
}

// Reads through 64 bits so that a value such as 3000000000 is reported as out of range and not
// wrapped into an int. On failure `problem` says why and `out` keeps its value. The comma
// expressions set the text and then return false.
bool TakeoutInt(const engine::Json& j, const char* key, int& out, std::string& problem) {
    auto it = j.find(key);
    if (it == j.end() || !it->is_number_integer())
        return problem = std::string(key) + " is not a whole number", false;
    const long long v = it->get<long long>();
    if (v < INT_MIN || v > INT_MAX) return problem = std::string(key) + " is out of range", false;
    out = static_cast<int>(v);
    return true;
}

// On failure the order may be partly filled, so the caller must drop it, as TakeoutRead does.
bool TakeoutOrderFrom(const engine::Json& j, TakeoutOrder& o, std::string& problem) {
    if (!j.is_object()) return problem = "is not an order record", false;
    for (const char* key : {"DeliverPostionInfoID", "StallPostionInfoID"}) {
        auto it = j.find(key);
        if (it == j.end() || !it->is_string())
            return problem = std::string(key) + " is not a text", false;
    }
    // The loop above has shown that both keys exist and hold text, so these reads cannot miss.
    o.DeliverPostionInfoID = j["DeliverPostionInfoID"].get<std::string>();
    o.StallPostionInfoID = j["StallPostionInfoID"].get<std::string>();
    int status = 0;
    if (!TakeoutInt(j, "GetOrderTimer", o.GetOrderTimer, problem) ||
        !TakeoutInt(j, "DeliveryOrderTimer", o.DeliveryOrderTimer, problem) ||
        !TakeoutInt(j, "orderPrice", o.orderPrice, problem) ||
        !TakeoutInt(j, "status", status, problem))
        return false;
    // The range is checked before the cast, because the number comes from the file and the rest of
    // the job relies on one of the three statuses.
    if (status < 0 || status > 2) return problem = "status is not 0, 1 or 2", false;
    o.status = static_cast<TakeoutOrder::Status>(status);
    return true;
}

// The saved state; damage is noted on the file and the damaged parts start anew.
TakeoutController::SaveData TakeoutRead(const engine::KvsFile& file) {
    TakeoutController::SaveData out;
    const engine::Json* j = file.Find(TakeoutController::saveKey);
    if (!j) return out;
    if (!j->is_object()) {
        file.NoteDamage(TakeoutController::saveKey,
                        "is not a courier record; the job starts unregistered");
        return out;
    }
    std::string problem;
    int state = 1;
    // The registration state is read first, and if it is damaged nothing after it is used: the
    // count and the orders have no meaning without it.
    if (!TakeoutInt(*j, "signUpStutas", state, problem) || (state != 0 && state != 1)) {
        file.NoteDamage(std::string(TakeoutController::saveKey) + ".signUpStutas",
                        "is not 0 or 1; the job starts unregistered");
        return out;
    }
    out.signUpStutas = static_cast<SignUpStutas>(state);
    // A damaged or negative count costs only the count; reading goes on with the orders.
    if (!TakeoutInt(*j, "completeOrderCount", out.completeOrderCount, problem) ||
        out.completeOrderCount < 0) {
        file.NoteDamage(std::string(TakeoutController::saveKey) + ".completeOrderCount",
                        "is not a count; it starts from 0");
        out.completeOrderCount = 0;
    }
    auto it = j->find("orders");
    if (it == j->end() || !it->is_array()) {
        file.NoteDamage(std::string(TakeoutController::saveKey) + ".orders",
                        "is not a list of orders; none are kept");
        return out;
    }
    for (std::size_t i = 0; i < it->size(); ++i) {
        auto o = std::make_shared<TakeoutOrder>();
        // One bad record does not cost the others. The index in the note is the position in the
        // file, which can differ from the position in the kept list once a record has been
        // dropped.
        if (!TakeoutOrderFrom((*it)[i], *o, problem)) {
            file.NoteDamage(
                std::string(TakeoutController::saveKey) + ".orders[" + std::to_string(i) + "]",
                problem + "; the order is dropped");
            continue;
        }
        out.orders.push_back(std::move(o));
    }
    // Keeps the rule that an unregistered courier holds no orders, the same state CancelRegister
    // leaves behind.
    if (out.signUpStutas == SignUpStutas::no && !out.orders.empty()) {
        file.NoteDamage(std::string(TakeoutController::saveKey) + ".orders",
                        "holds orders of an unregistered courier; they are dropped");
        out.orders.clear();
    }
    return out;
}

bool TakeoutInCurrentScene(const DeliverPostionInfo& p) {
    return TheScene::ins && TheScene::ins->data && TheScene::ins->data->sceneName == p.inWhichScene;
}

// The open scene's named positions and the scenes its doors lead to, gathered once per scene:
// an order is estimated every minute the chance comes up, and the town has thousands of objects.
struct TakeoutPlaces {
    // The scene and its name together tell whether the gathered data still belongs to the open
    // scene; TakeoutPlacesHere compares both.
    const TheScene* scene = nullptr;
    std::string sceneName;
    struct Named {
        // The id is kept instead of a pointer, so an object that has since been destroyed is
        // noticed when it is looked up.
        std::uint32_t id = 0;
        glm::vec3 pos{0.0f};  // the places of a scene's streets do not move
    };
    std::unordered_map<std::string, Named> named;
    std::vector<std::string> doorTargets;  // in door order
    // These two say which record and scene the guest and stall lists were picked for. The lists
    // point into the record's own vectors, so they hold only while that record stays in place.
    const TakeoutControllerSo* candidatesOf = nullptr;
    const SceneSoData* candidatesScene = nullptr;
    std::vector<const DeliverPostionInfo*> guests, stalls;
};
TakeoutPlaces g_takeoutPlaces;

// Visits an object before its children and goes through the whole tree, so a parent wins over a
// descendant with the same name.
void TakeoutGather(engine::GameObject& obj, TakeoutPlaces& out) {
    if (!out.named.count(obj.Name()))  // the first of a name wins, as a search finds it
        out.named.emplace(obj.Name(), TakeoutPlaces::Named{obj.Id(), obj.WorldPosition()});
    for (auto& child : obj.Children()) TakeoutGather(*child, out);
}

// Returns the shared cache and refills it when the scene has changed or a rebuild is asked for. A
// refill replaces the whole struct, the order candidates included, so entries taken from it
// earlier must not be used afterwards.
TakeoutPlaces& TakeoutPlacesHere(bool rebuild = false) {
    engine::Engine* e = engine::Engine::Current();
    const std::string name = e ? e->scenes().CurrentName() : std::string();
    if (rebuild || g_takeoutPlaces.scene != TheScene::ins || g_takeoutPlaces.sceneName != name) {
        g_takeoutPlaces = TakeoutPlaces{};
        g_takeoutPlaces.scene = TheScene::ins;
        g_takeoutPlaces.sceneName = name;
        if (e) {
            for (auto& child : e->SceneRoot().Children()) TakeoutGather(*child, g_takeoutPlaces);
            for (ChangeScene* door : SceneDoors(*e))
                g_takeoutPlaces.doorTargets.push_back(door->Destination());
        }
    }
    return g_takeoutPlaces;
}

engine::GameObject* TakeoutNamed(const std::string& name) {
    engine::Engine* e = engine::Engine::Current();
    if (!e) return nullptr;
    // The first pass uses the cache. If the name is missing or its object no longer exists, the
    // second pass gathers the scene again, which finds objects made since; a name still missing
    // then gives null.
    for (bool rebuild : {false, true}) {
        TakeoutPlaces& places = TakeoutPlacesHere(rebuild);
        auto it = places.named.find(name);
        if (it == places.named.end()) {
            if (rebuild) return nullptr;
            continue;
        }
        if (engine::GameObject* obj = e->FindById(it->second.id)) return obj;
    }
    return nullptr;
}

// The place of a named position of the open scene, for the route estimate.
bool TakeoutNamedPos(const std::string& name, glm::vec3& out) {
    TakeoutPlaces& places = TakeoutPlacesHere();
    auto it = places.named.find(name);
    if (it == places.named.end()) return false;
    out = it->second.pos;
    return true;
}

engine::GameObject* TakeoutSpawn(TakeoutOrder& order, const DeliverPostionInfo* at,
                                 TakeoutMarker::Kind kind) {
    engine::Engine* e = engine::Engine::Current();
    // A place in another scene gets no marker now. That is not an error: RespawnMarkers tries
    // again when a scene awakes.
    if (!e || !at || !TakeoutInCurrentScene(*at)) return nullptr;
    engine::GameObject* place = TakeoutNamed(at->positionStr);
    if (!place) return nullptr;
    // One marker per order and kind, however often the scene's start is announced.
    for (auto& child : e->SceneRoot().Children())
        if (auto* had = child->GetComponent<TakeoutMarker>())
            if (!child->IsDestroyed() && had->kind == kind && had->order.lock().get() == &order)
                return child.get();
    engine::DataErrors errors;
    const bool pick = kind == TakeoutMarker::Kind::pickup;
    engine::GameObject* obj = e->scenes().BuildPrefab(
        pick ? TakeoutController::kPickupPrefab : TakeoutController::kDropPrefab, e->SceneRoot(),
        errors);
    if (!obj) {
        engine::Log::Error(
            "takeout: the marker could not be made: " +
            (errors.Empty() ? std::string("unknown prefab") : errors.Lines().front()));
        return nullptr;
    }
    obj->SetLocalPosition(place->WorldPosition());
    obj->SetLabel((pick ? "取餐：" : "送餐：") + at->fullName);
    auto& m = obj->AddComponent<TakeoutMarker>();
    m.kind = kind;
    // The marker must not keep the order alive, so it holds a weak pointer. shared_from_this needs
    // an order already owned by a shared pointer.
    m.order = order.shared_from_this();
    // The handler captures a bare object pointer, so the subscription has to end before the object
    // does; the marker resets it in OnDestroy and before it acts on its order.
    m.deleted_ = order.deleteAction.Add([obj] { obj->Destroy(); });
    return obj;
}

}  // namespace

// Measures along the two ground axes, as streets are walked, and ignores height. From (0, 0, 0) to
// (3, 5, 4) the length is 3 + 4 = 7.
float TakeoutRouteLength(const glm::vec3& a, const glm::vec3& b) {
    return std::fabs(a.x - b.x) + std::fabs(a.z - b.z);
}

// ---- TakeoutOrder ----

void TakeoutOrder::ResolvePositions() {
    const TakeoutControllerSo* so = TakeoutSo();
    if (!so) return;
    deliver_ = TakeoutControllerSo::Resolve(so->positions_guest, DeliverPostionInfoID);
    stall_ = TakeoutControllerSo::Resolve(so->positions_stall, StallPostionInfoID);
}

// An order has one timer subscription, and assigning a new one replaces the old, so the accept and
// delivery countdowns do not run together. The handler holds a bare pointer to the order, which is
// why DeleteOrder resets the subscription.
void TakeoutOrder::Listen(bool delivery) {
    if (!TakeoutController::ins) return;
    TakeoutOrder* self = this;
    if (delivery)
        timer_ =
            TakeoutController::ins->MinuteEvent.Add([self](int m) { self->DeliveryTimerEvent(m); });
    else
        timer_ =
            TakeoutController::ins->MinuteEvent.Add([self](int m) { self->GetOrderTimerEvent(m); });
}

void TakeoutOrder::NewOrder() {
    Listen(false);
    ResolvePositions();
}

void TakeoutOrder::LoadOrder() {
    // A loaded order resumes the countdown that fits its status: still on offer means the accept
    // timer, anything later the delivery timer.
    Listen(status != Status::noget);
    ResolvePositions();
}

void TakeoutOrder::Take() {
    // Does nothing for an order that is already accepted or deleted, so a second tap cannot
    // restart it.
    if (status != Status::noget || deleted_) return;
    status = Status::getGood;
    timer_.Reset();
    // From here the delivery timer runs, and it covers both the way to the stall and the way to
    // the customer.
    Listen(true);
    TakeoutController::SpawnPickupMarker(*this);
    WarningController::Info("订单接受完毕，请前往“" + (stall_ ? stall_->fullName : std::string()) +
                            "”取餐");
}

void TakeoutOrder::GoodGet() {
    if (status != Status::getGood || deleted_) return;
    // The status changes before the event is raised, so listeners already read the new one. The
    // delivery countdown keeps running and is not started again.
    status = Status::deliverGood;
    GoodsGetEvent.Raise(this);
    TakeoutController::SpawnDropMarker(*this);
    WarningController::Info("取餐成功，请前往“" + (deliver_ ? deliver_->fullName : std::string()) +
                            "”送餐");
}

// Pays out and ends the order. The receipt is shown first, then money, popularity and the
// completed count change, and deletion comes last because it clears the order's events and takes
// it off the list.
void TakeoutOrder::Delivered() {
    if (status != Status::deliverGood || deleted_) return;
    auto keep = shared_from_this();
    const TakeoutControllerSo* so = TakeoutSo();
    if (!so) return;
    // Charm sets the highest tip through a curve, and the tip is drawn around a share of it. With
    // a highest tip of 20 and mean_tip 0.5 the mean is 10, and the result stays between 0 and 20.
    const int charm = PropertyController::FinalValue(&PropertyController::Charm);
    const int maxTip =
        ClampToInt(static_cast<double>(so->DeliveryMaxTip.Evaluate(static_cast<float>(charm))));
    const float mean = static_cast<float>(maxTip) * so->mean_tip;
    float draw = mean;
    // With no room for a tip the draw is skipped and the mean stands.
    if (maxTip > 0)
        draw = MyMath::NextGaussian(mean, static_cast<float>(maxTip) * so->var_tip, 0.0f,
                                    static_cast<float>(maxTip));
    // The upper bound is raised to at least 0, because std::clamp needs its low bound not to
    // exceed the high one. A highest tip of -3 therefore gives 0.
    const int tip = std::clamp(ClampToInt(static_cast<double>(draw)), 0, std::max(0, maxTip));
    // Kept on the order so that the console can report it after the order has been deleted.
    lastTip = tip;
    std::string text = (deliver_ ? deliver_->fullName : std::string()) + so->deliveryedStr + "\n" +
                       TakeoutFormat(&PropertyController::Money, orderPrice) + "\n" +
                       TakeoutFormat(&PropertyController::Popularity, so->DeliveredGetPopularity);
    if (tip >= 1) text += "\n" + so->tipStr + "+" + std::to_string(tip);
    WarningController::Warn(text);
    TakeoutAdd(&PropertyController::Money, static_cast<long long>(orderPrice) + tip);
    TakeoutAdd(&PropertyController::Popularity, so->DeliveredGetPopularity);
    if (TakeoutController::ins)
        TakeoutController::ins->save.completeOrderCount =
            ClampToInt(static_cast<long long>(TakeoutController::ins->save.completeOrderCount) + 1);
    DeleteOrder();
}

// Ends an order for whatever reason, with no fine of its own; a time-out charges before calling
// this.
void TakeoutOrder::DeleteOrder() {
    if (deleted_) return;
    // Set before anything is raised, so a listener that leads back here returns at once.
    deleted_ = true;
    // Remove may drop the last owning reference, and the events below are still cleared on this
    // object afterwards.
    auto keep = shared_from_this();
    // Rows and markers are told while the order is still whole and on the list.
    deleteAction.Raise();
    timer_.Reset();
    if (TakeoutController::ins) TakeoutController::ins->Remove(this);
    deleteAction.Clear();
    getOrderTimerEvent.Clear();
    deliveryTimerEvent.Clear();
    GoodsGetEvent.Clear();
}

void TakeoutOrder::GetOrderTimerEvent(int minutes) {
    if (deleted_ || status != Status::noget) return;
    auto keep = shared_from_this();
    // The subtraction runs in 64 bits and is clamped. An offer with 10 minutes left and a step of
    // 3 shows 7.
    GetOrderTimer = ClampToInt(static_cast<long long>(GetOrderTimer) - minutes);
    // Raised before the deletion, so listeners also see the final value. An offer that runs out
    // simply disappears, without a fine.
    getOrderTimerEvent.Raise();
    if (GetOrderTimer <= 0) DeleteOrder();
}

void TakeoutOrder::DeliveryTimerEvent(int minutes) {
    // Covers both accepted statuses, so an order can time out before the goods are collected as
    // well as after.
    if (deleted_ || status == Status::noget) return;
    auto keep = shared_from_this();
    DeliveryOrderTimer = ClampToInt(static_cast<long long>(DeliveryOrderTimer) - minutes);
    deliveryTimerEvent.Raise();
    if (DeliveryOrderTimer > 0) return;
    const TakeoutControllerSo* so = TakeoutSo();
    // The fallback values keep a fine in place when no record is loaded.
    const int fine = so ? so->orderTimeOutFine : -50;
    const int pop = so ? so->DeliveredTimeoutPopularity : -1;
    WarningController::Warn((deliver_ ? deliver_->fullName : std::string()) +
                            (so ? so->deliveryTimeoutStr : std::string()) + "\n" +
                            TakeoutFormat(&PropertyController::Money, fine) + "\n" +
                            TakeoutFormat(&PropertyController::Popularity, pop));
    TakeoutAdd(&PropertyController::Money, fine);
    TakeoutAdd(&PropertyController::Popularity, pop);
    DeleteOrder();
}

// ---- markers ----

void TakeoutMarker::OnTriggerEnter(engine::Collider& other) {
    // The flag makes a marker act once even if the player touches it again before it is gone. A
    // marker whose order is not in the fitting status stays unused and can still fire later.
    if (used_ || !other.gameObject().HasTag("Player")) return;
    auto o = order.lock();
    if (!o) return;
    if (kind == Kind::pickup && o->status == TakeoutOrder::Status::getGood) {
        used_ = true;
        deleted_.Reset();
        o->GoodGet();
        gameObject().Destroy();
    } else if (kind == Kind::dropoff && o->status == TakeoutOrder::Status::deliverGood) {
        used_ = true;
        // Delivered deletes the order and raises deleteAction, whose handler would destroy this
        // marker in the middle of the call. Ending the subscription first leaves the destruction
        // to the line after it.
        deleted_.Reset();
        o->Delivered();
        gameObject().Destroy();
    }
}

// A marker also goes away when its scene does, while its order lives on. Without this the order
// would later call a handler for a destroyed object.
void TakeoutMarker::OnDestroy() {
    deleted_.Reset();
}

// ---- controller ----

void TakeoutController::Create(engine::Engine& e) {
    if (ins) return;  // a second controller does nothing
    auto& obj = engine::CreateKeptObject(e, "TakeoutController");
    auto& c = obj.AddComponent<TakeoutController>();
    ins = &c;
}

void TakeoutController::LoadFromSlot() {
    if (!ins) return;
    // Set before the orders are loaded, since their places are resolved from this record.
    ins->so = TakeoutControllerSo::ins;
    KvsOperation::InitCacheFile(g_takeoutFile, KvsOperation::KvsTakeoutFile(),
                                [](const engine::KvsFile& f) { (void)TakeoutRead(f); });
    for (auto& o : ins->save.orders) o->DeleteOrder();
    ins->save = g_takeoutFile ? TakeoutRead(*g_takeoutFile) : SaveData{};
    ins->minute_ = TickOrder::Minute(MinuteWork::takeout).Add([](int m) {
        if (ins) ins->OnMinute(m);
    });
    // Works on a copy, because DeleteOrder takes orders out of save.orders during the loop.
    const auto orders = ins->save.orders;
    for (const auto& o : orders) {
        o->LoadOrder();
        const bool stallKnown =
            ins->so &&
            std::any_of(ins->so->positions_stall.begin(), ins->so->positions_stall.end(),
                        [&](const DeliverPostionInfo& p) { return p.ID == o->StallPostionInfoID; });
        // Affects accepted orders that still wait for pick-up: with their stall gone they could
        // not be finished and would end in a fine. Offers and collected orders do not need this
        // check.
        if (o->status == TakeoutOrder::Status::getGood && !stallKnown) {
            engine::Log::Error("/Takeout.kvs: Takeout.orders: the accepted order's pick-up \"" +
                               o->StallPostionInfoID +
                               "\" no longer exists; the order is cancelled without a fine");
            o->DeleteOrder();
        }
    }
    // Takes effect only for a registered courier, so it comes after the saved state has been read.
    StartUpdateOrder();
    ins->awake_ = TheScene::SceneAwakeEvent.Add([] {
        // The cached places are dropped first, so the markers are set from the newly opened scene
        // and not from the last one.
        g_takeoutPlaces = TakeoutPlaces{};
        RespawnMarkers();
    });
    // A game loaded into a scene that is already open hears no start of it.
    if (TheScene::ins) RespawnMarkers();
}

// With no controller there is nothing to save, which counts as success. Otherwise the whole record
// is written anew from the live orders, and the result is that of writing the file.
bool TakeoutController::Save() {
    if (!ins) return true;
    const std::string path = KvsOperation::KvsTakeoutFile();
    KvsOperation::InitCacheFile(g_takeoutFile, path);
    engine::Json orders = engine::Json::array();
    for (const auto& o : ins->save.orders) orders.push_back(TakeoutOrderJson(*o));
    g_takeoutFile->SaveJson(saveKey,
                            engine::Json{{"signUpStutas", static_cast<int>(ins->save.signUpStutas)},
                                         {"completeOrderCount", ins->save.completeOrderCount},
                                         {"orders", std::move(orders)}});
    return KvsOperation::Save(g_takeoutFile, path);
}

// Lets go of the loaded slot without saving, so Save has to run before it. The file and the cached
// places are dropped even when there is no controller.
void TakeoutController::Destroy() {
    if (ins) {
        ins->minute_.Reset();
        ins->awake_.Reset();
        ins->MinuteEvent.Clear();
        ins->UpdateOrderEvent.Clear();
        ins->save = SaveData{};
    }
    ins = nullptr;
    g_takeoutFile.reset();
    g_takeoutPlaces = TakeoutPlaces{};
}

void TakeoutController::OnDestroy() {
    // The game ends: its markers leave a scene that may stay open for the next game.
    for (const auto& o : save.orders) o->deleteAction.Raise();
    minute_.Reset();
    awake_.Reset();
    MinuteEvent.Clear();
    // The pointer is cleared only if it is still this controller, so a later one is left alone.
    if (ins == this) ins = nullptr;
}

bool TakeoutController::Registered() {
    return ins && ins->save.signUpStutas == SignUpStutas::yes;
}

void TakeoutController::SetSignUpStutas(SignUpStutas s) {
    if (ins) ins->save.signUpStutas = s;
}

// Start acts only on a registered courier and StopUpdateOrder only on an unregistered one. The
// state must therefore be changed first; in the other order the call has no effect.
void TakeoutController::StartUpdateOrder() {
    if (ins && Registered()) ins->updating_ = true;
}

void TakeoutController::StopUpdateOrder() {
    if (ins && !Registered()) ins->updating_ = false;
}

void TakeoutController::OnMinute(int minutes) {
    // Generation first, then the countdowns, as the clock raises its two events.
    if (updating_) UpdateOrder();
    // An order created in this same call is already listening, so it loses these minutes at once:
    // an offer of 30 starts at 29 after a one-minute step.
    MinuteEvent.Raise(minutes);
}

// Makes one draw per call, however many minutes the step covered. Outside city scenes, or at an
// hour without a rate, no order comes up.
void TakeoutController::UpdateOrder() {
    if (!ins || !ins->so) return;
    if (!TheScene::ins || !TheScene::ins->data || TheScene::ins->data->type != SceneType::城市)
        return;
    const RandomOrderUpdate* rate = ins->so->RateAt(GameTime::hour);
    if (!rate) return;
    if (engine::Random::Global().Value() <= rate->ramdomRatePerMinuteUpdate) NewOrderHere();
}

// Picks a random guest and stall and puts the new offer on the list. The returned pointer does not
// own the order and holds only until the order is deleted; null means the scene offers no pair.
TakeoutOrder* TakeoutController::NewOrderHere() {
    if (!ins || !ins->so || !TheScene::ins || !TheScene::ins->data) return nullptr;
    const SceneSoData& here = *TheScene::ins->data;
    // The candidates of this scene, kept while the scene and the record stay the same.
    TakeoutPlaces& places = TakeoutPlacesHere();
    if (places.candidatesOf != ins->so || places.candidatesScene != &here) {
        places.candidatesOf = ins->so;
        places.candidatesScene = &here;
        places.guests.clear();
        places.stalls.clear();
        for (const auto& g : ins->so->positions_guest) {
            // Customers may live in this scene or in one it leads to, while stalls must be in this
            // scene, so that the first leg starts where the player is.
            bool near = g.inWhichScene == here.sceneName;
            for (const SceneSoData* s : here.canGoScenes)
                if (s && s->sceneName == g.inWhichScene) near = true;
            if (near) places.guests.push_back(&g);
        }
        for (const auto& s : ins->so->positions_stall)
            if (s.inWhichScene == here.sceneName) places.stalls.push_back(&s);
    }
    const auto& guests = places.guests;
    const auto& stalls = places.stalls;
    if (guests.empty() || stalls.empty()) return nullptr;
    auto& rnd = engine::Random::Global();
    const DeliverPostionInfo* guest =
        guests[static_cast<std::size_t>(rnd.Range(0, static_cast<int>(guests.size())))];
    const DeliverPostionInfo* stall =
        stalls[static_cast<std::size_t>(rnd.Range(0, static_cast<int>(stalls.size())))];
    glm::vec3 from{0.0f};
    if (PlayerMove::PlayerIns) from = PlayerMove::PlayerIns->gameObject().WorldPosition();
    // The estimate serves twice: it becomes the delivery countdown and is the input of the price
    // curve, so longer routes change both.
    const int minutes = EstimateDeliveryTime(from, *stall, *guest);
    auto o = std::make_shared<TakeoutOrder>();
    o->DeliverPostionInfoID = guest->ID;
    o->StallPostionInfoID = stall->ID;
    o->GetOrderTimer = ins->so->GetOrderInitCountDown;
    o->DeliveryOrderTimer = minutes;
    o->orderPrice = ClampToInt(
        static_cast<double>(ins->so->DeliveryPrice.Evaluate(static_cast<float>(minutes))));
    o->status = TakeoutOrder::Status::noget;
    // Places are resolved and the countdown attached before the order is listed and announced, so
    // listeners receive a complete order.
    o->NewOrder();
    ins->save.orders.push_back(o);
    ins->UpdateOrderEvent.Raise(o.get());
    return o.get();
}

// Adds the way from the player to the stall and from the stall to the customer, then turns the sum
// into minutes by a curve. In one scene, from (0, 0, 0) to a stall at (10, 0, 5) and a guest at
// (10, 0, 25), the legs are 15 and 20 and the curve is read at 35.
int TakeoutController::EstimateDeliveryTime(const glm::vec3& from, const DeliverPostionInfo& stall,
                                            const DeliverPostionInfo& guest) {
    const TakeoutControllerSo* so = TakeoutSo();
    if (!so) return 0;
    float legA = 0, legB = 0;
    glm::vec3 stallAt{0.0f}, guestAt{0.0f};
    const bool stallHere = TakeoutNamedPos(stall.positionStr, stallAt);
    if (stallHere) legA = TakeoutRouteLength(from, stallAt);
    if (guest.inWhichScene == stall.inWhichScene) {
        if (stallHere && TakeoutNamedPos(guest.positionStr, guestAt))
            legB = TakeoutRouteLength(stallAt, guestAt);
    } else {
        // For a customer in another scene the positions cannot be compared, so stored distances
        // are used: the stall's to that scene plus the guest's to this one, for example 40 + 25 =
        // 65.
        for (const std::string& target : TakeoutPlacesHere().doorTargets) {
            if (target != guest.inWhichScene) continue;
            if (const TakeoutDistance* d = stall.DistanceTo(guest.inWhichScene))
                legB += static_cast<float>(d->distance);
            if (TheScene::ins && TheScene::ins->data)
                if (const TakeoutDistance* d = guest.DistanceTo(TheScene::ins->data->sceneName))
                    legB += static_cast<float>(d->distance);
            // Several doors may lead to the same scene; stopping at the first keeps the distance
            // from being added twice.
            break;
        }
    }
    return ClampToInt(static_cast<double>(so->estimateDeliveryTime.Evaluate(legA + legB)));
}

// Gives up the list's ownership, which may be the last, so the caller must hold its own reference
// while it still uses the order.
void TakeoutController::Remove(TakeoutOrder* order) {
    auto& list = save.orders;
    list.erase(std::remove_if(
                   list.begin(), list.end(),
                   [order](const std::shared_ptr<TakeoutOrder>& o) { return o.get() == order; }),
               list.end());
}

// Compares addresses without reading through the argument, so it can tell whether an order is
// still listed.
TakeoutOrder* TakeoutController::Find(const TakeoutOrder* order) const {
    for (const auto& o : save.orders)
        if (o.get() == order) return o.get();
    return nullptr;
}

void TakeoutController::CancelRegister() {
    if (!ins) return;
    // A copy again, since each deletion shortens the list. Open orders end here without a fine.
    const auto orders = ins->save.orders;
    for (const auto& o : orders) o->DeleteOrder();
    ins->save.orders.clear();
    ins->save.completeOrderCount = 0;
    ins->save.signUpStutas = SignUpStutas::no;
    // Has to follow the change of state above, because it stops generation only for an
    // unregistered courier. The minute subscription stays, so registering again needs no reload.
    StopUpdateOrder();
    // Drops every listener for new orders, so a screen must subscribe again after the next
    // registration.
    ins->UpdateOrderEvent.Clear();
}

// Can be called repeatedly: TakeoutSpawn returns a marker that already exists and skips places
// outside the open scene. Offers not yet accepted have no marker.
void TakeoutController::RespawnMarkers() {
    if (!ins) return;
    const auto orders = ins->save.orders;
    for (const auto& o : orders) {
        if (o->status == TakeoutOrder::Status::getGood)
            SpawnPickupMarker(*o);
        else if (o->status == TakeoutOrder::Status::deliverGood)
            SpawnDropMarker(*o);
    }
}

engine::GameObject* TakeoutController::SpawnPickupMarker(TakeoutOrder& order) {
    return TakeoutSpawn(order, order.GetGetInfo(), TakeoutMarker::Kind::pickup);
}

engine::GameObject* TakeoutController::SpawnDropMarker(TakeoutOrder& order) {
    return TakeoutSpawn(order, order.GetDeliverInfo(), TakeoutMarker::Kind::dropoff);
}

}  // namespace lifesim
