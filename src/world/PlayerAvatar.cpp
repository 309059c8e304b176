// Avatar movement and the following camera.
#include "world/PlayerAvatar.h"

#include <algorithm>
#include <cmath>

#include "core/GameServices.h"
#include "engine/Engine.h"
#include "engine/Physics.h"

namespace lifesim {

PlayerMove* PlayerMove::PlayerIns = nullptr;

FollowCamera* FollowCamera::Find(engine::Engine& e) {
    std::vector<FollowCamera*> cams;
    e.SceneRoot().GetComponentsInChildren<FollowCamera>(cams);
    e.PersistentRoot().GetComponentsInChildren<FollowCamera>(cams);
    return cams.empty() ? nullptr : cams.front();
}

void FollowCamera::OnEnable() {
    snapped_ = false;
}

void FollowCamera::Snap() {
    snapped_ = false;
}

void FollowCamera::SetDefaultView(float yawDeg, float pitchDeg) {
    defaultYaw_ = yawDeg;
    defaultPitch_ = pitchDeg;
}

void FollowCamera::LateUpdate(float dt) {
    engine::Engine& e = engine();
    // The angle a player turned to stays with the game, but a page that connects afresh starts
    // from the scene's view: a kept angle may have a wall between the camera and the avatar.
    if (e.InputNow().viewReset) {
        yaw = defaultYaw_;
        pitch = defaultPitch_;
    }
    glm::vec2 look = e.InputNow().look;
    const auto& factor = GameServices::Current().cameraSensitivity;
    const float turn = sensitivity * (factor ? factor() : 1.0f);
    yaw += look.x * turn;
    pitch = std::clamp(pitch + look.y * turn, 5.0f, 70.0f);
    yaw = std::fmod(yaw, 360.0f);

    glm::vec3 target = gameObject().WorldPosition() + glm::vec3(0.0f, height, 0.0f);
    if (!snapped_) {
        smoothLook_ = target;
        snapped_ = true;
    } else {
        float k = 1.0f - std::exp(-12.0f * dt);
        smoothLook_ += (target - smoothLook_) * k;
    }
    float y = glm::radians(yaw), p = glm::radians(pitch);
    glm::vec3 back(-std::sin(y) * std::cos(p), std::sin(p), -std::cos(y) * std::cos(p));
    engine::CameraState cam;
    cam.look = smoothLook_;
    cam.pos = smoothLook_ + back * distance;
    cam.fov = fov;
    e.SetCamera(cam);
}

void PlayerMove::Awake() {
    if (!PlayerIns) PlayerIns = this;
}

void PlayerMove::OnEnable() {
    if (PlayerIns == this) engine().SetAvatar(&gameObject());
}

void PlayerMove::OnDisable() {
    if (PlayerIns == this && engine().AvatarId() == gameObject().Id()) engine().SetAvatar(nullptr);
}

void PlayerMove::OnDestroy() {
    if (PlayerIns == this) PlayerIns = nullptr;
}

void PlayerMove::Update(float dt) {
    engine::Engine& e = engine();
    glm::vec2 stick = e.InputNow().Stick();
    float mag = std::min(1.0f, glm::length(stick));
    if (mag < 0.05f) return;
    float camYaw = 0.0f;
    if (FollowCamera* cam = FollowCamera::Find(e)) camYaw = cam->yaw;
    float y = glm::radians(camYaw);
    glm::vec3 fwd(std::sin(y), 0.0f, std::cos(y));
    // Y is up and the camera looks along fwd, so the screen's right is fwd × up.
    glm::vec3 right(-std::cos(y), 0.0f, std::sin(y));
    glm::vec3 dir = fwd * stick.y + right * stick.x;
    if (glm::length(dir) < 1e-4f) return;
    dir = glm::normalize(dir);
    glm::vec3 delta = dir * (speed * mag * dt);
    if (auto* cc = gameObject().GetComponent<engine::CharacterController>()) {
        cc->Move(delta);
    } else {
        gameObject().SetLocalPosition(gameObject().LocalPosition() + delta);
    }
    float face = glm::degrees(std::atan2(dir.x, dir.z));
    gameObject().SetLocalRotation(glm::vec3(0.0f, face, 0.0f));
}

void PlayerMove::Teleport(const glm::vec3& pos, float yawDeg) {
    gameObject().SetWorldPosition(pos);
    gameObject().SetLocalRotation(glm::vec3(0.0f, yawDeg, 0.0f));
    if (auto* cam = gameObject().GetComponent<FollowCamera>()) {
        cam->yaw = yawDeg;
        cam->SetDefaultView(yawDeg, cam->pitch);
        cam->Snap();
    }
}

void RegisterWorldComponents(engine::ComponentRegistry& registry) {
    registry.Register("PlayerMove", [](engine::GameObject& obj, engine::JsonReader& r) {
        auto& c = obj.AddComponent<PlayerMove>();
        r.Opt("speed", c.speed);
        if (!(c.speed > 0.0f && c.speed < 50.0f)) r.Fail("speed", "must be between 0 and 50");
    });
    registry.Register("FollowCamera", [](engine::GameObject& obj, engine::JsonReader& r) {
        auto& c = obj.AddComponent<FollowCamera>();
        r.Opt("distance", c.distance);
        r.Opt("height", c.height);
        r.Opt("yaw", c.yaw);
        r.Opt("pitch", c.pitch);
        r.Opt("sensitivity", c.sensitivity);
        r.Opt("fov", c.fov);
        c.SetDefaultView(c.yaw, c.pitch);
    });
}

}  // namespace lifesim
