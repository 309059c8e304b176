// World entry points: opening the panel from an object, the cleaning entry, proximity tips on the
// tip bar, objects shown by hours, weather or chance, and minimap markers; and their scene
// factories with the authored parameters checked at load.
#include "behaviours/BehaviorGo.h"

#include <algorithm>
#include <cmath>

#include "behaviours/Behavior.h"
#include "behaviours/BehaviourCatalog.h"
#include "behaviours/BehaviourUi.h"
#include "core/GameServices.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/Physics.h"
#include "engine/Random.h"
#include "engine/Ui.h"
#include "world/PlayerAvatar.h"

namespace lifesim {

// ---- BehaviorGo ----

void BehaviorGo::Open() {
    // With no record the entry stays silent: neither event is raised and no panel is built.
    if (!data) return;
    // Both events go out before the panel is looked up, so their listeners run even when no panel
    // can be found or made.
    OpenBehavior.Raise();
    openAction.Raise();
    Behavior* panel = Behavior::ins;
    if (!panel) {
        // The panel is made on demand, and ins is read again afterwards because the pointer taken
        // above is still null.
        CreateBehaviourUi(engine());
        panel = Behavior::ins;
    }
    if (!panel) return;
    // Set before the renew call, so the panel already holds this entry's animation when it takes
    // the record.
    if (!anim.empty()) panel->MyAnim = anim;
    // The extra lines go by address, not as a copy: a later SetExtraProperty changes the very
    // vector the panel was given.
    panel->RenewBehaviorDataAndUI(data, true, otherAction, &extraproperty);
}

void BehaviorGo::SetExtraProperty(std::vector<BehaviorExtraProperty> array) {
    extraproperty = std::move(array);
}

std::string BehaviorGo::TipText() const {
    // The entry's own caption wins, then the record's name; with neither, the button gets an empty
    // text.
    if (!tipText.empty()) return tipText;
    return data ? data->behName : std::string();
}

std::string BehaviorGo::TipId() const {
    return data ? data->ID : std::string("BehaviorGo");
}

// ---- RoomBehavior ----

void RoomBehavior::Start() {
    // An entry assigned beforehand is kept. Otherwise the first BehaviorGo in component order is
    // taken, or with a bgoId the first whose record has that ID.
    if (!bgo) {
        for (auto& c : gameObject().Components()) {
            auto* go = dynamic_cast<BehaviorGo*>(c.get());
            if (go && (bgoId.empty() || (go->data && go->data->ID == bgoId))) {
                bgo = go;
                break;
            }
        }
    }
    if (!bgo) {
        engine::Log::Error("RoomBehavior on \"" + gameObject().Path() + "\": no cleaning entry");
        return;
    }
    SetExtra();
    // The lambda captures this, so the handle is kept for OnDestroy to take the listener off;
    // otherwise a later raise would call into a destroyed component.
    listener_ = bgo->otherAction.Listeners().AddForever([this](int step) { CleanRoom(step); });
}

void RoomBehavior::OnDestroy() {
    // listener_ is still 0 when Start found no entry, and is set back to 0 below, so nothing is
    // removed twice.
    if (bgo && listener_) bgo->otherAction.Listeners().Remove(listener_);
    listener_ = 0;
}

void RoomBehavior::SetExtra() {
    if (!bgo) return;
    // The authored amounts are the fallback: they are replaced only if the service is installed
    // and also returns a value.
    std::vector<int> values = roomCleanValue;
    if (auto& current = GameServices::Current().currentRoomCleanValue) {
        if (auto v = current()) values = *v;
    }
    // This replaces the whole list, so extra lines authored on the entry give way to this single
    // one.
    bgo->SetExtraProperty({BehaviorExtraProperty{lineName, values}});
}

void RoomBehavior::CleanRoom(int step) {
    if (auto& clean = GameServices::Current().cleanCurrentRoom) clean(step);
}

// ---- GOWithTip ----

std::vector<TipAction*> GOWithTip::Actions() const {
    // The result follows component order. BuildTip makes its buttons in that order and the click
    // handler finds its action by position, so both have to go through this method.
    std::vector<TipAction*> out;
    for (auto& c : gameObject().Components())
        if (auto* a = dynamic_cast<TipAction*>(c.get()); a && a->OffersTip()) out.push_back(a);
    return out;
}

void GOWithTip::BuildTip() {
    engine::GameObject* canvas = BehaviourUiCanvas();
    if (!canvas) canvas = &CreateBehaviourUi(engine());
    engine::GameObject* bar = canvas->Find("Tips");
    // Without a bar tip_ stays empty, and the methods that use the group then skip it.
    if (!bar) return;
    // The group is named after the object. If the bar already has that name the object's id is
    // appended, so a second "Door" with id 42 becomes "Door_42".
    std::string name = gameObject().Name();
    // Appended piece by piece: GCC 12 misreads `"_" + std::to_string(..)` as an overlapping copy.
    if (bar->Find(name)) (name += '_') += std::to_string(gameObject().Id());
    auto& group = bar->CreateChild(name);
    auto& panel = group.AddComponent<engine::Panel>();
    panel.SetLayout("row");
    for (TipAction* a : Actions()) {
        std::string id = a->TipId();
        // Two actions may give the same id; the number of buttons so far tells them apart, so a
        // second "BehaviorGo" right after the first becomes "BehaviorGo_1".
        if (group.Find(id)) (id += '_') += std::to_string(group.Children().size());
        auto& b = group.CreateChild(id).AddComponent<engine::Button>();
        b.SetText(a->TipText());
        if (!a->TipIcon().empty()) b.SetIcon(a->TipIcon());
        // The action may live on after the tip (or not): look it up again when tapped.
        ObjRef owner(&gameObject());
        // Each action adds one child, so the newest child's position is also the action's position
        // in Actions().
        std::size_t index = group.Children().size() - 1;
        b.onClick.AddForever([owner, index] {
            engine::GameObject* o = owner.Get();
            if (!o) return;
            if (auto* t = o->GetComponent<GOWithTip>()) {
                auto acts = t->Actions();
                // The list is built afresh at the tap, so the bound is checked again in case fewer
                // actions are offered now. Usable() is tested here too, whatever state the button
                // is in.
                if (index < acts.size() && t->Usable()) acts[index]->OnTip();
            }
        });
    }
    tip_ = &group;
}

void GOWithTip::SetUsable(bool usable) {
    // Stored before the group is looked up, so Usable() is right even for an object without a tip.
    usable_ = usable;
    engine::GameObject* group = tip_.Get();
    if (!group) return;
    // Faded: a third of the opacity, and it takes no taps.
    if (auto* p = group->GetComponent<engine::Panel>())
        p->SetStyleClass(usable ? "beh-tip" : "beh-tip faded");
    for (auto& ch : group->Children()) {
        if (auto* b = ch->GetComponent<engine::Button>()) {
            b->SetInteractable(usable);
            // A lit tip stands out; faded ones stay small at the edge of the view.
            b->SetStyleClass(usable ? "primary" : "small");
        }
    }
}

void GOWithTip::Start() {
    BuildTip();
    // Must come before ShowByDistance, which skips the distance test for a usable tip.
    SetUsable(false);
    // ShowByDistance acts only on a change, so near_ is first set to match the freshly built,
    // visible group. The last line then also hides the tip of an object that is inactive in the
    // hierarchy.
    near_ = true;
    ShowByDistance();
    if (auto* g = tip_.Get()) g->SetActive(gameObject().ActiveInHierarchy() && near_);
}

void GOWithTip::OnEnable() {
    // OnDisable hides the group without touching near_, so the flag may be out of step here. It is
    // reset and worked out again, and the group is then set outright, not only on a change.
    near_ = true;
    ShowByDistance();
    if (auto* g = tip_.Get()) g->SetActive(near_);
}

void GOWithTip::ShowByDistance() {
    const PlayerMove* avatar = PlayerMove::PlayerIns;
    // Stays true without an avatar or for a usable tip, so those show at any distance.
    bool near = true;
    if (avatar && !usable_) {
        const glm::vec3 d = avatar->gameObject().WorldPosition() - gameObject().WorldPosition();
        // Ground distance only, compared as squares: with a radius of 14 the limit is 196, so an
        // offset of 10 by 9 (181) is near, however far above or below the avatar is.
        near = d.x * d.x + d.z * d.z <= showRadius * showRadius;
    }
    // Update comes through here each frame; the early return keeps it from setting the group
    // active again and again.
    if (near == near_) return;
    near_ = near;
    if (auto* g = tip_.Get()) g->SetActive(near_);
}

void GOWithTip::OnDisable() {
    // A hidden object hears no exits; it starts counting afresh when shown again.
    triggerCol = 0;
    // Also clears usable_, so an object shown again starts faded until the avatar enters anew.
    SetUsable(false);
    if (auto* g = tip_.Get()) g->SetActive(false);
}

void GOWithTip::OnDestroy() {
    // The group hangs on the tip bar and not under this object, so it has to be destroyed
    // explicitly.
    if (auto* g = tip_.Get()) g->Destroy();
}

void GOWithTip::OnTriggerEnter(engine::Collider& other) {
    if (!other.gameObject().HasTag("Player")) return;
    // A count and not a flag: after two enters, one exit still leaves 1 and the tip can stay lit.
    ++triggerCol;
    // Has to be set before InReach, which measures from this body.
    body_ = &other.gameObject();
    const bool reach = InReach();
    // SetUsable restyles the panel and its buttons, so it is called only when the state changes.
    if (reach != usable_) SetUsable(reach);
    TriggerEnterEvent.Raise();
}

void GOWithTip::OnTriggerExit(engine::Collider& other) {
    if (!other.gameObject().HasTag("Player")) return;
    const int before = triggerCol;
    // Never below 0: a reset count (decoration) must not leave the tip usable from anywhere.
    triggerCol = std::max(0, triggerCol - 1);
    // The old count decides: 1 means this was the last exit, 0 that the count had been reset in
    // between. From 2 upwards the avatar is still inside and the tip is left as it is.
    if (before <= 1 && usable_) SetUsable(false);
    TriggerExitEvent.Raise();
}

void GOWithTip::Update(float) {
    // Runs outside the area as well, since a faded tip comes and goes with distance alone.
    ShowByDistance();
    // An area may reach round a corner or past a thin wall: while the avatar is inside, the tip
    // is lit only as long as nothing solid stands between them.
    if (triggerCol <= 0) return;
    const bool reach = InReach();
    if (reach != usable_) SetUsable(reach);
}

bool GOWithTip::InReach() const {
    if (triggerCol <= 0) return false;
    const engine::GameObject* body = body_.Get();
    // Inside the area by count but with no body left to measure from: treated as in reach.
    if (!body) return true;
    // From the avatar's chest to the object's own place at the same height above its floor.
    constexpr float kChest = 1.0f;
    const glm::vec3 from = body->WorldPosition() + glm::vec3(0, kChest, 0);
    const glm::vec3 to = gameObject().WorldPosition() + glm::vec3(0, kChest, 0);
    const glm::vec3 d = to - from;
    const float len = glm::length(d);
    // A wall the object leans against ends the line at its face: only what stands clearly
    // before the object counts.
    constexpr float kTouch = 0.15f;
    // This close nothing can clearly stand between, and returning here also keeps d / len from
    // dividing by zero.
    if (len <= kTouch) return true;
    // The ray stops 0.15 short of the target: at a distance of 2 it tests the first 1.85.
    auto hit = engine().physics().Raycast(from, d / len, len - kTouch);
    if (!hit) return true;
    // The object's own solid parts do not hide it.
    for (const engine::GameObject* o = &hit->collider->gameObject(); o; o = o->Parent())
        if (o == &gameObject()) return true;
    // Neither the struck object nor one of its parents is this object, so something else blocks
    // the line.
    return false;
}

void GOWithTip::OnPointerClick() {
    // Clicking the object itself counts as a tap on its first button.
    Tap(0);
}

bool GOWithTip::Tap(std::size_t index) {
    engine::GameObject* group = tip_.Get();
    if (!group || index >= group->Children().size()) return false;
    auto* b = group->Children()[index]->GetComponent<engine::Button>();
    // The press goes through the button, so the Usable() test in its click handler holds for taps
    // made from code too.
    return b && b->Click();
}

bool GOWithTip::StandPoint(glm::vec3& out) const {
    // The first trigger collider on the object marks the area. Spots in it are tried from the
    // centre outwards until one is both inside and clear. If none is, the centre is returned all
    // the same, so true means a trigger exists, not that the spot is free.
    const engine::Collider* trigger = nullptr;
    for (auto& c : gameObject().Components()) {
        auto* col = dynamic_cast<engine::Collider*>(c.get());
        if (col && col->isTrigger) {
            trigger = col;
            break;
        }
    }
    if (!trigger) return false;
    const glm::mat4 m = gameObject().WorldMatrix();
    const glm::vec3 center = glm::vec3(m * glm::vec4(trigger->center, 1.0f));
    // Feet are placed at the object's own height, not at the trigger's centre, which may float
    // above the floor.
    const float floorY = gameObject().WorldPosition().y;
    glm::vec3 half(0.5f);
    if (trigger->kind == engine::ColliderKind::Box) {
        half = trigger->size * 0.5f;
    } else {
        // A trigger of another kind than a box uses its radius on both ground axes.
        half = glm::vec3(trigger->radius);
    }
    const float radius = 0.32f;  // the avatar's capsule, with a little room
    auto blocked = [&](const glm::vec3& feet) {
        for (engine::Collider* c : engine().physics().Colliders()) {
            // Only active, solid colliders without a body count as obstacles.
            if (!c || c->isTrigger || c->BodyOf() || !c->IsActiveAndEnabled()) continue;
            if (c->gameObject().HasTag("Player")) continue;
            // The probes overlap, so nothing slips between them: with a radius of 0.32 the lowest
            // reaches up to 0.62 and the next begins at 0.58.
            for (float y : {0.3f, 0.9f, 1.5f}) {
                glm::vec3 p = feet + glm::vec3(0, y, 0);
                if (glm::length(c->ClosestPoint(p) - p) < radius) return true;
            }
        }
        return false;
    };
    auto inside = [&](const glm::vec3& feet) {
        // Measured a little above the feet, so that a trigger starting just over the floor still
        // counts. A point inside is taken to be its own closest point, hence the near-zero
        // distance.
        glm::vec3 p = feet + glm::vec3(0, 0.5f, 0);
        return glm::length(trigger->ClosestPoint(p) - p) < 1e-3f;
    };
    // The centre first, then ever wider rings of candidates inside the area.
    for (float ring : {0.0f, 0.35f, 0.6f, 0.85f}) {
        // On the zero ring all sixteen angles would give the same point.
        int n = ring == 0.0f ? 1 : 16;
        for (int i = 0; i < n; ++i) {
            float a = static_cast<float>(i) * 6.2831853f / static_cast<float>(n);
            // The offset is made in the trigger's own space, so rings stretch with a long box and
            // turn with the object: with half.x 2, ring 0.35 starts 0.7 along x.
            glm::vec3 local(std::cos(a) * half.x * ring, 0, std::sin(a) * half.z * ring);
            glm::vec3 world = glm::vec3(m * glm::vec4(trigger->center + local, 1.0f));
            glm::vec3 feet(world.x, floorY, world.z);
            // The inside test looks at one collider and so goes first; the other walks through the
            // whole physics list.
            if (inside(feet) && !blocked(feet)) {
                out = feet;
                return true;
            }
        }
    }
    out = glm::vec3(center.x, floorY, center.z);
    return true;
}

// ---- GOShowByTime / GOShowController ----

std::vector<GOShowByTime*> GOShowController::GOs;

void GOShowByTime::Awake() {
    GOShowController::GOs.push_back(this);
}

void GOShowByTime::OnDestroy() {
    // The list holds raw pointers, so an entry left behind would dangle at the next Show.
    std::erase(GOShowController::GOs, this);
}

void GOShowController::Show() {
    auto& isRain = GameServices::Current().isRainToday;
    // Without the weather service the day counts as dry.
    const bool rain = isRain && isRain();
    const auto list = GOs;  // showing an object may register another
    for (GOShowByTime* g : list) {
        // Showing or hiding one object may destroy another. Its pointer is still in the copy, so
        // it is looked up in the live list before it is used.
        if (std::find(GOs.begin(), GOs.end(), g) == GOs.end()) continue;
        // The hours must fit in any weather; rain additionally needs IfShowInRain.
        const bool show = (!rain || g->IfShowInRain) && g->ShowDuring.JudgeShow();
        g->gameObject().SetActive(show);
    }
}

void GOShowController::Start() {
    // Applied at once, so objects do not wait for the first clock event to take their right state.
    Show();
    clock_ = GameTime::Event1.Add([this] { Show(); });
}

void GOShowController::OnEnable() {
    // Before Start has run, Start itself subscribes; the Active() test keeps a second subscription
    // from being made.
    if (Started() && !clock_.Active()) clock_ = GameTime::Event1.Add([this] { Show(); });
}

void GOShowController::OnDisable() {
    clock_.Reset();
    GOs.clear();
}

// ---- GoShowRandom ----

void GoShowRandom::Start() {
    const float u = engine::Random::Global().Value();
    // With RandomValue 30 a draw of 0.2 gives 20 and the object stays; 0.5 gives 50 and it is
    // hidden. Drawn once, at Start.
    if (RandomValue < 100.0f * u) gameObject().SetActive(false);
}

// ---- GoTip ----

std::function<bool()> GoTip::IsCityScene;
engine::Event<float> GoTip::MiniMapZoom;
engine::Event<float> GoTip::MiniMapRotate;

std::vector<GotipMiniMap>& GoTip::Markers() {
    // Created at first use and shared by all GoTip components, which tell their markers apart by
    // owner id.
    static std::vector<GotipMiniMap> markers;
    return markers;
}

void GoTip::Start() {
    StartCoroutine(MakeMarker());
}

engine::Co GoTip::MakeMarker() {
    // The label and position are read a frame later, so changes made during the starting frame are
    // included.
    co_await engine::NextFrame{};
    // An unset IsCityScene counts as no city: no marker is made and nothing is subscribed.
    if (!IsCityScene || !IsCityScene()) co_return;
    GotipMiniMap m;
    m.owner = gameObject().Id();
    m.name = gameObject().Label().empty() ? gameObject().Name() : gameObject().Label();
    m.iconIMG = iconIMG;
    // A snapshot: the marker does not follow the object if it moves later.
    m.pos = gameObject().WorldPosition();
    Markers().push_back(m);
    const std::uint32_t owner = m.owner;
    // The marker is searched by owner on each event, not kept as a pointer, because adding or
    // erasing markers moves the vector's elements.
    auto each = [owner](auto fn) {
        for (auto& mk : Markers())
            if (mk.owner == owner) fn(mk);
    };
    zoom_ = MiniMapZoom.Add([each](float v) { each([v](GotipMiniMap& mk) { mk.OnZoom(v); }); });
    rotate_ =
        MiniMapRotate.Add([each](float a) { each([a](GotipMiniMap& mk) { mk.OnRotate(a); }); });
}

void GoTip::OnDestroy() {
    const std::uint32_t id = gameObject().Id();
    // Works just as well when no marker was made: no owner matches and nothing is erased.
    std::erase_if(Markers(), [id](const GotipMiniMap& m) { return m.owner == id; });
    zoom_.Reset();
    rotate_.Reset();
}

// ---- scene factories ----

namespace {

void ReadCalls(engine::JsonReader& r, std::string_view key, std::vector<OperationCall>& out) {
    const engine::Json* v = r.Raw(key);
    // A missing list is allowed and leaves out as it is.
    if (!v) return;
    if (!v->is_array()) {
        r.Fail(key, "expected a list of {\"op\": name, \"args\": ...}");
        return;
    }
    for (std::size_t i = 0; i < v->size(); ++i) {
        OperationCall call;
        // A call that cannot be read is left out and the loop goes on, so one load can report
        // problems in several entries.
        if (OperationCall::Read((*v)[i], r.File(), r.FieldPath(key) + "[" + std::to_string(i) + "]",
                                r.Errors(), call))
            out.push_back(std::move(call));
    }
}

void ReadExtras(engine::JsonReader& r, const BehaviorData* data,
                std::vector<BehaviorExtraProperty>& out) {
    const engine::Json* v = r.Raw("extraproperty");
    if (!v) return;
    if (!v->is_array()) {
        r.Fail("extraproperty", "expected a list of {\"name\", \"value\"}");
        return;
    }
    for (std::size_t i = 0; i < v->size(); ++i) {
        const std::string path = r.FieldPath("extraproperty") + "[" + std::to_string(i) + "]";
        // The nested reader writes to the same error list and carries the entry's path, so its
        // messages point at the exact element.
        engine::JsonReader er((*v)[i], r.File(), path, r.Errors());
        if (!er.IsObject()) {
            r.Errors().Add(r.File(), path, "expected an object");
            continue;
        }
        BehaviorExtraProperty e;
        er.Get("name", e.name);
        er.Get("value", e.value);
        // Skipped when the record was not found. Surplus amounts pass: for 4 steps, 3 amounts fail
        // and 5 are accepted.
        if (data && static_cast<int>(e.value.size()) < data->StepCount())
            er.Fail("value", "has " + std::to_string(e.value.size()) + " amounts but \"" +
                                 data->ID + "\" has " + std::to_string(data->StepCount()) +
                                 " steps");
        er.Finish();
        out.push_back(std::move(e));
    }
}

}  // namespace

void RegisterEntryComponents(engine::ComponentRegistry& registry) {
    registry.Register("BehaviorGo", [](engine::GameObject& obj, engine::JsonReader& r) {
        // The component is added before its parameters are read, so it is on the object even when
        // some of them fail.
        auto& go = obj.AddComponent<BehaviorGo>();
        std::string id;
        // The last argument asks for a record with durations, since this entry opens the panel. On
        // failure data is null and Open does nothing.
        if (r.Get("data", id)) go.data = FindBehaviourForScene(r, "data", id, true);
        r.Opt("anim", go.anim);
        r.Opt("tipText", go.tipText);
        r.Opt("tipIcon", go.tipIcon);
        // Has to follow the data lookup, because the amounts are checked against that record's
        // steps.
        ReadExtras(r, go.data, go.extraproperty);
        ReadCalls(r, "otherAction", go.otherAction.calls);
        ReadCalls(r, "openAction", go.openAction.calls);
    });
    registry.Register("RoomBehavior", [](engine::GameObject& obj, engine::JsonReader& r) {
        auto& rb = obj.AddComponent<RoomBehavior>();
        r.Opt("bgo", rb.bgoId);
        // The cleaning entry is a BehaviorGo listed before this component on the same object.
        bool found = false;
        for (auto& c : obj.Components()) {
            auto* go = dynamic_cast<BehaviorGo*>(c.get());
            // The same match as in RoomBehavior::Start, so a missing entry shows up at load and
            // not only as a logged error when the scene runs.
            found = found || (go && (rb.bgoId.empty() || (go->data && go->data->ID == rb.bgoId)));
        }
        if (!found)
            r.Fail("bgo", rb.bgoId.empty() ? "the object has no BehaviorGo before this component"
                                           : "the object has no BehaviorGo for \"" + rb.bgoId +
                                                 "\" before this component");
        r.Opt("roomCleanValue", rb.roomCleanValue);
        r.Opt("lineName", rb.lineName);
    });
    registry.Register("GOWithTip", [](engine::GameObject& obj, engine::JsonReader& r) {
        auto& t = obj.AddComponent<GOWithTip>();
        r.Opt("showRadius", t.showRadius);
        ReadCalls(r, "TriggerEnterEvent", t.TriggerEnterEvent.calls);
        ReadCalls(r, "TriggerExitEvent", t.TriggerExitEvent.calls);
    });
    registry.Register("GOShowByTime", [](engine::GameObject& obj, engine::JsonReader& r) {
        auto& g = obj.AddComponent<GOShowByTime>();
        if (const engine::Json* v = r.Raw("ShowDuring"))
            ObjectShowTime::Read(*v, r.File(), r.FieldPath("ShowDuring"), r.Errors(), g.ShowDuring);
        else
            r.Fail("ShowDuring", "is missing");
        r.Opt("IfShowInRain", g.IfShowInRain);
    });
    registry.Register("GOShowController", [](engine::GameObject& obj, engine::JsonReader&) {
        obj.AddComponent<GOShowController>();
    });
    registry.Register("GoShowRandom", [](engine::GameObject& obj, engine::JsonReader& r) {
        auto& g = obj.AddComponent<GoShowRandom>();
        // The range is tested only when the file gives a value; the default of 100 lies within it.
        if (r.Opt("RandomValue", g.RandomValue) && !(g.RandomValue >= 0 && g.RandomValue <= 100))
            r.Fail("RandomValue", "must be a percent from 0 to 100");
    });
    registry.Register("GoTip", [](engine::GameObject& obj, engine::JsonReader& r) {
        auto& g = obj.AddComponent<GoTip>();
        r.Opt("iconIMG", g.iconIMG);
        r.Opt("MiniMapTip", g.MiniMapTip);
    });
}

}  // namespace lifesim
