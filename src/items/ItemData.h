// The authored item data: every item kind (garments included), the clothes catalogue, the
// player's bag record and the starting items of a new game. Loaded once from data/items (the
// item catalogue) and data/clothes (the clothes catalogue, which adds its garments and its
// catalogue to the same data) in the catalogue phases, after the behaviour data.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "clothing/ClothData.h"
#include "clothing/PlayerClothSO.h"
#include "engine/Content.h"
#include "items/GamePropsData.h"

namespace engine {
class ComponentRegistry;
class ConsoleCommands;
class Engine;
}  // namespace engine

namespace lifesim {

// A dish: a kind of its own (eaten through its behaviorData like any food) with the behaviour of
// cooking it and its recipe. Written in the "dishes" list of an items file.
struct GamePropsCookDishData : GamePropsDataBase {
    struct Ingredient {
        const GamePropsDataBase* ingredient = nullptr;
        std::string ingredientID;  // as authored, resolved into ingredient
        int ingredientCount = 0;   // units needed
    };
    const BehaviorData* cookData = nullptr;
    std::string cookDataID;  // as authored, resolved into cookData
    std::vector<Ingredient> Ingredients;
};

class ItemGlobalData {
public:
    // The loaded data of the running program, or null before LoadItemData succeeded.
    static ItemGlobalData* ins;

    ItemGlobalData();
    ~ItemGlobalData();
    ItemGlobalData(const ItemGlobalData&) = delete;
    ItemGlobalData& operator=(const ItemGlobalData&) = delete;

    // The item catalogue, in file order.
    engine::Registry<GamePropsDataBase> allInitialProps;
    PlayerClothSO playerClothSO;
    BagSo playerBagSo;
    // The records of storage furniture by name (a wardrobe, a fridge).
    std::map<std::string, BagSo, std::less<>> storageBagSo;
    const BagSo* FindStorageBag(std::string_view name) const {
        auto it = storageBagSo.find(name);
        return it == storageBagSo.end() ? nullptr : &it->second;
    }

    struct StartingProp {
        const GamePropsDataBase* data = nullptr;
        int count = 0;
    };
    // What a new game owns besides the starting outfit.
    std::vector<StartingProp> startingProps;

    // The dishes a cooking place offers, in display order ("allDishCanCookData"; every dish when
    // unset).
    std::vector<const GamePropsCookDishData*> allDishCanCookData;
    const GamePropsCookDishData* FindDish(std::string_view id) const {
        return dynamic_cast<const GamePropsCookDishData*>(Find(id));
    }

    // Behaviours written inside item records (using one unit); owned here.
    std::vector<std::unique_ptr<BehaviorData>> useBehaviours;

    const GamePropsDataBase* Find(std::string_view id) const { return allInitialProps.Find(id); }

    // Reads, resolves and checks everything below `contentDir`/items and /clothes without
    // installing it; null with every problem in `errors`. A kind's behaviour is either the ID of a
    // loaded behaviour record or a record written inside the kind.
    static std::unique_ptr<ItemGlobalData> Read(const std::string& contentDir,
                                                engine::DataErrors& errors);
};

// The item catalogue (data/items); the clothes catalogue comes right after it in a load.
const engine::Catalogue& ItemCatalogue();

// Loads the item and clothes catalogues alone; on success they become ItemGlobalData::ins. The
// character core's data and the behaviour data must be loaded first.
bool LoadItemData(const std::string& contentDir, engine::DataErrors& errors);
// Drops the installed data (only when no game is running).
void UnloadItemData();

// For the clothes catalogue, whose garments are item kinds. The item data a load is filling
// (null outside a load); the reading of the fields every kind has; the hand-over of a kind that
// was read, so that it is resolved and checked with the others (false when its ID is empty or
// taken); and the dropping of a kind that was not handed over.
ItemGlobalData* ItemDataBeingLoaded();
void ReadItemKindFields(engine::JsonReader& r, GamePropsDataBase& kind, bool garment);
bool AddLoadedItemKind(std::unique_ptr<GamePropsDataBase> kind, const std::string& file,
                       const std::string& path);
void ForgetLoadedItemKind(const GamePropsDataBase* kind);

// Console commands: items [STORAGE], item.add ID COUNT [MAT...].
void RegisterItemConsole(engine::ConsoleCommands& console, engine::Engine& engine);
// The bag panel's commands: bag, bag.tick, bag.do.
void RegisterBagConsole(engine::ConsoleCommands& console, engine::Engine& engine);

}  // namespace lifesim
