// The furniture catalogue as authored in data/furniture/catalogue.json: groups of kinds by
// category, in browsing order, each kind with its price, comfort, model and colour variants.
#pragma once

#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "engine/Content.h"
#include "engine/Json.h"

namespace lifesim {

enum class FurnitureType : int {
    chairtable = 0,
    livingroom = 1,
    kitchen = 2,
    function = 3,
    other = 4,
    bathroom = 5,
    garden = 6,
    pet = 7,
    light = 8,
    other2 = 9,
};
bool FurnitureTypeFromName(const std::string& name, FurnitureType& out);
const char* FurnitureTypeName(FurnitureType t);
// The tab title of a category.
const char* FurnitureTypeTitle(FurnitureType t);

// One colour variant: its name, swatch and one colour per material slot of the model.
struct FurnitureIconAndMats {
    std::string name;
    std::string icon;
    std::vector<std::string> mats;
};

struct FurnitureDB {
    std::set<std::string> platform;  // empty: every edition
    std::string id;
    std::string fName;
    std::string intro;
    int price = 0;
    int comfortValue = 0;
    std::string model;  // prefab name
    bool ifCanScale = false;
    std::pair<float, float> scaleRange{0.5f, 1.5f};
    std::vector<FurnitureIconAndMats> iconAndMats;
    bool IfCanUse = false;
    FurnitureType type = FurnitureType::other;

    // Whether the running edition offers this kind.
    bool Offered() const;
};

struct FurnitureGroup {
    FurnitureType type = FurnitureType::other;
    std::vector<FurnitureDB> furs;
};

struct FurnitureCatalogueData {
    std::vector<FurnitureGroup> allFurniture;

    // The first kind with this id, searching the groups in order; null when none.
    const FurnitureDB* Find(const std::string& id) const;
    static FurnitureCatalogueData* ins;
};

// The edition this build is (a kind's `platform` must name it, or be empty).
inline constexpr const char* kFurnitureEdition = "web";

// Prefab name -> whether its solid collider box has a positive size on every axis.
using FurnitureModels = std::map<std::string, bool>;

// Reads the catalogue document. `models` are the prefab names a kind may use; errors in the
// `file: path: problem` form, a refused kind is left out.
FurnitureCatalogueData ReadFurnitureCatalogue(const engine::Json& doc, const std::string& file,
                                              const FurnitureModels& models,
                                              engine::DataErrors& errors);

// Every prefab under `contentDir`/prefabs with the check of its collider's size.
FurnitureModels FurniturePrefabNames(const std::string& contentDir, engine::DataErrors& errors);

const engine::Catalogue& FurnitureCatalogue();

}  // namespace lifesim
