// Physics-lite: box, sphere and capsule colliders, trigger areas with enter/exit by tag, ray casts
// with layer masks, overlap counting, and a character controller with ground and gravity.
#pragma once

#include <cstdint>
#include <glm/glm.hpp>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/Object.h"

namespace engine {

enum class ColliderKind { Box, Sphere, Capsule };

class CharacterController;
class Physics;

// Shapes are in the object's local space: the object's world matrix (rotation and scale included)
// places them. A sphere's radius grows with the largest scale axis; a capsule's radius with the
// larger of its X and Z scale and its height with Y.
class Collider : public Component {
public:
    Collider() = default;
    ~Collider() override;

    ColliderKind kind = ColliderKind::Box;
    glm::vec3 center{0.0f};
    glm::vec3 size{1.0f};  // box: full extents
    float radius = 0.5f;   // sphere, capsule
    float height = 2.0f;   // capsule, along local Y
    bool isTrigger = false;

    void OnEnable() override;
    void OnDisable() override;

    // Objects whose colliders are inside this trigger now.
    int OverlapCount() const { return static_cast<int>(inside_.size()); }
    const std::set<Collider*>& Inside() const { return inside_; }

    // World-space closest point of this collider to p.
    glm::vec3 ClosestPoint(const glm::vec3& p) const;
    // Ray in world space; distance along the (normalised) direction, or nullopt. A ray that
    // starts inside the collider does not hit it.
    std::optional<float> Raycast(const glm::vec3& origin, const glm::vec3& dir,
                                 float maxDistance) const;

    // The collider a CharacterController keeps for itself so that trigger callbacks have a
    // Collider to pass: it stands for the controller's capsule, is never solid and never hit
    // by rays.
    CharacterController* BodyOf() const { return bodyOf_; }

private:
    friend class Physics;
    friend class CharacterController;
    std::set<Collider*> inside_;
    CharacterController* bodyOf_ = nullptr;
    Physics* physics_ = nullptr;  // knows this collider until it is destroyed
    bool registered_ = false;     // enabled and taking part
};

struct RaycastHit {
    Collider* collider = nullptr;
    glm::vec3 point{0.0f};
    glm::vec3 normal{0.0f, 1.0f, 0.0f};  // unit normal of the surface at the point
    float distance = 0;
};

// A walking body: a vertical capsule whose bottom is the object's world position (the feet), in
// world units (the object's scale does not change it). It slides along solid colliders, steps up
// onto surfaces lower than `stepOffset` and falls onto whatever solid surface is below it.
class CharacterController : public Component {
public:
    CharacterController() = default;
    ~CharacterController() override;

    float radius = 0.3f;
    float height = 1.7f;
    float stepOffset = 0.35f;
    float gravity = 20.0f;
    // With it, `gravity` is a constant falling speed (metres per second), not an acceleration.
    bool constantFall = false;
    // Layers whose colliders block this body.
    unsigned collisionMask = 0xffffffffu;

    // Moves by `delta` (metres), sliding along solid colliders; gravity acts in FixedUpdate.
    void Move(const glm::vec3& delta);
    bool IsGrounded() const { return grounded_; }
    float VerticalSpeed() const { return vy_; }
    // The collider that stands for this body in trigger callbacks (see Collider::BodyOf).
    Collider* BodyCollider() const { return body_; }
    void Awake() override;
    void FixedUpdate(float dt) override;
    void OnEnable() override;
    void OnDisable() override;

private:
    friend class Physics;
    friend class Collider;
    void MoveVertical(float dy);

    bool grounded_ = false;
    float vy_ = 0;
    Collider* body_ = nullptr;
    Physics* registeredWith_ = nullptr;
};

class Physics {
public:
    static constexpr unsigned kAllLayers = 0xffffffffu;

    explicit Physics(Engine& engine) : engine_(engine) {}
    Physics(const Physics&) = delete;
    Physics& operator=(const Physics&) = delete;
    ~Physics();

    void Add(Collider* c);
    void Remove(Collider* c);
    void Add(CharacterController* c);
    void Remove(CharacterController* c);

    // Nearest hit of colliders on layers in `mask`; triggers only when asked.
    std::optional<RaycastHit> Raycast(const glm::vec3& origin, const glm::vec3& dir,
                                      float maxDistance = 1000.0f, unsigned mask = kAllLayers,
                                      bool hitTriggers = false) const;
    // Recomputes which bodies are inside which triggers and raises enter/exit on both objects.
    // Bodies are enabled character controllers and the solid colliders of objects tagged
    // "Player" that have no character controller. Callbacks go to the components of each side
    // that are active and enabled. A trigger or body that goes away while inside raises its
    // exits at once, on both sides.
    void UpdateTriggers();
    // Enabled solid colliders on layers in `mask` that overlap any of `mine` (whatever their
    // trigger flags); colliders in the subtree of `ignore` (the querying object) are left out.
    std::vector<Collider*> Overlapping(const std::vector<Collider*>& mine, unsigned mask,
                                       const GameObject* ignore = nullptr) const;
    const std::vector<Collider*>& Colliders() const { return colliders_; }

private:
    friend class CharacterController;
    friend class Collider;
    struct Membership;
    struct Raising;

    // A collider is known from its first registration until its destructor; pending work is
    // checked against this before it touches a collider, since a callback may free objects
    // (a scene load, say).
    bool Known(const Collider* c, std::uint64_t serial) const;
    std::uint64_t Serial(const Collider* c) const;
    bool CountsAsTrigger(const Collider* c) const;
    bool CountsAsBody(const Collider* c) const;
    // Drops every membership of `c` (as a trigger and as a body), raising the exits; with
    // `unregister`, `c` leaves the registry before anything is raised.
    void DropMemberships(Collider* c, bool unregister);
    void RaiseEnter(const Membership& m);
    void RaiseExit(const Membership& m);
    void Forget(Collider* c);
    void Forget(CharacterController* c);
    // Solid colliders that can block `cc`.
    std::vector<const Collider*> SolidsFor(const CharacterController& cc) const;

    Engine& engine_;
    std::vector<Collider*> colliders_;
    std::vector<CharacterController*> bodies_;
    std::unordered_map<const Collider*, std::uint64_t> known_;
    std::uint64_t nextSerial_ = 0;
    // Enters being raised right now (callbacks nest); an exit for one of them goes only to the
    // components that already heard the enter.
    std::vector<Raising*> raising_;
};

// Layers are 0..31; any other layer is in no mask.
bool LayerInMask(int layer, unsigned mask);

// Layers authored by name in scene files ("layer": "Wall"); -1 for an unknown name.
inline constexpr int kLayerFurniture = 8;
inline constexpr int kLayerWall = 9;
inline constexpr int kLayerFloor = 10;
int LayerByName(std::string_view name);
inline constexpr unsigned LayerBit(int layer) {
    return layer >= 0 && layer < 32 ? 1u << layer : 0u;
}

}  // namespace engine
