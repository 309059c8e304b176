// The cooking panel: one row per dish a cooking place offers, each with its recipe's ingredient
// lines (usable units against the need), the cook button and the two information buttons.
// Cooking is a behaviour; once confirmed the ingredients closest to spoiling are used up and the
// dish goes into the bag.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Event.h"
#include "engine/Object.h"
#include "engine/Ui.h"

namespace engine {
class Engine;
}

namespace lifesim {

struct GamePropsCookDishData;
struct GamePropsDataBase;

// Stable widget ids of the cooking panel.
struct CookIds {
    static constexpr std::string_view Canvas = "CookCanvas";
    static constexpr std::string_view Panel = "CookCanvas/Cook";
};

// Units of an ingredient kind the player can cook with: unspoiled records in the player's bag.
int UsableUnits(const GamePropsDataBase* ingredient);

// One recipe entry of a row.
class CookIngredientLine : public engine::Component {
public:
    engine::Text* nameT = nullptr;
    engine::Text* valT = nullptr;
    engine::Image* img = nullptr;  // the ingredient's icon, in the line's colour
    std::string enoughColor = "#4f9a5a";
    std::string noEnoughColor = "#c2553f";

    static CookIngredientLine& Create(engine::GameObject& parent, const std::string& name);
    void Show(int val, int needVal, const std::string& name);
    static bool Judge(int val, int needVal) { return val >= needVal; }
    bool Enough() const { return enough_; }

private:
    bool enough_ = false;
};

// One dish row.
class DishToCook : public engine::Component {
public:
    engine::Text* nameText = nullptr;
    engine::GameObject* ingredientsContent = nullptr;
    engine::Button* cookBtn = nullptr;
    engine::Button* eatInfoBtn = nullptr;
    engine::Button* cookInfoBtn = nullptr;
    const GamePropsCookDishData* data = nullptr;
    std::vector<CookIngredientLine*> lines;  // in recipe order
    engine::Event<> AfterCookEvent;

    static DishToCook& Create(engine::GameObject& parent, const std::string& name);
    // Shows the dish: its name, one line per recipe entry, the counts.
    void Initial(const GamePropsCookDishData* dish);
    void ShowIngredient();
    // The cook button: the bag's weight check, then the behaviour panel with Cook as its hook.
    void SetCookBehavior();
    // After the cooking behaviour was confirmed.
    void Cook();
    void ShowEatBehaviorData();
    void ShowCookBehaviorData();
    void SetCookBtnAvailable(bool available);

    void OnEnable() override;
    void OnDestroy() override;

private:
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

class CookFoodForCanvas : public engine::Component {
public:
    static CookFoodForCanvas* ins;

    // The dishes offered, in display order (the item data's allDishCanCookData).
    std::vector<const GamePropsCookDishData*> allDishCanCookData;
    engine::GameObject* panel = nullptr;
    engine::GameObject* rowContent = nullptr;
    engine::Text* titleText = nullptr;
    std::vector<DishToCook*> allDishToCook;

    // Builds the hidden panel on its own kept canvas (once; a second call returns it).
    static CookFoodForCanvas& Create(engine::Engine& engine);

    void Open();
    void Close();
    bool IsOpen() const;
    void RenewAllDishIngredients();
    // The row of a dish, by ID or name; null when the panel has none.
    DishToCook* FindRow(std::string_view dish) const;

    void Awake() override;
    void OnDestroy() override;

private:
    // The rows are made the first time the panel opens, from the data loaded by then.
    void BuildRows();
    bool built_ = false;
    engine::Subscription sceneLeave_;
};

}  // namespace lifesim
