// Avatar movement, its animator and the orbit camera.
#include "world/PlayerAvatar.h"

#include <algorithm>
#include <cmath>

#include "core/GameServices.h"
#include "engine/Coroutine.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/Physics.h"
#include "world/BasicCanvas.h"
#include "world/PlayerMoveWays.h"

namespace lifesim {

// Moves the avatar by the stick, chooses its animation and keeps a camera orbiting it. While the
// stick is off centre, Update turns it into a direction relative to the camera's yaw, moves the
// body and passes the animation of the current way through MyAnimator to Publish. FollowCamera's
// LateUpdate then places the camera from the avatar's position and the look input. CameraMove
// holds the static camera settings and events, and its Initial copies settings and world data onto
// the camera it finds. A one-off action takes over the animation until a timed coroutine hands it
// back to the current way.
PlayerMove* PlayerMove::PlayerIns = nullptr;
engine::Event<> PlayerMove::MoveEvent;

float CameraMove::currentVCamLerpVal = 0.5f;
bool CameraMove::ifInRotate = false;
bool CameraMove::IfCanRotate = true;
engine::Event<> CameraMove::CameraRotateEvent;
engine::Event<> CameraMove::CameraMoveEvent;

namespace {
// Degrees of yaw and units of the vertical axis per unit of axis input.
constexpr float kYawPerInput = 3.0f;
// At this rate 25 units of input run the axis from one end to the other.
constexpr float kVerticalPerInput = 0.04f;
// Kept apart from any camera, so the setting survives while there is none and Initial can apply
// it.
float g_sensitivity = 1.0f;

CameraConfig::Rig Lerp(const CameraConfig::Rig& a, const CameraConfig::Rig& b, float t) {
    return {a.height + (b.height - a.height) * t, a.radius + (b.radius - a.radius) * t};
}
}  // namespace

// ---- camera ----

FollowCamera* FollowCamera::Find(engine::Engine& e) {
    std::vector<FollowCamera*> cams;
    e.PersistentRoot().GetComponentsInChildren<FollowCamera>(cams);
    e.SceneRoot().GetComponentsInChildren<FollowCamera>(cams);
    return cams.empty() ? nullptr : cams.front();
}

void FollowCamera::OnEnable() {
    snapped_ = false;
}

// Makes the next LateUpdate jump to the avatar instead of easing towards it, as a teleport would
// otherwise sweep the view across the scene.
void FollowCamera::Snap() {
    snapped_ = false;
}

void FollowCamera::SetDefaultView(float yawDeg, float yAxisValue) {
    defaultYaw_ = yawDeg;
    defaultY_ = std::clamp(yAxisValue, 0.0f, 1.0f);
}

// The axis has two halves that meet at the middle rig: 0.25 is halfway between bottom and middle,
// 0.75 halfway between middle and top. Both halves give midRig at 0.5, so the view doesn't jump
// there.
CameraConfig::Rig FollowCamera::RigAt(float y) const {
    y = std::clamp(y, 0.0f, 1.0f);
    return y < 0.5f ? Lerp(bomRig, midRig, y * 2.0f) : Lerp(midRig, topRig, (y - 0.5f) * 2.0f);
}

namespace {
// The root counts as part of itself.
bool PartOf(const engine::GameObject& obj, const engine::GameObject& root) {
    for (const engine::GameObject* o = &obj; o; o = o->Parent())
        if (o == &root) return true;
    return false;
}
}  // namespace

// Casts a ray from the point looked at out to the camera and stops short of what it hits. With a
// hit distance of 3 the wall is 3.3 from that point and the camera goes to 3.05; with 0.5 the
// result would be 0.55, so the 1.2 minimum applies.
void FollowCamera::PullInFrontOfWalls(engine::Engine& e, engine::CameraState& cam) const {
    const glm::vec3 back = cam.pos - cam.look;
    const float reach = glm::length(back);
    constexpr float kSkin = 0.3f;     // the avatar's own body, and a little room
    constexpr float kNearest = 1.2f;  // never closer than this to the point looked at
    // Also keeps a zero length out of the division below.
    if (reach <= kNearest) return;
    const glm::vec3 dir = back / reach;
    auto hit = e.physics().Raycast(cam.look + dir * kSkin, dir, reach - kSkin);
    if (hit && !PartOf(hit->collider->gameObject(), gameObject()))
        cam.pos = cam.look + dir * std::max(kNearest, kSkin + hit->distance - 0.25f);
}

void FollowCamera::LateUpdate(float dt) {
    engine::Engine& e = engine();
    // The angle a player turned to stays with the game, but a page that connects afresh starts
    // from the scene's view: a kept angle may have a wall between the camera and the avatar.
    if (e.InputNow().viewReset) {
        yaw = defaultYaw_;
        yAxis = defaultY_;
    }
    glm::vec2 look = e.InputNow().look;
    // The small dead zone is tested again for each axis below, so a level drag doesn't tilt the
    // view.
    if (CameraMove::IfCanRotate && (std::abs(look.x) > 0.01f || std::abs(look.y) > 0.01f)) {
        // Axis input: the drag × the touch rate × the player's sensitivity.
        glm::vec2 in = look * touchRate * sensitivity;
        // The remainder keeps yaw within one turn either way: 350 plus 15 becomes 5, and negative
        // angles stay negative.
        if (std::abs(look.x) > 0.01f) yaw = std::fmod(yaw + in.x * kYawPerInput, 360.0f);
        if (std::abs(look.y) > 0.01f)
            yAxis = std::clamp(yAxis + in.y * kVerticalPerInput, 0.0f, 1.0f);
        CameraMove::ifInRotate = true;
        CameraMove::CameraRotateEvent.Raise();
    } else {
        CameraMove::ifInRotate = false;
    }

    glm::vec3 target = gameObject().WorldPosition() + glm::vec3(0.0f, lookHeight, 0.0f);
    if (!snapped_) {
        smoothLook_ = target;
        snapped_ = true;
    } else {
        // The exponential makes the easing independent of frame rate. A step of 1/60 s covers
        // about 18% of the gap, and two of them cover the same 33% as a single step of 1/30 s.
        float k = 1.0f - std::exp(-12.0f * dt);
        smoothLook_ += (target - smoothLook_) * k;
    }
    CameraConfig::Rig rig = RigAt(yAxis);
    // At yaw 0 the camera sits on the -z side and looks towards +z, the same forward that
    // PlayerMove::Update walks along.
    float y = glm::radians(yaw);
    engine::CameraState cam;
    cam.look = smoothLook_;
    // Rig heights are above the avatar's feet; the camera looks at the point above them.
    cam.pos = smoothLook_ + glm::vec3(-std::sin(y) * rig.radius, rig.height - lookHeight,
                                      -std::cos(y) * rig.radius);
    // Runs on the finished position and changes that frame's camera only, so the view returns to
    // the full radius once the wall is gone.
    if (wallsBlock) PullInFrontOfWalls(e, cam);
    cam.fov = fov;
    e.SetCamera(cam);
    // Raised on every LateUpdate, whether or not the camera really moved.
    CameraMove::CameraMoveEvent.Raise();
}

void CameraMove::RigsAt(float value, CameraConfig::Rig& top, CameraConfig::Rig& mid,
                        CameraConfig::Rig& bom) {
    const CameraConfig c = WorldData::ins ? WorldData::ins->camera : CameraConfig{};
    // Out-of-range values stop at the min or max rigs instead of running past them.
    const float t = std::clamp(value, 0.0f, 1.0f);
    top = Lerp(c.topRig_min, c.topRig_max, t);
    mid = Lerp(c.midRig_min, c.midRig_max, t);
    bom = Lerp(c.bomRig_min, c.bomRig_max, t);
}

void CameraMove::SetVCam(float value) {
    // Stored before the checks, so a value set while there is no camera is still there for
    // Initial.
    currentVCamLerpVal = value;
    engine::Engine* e = engine::Engine::Current();
    FollowCamera* cam = e ? FollowCamera::Find(*e) : nullptr;
    // Without world data the camera keeps its rigs; RigsAt alone would fill in the default ones.
    if (!cam || !WorldData::ins) return;
    RigsAt(value, cam->topRig, cam->midRig, cam->bomRig);
}

void CameraMove::SetSensitivity(float value) {
    g_sensitivity = value;
    engine::Engine* e = engine::Engine::Current();
    if (FollowCamera* cam = e ? FollowCamera::Find(*e) : nullptr) cam->sensitivity = value;
}

// Needs both a follow camera and the world data, and does nothing if either is missing. StartPos
// holds the yaw in x and the vertical axis in y.
void CameraMove::Initial(engine::Engine& e) {
    FollowCamera* cam = FollowCamera::Find(e);
    if (!cam || !WorldData::ins) return;
    const CameraConfig& c = WorldData::ins->camera;
    cam->touchRate = c.mouseRate_mobile;
    cam->lookHeight = c.lookHeight;
    cam->fov = c.fov;
    cam->yaw = c.StartPos.x;
    cam->yAxis = c.StartPos.y;
    // Records the start as the default too, so a view reset comes back to it.
    cam->SetDefaultView(c.StartPos.x, c.StartPos.y);
    const GameServices& services = GameServices::Current();
    if (services.cameraSensitivity) g_sensitivity = services.cameraSensitivity();
    cam->sensitivity = g_sensitivity;
    // Fills the three rigs from the saved distance, or from the last value when no service
    // supplies one.
    SetVCam(services.cameraDistance ? services.cameraDistance() : currentVCamLerpVal);
    cam->Snap();
}

// Stops only the turning by look input; the camera goes on following the avatar.
void CameraMove::StopMove() {
    IfCanRotate = false;
    ifInRotate = false;
}

void CameraMove::StartMove() {
    IfCanRotate = true;
}

// Accepts a drag only from 0.5 of the screen's width upwards, and returns whether it was taken.
// The amounts are added up, so several drags before the next LateUpdate all count.
bool CameraMove::Drag(float screenX, float dx, float dy) {
    if (!IfCanRotate || screenX < 0.5f) return false;
    engine::Engine* e = engine::Engine::Current();
    if (!e) return false;
    e->InputNow().look += glm::vec2(dx, dy);
    return true;
}

// Puts back the static state and drops the event listeners. A live camera keeps its own values
// until Initial or a setter writes them.
void CameraMove::Reset() {
    currentVCamLerpVal = WorldData::ins ? WorldData::ins->camera.vCamStartLerpVal : 0.5f;
    ifInRotate = false;
    IfCanRotate = true;
    g_sensitivity = 1.0f;
    CameraRotateEvent.Clear();
    CameraMoveEvent.Clear();
}

// ---- animator ----

std::string MyAnimator::SetTrigger(Animator& anim, const std::string& lastAnimation,
                                   const std::string& animation) {
    // Repeating the same trigger neither changes the animator nor counts as a restart.
    if (animation == lastAnimation) return lastAnimation;
    anim.trigger = animation;
    ++anim.restarts;
    return animation;
}

std::string MyAnimator::SetTrigger(Animator& anim, float moveSpeed, const AnimParamSo* so,
                                   float scale, const std::string& lastAnimation) {
    // With no animation data the current trigger stays as it is.
    if (!so) return lastAnimation;
    if (so->paramStr == lastAnimation) {
        // The same trigger keeps playing; only its speed follows the movement.
        SetAnimSpeed(anim, moveSpeed, so, scale);
        return lastAnimation;
    }
    anim.trigger = so->paramStr;
    ++anim.restarts;
    SetAnimSpeed(anim, moveSpeed, so, scale);
    return so->paramStr;
}

void MyAnimator::SetAnimSpeed(Animator& anim, float moveSpeed, const AnimParamSo* so, float scale) {
    if (!so || !so->ifSpeedChange || so->paramSpeedStr.empty()) return;
    // A body scaled to twice BasicScale plays at half the curve's speed, since its steps are
    // longer. A scale of 0 or less counts as 1.
    const float relative = scale > 0.0f ? scale / so->BasicScale : 1.0f;
    anim.floats[so->paramSpeedStr] = so->speedRelationCurve.Evaluate(moveSpeed) / relative;
}

// A set duration wins outright. Otherwise a 2 second clip at speed 2 waits 1.1 seconds, and a
// speed of 0 or less counts as 1 to keep the division valid.
float MyAnimation::WaitSeconds(const Animator& anim) const {
    if (duration > 0.0f) return duration;
    if (!so) return 0.0f;
    float speed = so->paramSpeedStr.empty() ? 1.0f : anim.Float(so->paramSpeedStr, 1.0f);
    if (speed <= 0.0f) speed = 1.0f;
    return so->clip / speed + 0.1f;
}

// True means the action was handed to the avatar, not that it has finished.
bool MyAnimation::MyPlayAnimation() const {
    if (!ifuse || !PlayerMove::PlayerIns) return false;
    PlayerMove::PlayerIns->PlayAction(*this);
    return true;
}

// ---- avatar ----

void PlayerMove::Awake() {
    // The first avatar to wake keeps the role until it is destroyed; OnEnable and OnDisable touch
    // the engine's avatar only for that one.
    if (!PlayerIns) PlayerIns = this;
    // Remembered before anything hides the body: SetHidden restores this scale, and SetTrigger
    // uses it for the animation speed.
    initialScale_ = gameObject().LocalScale();
    if (WorldData::ins) gravityVal = WorldData::ins->gravityVal;
    SetGravity(true);
}

void PlayerMove::OnEnable() {
    if (PlayerIns == this) engine().SetAvatar(&gameObject());
}

void PlayerMove::OnDisable() {
    // Clears the engine's avatar only if it is still this object, so one set since then is left
    // alone.
    if (PlayerIns == this && engine().AvatarId() == gameObject().Id()) engine().SetAvatar(nullptr);
}

void PlayerMove::OnDestroy() {
    if (PlayerIns == this) PlayerIns = nullptr;
}

// The flag goes first because PlayWayAnimation reads it if the way changes. A way that refuses the
// start falls back to walking before its animation is chosen.
void PlayerMove::StickStart() {
    IfStartMove = true;
    if (currentMoveWay && !currentMoveWay->ActionJudge(true)) PlayerMoveWays::SetToWalk();
    ShowVehicle(true);
    SetWayAnimation(true);
}

void PlayerMove::StickStop() {
    IfStartMove = false;
    Speed = 0.0f;
    SetWayAnimation(false);
}

void PlayerMove::Update(float dt) {
    engine::Engine& e = engine();
    glm::vec2 stick = e.InputNow().Stick();
    // A hidden avatar is treated as if the stick were released, as is a push below 0.05.
    const bool off = glm::length(stick) >= 0.05f && !hidden_;
    if (off && !IfStartMove) StickStart();
    if (!off) {
        // Stops once, on the frame the stick is let go; later idle frames just return.
        if (IfStartMove) StickStop();
        return;
    }
    float camYaw = 0.0f;
    if (FollowCamera* cam = FollowCamera::Find(e)) camYaw = cam->yaw;
    float y = glm::radians(camYaw);
    // With camera yaw 0 forward is +z and right is -x, so pushing the stick up walks away from the
    // camera.
    glm::vec3 fwd(std::sin(y), 0.0f, std::cos(y));
    // Y is up and the camera looks along fwd, so the screen's right is fwd × up.
    glm::vec3 right(-std::cos(y), 0.0f, std::sin(y));
    glm::vec3 dir = fwd * stick.y + right * stick.x;
    if (glm::length(dir) < 1e-5f) return;
    // Only the direction is kept: a half push moves at the full speed of the way.
    dir = glm::normalize(dir);
    const float speed = currentMoveWay ? currentMoveWay->waySpeed : 4.0f;
    glm::vec3 delta = dir * (speed * dt);
    glm::vec3 before = gameObject().WorldPosition();
    if (auto* cc = gameObject().GetComponent<engine::CharacterController>()) {
        cc->Move(delta);
    } else {
        gameObject().SetLocalPosition(gameObject().LocalPosition() + delta);
    }
    // Zero degrees faces +z, and a step along +x gives 90.
    float face = glm::degrees(std::atan2(dir.x, dir.z));
    gameObject().SetLocalRotation(glm::vec3(0.0f, face, 0.0f));
    glm::vec3 moved = gameObject().WorldPosition() - before;
    // Measured from the distance really covered, so pushing against a wall lowers it. Moving 0.05
    // in 0.02 s gives 2.5; height doesn't count.
    Speed = dt > 0.0f ? glm::length(glm::vec2(moved.x, moved.z)) / dt : 0.0f;
    if (currentMoveWay) currentMoveWay->PropertyChange(dt);
    // An action's animation isn't replaced while the avatar keeps moving.
    if (!actionPlaying) SetWayAnimation(true);
    MoveEvent.Raise();
}

// Switching off sets the gravity value to zero and leaves constantFall on.
void PlayerMove::SetGravity(bool on) {
    gravity_ = on;
    if (auto* cc = gameObject().GetComponent<engine::CharacterController>()) {
        cc->constantFall = true;
        cc->gravity = on ? 9.81f * gravityVal : 0.0f;
    }
}

// Hides by scaling to zero, so the object stays active. Gravity goes off with it, and a move in
// progress is ended at once because the body can't be steered while hidden.
void PlayerMove::SetHidden(bool hidden) {
    hidden_ = hidden;
    gameObject().SetLocalScale(hidden ? glm::vec3(0.0f) : initialScale_);
    SetGravity(!hidden);
    if (hidden && IfStartMove) StickStop();
}

void PlayerMove::Teleport(const glm::vec3& pos, float yawDeg) {
    gameObject().SetWorldPosition(pos);
    gameObject().SetLocalRotation(glm::vec3(0.0f, yawDeg, 0.0f));
    if (auto* cam = gameObject().GetComponent<FollowCamera>()) {
        cam->yaw = yawDeg;
        // The new heading becomes the default view with the tilt unchanged, so a view reset
        // doesn't return to the angle from before the teleport.
        cam->SetDefaultView(yawDeg, cam->yAxis);
        cam->Snap();
    }
}

void PlayerMove::StartBody(bool isGirl, engine::GameObject* boyBody, engine::GameObject* girlBody) {
    // Set before the way is switched again, as that picks the vehicle's offsets by it.
    girl = isGirl;
    thisT = isGirl ? girlBody : boyBody;
    // The vehicle sits by gender: put it on again at the new body's place.
    if (currentMoveWay && currentMoveWay->hasVehicle) SwitchToThisWay(currentMoveWay);
}

engine::GameObject* PlayerMove::GetPlayerJiont(PlayerBody body) const {
    return gameObject().Find(PlayerBodyJointName(body));
}

// The starting scale is passed because the current one is zero while hidden.
void PlayerMove::SetTrigger(const AnimParamSo* so, float moveSpeed) {
    lastAnimationTrigger =
        MyAnimator::SetTrigger(Anim, moveSpeed, so, initialScale_.x, lastAnimationTrigger);
    Publish();
}

// The speed comes from the parameter named by the current trigger's data, or is 1 without one, and
// is rounded to two decimals: 1.2345 goes out as 1.23.
void PlayerMove::Publish() {
    const AnimParamSo* so = WorldData::ins ? WorldData::ins->Anim(Anim.trigger) : nullptr;
    float speed = so && !so->paramSpeedStr.empty() ? Anim.Float(so->paramSpeedStr, 1.0f) : 1.0f;
    gameObject().SetAnim(Anim.trigger, std::round(speed * 100.0f) / 100.0f);
}

// Safe to repeat each frame: an unchanged trigger only has its speed updated.
void PlayerMove::SetWayAnimation(bool moving) {
    if (!WorldData::ins || !currentMoveWay) return;
    if (moving && currentMoveWay->type == PlayerMoveWayType::跑步 &&
        lastAnimationTrigger != currentMoveWay->moveAnimation)
        currentMoveWay->InitialOnMoveStart();  // the strength may have grown since the last run
    const std::string& id = moving ? currentMoveWay->moveAnimation : currentMoveWay->stopAnimation;
    SetTrigger(WorldData::ins->Anim(id), moving ? currentMoveWay->waySpeed : 0.0f);
}

void PlayerMove::PlayWayAnimation() {
    SetWayAnimation(IfStartMove);
}

void PlayerMove::ShowVehicle(bool shown) {
    if (vihicle) vihicle->SetActive(shown);
}

// The old vehicle goes first, so two never hang on the avatar. Null just takes the vehicle off and
// leaves the current way in place.
void PlayerMove::SwitchToThisWay(PlayerMoveWayDB* way) {
    if (vihicle) {
        vihicle->Destroy();
        vihicle = nullptr;
    }
    if (!way) return;
    currentMoveWay = way;
    if (way->hasVehicle) {
        const VehicleDB& v = way->veihicle;
        way->waySpeed = v.vSpeed;
        engine::GameObject* joint = GetPlayerJiont(v.vehiclePos);
        engine::DataErrors errors;
        // Without the joint no vehicle is built, but the way and its speed still apply.
        if (joint) vihicle = engine().scenes().BuildPrefab(v.model, *joint, errors);
        for (const auto& l : errors.Lines()) engine::Log::Error(l);
        if (vihicle) {
            vihicle->SetLocalPosition(girl ? v.vPos_girl : v.vPos_boy);
            vihicle->SetLocalRotation(girl ? v.vRo_girl : v.vRo_boy);
            // Stays out of sight during an action, until PlayerReset shows it.
            if (actionPlaying) vihicle->SetActive(false);
        }
    } else if (way->type == PlayerMoveWayType::跑步) {
        way->InitialOnMoveStart();
    }
    // A new way starts its own animation even when the trigger name is shared.
    lastAnimationTrigger.clear();
    PlayWayAnimation();
}

void PlayerMove::PlayerReset() {
    actionPlaying = false;
    ShowVehicle(true);
    lastAnimationTrigger.clear();
    PlayWayAnimation();
}

namespace {
// Only the latest action may end the pose. If a 3 second action is followed by another after 1
// second, the first wakes to find the serial moved on and does nothing.
engine::Co WaitThenReset(PlayerMove* p, float seconds, int serial, const int* current) {
    co_await engine::Seconds{seconds};
    if (serial == *current) p->PlayerReset();
}
}  // namespace

// Animation, turning and placing are independent: an action without animation data can still turn
// or move the avatar, and then starts no timer.
void PlayerMove::PlayAction(const MyAnimation& a) {
    if (a.so) {
        if (!a.so->paramStr.empty()) {
            Anim.trigger = a.so->paramStr;
            ++Anim.restarts;
            lastAnimationTrigger = a.so->paramStr;
            Publish();
        }
        actionPlaying = true;
        ShowVehicle(false);
        const int serial = ++actionSerial_;
        StartCoroutine(WaitThenReset(this, a.WaitSeconds(Anim), serial, &actionSerial_));
    }
    if (a.AnimationLookAt) {
        glm::vec3 d = *a.AnimationLookAt - gameObject().WorldPosition();
        // A target straight above or below gives no direction, so the facing is kept.
        if (std::abs(d.x) + std::abs(d.z) > 1e-4f) {
            float face = glm::degrees(std::atan2(d.x, d.z)) + (a.ifAntilookat ? 180.0f : 0.0f);
            gameObject().SetLocalRotation(glm::vec3(0.0f, face, 0.0f));
        }
    }
    // Moved last, so the turn above is worked out from where the avatar stood before.
    if (a.AnimationPos) gameObject().SetWorldPosition(*a.AnimationPos);
}

void RegisterWorldComponents(engine::ComponentRegistry& registry) {
    registry.Register("PlayerMove", [](engine::GameObject& obj, engine::JsonReader&) {
        obj.AddComponent<PlayerMove>();
    });
    registry.Register("HideMainInterface", [](engine::GameObject& obj, engine::JsonReader&) {
        obj.AddComponent<HideMainInterface>();
    });
    registry.Register("FollowCamera", [](engine::GameObject& obj, engine::JsonReader& r) {
        auto& c = obj.AddComponent<FollowCamera>();
        r.Opt("yaw", c.yaw);
        r.Opt("fov", c.fov);
        // Makes the yaw from the scene file the view a reset returns to; an Initial call later
        // replaces it.
        c.SetDefaultView(c.yaw, c.yAxis);
    });
}

}  // namespace lifesim
