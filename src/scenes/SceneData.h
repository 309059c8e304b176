// The authored record of every scene (data/world/scenes.json): its display name, music, opening
// hours, rain rule, vehicles, whether it is remembered, its taxi routes and its neighbours; and
// the loading scene's tips and animations (data/world/loading.json).
#pragma once

#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "core/GameTime.h"
#include "engine/Content.h"

namespace lifesim {

enum class SceneType : int {
    室内 = 0,  // interior
    城市 = 1,  // city
};

struct SceneSoData {
    enum class PublicTransicType : int { taxi = 0 };

    // One taxi route from this scene.
    struct PublicTransic {
        const SceneSoData* targetScene = nullptr;
        std::string targetName;  // as authored; resolved into targetScene
        int price_Day = 0;
        int price_Night = 0;
        int minute = 0;  // game minutes the ride takes
    };

    std::string sceneName;
    bool ifShowSceneShowName = true;
    std::string sceneShowName;
    std::string BGMusic;
    std::string icon;
    std::string TaxiStopPlaceStr;
    std::vector<PublicTransic> TaxiRoute;
    std::vector<const SceneSoData*> canGoScenes;
    std::vector<std::string> canGoNames;  // as authored; resolved into canGoScenes
    // No hours authored: always open.
    std::optional<ObjectShowTime> sceneOpenTime;
    SceneType type = SceneType::室内;
    bool ifMap = false;
    bool IfcanUseVehicle = false;
    bool IfSaveThisScene = false;
    bool ifRainOpen = true;

    // Open at the clock's hour (the hours' own warning when `warn` and the record asks for it).
    bool OpenNow(bool warn) const;
    // Closed today because it rains and the place does not open in rain.
    bool ClosedByRain() const;
    // Why the place cannot be entered now (rain first, then the hours); nothing when it can.
    std::optional<std::string> Refusal() const;
    // The route to `target`, the first one authored; null when there is none.
    const PublicTransic* RouteTo(std::string_view target) const;
};

struct SceneCatalogueData {
    std::vector<std::unique_ptr<SceneSoData>> scenes;  // file order
    std::map<std::string, SceneSoData*, std::less<>> byName;
    // The loading scene's texts and animations.
    std::vector<std::string> loadingTips;
    std::vector<std::string> loadingAnims;
    // The entrance names of each recorded scene that has a file.
    std::map<std::string, std::set<std::string>, std::less<>> entrances;

    const SceneSoData* Find(std::string_view name) const;

    static SceneCatalogueData* ins;
};

// The scene records' catalogue (data/world/scenes.json and data/world/loading.json).
const engine::Catalogue& SceneCatalogue();
// The record of a scene while a load is underway or after it (component factories resolve
// against it): the staged one during a load, else the running one; null when unknown.
const SceneSoData* FindSceneRecord(std::string_view name);

// The entrance names of a recorded scene's file (during a load or after it); null when unknown.
const std::set<std::string>* SceneEntrances(std::string_view scene);

constexpr std::string_view kRainClosedText = "雨天不开放";

}  // namespace lifesim
