// The world's authored records: the avatar's animation parameters (data/world/anims.json), the
// movement ways and their vehicles (data/world/ways.json) and the orbit camera's rigs
// (data/world/camera.json).
#pragma once

#include <glm/glm.hpp>
#include <string>
#include <vector>

#include "engine/Content.h"
#include "engine/Object.h"

namespace engine {
class KvsFile;
}

namespace lifesim {

// One animation the avatar can play: its trigger, how long its clip lasts and how its speed
// follows the movement speed.
struct AnimParamSo {
    std::string paramStr;  // trigger name (also the pose the client draws)
    float clip = 1.0f;     // clip length, seconds
    bool ifSpeedChange = false;
    std::string paramSpeedStr;         // speed parameter name
    engine::Curve speedRelationCurve;  // speed parameter over movement speed
    float BasicScale = 1.0f;
    // An action (played after behaviours) rather than a movement state.
    bool action = false;
};

// Body joints a vehicle or an effect attaches to.
enum class PlayerBody : int { 头顶1 = 0, 左手 = 1, 右手 = 2, 左脚底 = 3, 右脚底 = 4, 头 = 5 };
const char* PlayerBodyJointName(PlayerBody body);

struct VehicleDB {
    std::string vName;
    float vSpeed = 0.0f;
    std::string model;  // the prefab drawn on the avatar
    PlayerBody vehiclePos = PlayerBody::左脚底;
    glm::vec3 vPos_boy{0.0f}, vPos_girl{0.0f};
    glm::vec3 vRo_boy{0.0f}, vRo_girl{0.0f};
};

enum class PlayerMoveWayType : int { 行走 = 0, 跑步 = 1, 载具 = 2 };

struct PlayerMoveWayDB {
    // A property change applied every `time` seconds of moving.
    struct PropertyChangeForTime {
        int time = 60;
        std::string property;  // a property field ("Action", "knee", ...)
        int PropertyValue = 0;
        float timer = 0.0f;
        bool ifSave = false;
        std::string SaveKey;
    };

    std::string ID;
    std::string name;
    float waySpeed = 0.0f;  // current speed (vehicles and running set it)
    float authoredSpeed = 0.0f;
    PlayerMoveWayType type = PlayerMoveWayType::行走;
    std::string moveAnimation, stopAnimation;  // AnimParamSo triggers
    bool hasVehicle = false;
    VehicleDB veihicle;
    std::vector<PropertyChangeForTime> allPropertyChangeForTime;
    std::string Icon;
    int NeedKnee = 1000;
    // Running only: the walking way it builds on and the rate added to the strength share.
    float runRate = 1.0f;
    std::string walkWay;

    // The knee illness value is below NeedKnee (warns with the property warning when not).
    bool JudgeKnee(bool warn = true) const;
    // The character has the stamina one step of its stamina change costs.
    bool ActionJudge(bool warn = true) const;
    // Adds `dt` seconds of moving to every timer and applies each change that comes due.
    void PropertyChange(float dt);
    // Running: the speed from the character's strength, recomputed on every start.
    void InitialOnMoveStart();
    void Save(engine::KvsFile& file) const;
    void Load(const engine::KvsFile& file);
    // Timers back to 0 and the authored speed (a game ended).
    void Reset();
};

// (min(strength / 2000, 2) + runRate) × walk speed.
float RunSpeed(int strength, float runRate, float walkSpeed);

struct CameraConfig {
    struct Rig {
        float height = 0.0f;
        float radius = 0.0f;
    };
    glm::vec2 StartPos{180.0f, 0.5f};  // yaw degrees, vertical axis 0 (bottom) .. 1 (top)
    Rig topRig_min, midRig_min, bomRig_min, topRig_max, midRig_max, bomRig_max;
    float vCamStartLerpVal = 0.5f;
    float mouseRate_editor = 1.0f;
    float mouseRate_mobile = 0.08f;
    float lookHeight = 1.4f;  // the point looked at above the avatar's feet
    float fov = 55.0f;
};

struct WorldData {
    static WorldData* ins;

    engine::Registry<AnimParamSo> anims;
    engine::Registry<PlayerMoveWayDB> ways;  // playerMoveWayDBs
    std::string walkWayID = "V_1";
    std::string runWayID = "V_Run";
    std::string idleAnim = "idle";
    float gravityVal = 0.6f;
    CameraConfig camera;

    PlayerMoveWayDB* Way(const std::string& id) const { return ways.Find(id); }
    PlayerMoveWayDB* WalkWay() const { return ways.Find(walkWayID); }
    PlayerMoveWayDB* RunWay() const { return ways.Find(runWayID); }
    const AnimParamSo* Anim(const std::string& id) const { return anims.Find(id); }
};

const engine::Catalogue& WorldCatalogue();

}  // namespace lifesim
