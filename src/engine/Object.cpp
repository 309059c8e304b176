// Object tree and component lifecycle.
#include "engine/Object.h"

#include <algorithm>
#include <glm/gtc/matrix_transform.hpp>

#include "engine/Engine.h"
#include "engine/Log.h"

namespace engine {

// ---- Component ----

namespace {
// Implements the object tree and drives component callbacks from changes in effective activity.
// SetActive, SetParent, Attach and SetEnabled work out whether a component has become live or
// stopped being so, and pass that on through CallEnable and CallDisable, which keep OnEnable and
// OnDisable paired. Components own their coroutines, which ResumeReady advances by frame and time.
// Visible changes go through MarkDirty to the engine. Callbacks may change the tree or destroy
// their own component, so state is checked again after many of them. This counter tells how many
// coroutine resumes are nested.
int g_resumeDepth = 0;
// Sequences of components destroyed while one of their sequences was running (one that loaded a
// scene, say): a running coroutine frame must not be freed, so they wait here until none runs.
std::vector<Co>& Graveyard() {
    static std::vector<Co> dead;
    return dead;
}

void Resume(Co::Handle h) {
    ++g_resumeDepth;
    h.resume();
    // A sequence can start another, so only the outermost return may free frames. They move to a
    // local vector first: destroying a frame runs its locals' destructors, which may bury more
    // sequences.
    if (--g_resumeDepth == 0 && !Graveyard().empty()) {
        std::vector<Co> dead = std::move(Graveyard());
        Graveyard().clear();
    }
}
}  // namespace

// When one of its own sequences is deleting the component, the frames must outlive it. Otherwise
// they go with the `coroutines_` member.
Component::~Component() {
    if (resuming_)
        for (Co& c : coroutines_) Graveyard().push_back(std::move(c));
}

Engine& Component::engine() const {
    return owner_->engine();
}

bool Component::IsActiveAndEnabled() const {
    return enabled_ && !destroyed_ && owner_ && owner_->ActiveInHierarchy();
}

void Component::SetEnabled(bool enabled) {
    if (enabled_ == enabled) return;
    // Stored even when the object is inactive; PropagateEnable reads it once the object becomes
    // active.
    enabled_ = enabled;
    if (!owner_ || !owner_->ActiveInHierarchy() || destroyed_) return;
    if (enabled) {
        // Still asleep if it was attached while the object was inactive.
        if (!awoken_) {
            awoken_ = true;
            Awake();
        }
        CallEnable();
    } else {
        CallDisable();
    }
}

void Component::CallEnable() {
    if (enableCalled_ || destroyed_) return;
    // Set before the callback, so disabling from inside OnEnable still gets its matching
    // OnDisable.
    enableCalled_ = true;
    OnEnable();
    if (!started_) owner_->engine().QueueStart(this);
}

void Component::CallDisable() {
    if (!enableCalled_) return;
    enableCalled_ = false;
    // Sequences and subscriptions belong to the enabled period.
    StopAllCoroutines();
    enabledSubs_.clear();
    OnDisable();
}

namespace {
// After a resume: note what the sequence now waits for.
void NoteWait(Co::promise_type& p, unsigned long long frame, double time) {
    p.waitingTime = false;
    // The next frame is the earliest wake-up, even for a timed wait. Resumed at frame 10, time
    // 2.0, with 0.5 seconds pending, a sequence gets wakeFrame 11 and wakeTime 2.5, and
    // ResumeReady needs both to be reached.
    p.wakeFrame = frame + 1;
    if (p.pendingSeconds) {
        p.waitingTime = true;
        p.wakeTime = time + p.pendingSecondsValue;
    }
    // Cleared so the next resume doesn't see an old request.
    p.pendingNextFrame = p.pendingSeconds = false;
}
}  // namespace

void Component::StartCoroutine(Co co) {
    if (co.Done()) return;
    if (!IsActiveAndEnabled()) return;  // like a disabled component: nothing starts
    Engine& e = owner_->engine();
    // Taken before the move. It points at the coroutine frame, so it stays usable when
    // `coroutines_` reallocates.
    auto h = co.handle();
    coroutines_.push_back(std::move(co));
    e.RegisterCoroutines(this);
    // Runs at once up to its first wait, as a sequence started in a frame should.
    std::weak_ptr<char> alive = token_;
    // True when one of this component's own sequences makes the call. Restoring it, rather than
    // writing false, keeps the outer sequence protected from being dropped.
    bool outer = resuming_;
    resuming_ = true;
    Resume(h);
    // The sequence may have destroyed this component, after which no member, nor the frame behind
    // `h`, may be touched.
    if (alive.expired()) return;
    resuming_ = outer;
    if (!h.done()) NoteWait(h.promise(), e.FrameCount(), e.Time());
    if (!resuming_ && stopBefore_) DropStopped();
}

void Component::DropStopped() {
    // If the second of three sequences stops all and then starts another, stopBefore_ is 3 and the
    // size 4: the first three go and the new one stays.
    std::size_t n = std::min(stopBefore_, coroutines_.size());
    stopBefore_ = 0;
    coroutines_.erase(coroutines_.begin(), coroutines_.begin() + static_cast<std::ptrdiff_t>(n));
}

void Component::StopAllCoroutines() {
    if (resuming_) {
        // The running sequence carries on to its next wait or its end before it is dropped.
        stopBefore_ = coroutines_.size();  // never destroy a sequence that is running
        return;
    }
    coroutines_.clear();
}

void Component::ResumeReady(unsigned long long frame, double time) {
    if (resuming_) return;
    std::weak_ptr<char> alive = token_;
    // Sequences started during this walk wait for the next frame.
    std::size_t count = coroutines_.size();
    for (std::size_t i = 0; i < count && i < coroutines_.size(); ++i) {
        auto h = coroutines_[i].handle();
        if (!h || h.done()) continue;
        // Lives in the coroutine frame, not in the vector, so sequences added during Resume don't
        // invalidate it.
        auto& p = h.promise();
        if (frame < p.wakeFrame || (p.waitingTime && time < p.wakeTime)) continue;
        resuming_ = true;
        Resume(h);
        if (alive.expired()) return;
        resuming_ = false;
        if (!h.done()) NoteWait(p, frame, time);
        // The remaining older sequences were stopped too and must not run again.
        if (stopBefore_) break;
    }
    if (stopBefore_) DropStopped();
    // Erased after the walk, so indices hold during it.
    std::erase_if(coroutines_, [](const Co& c) { return c.Done(); });
}

std::size_t Component::RunningCoroutines() const {
    std::size_t n = 0;
    // Finished sequences can linger until the next ResumeReady, so the vector's size would count
    // too many.
    for (auto& c : coroutines_)
        if (!c.Done()) ++n;
    return n;
}

// ---- GameObject ----

GameObject::GameObject(Engine& engine, std::string name)
    : engine_(&engine), id_(engine.NextObjectId()), name_(std::move(name)) {
    engine_->Register(this);
    MarkDirty();
}

GameObject::~GameObject() {
    // Explicit, because default member destruction would free the components before the children.
    // No OnDisable or OnDestroy is raised here; that is RunDestroy's work, beforehand.
    children_.clear();
    components_.clear();
    engine_->Unregister(this);
}

void GameObject::SetName(std::string name) {
    if (name == name_) return;
    name_ = std::move(name);
    TreeChanged();
    MarkDirty();
}

std::string GameObject::Path() const {
    std::vector<const GameObject*> chain;
    // Stops before the top object, whose name is left out: "Door" in "House" under the root gives
    // "House/Door", and the root itself gives an empty path. Called on the root, Find takes such a
    // path.
    for (const GameObject* o = this; o && o->parent_; o = o->parent_) chain.push_back(o);
    std::string out;
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
        if (!out.empty()) out += '/';
        out += (*it)->name_;
    }
    return out;
}

bool GameObject::ActiveInHierarchy() const {
    for (const GameObject* o = this; o; o = o->parent_)
        if (!o->active_ || o->destroyed_) return false;
    return true;
}

void GameObject::SetActive(bool active) {
    if (active_ == active) return;
    // Callbacks follow effective state, not the flag: switching an object under an inactive parent
    // changes only `active_`.
    bool wasActive = ActiveInHierarchy();
    active_ = active;
    MarkDirty();
    bool nowActive = ActiveInHierarchy();
    if (!wasActive && nowActive) PropagateEnable();
    if (wasActive && !nowActive) PropagateDisable();
}

void GameObject::PropagateEnable() {
    // Parent first; a component may change the tree, so walk copies.
    std::vector<Component*> comps;
    // Components added by a callback are missing from this copy, but Attach has already woken them
    // if the object was active.
    for (auto& c : components_) comps.push_back(c.get());
    for (Component* c : comps) {
        if (!ActiveInHierarchy()) return;
        if (c->destroyed_) continue;
        // Awake runs even for a disabled component; only OnEnable depends on `enabled_`.
        if (!c->awoken_) {
            c->awoken_ = true;
            c->Awake();
        }
        if (c->enabled_ && ActiveInHierarchy()) c->CallEnable();
    }
    std::vector<GameObject*> kids;
    for (auto& ch : children_) kids.push_back(ch.get());
    for (GameObject* ch : kids) {
        if (ch->active_ && !ch->destroyed_ && ActiveInHierarchy()) ch->PropagateEnable();
    }
}

void GameObject::PropagateDisable() {
    // Children first, in reverse order, then own components in reverse order.
    std::vector<GameObject*> kids;
    for (auto& ch : children_) kids.push_back(ch.get());
    for (auto it = kids.rbegin(); it != kids.rend(); ++it) {
        // An inactive child's subtree was already disabled when it was switched off.
        if ((*it)->active_) (*it)->PropagateDisable();
    }
    std::vector<Component*> comps;
    for (auto& c : components_) comps.push_back(c.get());
    for (auto it = comps.rbegin(); it != comps.rend(); ++it) (*it)->CallDisable();
}

// Runs the callbacks and sets the flags but frees nothing; ownership stays with the parent's
// `children_`.
void GameObject::RunDestroy() {
    std::vector<GameObject*> kids;
    for (auto& ch : children_) kids.push_back(ch.get());
    for (auto it = kids.rbegin(); it != kids.rend(); ++it) (*it)->RunDestroy();
    for (auto it = components_.rbegin(); it != components_.rend(); ++it) {
        Component* c = it->get();
        if (c->destroyed_) continue;
        c->CallDisable();
        c->destroyed_ = true;
        // A component that never woke gets no OnDestroy.
        if (c->awoken_) c->OnDestroy();
    }
    destroyed_ = true;
}

std::size_t GameObject::SiblingIndex() const {
    if (!parent_) return 0;
    for (std::size_t i = 0; i < parent_->children_.size(); ++i)
        if (parent_->children_[i].get() == this) return i;
    return 0;
}

GameObject& GameObject::CreateChild(std::string name) {
    auto obj = std::make_unique<GameObject>(*engine_, std::move(name));
    // Stays valid as `children_` grows, since the object itself is on the heap.
    GameObject& ref = *obj;
    obj->parent_ = this;
    children_.push_back(std::move(obj));
    TreeChanged();
    return ref;
}

void GameObject::SetParent(GameObject& parent) {
    // The top object has no parent to leave, so it is never moved.
    if (&parent == parent_ || !parent_) return;
    for (const GameObject* p = &parent; p; p = p->parent_)
        if (p == this) {
            Log::Error("SetParent: an object cannot move under its own child: " + name_);
            return;
        }
    bool wasActive = ActiveInHierarchy();
    auto& siblings = parent_->children_;
    auto it = std::find_if(siblings.begin(), siblings.end(),
                           [this](const auto& p) { return p.get() == this; });
    if (it == siblings.end()) return;
    // Ownership is taken out first, or erase would delete this object.
    std::unique_ptr<GameObject> self = std::move(*it);
    siblings.erase(it);
    // Later siblings' order changed.
    for (auto& s : siblings) s->MarkDirty();
    parent_ = &parent;
    parent.children_.push_back(std::move(self));
    TreeChanged();
    MarkDirty();
    bool nowActive = ActiveInHierarchy();
    if (!wasActive && nowActive) PropagateEnable();
    if (wasActive && !nowActive) PropagateDisable();
}

// An empty path gives this object. Each step takes the first live child of that name and never
// backtracks: with two children "a", of which only the second holds "b", "a/b" finds nothing.
GameObject* GameObject::Find(std::string_view path) const {
    const GameObject* cur = this;
    while (!path.empty()) {
        auto slash = path.find('/');
        std::string_view part = path.substr(0, slash);
        const GameObject* next = nullptr;
        for (auto& ch : cur->children_) {
            if (!ch->destroyed_ && ch->name_ == part) {
                next = ch.get();
                break;
            }
        }
        if (!next) return nullptr;
        cur = next;
        if (slash == std::string_view::npos) break;
        path.remove_prefix(slash + 1);
    }
    return const_cast<GameObject*>(cur);
}

GameObject* GameObject::FindDeep(std::string_view name) {
    if (name_ == name && !destroyed_) return this;
    for (auto& ch : children_)
        if (auto* f = ch->FindDeep(name)) return f;
    return nullptr;
}

void GameObject::Destroy() {
    // Set by RunDestroy, not here, so the object still counts as alive and can be found until
    // then.
    if (destroyed_) return;
    engine_->QueueDestroy(this);
}

void GameObject::DestroyChildren() {
    for (auto& ch : children_) ch->Destroy();
}

void GameObject::Attach(std::unique_ptr<Component> c) {
    Component* raw = c.get();
    // Must precede Awake, which reaches the object and engine through it.
    raw->owner_ = this;
    components_.push_back(std::move(c));
    MarkDirty();
    if (ActiveInHierarchy()) {
        raw->awoken_ = true;
        raw->Awake();
        // Checked again because Awake may have disabled the component or deactivated the object.
        if (raw->enabled_ && ActiveInHierarchy() && !raw->destroyed_) raw->CallEnable();
    }
}

void GameObject::SetLocalPosition(const glm::vec3& p) {
    if (p == pos_) return;
    pos_ = p;
    MarkDirty();
}
void GameObject::SetLocalRotation(const glm::vec3& r) {
    if (r == rot_) return;
    rot_ = r;
    MarkDirty();
}
void GameObject::SetLocalScale(const glm::vec3& s) {
    if (s == scale_) return;
    scale_ = s;
    MarkDirty();
}

glm::mat4 GameObject::LocalMatrix() const {
    // GLM multiplies on the right, so a point is scaled first, then turned about Z, X and Y, then
    // moved. With scale 2, a Y rotation of 90 and position (1,0,0), the point (0,0,1) becomes
    // (0,0,2), (2,0,0), then (3,0,0).
    glm::mat4 m = glm::translate(glm::mat4(1.0f), pos_);
    m = glm::rotate(m, glm::radians(rot_.y), glm::vec3(0, 1, 0));
    m = glm::rotate(m, glm::radians(rot_.x), glm::vec3(1, 0, 0));
    m = glm::rotate(m, glm::radians(rot_.z), glm::vec3(0, 0, 1));
    return glm::scale(m, scale_);
}

glm::mat4 GameObject::WorldMatrix() const {
    glm::mat4 m = LocalMatrix();
    // Rebuilt up to the root on each call; nothing is cached.
    for (const GameObject* p = parent_; p; p = p->parent_) m = p->LocalMatrix() * m;
    return m;
}

glm::vec3 GameObject::WorldPosition() const {
    return glm::vec3(WorldMatrix()[3]);
}

void GameObject::SetWorldPosition(const glm::vec3& p) {
    if (!parent_) return SetLocalPosition(p);
    // Needs an invertible parent matrix, so no ancestor may have a zero scale. Under an unrotated
    // parent at (10,0,0) with scale 2, world (14,0,0) becomes local (2,0,0).
    glm::mat4 inv = glm::inverse(parent_->WorldMatrix());
    SetLocalPosition(glm::vec3(inv * glm::vec4(p, 1.0f)));
}

glm::vec3 GameObject::Forward() const {
    // A zero w leaves translation out. If scale collapses the vector, local +Z is returned instead
    // of dividing by zero.
    glm::vec3 f = glm::vec3(WorldMatrix() * glm::vec4(0, 0, 1, 0));
    float len = glm::length(f);
    return len > 0 ? f / len : glm::vec3(0, 0, 1);
}

bool GameObject::HasTag(std::string_view tag) const {
    return std::find(tags_.begin(), tags_.end(), tag) != tags_.end();
}

void GameObject::AddTag(std::string tag) {
    if (!HasTag(tag)) tags_.push_back(std::move(tag));
}

void GameObject::SetShapes(std::vector<Shape> shapes) {
    shapes_ = std::move(shapes);
    MarkDirty();
}

bool GameObject::SetSlotColor(int slot, const std::string& color) {
    bool found = false, changed = false;
    for (Shape& s : shapes_) {
        // Negative slots never match, so shapes without a slot can't be recoloured together by
        // passing -1.
        if (s.slot != slot || slot < 0) continue;
        found = true;
        if (s.color != color) {
            s.color = color;
            changed = true;
        }
    }
    if (changed) MarkDirty();
    // Reports a match, not a change: setting the colour it already has returns true without
    // marking the object dirty.
    return found;
}

std::string GameObject::SlotColor(int slot) const {
    for (const Shape& s : shapes_)
        if (s.slot == slot && slot >= 0) return s.color;
    return {};
}

int GameObject::SlotCount() const {
    int n = 0;
    // Slot -1 adds nothing, and gaps count: slots 0 and 4 give 5.
    for (const Shape& s : shapes_) n = std::max(n, s.slot + 1);
    return n;
}

void GameObject::SetLabel(std::string label) {
    if (label == label_) return;
    label_ = std::move(label);
    MarkDirty();
}

void GameObject::SetAnim(std::string anim, float speed) {
    if (anim == anim_ && speed == animSpeed_) return;
    anim_ = std::move(anim);
    animSpeed_ = speed;
    MarkDirty();
}

void GameObject::MarkDirty() {
    // Queues the object once, however many changes follow, until ClearDirtyFlag.
    if (dirty_) return;
    dirty_ = true;
    engine_->QueueDirty(this);
}

void GameObject::TreeChanged() {
    engine_->TreeChanged();
}

}  // namespace engine
