// The player's avatar and the camera that orbits it: the joystick moves the avatar relative to
// the camera's yaw at the current movement way's speed, gravity pulls it down at a constant
// speed, its animator follows the way (standing, walking, running, riding) and the actions, and
// a drag on the right half of the screen turns the camera.
#pragma once

#include <map>
#include <optional>
#include <string>

#include "engine/Engine.h"
#include "engine/Event.h"
#include "engine/Object.h"
#include "engine/Scenes.h"
#include "world/WorldData.h"

namespace lifesim {

// The orbit camera: three rigs (bottom, middle, top: a height and a radius each) blended by the
// vertical axis, turned around the avatar by the horizontal one.
class FollowCamera : public engine::Component {
public:
    float yaw = 180.0f;  // degrees; 0 looks along +Z
    float yAxis = 0.5f;  // 0 the bottom rig .. 1 the top rig
    CameraConfig::Rig topRig{3.0f, 2.5f}, midRig{2.0f, 5.0f}, bomRig{0.6f, 4.0f};
    float lookHeight = 1.4f;  // the point looked at, above the avatar's feet
    // Out in a town the walls do not fade: a wall between the avatar and the camera brings the
    // camera in front of it. Rooms fade their walls instead and leave this off.
    bool wallsBlock = false;
    float fov = 55.0f;
    float touchRate = 0.08f;   // drag pixels to axis input
    float sensitivity = 1.0f;  // the settings' camera sensitivity

    // The game's camera (on the avatar or kept in a scene), or nullptr.
    static FollowCamera* Find(engine::Engine& e);

    void OnEnable() override;
    void LateUpdate(float dt) override;
    // Moves the camera in front of the nearest solid thing between it and the point looked at.
    void PullInFrontOfWalls(engine::Engine& e, engine::CameraState& cam) const;
    // Snaps the camera behind the avatar (after a scene change).
    void Snap();
    // The view a newly connected page starts from: the scene's (or the entrance's) own angle.
    void SetDefaultView(float yawDeg, float yAxisValue);
    // The rig at a vertical axis value: height and radius.
    CameraConfig::Rig RigAt(float y) const;

private:
    float defaultYaw_ = 180.0f;
    float defaultY_ = 0.5f;
    glm::vec3 smoothLook_{0.0f};
    bool snapped_ = false;
};

// The camera's controls: distance (SetVCam), rotation on and off, and its notifications.
class CameraMove {
public:
    static float currentVCamLerpVal;
    static bool ifInRotate;
    static bool IfCanRotate;
    static engine::Event<> CameraRotateEvent;
    static engine::Event<> CameraMoveEvent;

    // Sets the game's camera up from the authored config and the settings' values.
    static void Initial(engine::Engine& e);
    // t = value clamped to 0..1: each rig gets min + (max − min) × t.
    static void SetVCam(float value);
    // The rigs SetVCam gives at `value`: top, middle, bottom.
    static void RigsAt(float value, CameraConfig::Rig& top, CameraConfig::Rig& mid,
                       CameraConfig::Rig& bom);
    static void SetSensitivity(float value);
    // Rotation off (furniture placing) and back on.
    static void StopMove();
    static void StartMove();
    // A drag of (dx, dy) pixels at `screenX` (0 left edge, 1 right edge): only the right half
    // turns the camera. True when it turned.
    static bool Drag(float screenX, float dx, float dy);
    static void Reset();
};

// The avatar's animator: the trigger set last and its float parameters.
struct Animator {
    std::string trigger;
    std::map<std::string, float> floats;
    int restarts = 0;  // how often a trigger was (re)started: a repeated one must not count
    float Float(const std::string& name, float fallback = 1.0f) const {
        auto it = floats.find(name);
        return it == floats.end() ? fallback : it->second;
    }
};

class MyAnimator {
public:
    // Sets `animation` unless it is the trigger set last; returns the trigger now set.
    static std::string SetTrigger(Animator& anim, const std::string& lastAnimation,
                                  const std::string& animation);
    // The same with the speed parameter following `moveSpeed` through the record's curve,
    // divided by (scale / BasicScale).
    static std::string SetTrigger(Animator& anim, float moveSpeed, const AnimParamSo* so,
                                  float scale, const std::string& lastAnimation);
    static void SetAnimSpeed(Animator& anim, float moveSpeed, const AnimParamSo* so, float scale);
};

// An action animation played after a behaviour (or another action).
struct MyAnimation {
    bool ifuse = true;
    const AnimParamSo* so = nullptr;
    float duration = 0.0f;  // 0: the clip's own length
    std::optional<glm::vec3> AnimationLookAt;
    bool ifAntilookat = false;
    std::optional<glm::vec3> AnimationPos;

    // Plays on the avatar; false when there is nothing to play.
    bool MyPlayAnimation() const;
    // The seconds the avatar stays in the action before going back.
    float WaitSeconds(const Animator& anim) const;
};

class PlayerMove : public engine::Component {
public:
    static PlayerMove* PlayerIns;
    // Raised after every movement step.
    static engine::Event<> MoveEvent;

    PlayerMoveWayDB* currentMoveWay = nullptr;
    std::string lastAnimationTrigger;
    Animator Anim;
    bool IfStartMove = false;
    float Speed = 0.0f;
    float gravityVal = 0.6f;
    bool girl = false;
    engine::GameObject* thisT = nullptr;  // the chosen body
    engine::GameObject* vihicle = nullptr;
    bool actionPlaying = false;

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;
    void Update(float dt) override;

    // Puts the avatar at a point (an entrance) standing still.
    void Teleport(const glm::vec3& pos, float yawDeg);
    void SetGravity(bool on);
    bool GravityOn() const { return gravity_; }
    // Scene leave hides the avatar (scale 0, gravity off); arrival shows it again.
    void SetHidden(bool hidden);
    bool Hidden() const { return hidden_; }
    // The clothing chose a body: the joints and the vehicle follow it.
    void StartBody(bool isGirl, engine::GameObject* boyBody, engine::GameObject* girlBody);
    engine::GameObject* GetPlayerJiont(PlayerBody body) const;

    // The way's moving or standing animation, as the stick is now.
    void PlayWayAnimation();
    void SetWayAnimation(bool moving);
    // Switches to a way: vehicle model, speed, animation.
    void SwitchToThisWay(PlayerMoveWayDB* way);
    void ShowVehicle(bool shown);
    // The trigger set now, published for the client with its speed parameter.
    void SetTrigger(const AnimParamSo* so, float moveSpeed);
    void PlayerReset();
    // Starts an action animation with its wait (the vehicle hidden meanwhile).
    void PlayAction(const MyAnimation& a);

    // Stick events (also run by Update when the stick crosses the centre).
    void StickStart();
    void StickStop();

private:
    void Publish();
    bool gravity_ = true;
    bool hidden_ = false;
    glm::vec3 initialScale_{1.0f};
    int actionSerial_ = 0;
};

void RegisterWorldComponents(engine::ComponentRegistry& registry);

}  // namespace lifesim
