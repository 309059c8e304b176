// The three movement-way buttons of the main interface (walk, run, the registered vehicle), the
// rules that pick a way, and the player controller: the one avatar of a game and its record in
// the player file ("/Player.kvs").
#pragma once

#include <functional>
#include <glm/glm.hpp>
#include <memory>
#include <string>

#include "engine/Event.h"
#include "engine/Json.h"
#include "engine/Object.h"
#include "world/WorldData.h"

namespace engine {
class Engine;
class KvsFile;
class Toggle;
}  // namespace engine

namespace lifesim {

class PlayerMoveWayBtn : public engine::Component {
public:
    static PlayerMoveWayBtn* currentPlayerMoveWayBtn;
    static constexpr const char* EmptyVehicleWarning =
        "载具按钮没有登录任何载具，请在背包中登录载具，如果没有载具请购买载具。";

    PlayerMoveWayDB* db = nullptr;  // none: an empty vehicle button
    std::string questionMark = "help";
    engine::Toggle* thisToggle = nullptr;
    engine::GameObject* CheckMark = nullptr;

    void Awake() override;
    void OnDestroy() override;
    // The toggle's handler.
    void ChangeWay(bool value);
    void LoadVehicle(PlayerMoveWayDB* way);
    void UnLoadVehicle();
    void JudgeIcon();

private:
    engine::Subscription actionSub_, kneeSub_;
};

// The way rules the buttons, the bag, the scenes and the console share.
class PlayerMoveWays {
public:
    static PlayerMoveWayBtn* walkBtn;
    static PlayerMoveWayBtn* runBtn;
    static PlayerMoveWayBtn* vehicleBtn;
    // The way of the vehicle registered in the bag ("" for none).
    static std::string registeredVehicleWay;
    static bool vehiclesAllowed;

    static PlayerMoveWayDB* Current();
    // Switches the walking button on (or walks, with no buttons).
    static void SetToWalk();
    // The bag registered a vehicle (its way's ID) or took it back.
    static void LoadVehicle(const std::string& wayID);
    static void UnLoadVehicle();
    // A scene started: a scene without vehicles sends a rider walking and locks the button.
    static void OnSceneStart(bool vehiclesAllowed);
    // The buttons at the start of the main interface, from the saved way.
    static void InitialPlayerMoveWayBtn(const std::string& savedWayID);
    // Switches a button on as a tap would; false when that way was not taken.
    static bool Choose(PlayerMoveWayType type);
    static void Reset();
};

// The player's record in the player file.
struct PlayerKvs {
    glm::vec3 PlayerPostion{29.75f, 1.26f, 7.4f};
    std::string playerMoveWayDBID = "V_1";
    // The scene the position belongs to: a saved position is used only there.
    std::string scene = "Village1";
};
void to_json(engine::Json& j, const PlayerKvs& k);

class PlayerController {
public:
    static constexpr const char* PlayerKey = "PlayerController";
    static PlayerKvs kvs;
    static bool hasRecord;  // the player file held the record when the game started

    // The player file of the current slot, opened once per game (the appearance lives there too).
    // `alsoCheck` reads what another owner keeps in the file, when this call opens it.
    static engine::KvsFile& File(const std::function<void(const engine::KvsFile&)>& alsoCheck = {});
    // Builds the game's avatar from the "player" prefab under the persistent root.
    static engine::GameObject* Create(engine::Engine& e);
    // Reads the record and the way timers, and puts the avatar's way on.
    static void Load();
    // Reads a record; damage gives the defaults of the damaged fields (logged).
    static PlayerKvs ReadKvs(const engine::KvsFile& file);
    // Writes the position (when the scene keeps it), the way and the way timers; no flush.
    static void Write(engine::KvsFile& file);
    // Write and flush. True when written.
    static bool Save();
    // The played scene is going: where the avatar stands is what a later save keeps, since past
    // this moment the avatar is hidden and out of any scene.
    static void KeepPosition(const std::string& scene);
    // A scene finished loading: the game's first scene places the avatar.
    static void OnSceneLoaded(engine::Engine& e, const std::string& scene);
    // Places the avatar in `scene` as its load does (`first`: as the game's first scene), without
    // counting as that load: for a game started while the scene was already open.
    static void Place(engine::Engine& e, const std::string& scene, bool first);
    static void Reset();
};

}  // namespace lifesim
