// Physics-lite: box, sphere and capsule colliders, trigger areas with enter/exit by tag, ray casts
// with layer masks, overlap counting, and a character controller with ground and gravity.
#pragma once

#include <optional>
#include <set>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "engine/Object.h"

namespace engine {

enum class ColliderKind { Box, Sphere, Capsule };

class Collider : public Component {
public:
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
    // Ray in world space; distance along the (normalised) direction, or nullopt.
    std::optional<float> Raycast(const glm::vec3& origin, const glm::vec3& dir,
                                 float maxDistance) const;

private:
    friend class Physics;
    std::set<Collider*> inside_;
};

struct RaycastHit {
    Collider* collider = nullptr;
    glm::vec3 point{0.0f};
    float distance = 0;
};

class CharacterController : public Component {
public:
    float radius = 0.3f;
    float height = 1.7f;
    float stepOffset = 0.35f;
    float gravity = 20.0f;

    // Moves by `delta` (metres), sliding along solid colliders; gravity acts in FixedUpdate.
    void Move(const glm::vec3& delta);
    bool IsGrounded() const { return grounded_; }
    float VerticalSpeed() const { return vy_; }
    void FixedUpdate(float dt) override;
    void OnEnable() override;
    void OnDisable() override;

private:
    friend class Physics;
    bool grounded_ = false;
    float vy_ = 0;
};

class Physics {
public:
    static constexpr unsigned kAllLayers = 0xffffffffu;

    explicit Physics(Engine& engine) : engine_(engine) {}

    void Add(Collider* c);
    void Remove(Collider* c);
    void Add(CharacterController* c);
    void Remove(CharacterController* c);

    // Nearest hit of colliders on layers in `mask`; triggers only when asked.
    std::optional<RaycastHit> Raycast(const glm::vec3& origin, const glm::vec3& dir,
                                      float maxDistance = 1000.0f, unsigned mask = kAllLayers,
                                      bool hitTriggers = false) const;
    // Recomputes which bodies are inside which triggers and raises enter/exit on both objects.
    void UpdateTriggers();
    const std::vector<Collider*>& Colliders() const { return colliders_; }

private:
    friend class CharacterController;
    Engine& engine_;
    std::vector<Collider*> colliders_;
    std::vector<CharacterController*> bodies_;
};

bool LayerInMask(int layer, unsigned mask);

}  // namespace engine
