// The player's avatar on foot and the camera that follows it: the joystick (or WASD) walks the
// avatar relative to the camera, a drag turns the camera around it.
#pragma once

#include "engine/Object.h"
#include "engine/Scenes.h"

namespace lifesim {

class FollowCamera : public engine::Component {
public:
    float distance = 6.0f;
    float height = 1.4f;        // the point looked at, above the avatar's feet
    float yaw = 0.0f;           // degrees; 0 looks along +Z
    float pitch = 22.0f;        // degrees above the horizon
    float sensitivity = 0.25f;  // degrees per dragged pixel
    float fov = 55.0f;

    // The scene's camera (or a kept one), or nullptr.
    static FollowCamera* Find(engine::Engine& e);

    void OnEnable() override;
    void LateUpdate(float dt) override;
    // Snaps the camera behind the avatar (after a scene change).
    void Snap();
    // The view a newly connected page starts from: the scene's (or the entrance's) own angle.
    void SetDefaultView(float yawDeg, float pitchDeg);

private:
    float defaultYaw_ = 0.0f;
    float defaultPitch_ = 22.0f;
    glm::vec3 smoothLook_{0.0f};
    bool snapped_ = false;
};

class PlayerMove : public engine::Component {
public:
    static PlayerMove* PlayerIns;

    float speed = 3.2f;  // metres per second at full stick

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;
    void Update(float dt) override;
    // Puts the avatar at a point (an entrance) standing still.
    void Teleport(const glm::vec3& pos, float yawDeg);
};

void RegisterWorldComponents(engine::ComponentRegistry& registry);

}  // namespace lifesim
