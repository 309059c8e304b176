// The object tree: named objects with an active flag, a local transform, tags, a layer, shapes to
// draw, and components with the lifecycle Awake, OnEnable, Start, Update, FixedUpdate, LateUpdate,
// OnDisable, OnDestroy.
//
// Rules: enabling runs parent first; Start runs once before the first update; disabling and
// destroying run children first, components in reverse order. Destroy() is deferred to the end of
// the current frame phase, so a walk over the tree never sees it change under its feet.
#pragma once

#include <cstdint>
#include <glm/glm.hpp>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Coroutine.h"
#include "engine/Event.h"

namespace engine {

class Engine;
class GameObject;
class Collider;

// One primitive of an object's look, in the object's local space.
struct Shape {
    std::string kind = "box";  // box, sphere, cylinder, cone, capsule, plane
    glm::vec3 size{1.0f};
    glm::vec3 pos{0.0f};
    glm::vec3 rot{0.0f};  // degrees
    std::string color = "#cccccc";
    float opacity = 1.0f;
    std::string emissive;
    // Material slot: shapes sharing a slot are recoloured together (a variant, a paint colour);
    // -1 is no slot.
    int slot = -1;
};

class Component {
public:
    Component() = default;
    Component(const Component&) = delete;
    Component& operator=(const Component&) = delete;
    virtual ~Component();

    GameObject& gameObject() const { return *owner_; }
    Engine& engine() const;
    bool Enabled() const { return enabled_; }
    void SetEnabled(bool enabled);
    bool IsActiveAndEnabled() const;
    bool Started() const { return started_; }

    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void Start() {}
    virtual void Update(float /*dt*/) {}
    virtual void FixedUpdate(float /*dt*/) {}
    virtual void LateUpdate(float /*dt*/) {}
    virtual void OnDisable() {}
    virtual void OnDestroy() {}
    virtual void OnTriggerEnter(Collider& /*other*/) {}
    virtual void OnTriggerExit(Collider& /*other*/) {}
    // The player tapped this object in the 3D view.
    virtual void OnPointerClick() {}

    // Starts a timed sequence owned by this component; it is stopped when the component is
    // disabled or destroyed.
    void StartCoroutine(Co co);
    void StopAllCoroutines();
    std::size_t RunningCoroutines() const;
    // Keeps a subscription until the component is disabled.
    void ListenWhileEnabled(Subscription s) { enabledSubs_.push_back(std::move(s)); }

private:
    friend class GameObject;
    friend class Engine;

    GameObject* owner_ = nullptr;
    bool enabled_ = true;
    bool awoken_ = false;
    bool enableCalled_ = false;  // OnEnable ran and OnDisable has not yet
    bool started_ = false;
    bool destroyed_ = false;
    bool resuming_ = false;  // inside one of its own sequences
    // StopAllCoroutines asked for while resuming: how many of the first sequences go once the
    // running one returns (sequences started after the stop stay).
    std::size_t stopBefore_ = 0;
    std::shared_ptr<char> token_ = std::make_shared<char>();  // expires with the component
    std::vector<Co> coroutines_;
    std::vector<Subscription> enabledSubs_;

    void CallEnable();
    void CallDisable();
    void ResumeReady(unsigned long long frame, double time);
    void DropStopped();
};

class GameObject {
public:
    GameObject(Engine& engine, std::string name);
    GameObject(const GameObject&) = delete;
    GameObject& operator=(const GameObject&) = delete;
    ~GameObject();

    Engine& engine() const { return *engine_; }
    std::uint32_t Id() const { return id_; }
    const std::string& Name() const { return name_; }
    void SetName(std::string name);
    std::string Path() const;  // names from the top, joined by '/'

    bool ActiveSelf() const { return active_; }
    bool ActiveInHierarchy() const;
    void SetActive(bool active);
    bool IsDestroyed() const { return destroyed_; }

    GameObject* Parent() const { return parent_; }
    const std::vector<std::unique_ptr<GameObject>>& Children() const { return children_; }
    std::size_t SiblingIndex() const;
    // A new child, active, at the end of the children.
    GameObject& CreateChild(std::string name);
    // Moves this object (with its subtree) under another parent, keeping its local transform.
    void SetParent(GameObject& parent);
    // Child by relative path "a/b/c" (inactive ones included).
    GameObject* Find(std::string_view path) const;
    // First object named `name` in the subtree (this one included).
    GameObject* FindDeep(std::string_view name);
    // Removes this object at the end of the current phase.
    void Destroy();
    void DestroyChildren();

    template <class T, class... A>
    T& AddComponent(A&&... args) {
        auto c = std::make_unique<T>(std::forward<A>(args)...);
        T& ref = *c;
        Attach(std::move(c));
        return ref;
    }
    template <class T>
    T* GetComponent() const {
        for (auto& c : components_)
            if (auto* t = dynamic_cast<T*>(c.get())) return t;
        return nullptr;
    }
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) const {
        if (!includeInactive && !ActiveInHierarchy()) return nullptr;
        if (auto* t = GetComponent<T>()) return t;
        for (auto& ch : children_)
            if (auto* t = ch->GetComponentInChildren<T>(includeInactive)) return t;
        return nullptr;
    }
    template <class T>
    void GetComponentsInChildren(std::vector<T*>& out, bool includeInactive = false) const {
        if (!includeInactive && !ActiveInHierarchy()) return;
        for (auto& c : components_)
            if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
        for (auto& ch : children_) ch->GetComponentsInChildren<T>(out, includeInactive);
    }
    template <class T>
    T* GetComponentInParent() const {
        for (const GameObject* o = this; o; o = o->parent_)
            if (auto* t = o->GetComponent<T>()) return t;
        return nullptr;
    }
    const std::vector<std::unique_ptr<Component>>& Components() const { return components_; }

    // Local transform; rotation is Euler degrees applied Y, then X, then Z.
    const glm::vec3& LocalPosition() const { return pos_; }
    const glm::vec3& LocalRotation() const { return rot_; }
    const glm::vec3& LocalScale() const { return scale_; }
    void SetLocalPosition(const glm::vec3& p);
    void SetLocalRotation(const glm::vec3& eulerDeg);
    void SetLocalScale(const glm::vec3& s);
    glm::mat4 LocalMatrix() const;
    glm::mat4 WorldMatrix() const;
    glm::vec3 WorldPosition() const;
    void SetWorldPosition(const glm::vec3& p);
    // The object's forward (+Z) in world space.
    glm::vec3 Forward() const;

    const std::vector<std::string>& Tags() const { return tags_; }
    bool HasTag(std::string_view tag) const;
    void AddTag(std::string tag);
    int Layer() const { return layer_; }
    void SetLayer(int layer) { layer_ = layer; }

    const std::vector<Shape>& Shapes() const { return shapes_; }
    void SetShapes(std::vector<Shape> shapes);
    // Recolours every shape of material slot `slot`; false when the object has none of it.
    bool SetSlotColor(int slot, const std::string& color);
    // The colour of the first shape of `slot`; empty when the object has none of it.
    std::string SlotColor(int slot) const;
    // One past the highest slot of the shapes (0: no slots).
    int SlotCount() const;
    const std::string& Label() const { return label_; }
    void SetLabel(std::string label);
    // The pose the client animates the object's figure in (a walk, a run, an action) and the
    // speed the pose plays at; empty draws it still.
    const std::string& Anim() const { return anim_; }
    float AnimSpeed() const { return animSpeed_; }
    void SetAnim(std::string anim, float speed);

    // Something the client draws changed: the next published frame carries this object.
    void MarkDirty();
    bool DirtyFlag() const { return dirty_; }
    void ClearDirtyFlag() { dirty_ = false; }

private:
    friend class Engine;
    friend class Component;

    void Attach(std::unique_ptr<Component> c);
    void PropagateEnable();   // parent first
    void PropagateDisable();  // children first, reverse order
    void RunDestroy();        // children first, reverse order
    void TreeChanged();

    Engine* engine_;
    std::uint32_t id_;
    std::string name_;
    bool active_ = true;
    bool destroyed_ = false;
    bool dirty_ = false;
    GameObject* parent_ = nullptr;
    std::vector<std::unique_ptr<GameObject>> children_;
    std::vector<std::unique_ptr<Component>> components_;
    glm::vec3 pos_{0.0f};
    glm::vec3 rot_{0.0f};
    glm::vec3 scale_{1.0f};
    std::vector<std::string> tags_;
    int layer_ = 0;
    std::vector<Shape> shapes_;
    std::string label_;
    std::string anim_;
    float animSpeed_ = 1.0f;
};

}  // namespace engine
