// The minimap of a city scene: the scene file's "map" block (streets, water, named areas), the
// town doors with their names, the avatar's place and heading and the markers of the scene,
// sent to the client, which draws them in a corner. Shown only while the map is switched on
// and the scene has a map.
#pragma once

#include <functional>
#include <glm/vec3.hpp>
#include <map>
#include <string>
#include <vector>

#include "engine/Json.h"
#include "engine/Object.h"

namespace engine {
class ComponentRegistry;
class JsonReader;
}  // namespace engine

namespace lifesim {

class MiniMap : public engine::Component {
public:
    struct Door {
        std::string name;   // the entrance in front of it (Door_Market)
        std::string label;  // the sign's text (满仓超市)
        glm::vec3 pos{0.0f};
    };
    struct Marker {
        std::uint32_t owner = 0;
        std::string name;
        std::string icon;
        glm::vec3 pos{0.0f};
    };

    static MiniMap* ins;
    // The markers of the loaded scene (objects that want a place on the map), fed by several
    // subsystems: each sets its own source under its key (a second call replaces it; an empty
    // function removes it). The map shows them all, in key order.
    static void SetMarkerSource(const std::string& key,
                                std::function<std::vector<Marker>()> source);
    static std::vector<Marker> CollectMarkers();
    static bool HasMarkerSources() { return !markerSources_.empty(); }
    // The town doors of the loaded scene as its entrances know them (the city entrances and the
    // sign of each). Unset: objects named like town doors are taken (Door_…, Gate_…, Taxi_Stop).
    static std::function<std::vector<Door>()> doorSource;

    // The map button: on shows the minimap wherever the scene has a map, off hides it.
    static void SetOn(bool on);
    static bool IsOn() { return on_; }
    // Whether the loaded scene has a map to show.
    static bool SceneHasMap();
    // Shown now: switched on in a scene with a map.
    static bool Shown() { return on_ && SceneHasMap(); }
    static void ResetStatics();

    // Checks a scene file's "map" block.
    static void CheckBlock(engine::JsonReader& r);
    static void RegisterBlock(engine::ComponentRegistry& registry);

    // The town doors of the loaded scene: its city entrances, each named by the nearest door or
    // taxi stand sign.
    const std::vector<Door>& Doors() const { return doors_; }

    void Awake() override;
    void OnDestroy() override;
    void LateUpdate(float dt) override;

private:
    void ReadScene(const std::string& scene);
    void PublishMap();
    void PublishAvatar(bool force);

    static inline bool on_ = false;
    static inline std::map<std::string, std::function<std::vector<Marker>()>> markerSources_;
    std::vector<engine::Subscription> subs_;
    std::vector<Door> doors_;
    std::vector<Marker> markers_;
    bool published_ = false;  // the map channel holds this scene's map
    glm::vec3 avatarPos_{1e9f};
    float avatarYaw_ = 1e9f;
};

}  // namespace lifesim
