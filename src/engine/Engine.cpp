// The engine and its one frame function.
#include "engine/Engine.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <thread>

#include "engine/Http.h"
#include "engine/Log.h"
#include "engine/Physics.h"
#include "engine/Scenes.h"
#include "engine/Tween.h"
#include "engine/Ui.h"

namespace engine {

// Advances the game world one frame at a time and records what changed for a publisher to collect.
// Step() is the hub: queued input turns into widget calls, input state or events, then components,
// coroutines and tweens run over the object tree, and destroyed objects are removed last. Setters
// and object bookkeeping fill dirty flags and lists, which TakeChanges() hands over and resets.
// The start, coroutine and update lists pair raw component pointers with weak tokens, so entries
// for components freed meanwhile are skipped. Run() repeats Step() at a steady pace until Quit().
Engine* Engine::current_ = nullptr;

namespace {
constexpr float kFixedStep = 1.0f / 50.0f;
constexpr int kMaxFixedSteps = 8;  // a long stall must not snowball

// Scenes builds a scene that is still loading (or only being checked) under a hidden holder whose
// name starts with "__": what is in there does not exist for the game yet.
bool IsStaging(const GameObject& top) {
    return top.Name().rfind("__", 0) == 0;
}

// The staging test looks only at the root's direct children, so the "__" prefix hides a whole
// subtree when it is on the top object and means nothing further down.
void LiveWidgets(GameObject& root, std::vector<Widget*>& out) {
    for (auto& ch : root.Children())
        if (!IsStaging(*ch)) ch->GetComponentsInChildren<Widget>(out, true);
}
}  // namespace

Engine::Engine(std::uint64_t seed) : random_(seed) {
    current_ = this;
    Random::SetGlobal(&random_);
    // The subsystems receive the engine while both roots are still null, so their constructors
    // must not touch the object tree.
    physics_ = std::make_unique<Physics>(*this);
    scenes_ = std::make_unique<Scenes>(*this);
    tweens_ = std::make_unique<TweenRunner>(*this);
    http_ = std::make_unique<Http>();
    sceneRoot_ = std::make_unique<GameObject>(*this, "");
    persistentRoot_ = std::make_unique<GameObject>(*this, "");
    // Whatever creating the two roots queued is dropped, so the first TakeChanges() does not
    // report it.
    dirty_.clear();
    gone_.clear();
}

Engine::~Engine() {
    // Requests still running finish first; their callbacks belong to a world that is going.
    http_.reset();
    // Runs while physics, scenes and tweens still exist, so destroy callbacks can use them. The
    // flag set next keeps the roots' own removal out of gone_.
    DestroyAll();
    tearingDown_ = true;
    sceneRoot_.reset();
    persistentRoot_.reset();
    if (current_ == this) current_ = nullptr;
    Random::SetGlobal(nullptr);
}

// One frame, in this order:
//  1. advance real time; 2. apply the player's queued input; 3. advance background scene loads;
//  4. Start() for components enabled since the last frame; 4b. the callbacks of HTTP requests
//  that finished since the last frame (the one place results of other threads come in);
//  5. FixedUpdate at 50 Hz, then trigger enter/exit; 6. Update(); 7. timed sequences; 8. tweens;
//  9. LateUpdate() (cameras follow what moved); 10. remove destroyed objects. The server
//  publishes what changed after the frame.
void Engine::Step(float dt) {
    // The negated comparison also catches NaN, which fails every ordering test. A bad dt still
    // runs a full frame, just with no time passing.
    if (!(dt >= 0.0f) || !std::isfinite(dt)) dt = 0.0f;
    dt_ = dt;
    time_ += dt;
    ++frame_;

    ApplyDrained(inputs_.Drain());
    scenes_->Advance();
    RunStarts();
    http_->Drain();

    // Time is saved up and spent in steps of 0.02 s: from an empty accumulator, a dt of 0.05 runs
    // two steps and leaves about 0.01 for the next frame.
    fixedAccum_ += dt;
    int steps = 0;
    while (fixedAccum_ >= kFixedStep && steps < kMaxFixedSteps) {
        fixedAccum_ -= kFixedStep;
        ++steps;
        // Gathered anew for each fixed step, so objects added or removed by the previous step's
        // callbacks are accounted for.
        std::vector<Component*> comps;
        sceneRoot_->GetComponentsInChildren<Component>(comps);
        persistentRoot_->GetComponentsInChildren<Component>(comps);
        for (Component* c : comps)
            if (c->IsActiveAndEnabled() && c->Started()) c->FixedUpdate(kFixedStep);
        physics_->UpdateTriggers();
    }
    // Reaching the cap drops the rest of the backlog: a dt of 0.25 runs 8 steps (0.16 s) and
    // forgets the remaining 0.09 s.
    if (steps == kMaxFixedSteps) fixedAccum_ = 0;

    // This one list serves both Update and LateUpdate. A component created during Update is not in
    // it and waits for the next frame.
    std::vector<Component*> comps;
    sceneRoot_->GetComponentsInChildren<Component>(comps);
    persistentRoot_->GetComponentsInChildren<Component>(comps);
    std::vector<std::weak_ptr<char>> alive;
    alive.reserve(comps.size());
    // The tokens are checked before the pointers are touched, because a callback may free a
    // component that is still ahead in the list.
    for (Component* c : comps) alive.push_back(c->token_);
    for (std::size_t i = 0; i < comps.size(); ++i)
        if (!alive[i].expired() && comps[i]->IsActiveAndEnabled() && comps[i]->Started())
            comps[i]->Update(dt);

    RunCoroutines();
    tweens_->Update(dt);

    for (std::size_t i = 0; i < comps.size(); ++i)
        if (!alive[i].expired() && comps[i]->IsActiveAndEnabled() && comps[i]->Started())
            comps[i]->LateUpdate(dt);
    // Look movement and view reset last one frame and are cleared only after LateUpdate, so all
    // update phases read the same values. The joystick keeps its position until its next event.
    inputState_.look = glm::vec2(0.0f);
    inputState_.viewReset = false;

    FlushDestroyed();
}

void Engine::ApplyDrained(const std::vector<InputEvent>& events) {
    // App events are gathered and take effect once, after the frame's other input.
    bool sawApp = false, quit = false;
    // Works on a copy, so only the net result counts: a pause followed by a resume in one frame of
    // a running game raises nothing.
    bool paused = paused_;
    for (const InputEvent& e : events) {
        if (e.type != InputEvent::Type::App) {
            Apply(e);
            continue;
        }
        sawApp = true;
        if (e.text == "pause")
            paused = true;
        else if (e.text == "resume")
            paused = false, quit = false, quitRaised_ = false;
        else if (e.text == "quit")
            quit = true;
    }
    if (unknownWidgetDrops_ > 0) {
        Log::Info("input: " + std::to_string(unknownWidgetDrops_) +
                  " event(s) for unknown widgets dropped, the first a " + firstUnknownWidget_);
        unknownWidgetDrops_ = 0;
        firstUnknownWidget_.clear();
    }
    if (!sawApp) return;
    bool pauseNow = paused && !paused_;
    // Resume goes first because a resume and a quit can both take effect: a paused game receiving
    // "resume" then "quit" raises AppResumed, then AppQuitting.
    if (!paused && paused_) NotifyApp("resume");
    if (quit && !quitRaised_) {
        // With "pause" and "quit" in one frame, paused_ becomes true without AppPaused being
        // raised, so a later resume is still seen as a real change.
        paused_ = paused;  // the quit's save covers the pause's
        NotifyApp("quit");
    } else if (pauseNow) {
        NotifyApp("pause");
    }
}

void Engine::Run(const std::function<void()>& afterFrame, const std::function<bool()>& clockRuns) {
    using clock = std::chrono::steady_clock;
    // Integer division, so the target must not be zero; 60 gives 16666 microseconds.
    auto frame = std::chrono::microseconds(1000000 / targetFps_);
    auto last = clock::now();
    auto next = last + frame;
    while (!quit_) {
        frame = std::chrono::microseconds(1000000 / targetFps_);
        auto now = clock::now();
        float dt = std::chrono::duration<float>(now - last).count();
        // Moves on even while the clock is stopped, so time spent unwatched does not arrive as one
        // large dt afterwards.
        last = now;
        Step(clockRuns && !clockRuns() ? 0.0f : std::min(dt, 0.25f));
        if (afterFrame) afterFrame();
        // Sleeping until an absolute deadline lets a slightly late frame be made up by a shorter
        // sleep, rather than shifting the whole schedule.
        std::this_thread::sleep_until(next);
        next += frame;
        // Over four frame lengths behind the new deadline, the schedule restarts from now;
        // otherwise a long stall would be followed by a run of frames without sleep.
        if (clock::now() > next + frame * 4) next = clock::now() + frame;
    }
}

GameObject& Engine::Create(std::string name, GameObject* parent) {
    return (parent ? *parent : *sceneRoot_).CreateChild(std::move(name));
}

void Engine::DontDestroyOnLoad(GameObject& obj) {
    if (obj.Parent() == persistentRoot_.get()) return;
    // Climbs to the ancestor directly under a root, so passing C from A/B/C moves all of A.
    GameObject* top = &obj;
    while (top->Parent() && top->Parent() != sceneRoot_.get() &&
           top->Parent() != persistentRoot_.get())
        top = top->Parent();
    top->SetParent(*persistentRoot_);
}

GameObject* Engine::FindById(std::uint32_t id) const {
    auto it = byId_.find(id);
    // A destroyed object stays registered until it is flushed, so it has to be hidden here.
    return it == byId_.end() || it->second->IsDestroyed() ? nullptr : it->second;
}

GameObject* Engine::FindByName(std::string_view name) const {
    for (auto* root : {sceneRoot_.get(), persistentRoot_.get()}) {
        for (auto& ch : root->Children())
            if (!IsStaging(*ch))
                if (auto* f = ch->FindDeep(name)) return f;
    }
    return nullptr;
}

void Engine::RebuildWidgetIndex() {
    widgetIndex_.clear();
    std::vector<Widget*> all = AllWidgets();
    for (Widget* w : all) {
        if (w->gameObject().IsDestroyed()) continue;
        std::string id = w->Id();
        // The first widget found keeps the id, and scene widgets come before persistent ones.
        if (widgetIndex_.count(id)) {
            Log::Error("two widgets share the id \"" + id + "\"; the later one is not reachable");
            continue;
        }
        widgetIndex_[id] = w;
    }
    widgetIndexDirty_ = false;
}

Widget* Engine::FindWidget(std::string_view id) {
    // The index is rebuilt lazily: tree changes only set the flag, so many changes between two
    // lookups cost one rebuild.
    if (widgetIndexDirty_) RebuildWidgetIndex();
    auto it = widgetIndex_.find(std::string(id));
    // The index may predate a Destroy() whose object has not been flushed yet.
    if (it == widgetIndex_.end() || it->second->gameObject().IsDestroyed()) return nullptr;
    return it->second;
}

std::vector<Widget*> Engine::AllWidgets() {
    std::vector<Widget*> all;
    LiveWidgets(*sceneRoot_, all);
    LiveWidgets(*persistentRoot_, all);
    return all;
}

void Engine::Apply(const InputEvent& e) {
    using T = InputEvent::Type;
    auto widget = [&](const char* what) -> Widget* {
        Widget* w = FindWidget(e.id);
        if (!w) {
            // One summary line per frame: a flood of forged ids must not flood the log.
            if (unknownWidgetDrops_++ == 0)
                firstUnknownWidget_ = std::string(what) + " for " + Log::Quote(e.id);
        }
        return w;
    };
    switch (e.type) {
        case T::Click: {
            Widget* w = widget("click");
            if (!w) return;
            if (auto* b = dynamic_cast<Button*>(w)) {
                b->Click();
            } else if (auto* t = dynamic_cast<Toggle*>(w)) {
                // A click flips the toggle, while a Toggle event sets the state it carries, so
                // repeating the latter changes nothing.
                if (t->CanReceiveInput()) t->SetIsOn(!t->IsOn());
            }
            return;
        }
        case T::Toggle: {
            // The cast gives null both for an unknown id and for a widget of another kind; only
            // the unknown id is counted as a drop.
            auto* t = dynamic_cast<Toggle*>(widget("toggle"));
            if (t && t->CanReceiveInput()) t->SetIsOn(e.on);
            return;
        }
        case T::Slider: {
            auto* s = dynamic_cast<Slider*>(widget("slider"));
            if (s && s->CanReceiveInput()) s->SetValue(e.value);
            return;
        }
        case T::TextInput: {
            auto* f = dynamic_cast<InputField*>(widget("text"));
            if (f && f->CanReceiveInput()) f->Submit(e.text);
            return;
        }
        case T::Joystick:
            inputState_.joystick = glm::clamp(e.axis, glm::vec2(-1.0f), glm::vec2(1.0f));
            return;
        case T::Look:
            // Several look events in one frame add up, whereas a joystick event replaces the
            // previous one.
            inputState_.look += e.axis;
            return;
        case T::View:
            inputState_.viewReset = true;
            return;
        case T::Ray: {
            auto hit = physics_->Raycast(e.origin, e.dir, 500.0f, Physics::kAllLayers, true);
            if (!hit) return;
            // The components are listed first, since a click handler may add or remove some and
            // upset a loop over the object's own container.
            std::vector<Component*> targets;
            for (auto& c : hit->collider->gameObject().Components()) targets.push_back(c.get());
            for (Component* c : targets)
                if (c->IsActiveAndEnabled()) c->OnPointerClick();
            return;
        }
        case T::App:
            // Reached by direct calls to Apply(); queued app events are folded together in
            // ApplyDrained() instead.
            NotifyApp(e.text);
            return;
        case T::Key:
            keyPressed_.Raise(e.text);
            return;
        case T::Scratch:
            // Looks the widget up directly, so a miss is not counted as an unknown widget and the
            // event goes to UnhandledInput() listeners.
            if (auto* s = dynamic_cast<ScratchSurface*>(FindWidget(e.id))) {
                s->Report(e.value);
                return;
            }
            unhandledInput_.Raise(e);
            return;
        case T::Drag:
            unhandledInput_.Raise(e);
            return;
    }
}

// The flags change before the event is raised, so a listener that asks Paused() sees the new state
// and a repeated notification from inside it is ignored.
void Engine::NotifyApp(const std::string& state) {
    if (state == "pause") {
        if (paused_) return;
        paused_ = true;
        appPaused_.Raise();
    } else if (state == "resume") {
        // Cleared even when not paused: a page may quit without pausing first, and its next quit
        // after a resume must be raised again.
        quitRaised_ = false;
        if (!paused_) return;
        paused_ = false;
        appResumed_.Raise();
    } else if (state == "quit") {
        // A page closing is a quit for the game (it saves), but the program serves on: the
        // player may open the page again. Only Quit() ends the frame loop.
        if (quitRaised_) return;
        quitRaised_ = true;
        appQuitting_.Raise();
    } else {
        Log::Info("input: unknown app state " + Log::Quote(state) + " dropped");
    }
}

void Engine::SetCamera(const CameraState& c) {
    // Exact comparison: an unchanged camera is not published again. Writing through Camera() sets
    // no dirty flag.
    if (c.pos == camera_.pos && c.look == camera_.look && c.fov == camera_.fov) return;
    camera_ = c;
    cameraDirty_ = true;
}

void Engine::SetLook(const SceneLook& l) {
    look_ = l;
    lookDirty_ = true;
}

void Engine::SetChannel(const std::string& name, Json value) {
    auto it = channels_.find(name);
    if (it != channels_.end() && it->second == value) return;
    channels_[name] = std::move(value);
    // Only the name is queued, once, however often the value changes before TakeChanges(); the
    // current value is read from Channels().
    if (std::find(channelsDirty_.begin(), channelsDirty_.end(), name) == channelsDirty_.end())
        channelsDirty_.push_back(name);
}

void Engine::ClearChannel(const std::string& name) {
    if (!channels_.erase(name)) return;
    // The name is queued although its value is gone: a listed name missing from Channels() means
    // the channel was removed.
    if (std::find(channelsDirty_.begin(), channelsDirty_.end(), name) == channelsDirty_.end())
        channelsDirty_.push_back(name);
}

void Engine::SetAvatar(GameObject* avatar) {
    // Keeps the id instead of a pointer, so nothing dangles when the avatar is freed. Zero can
    // stand for none because NextObjectId() starts at 1.
    std::uint32_t id = avatar ? avatar->Id() : 0;
    if (id == avatarId_) return;
    avatarId_ = id;
    avatarDirty_ = true;
}

void Engine::PlaySound(std::string id, float volume, std::string channel) {
    // Cues collect until TakeChanges() swaps them out, so the limit covers everything since the
    // last call.
    if (sounds_.size() >= 64) return;  // a burst in one frame is noise anyway
    sounds_.push_back(SoundCue{std::move(id), std::move(channel), volume});
}

float Engine::Volume(const std::string& channel) const {
    auto it = volumes_.find(channel);
    return it == volumes_.end() ? 1.0f : it->second;
}

void Engine::SetVolume(const std::string& channel, float v) {
    // NaN and infinity become full volume before clamping, as std::clamp would let NaN through.
    v = std::clamp(std::isfinite(v) ? v : 1.0f, 0.0f, 1.0f);
    volumes_[channel] = v;
    volumesDirty_ = true;
}

void Engine::SetMusic(const MusicState& m) {
    music_ = m;
    music_.volume = std::clamp(std::isfinite(m.volume) ? m.volume : 1.0f, 0.0f, 1.0f);
    music_.ramp = std::isfinite(m.ramp) ? std::max(0.0f, m.ramp) : 0.0f;
    musicDirty_ = true;
}

void Engine::SetQuality(int level) {
    if (level == quality_) return;
    quality_ = level;
    volumesDirty_ = true;
}

Engine::Changes Engine::TakeChanges() {
    Changes c;
    // Swapping with fresh lists empties the engine's own, so each change is handed over once.
    c.dirty.swap(dirty_);
    c.gone.swap(gone_);
    c.sounds.swap(sounds_);
    c.channels.swap(channelsDirty_);
    c.camera = std::exchange(cameraDirty_, false);
    c.look = std::exchange(lookDirty_, false);
    c.avatar = std::exchange(avatarDirty_, false);
    c.volumes = std::exchange(volumesDirty_, false);
    c.music = std::exchange(musicDirty_, false);
    // An id may belong to an object that has since been unregistered, hence the lookup.
    for (std::uint32_t id : c.dirty)
        if (auto it = byId_.find(id); it != byId_.end()) it->second->ClearDirtyFlag();
    return c;
}

void Engine::Register(GameObject* obj) {
    byId_[obj->Id()] = obj;
}

void Engine::Unregister(GameObject* obj) {
    byId_.erase(obj->Id());
    // The index holds raw widget pointers, so it must be rebuilt before its next use.
    widgetIndexDirty_ = true;
    if (!tearingDown_) gone_.push_back(obj->Id());
}

void Engine::QueueDirty(GameObject* obj) {
    dirty_.push_back(obj->Id());
}

void Engine::QueueDestroy(GameObject* obj) {
    if (std::find(pendingDestroy_.begin(), pendingDestroy_.end(), obj) == pendingDestroy_.end())
        pendingDestroy_.push_back(obj);
}

void Engine::QueueStart(Component* c) {
    pendingStart_.push_back({c, c->token_});
}

void Engine::RegisterCoroutines(Component* c) {
    // The token matters as well as the address: a new component may sit where a freed one was, and
    // the stale entry must not count as its registration.
    for (auto& r : withCoroutines_)
        if (r.c == c && !r.alive.expired()) return;
    withCoroutines_.push_back({c, c->token_});
}

void Engine::RunStarts() {
    // Start may enable more components: they start in the same pass.
    for (std::size_t i = 0; i < pendingStart_.size(); ++i) {
        // A copy, because Start() may queue more components and reallocate the vector; the index
        // loop then reaches the new entries too.
        ComponentRef r = pendingStart_[i];
        if (r.alive.expired() || r.c->started_) continue;
        if (!r.c->IsActiveAndEnabled()) continue;
        // Set before the call, so a second entry for the same component cannot start it twice.
        r.c->started_ = true;
        r.c->Start();
    }
    // Inactive components are dropped and need QueueStart() again once enabled. One passed over as
    // inactive but enabled by a later Start() stays for the next pass.
    std::erase_if(pendingStart_, [](const ComponentRef& r) {
        return r.alive.expired() || r.c->started_ || !r.c->IsActiveAndEnabled();
    });
}

void Engine::RunCoroutines() {
    // Iterates over a copy, since a resumed coroutine may register another component.
    std::vector<ComponentRef> list = withCoroutines_;
    for (auto& r : list) {
        if (r.alive.expired()) continue;
        if (!r.c->IsActiveAndEnabled()) continue;
        r.c->ResumeReady(frame_, time_);
    }
    std::erase_if(withCoroutines_, [](const ComponentRef& r) {
        return r.alive.expired() || r.c->coroutines_.empty();
    });
}

void Engine::FlushDestroyed() {
    // Destroy callbacks may queue further objects, so batches are taken until none is left.
    while (!pendingDestroy_.empty()) {
        std::vector<GameObject*> batch;
        batch.swap(pendingDestroy_);
        // Skip objects whose ancestor goes in the same batch: the ancestor takes them along.
        std::vector<GameObject*> tops;
        for (GameObject* o : batch) {
            bool covered = false;
            // With A, its child B and an unrelated C in the batch, only A and C become tops.
            for (GameObject* p = o->Parent(); p && !covered; p = p->Parent())
                covered = std::find(batch.begin(), batch.end(), p) != batch.end();
            if (!covered) tops.push_back(o);
        }
        // Runs for all tops before any is freed, so their callbacks can still reach one another.
        for (GameObject* o : tops) {
            if (!o->Parent()) continue;  // a root is never destroyed this way
            o->RunDestroy();
        }
        for (GameObject* o : tops) {
            GameObject* parent = o->Parent();
            if (!parent) continue;
            auto& kids = parent->children_;
            auto it = std::find_if(kids.begin(), kids.end(), [o](auto& p) { return p.get() == o; });
            if (it == kids.end()) continue;
            // Taken out of the list before it is freed, so the siblings are already consistent
            // when its destructors run.
            std::unique_ptr<GameObject> dead = std::move(*it);
            kids.erase(it);
            for (auto& s : kids) s->MarkDirty();  // sibling order moved
            dead.reset();
        }
        // Objects queued by OnDestroy callbacks of objects already gone were freed with them.
        std::erase_if(pendingDestroy_, [this](GameObject* o) {
            // Compares addresses only and never follows o, which may already be freed.
            for (auto& [id, p] : byId_)
                if (p == o) return false;
            return true;
        });
    }
}

void Engine::DestroyAll() {
    for (auto* root : {sceneRoot_.get(), persistentRoot_.get()}) {
        if (!root) continue;
        for (auto& ch : root->children_) ch->Destroy();
    }
    FlushDestroyed();
    // Cleared after the flush, so entries added by destroy callbacks go too. The two roots
    // themselves remain.
    pendingStart_.clear();
    withCoroutines_.clear();
}

}  // namespace engine
