// The bag panels: the player's bag and each storage furniture's inventory, with type tabs, one
// reused row per item kind, and a detail panel of one row whose lines are the kind's records and
// whose buttons follow the bag mode.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Coroutine.h"
#include "engine/Event.h"
#include "engine/Object.h"
#include "engine/Ui.h"
#include "items/GamePropsController.h"

namespace lifesim {

class MyBagBase;
class BagSlot;
class BagSlotDetailInfo;

// Stable widget ids of the player's bag, below its canvas.
struct BagIds {
    static constexpr std::string_view Canvas = "BagCanvas";
    static constexpr std::string_view Panel = "BagCanvas/Bag";
};

// One line of the detail panel: one owned record.
class PropSonSlot : public engine::Component {
public:
    engine::Toggle* CheckBox = nullptr;
    engine::Panel* ChoosedIMG = nullptr;
    std::string ChoosedColor = "#e0a458";
    std::string NormalColor = "#d9cfc3";
    engine::GameObject* CountDownArea = nullptr;
    engine::Text* QualityPeriodText = nullptr;
    engine::Slider* QualityPeriodBar = nullptr;
    engine::GameObject* ClothMatArea = nullptr;
    std::vector<engine::Panel*> ClothColorIMG;
    engine::GameObject* UseIntervalBG = nullptr;
    engine::Slider* UseIntervalImage = nullptr;
    std::shared_ptr<GamePropsBase> prop;
    engine::Event<PropSonSlot*> DeleteEvent;

    static constexpr int kSwatches = 4;
    // Builds an empty line under `parent`.
    static PropSonSlot& Create(engine::GameObject& parent, const std::string& name);

    void Initial(const std::shared_ptr<GamePropsBase>& record, BagSlotDetailInfo& info);
    bool Ticked() const { return CheckBox && CheckBox->IsOn(); }
    // Shows the use-interval overlay of the kind (when one runs).
    void ShowInterval();
    // Leaves the panel: raises DeleteEvent once and goes.
    void Remove();
    bool Highlighted() const { return highlighted_; }

    void OnDestroy() override;

private:
    void Highlight(bool on);
    void RefreshQuality();

    BagSlotDetailInfo* info_ = nullptr;
    std::vector<engine::Subscription> subs_;
    bool highlighted_ = false;
    bool removed_ = false;
};

// A row: every record of one kind in one bag.
class BagSlot : public engine::Component {
public:
    engine::Button* button =
        nullptr;  // the row itself: its caption is the name, its icon the kind's
    engine::Text* NameText = nullptr;
    engine::Text* CountText = nullptr;
    BagSlotDetailInfo* bagSlotDetailInfo = nullptr;
    std::vector<std::shared_ptr<GamePropsBase>> props;
    const GamePropsDataBase* data = nullptr;
    std::string storage;
    MyBagBase* owner = nullptr;

    static BagSlot& Create(engine::GameObject& parent, const std::string& name);

    void Bind(const GamePropsDataBase* kind, std::vector<std::shared_ptr<GamePropsBase>> records,
              const std::string& storageName, BagSlotDetailInfo* detail);
    // Removes exactly the handlers this row added.
    void Release();
    int Count() const;
    void RefreshCount();
    // The tap: opens the detail panel when the row has records.
    void OnClick();

private:
    void Gone();
    std::vector<engine::Subscription> subs_;
};

// The detail panel of one row.
class BagSlotDetailInfo : public engine::Component {
public:
    engine::Text* NameText = nullptr;
    engine::Text* CountText = nullptr;
    engine::Text* IntroText = nullptr;
    engine::Text* PerWeightText = nullptr;
    engine::Text* TotalWeightText = nullptr;
    engine::Text* PerSoldPriceText = nullptr;
    engine::Text* SoldPriceText = nullptr;
    engine::GameObject* Lines = nullptr;
    engine::Button* DropButton = nullptr;
    engine::Button* CommonButton = nullptr;
    std::string CommonBtnT;
    engine::Button* ChooseAllButton = nullptr;
    engine::Button* UnChooseAllButton = nullptr;
    engine::GameObject* ConfirmPanel = nullptr;
    engine::Text* ConfirmTitleText = nullptr;
    engine::Slider* SelectedCountSlider = nullptr;
    engine::Text* SelectedCountText = nullptr;
    engine::Button* ConfirmButton = nullptr;
    std::string DropClip = "pop";
    std::string makeUpClip = "swoosh";
    std::string clothRemoveClip = "close";
    // The drop confirmation of kinds that are not stackable.
    std::string dropConfirmStr = "丢弃";
    std::string dropConfirmContent = "确定丢弃选中的物品吗？丢弃后无法找回。";

    BagSlot* propSlot = nullptr;
    std::vector<PropSonSlot*> allPropSonSlot;
    std::vector<PropSonSlot*> choosedProps;
    int selectCount = 0;
    MyBagBase* owner = nullptr;

    void ShowData(BagSlot& slot);
    void Hide();
    // The row shown has lost its last unit: the panel closes rather than show an empty kind.
    void RowGone();
    bool Shown() const;
    bool Ready() const { return ready_; }
    const GamePropsDataBase* Kind() const { return kind_; }

    void BtnInitial();
    void ButtonJudge();
    void RefreshTotals();
    void AfterBehavior();
    int GetChoosedWeight() const;
    // The line ticked or unticked.
    void Tick(PropSonSlot& line, bool on);

    void ClothMakeUp();
    void RemoveCloth();
    void UseBehaviorOnclick();
    void LoadVehicle();
    void Drop();
    void Sell();
    void Store();
    void GetBack();
    void DropAndOpenPanel();
    void SellAndOpenPanel();
    void StoreAndOpenPanel();
    void GetBackAndOpenPanel();
    void DropOnclick();
    void ChooseAll();
    void UnChooseAll();
    void OpenConfirmPanel(const std::string& title, std::function<void()> action);
    void Scroll(float value);
    bool CountPanelOpen() const;

    // Wires the buttons and the slider once every part is set.
    void Wire();
    void OnDestroy() override;

private:
    engine::Co Build();
    engine::Co HideUnlessShownAgain();
    void ClearLines();
    void SetCommon(std::string caption, std::function<void()> action);
    std::vector<std::shared_ptr<GamePropsBase>> TickedRecords() const;
    MyBag* PlayerAccount() const;

    const GamePropsDataBase* kind_ = nullptr;
    std::vector<std::shared_ptr<GamePropsBase>> records_;
    std::function<void()> common_;
    std::function<void()> confirm_;
    std::vector<engine::Subscription> subs_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
    bool ready_ = false;
};

// A tab: the kinds of one type.
class MyBagToggle : public engine::Component {
public:
    MyBagBase* bag = nullptr;
    engine::Toggle* toggle = nullptr;
    PropType DisplayType = PropType::food;

    void InitialContent();
};

// A bag panel.
class MyBagBase : public engine::Component {
public:
    BagSlotDetailInfo* bagSlotDetailInfo = nullptr;
    engine::Text* StorageLimitText = nullptr;
    engine::Text* TitleText = nullptr;
    engine::GameObject* Furniture = nullptr;  // none for the player's bag
    engine::GameObject* Content = nullptr;
    engine::GameObject* panel = nullptr;  // shown while open
    std::vector<MyBagToggle*> AllBagToggles;
    const BagSo* data = nullptr;
    MyBag* bag = nullptr;
    std::string storageName;
    std::vector<BagSlot*> rows;

    // Builds a hidden bag panel on `canvasObj` (the player's when `storage` is "Bag").
    static MyBagBase& Build(engine::GameObject& canvasObj, const std::string& title,
                            const std::string& storage, const BagSo* so);

    void Open();
    void Close();
    bool IsOpen() const;
    // Creates this panel's account when it has none (storage furniture only).
    void NewBag();
    void SetBagStorageText();
    void DeleteAllNoQualityProps();
    // Switches a tab on (rebuilding it when it is on already).
    void OpenTab(std::size_t index);
    MyBagToggle* CurrentTab() const;
    // A row of the current content gives itself up.
    void ForgetRow(BagSlot* row);

    void OnDestroy() override;

private:
    engine::Co OpenFirstTab(int switchesAtOpen);
    std::unique_ptr<MyBag> own_;
    // Tabs switched on since the panel was built: a tab tapped while the panel opens wins over
    // the first tab the opening shows a frame later.
    int tabSwitches_ = 0;
    engine::Subscription loadSub_;
};

// The player's bag panel: made once with the item controller and kept with it.
struct PlayerBag {
    static MyBagBase* ins;
    static MyBagBase& Create(engine::GameObject& owner);
    // The main interface's bag button: normal use, then the panel opens.
    static void OpenFromHud();
};

// The tab captions and types, in order.
struct BagTab {
    PropType type;
    const char* caption;
    const char* name;  // the console's name
};
const std::vector<BagTab>& BagTabs();
// The mode's caption: 回收, 储存, 取回 or 使用.
const char* BagModeCaption(BagFunction f);

}  // namespace lifesim
