// The cooking panel, its dish rows and ingredient lines, and cooking itself.
#include "cooking/CookFoodForCanvas.h"

#include <algorithm>

#include "behaviours/Behavior.h"
#include "behaviours/BehaviourUi.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/Subsystem.h"
#include "items/GamePropsController.h"
#include "items/ItemData.h"
#include "ui/GlobalConfirmCanvas.h"
#include "ui/PanelLayout.h"
#include "ui/WarningController.h"
#include "ui/WidgetBuild.h"

namespace lifesim {

// Shows the dishes that can be cooked and turns ingredients in the player's bag into a dish.
// Create builds one hidden panel and stores it in ins; the first Open with item data present makes
// the rows. A row's cook button hands the dish's cookData to the behaviour panel and hooks Cook to
// run afterwards. Cook counts again, uses the units, adds the dish and raises AfterCookEvent,
// which makes the panel recount its rows, since they all draw on the same bag.
CookFoodForCanvas* CookFoodForCanvas::ins = nullptr;

int UsableUnits(const GamePropsDataBase* ingredient) {
    // One record counts as one unit. The row display and the check in Cook both use this number,
    // so they follow the same rule.
    return static_cast<int>(GamePropsController::FindPropsInPlayerBag(ingredient).size());
}

// ---- ingredient line ----

CookIngredientLine& CookIngredientLine::Create(engine::GameObject& parent,
                                               const std::string& name) {
    auto& obj = ui::AddPanel(parent, name, "row", "cook-line");
    auto& line = obj.AddComponent<CookIngredientLine>();
    line.img = &obj.CreateChild("Img").AddComponent<engine::Image>();
    line.img->SetStyleClass("cook-line-img");
    line.nameT = &ui::AddText(obj, "Name", "", "small cook-line-name");
    line.valT = &ui::AddText(obj, "Val", "", "small cook-line-val");
    return line;
}

void CookIngredientLine::Show(int val, int needVal, const std::string& name) {
    enough_ = Judge(val, needVal);
    const std::string& color = enough_ ? enoughColor : noEnoughColor;
    nameT->SetText(name);
    // The console's RowJson splits this text at the slash and parses both halves as numbers, so a
    // change of format must be made there too.
    valT->SetText(std::to_string(val) + "/" + std::to_string(needVal));
    valT->SetColor(color);
    img->SetColor(color);
}

// ---- dish row ----

DishToCook& DishToCook::Create(engine::GameObject& parent, const std::string& name) {
    auto& obj = ui::AddPanel(parent, name, "column", "cook-row");
    auto& row = obj.AddComponent<DishToCook>();
    row.nameText = &ui::AddText(obj, "Name", "", "cook-row-name");
    row.ingredientsContent = &ui::AddPanel(obj, "Ingredients", "column", "cook-lines");
    auto& btns = ui::AddPanel(obj, "Buttons", "row", "cook-row-buttons");
    row.cookBtn = &ui::AddButton(btns, "Cook", "制作", "primary small");
    row.eatInfoBtn = &ui::AddButton(btns, "EatInfo", "食用", "small");
    row.cookInfoBtn = &ui::AddButton(btns, "CookInfo", "消耗", "small");
    DishToCook* self = &row;
    row.cookBtn->onClick.AddForever([self] { self->SetCookBehavior(); });
    row.eatInfoBtn->onClick.AddForever([self] { self->ShowEatBehaviorData(); });
    row.cookInfoBtn->onClick.AddForever([self] { self->ShowCookBehaviorData(); });
    return row;
}

// The dish must not be null, and it is kept as a raw pointer, so the item data has to outlive the
// row.
void DishToCook::Initial(const GamePropsCookDishData* dish) {
    data = dish;
    nameText->SetText(dish->propName);
    lines.clear();
    for (std::size_t i = 0; i < dish->Ingredients.size(); ++i)
        lines.push_back(
            &CookIngredientLine::Create(*ingredientsContent, "Line" + std::to_string(i)));
    ShowIngredient();
}

void DishToCook::ShowIngredient() {
    // OnEnable calls this without checking whether Initial has set a dish yet.
    if (!data) return;
    // The button needs every line to be satisfied: 2/2 together with 1/3 disables it. A recipe
    // without entries leaves it enabled.
    bool all = true;
    for (std::size_t i = 0; i < data->Ingredients.size() && i < lines.size(); ++i) {
        const auto& entry = data->Ingredients[i];
        const int have = UsableUnits(entry.ingredient);
        if (entry.ingredient) lines[i]->img->SetIcon(entry.ingredient->icon);
        lines[i]->Show(have, entry.ingredientCount,
                       entry.ingredient ? entry.ingredient->propName : entry.ingredientID);
        // Enough reads the result stored by Show just above, so the order matters. The loop does
        // not stop at the first shortage, because the other lines need fresh counts too.
        all = all && lines[i]->Enough();
    }
    SetCookBtnAvailable(all);
}

void DishToCook::SetCookBtnAvailable(bool available) {
    cookBtn->SetInteractable(available);
}

void DishToCook::SetCookBehavior() {
    if (!data || !data->cookData) return;
    MyPlayerBag* bag = GamePropsController::defaultPlayerBag.get();
    if (!bag) return;
    // The dish's weight is tested before any time is spent, while the ingredients are still in the
    // bag.
    if (!bag->JudgeBagSpace(data->weight)) return;
    if (!Behavior::ins) CreateBehaviourUi(engine());
    if (!Behavior::ins) return;
    // Nothing is cooked unless the player confirms on the behaviour panel.
    std::weak_ptr<bool> alive = alive_;
    // The hook sits in a static event and can outlive this row. It therefore holds a weak pointer
    // to the row's flag and calls Cook only while the flag exists and is true; capturing this
    // alone could call into a destroyed row.
    Behavior::EventAfterBehavior.AddForever([this, alive] {
        if (auto a = alive.lock(); a && *a) Cook();
    });
    Behavior::ins->RenewBehaviorDataAndUI(data->cookData, true);
}

void DishToCook::Cook() {
    if (!data) return;
    MyPlayerBag* bag = GamePropsController::defaultPlayerBag.get();
    // The cooking time has passed by now: an ingredient may have spoiled meanwhile. Then nothing
    // is used, rather than half a set for no dish.
    for (const auto& entry : data->Ingredients) {
        if (UsableUnits(entry.ingredient) < entry.ingredientCount) {
            WarningController::Warn(
                "做" + data->propName + "的时候" +
                (entry.ingredient ? entry.ingredient->propName : entry.ingredientID) +
                "变质了，食材不够，这道菜没做成。");
            // Raised on failure too, so the rows show the reduced counts.
            AfterCookEvent.Raise();
            return;
        }
    }
    for (const auto& entry : data->Ingredients) {
        auto units = GamePropsController::FindPropsInPlayerBag(entry.ingredient);
        // Units are taken from the front, so the order returned by FindPropsInPlayerBag decides
        // which go first: a need of 2 with 5 records uses units[0] and units[1]. The list is a
        // local copy, so its length holds while the bag changes.
        for (int i = 0; i < entry.ingredientCount && i < static_cast<int>(units.size()); ++i)
            units[static_cast<std::size_t>(i)]->SetCount(-1);
    }
    ShowIngredient();
    // The dish goes in after the ingredients have been used.
    if (bag) GamePropsController::AddItem(data, 1, bag);
    WarningController::Info("已制作1个" + data->propName + "，自动放入背包。");
    // Comes after AddItem, so a recipe that needs this very dish counts the new one.
    AfterCookEvent.Raise();
}

void DishToCook::ShowEatBehaviorData() {
    if (!data || !data->behaviorData) return;
    if (!Behavior::ins) CreateBehaviourUi(engine());
    if (Behavior::ins) Behavior::ins->RenewBehaviorDataAndUI(data->behaviorData, false);
}

// Shows the same cookData as the cook button, but adds no hook for Cook and passes false.
void DishToCook::ShowCookBehaviorData() {
    if (!data || !data->cookData) return;
    if (!Behavior::ins) CreateBehaviourUi(engine());
    if (Behavior::ins) Behavior::ins->RenewBehaviorDataAndUI(data->cookData, false);
}

void DishToCook::OnEnable() {
    ShowIngredient();
}

// Turns off hooks that SetCookBehavior may have left in Behavior::EventAfterBehavior.
void DishToCook::OnDestroy() {
    *alive_ = false;
}

// ---- panel ----

CookFoodForCanvas& CookFoodForCanvas::Create(engine::Engine& engine) {
    // There is one panel at a time; OnDestroy clears ins, after which a new call builds another.
    if (ins) return *ins;
    auto& canvasObj = engine::CreateKeptObject(engine, std::string(CookIds::Canvas));
    canvasObj.AddComponent<engine::Canvas>();
    auto& panelObj = canvasObj.CreateChild("Cook");
    panelObj.AddComponent<engine::Panel>();
    const SheetLayout sheet = SheetLayout::Build(panelObj, "cook");
    auto& c = panelObj.AddComponent<CookFoodForCanvas>();
    c.panel = &panelObj;
    CookFoodForCanvas* self = &c;
    panelObj.AddComponent<UIStopPlayer>().close = [self] { self->Close(); };
    c.titleText = &ui::AddText(*sheet.header, "Title", "做饭", "title");
    auto& close = ui::AddButton(*sheet.header, "Close", "关闭");
    close.SetIcon("close");
    close.onClick.AddForever([self] { self->Close(); });
    c.rowContent = &ui::AddPanel(*sheet.rows, "Dishes", "grid 4", "cook-dishes");
    panelObj.SetActive(false);
    ins = &c;
    return c;
}

void CookFoodForCanvas::BuildRows() {
    if (built_) return;
    const ItemGlobalData* d = ItemGlobalData::ins;
    // Without item data built_ stays false, so the next Open tries again.
    if (!d) return;
    built_ = true;
    allDishCanCookData = d->allDishCanCookData;
    for (std::size_t i = 0; i < allDishCanCookData.size(); ++i) {
        DishToCook& row = DishToCook::Create(*rowContent, "Dish" + std::to_string(i));
        // Dishes can share ingredients, so cooking one may change what the others can offer.
        row.AfterCookEvent.AddForever([this] { RenewAllDishIngredients(); });
        allDishToCook.push_back(&row);
        row.Initial(allDishCanCookData[i]);
    }
}

void CookFoodForCanvas::Open() {
    // The rows must exist before the recount below walks them.
    BuildRows();
    if (!panel->ActiveSelf()) panel->SetActive(true);
    // Each row counts again when shown; an open panel is counted again on every open too.
    RenewAllDishIngredients();
}

void CookFoodForCanvas::Close() {
    if (panel) panel->SetActive(false);
}

bool CookFoodForCanvas::IsOpen() const {
    // Unlike the ActiveSelf test in Open, this also requires the parent objects to be active.
    return panel && panel->ActiveInHierarchy();
}

void CookFoodForCanvas::RenewAllDishIngredients() {
    for (DishToCook* row : allDishToCook) row->ShowIngredient();
}

DishToCook* CookFoodForCanvas::FindRow(std::string_view dish) const {
    // The first match in display order wins, whether by ID or by name. Returned rows have a
    // non-null data, which the console relies on.
    for (DishToCook* row : allDishToCook)
        if (row->data && (row->data->ID == dish || row->data->propName == dish)) return row;
    return nullptr;
}

void CookFoodForCanvas::Awake() {
    // The gas ring stays behind when the scene is left, and so does its panel.
    sceneLeave_ = engine().scenes().SceneUnloading().Add([this](const std::string&) { Close(); });
}

void CookFoodForCanvas::OnDestroy() {
    sceneLeave_.Reset();
    // Clears the pointer only if it still refers to this panel, so a different current one is
    // kept.
    if (ins == this) ins = nullptr;
}

}  // namespace lifesim
