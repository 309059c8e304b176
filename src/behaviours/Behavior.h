// The behaviour panel: the one screen through which the player takes an action. It previews a
// record's changes for the chosen duration, colours its conditions, shows the allowed hours and
// the opener's extra lines, and on confirmation checks and applies everything in a fixed order.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "behaviours/BehaviorData.h"
#include "engine/Event.h"
#include "engine/Object.h"
#include "engine/Ui.h"

namespace lifesim {

class PropertyInfoPanel;
struct BehaviourPanelSo;

class Behavior : public engine::Component {
public:
    static Behavior* ins;

    // Hooks of one opening: openers add listeners just before opening. Each opening takes the
    // listeners added since the one before, so an opening over an open panel drops the first
    // opener's; both are emptied whenever the panel closes.
    static engine::Event<int> OtherBehavior;
    static engine::Event<> EventAfterBehavior;

    // Authored parts (built in code by CreateBehaviourUi).
    engine::Button* confirmBtn = nullptr;
    engine::Button* closeBtn = nullptr;
    engine::Text* nameText = nullptr;
    engine::GameObject* PropertyContent = nullptr;
    engine::GameObject* IllContent = nullptr;
    engine::GameObject* ConditionContent = nullptr;
    engine::GameObject* extraContent = nullptr;
    engine::Text* NeedTimeText = nullptr;
    engine::Text* TimeText = nullptr;
    engine::Slider* scrollbar = nullptr;
    engine::GameObject* ScrollChooseArea = nullptr;
    engine::GameObject* stepMarks = nullptr;
    engine::GameObject* profitArea = nullptr;
    engine::Text* profitText_property = nullptr;
    engine::Text* profitText_ill = nullptr;
    PropertyInfoPanel* propertyInfoPanel = nullptr;

    // Run-time state. MyAnim is set by an opener just before opening and taken by the opening.
    const BehaviorData* data = nullptr;
    std::vector<BehaviorExtraProperty> allExtraProperty;
    double dataProfit_property = 1;
    double dataProfit_ill = 1;
    int scrollValue = 0;
    std::string MyAnim;
    BehaviorOtherAction otherAction;
    bool hasOtherAction = false;
    PropertyValsMap AllPDic_final, AllPDic, AllPDic_p, AllPDic_ill;
    PropertyJudgeMap AllPConsDic, AllPConsDic_p, AllPConsDic_i;

    // Opens the panel on a record (content is built one frame later).
    void RenewBehaviorDataAndUI(const BehaviorData* behaviorData, bool ifShowConfirmBtn,
                                const std::vector<BehaviorExtraProperty>* extraproperty = nullptr);
    void RenewBehaviorDataAndUI(const BehaviorData* behaviorData, bool ifShowConfirmBtn,
                                const BehaviorOtherAction& action,
                                const std::vector<BehaviorExtraProperty>* extraproperty);
    // Listener of the duration bar, 0 to 1.
    void ScrollForUI(float v);
    void ConfirmForBtn();
    bool Confirm();
    // The operation confirming would run now: the record at the chosen step with the panel's
    // maps (confirming hands it this opening's hooks once its query has passed).
    void BuildOperation(BehaviorOperation& op) const;
    // Closes without applying anything.
    void Close();
    // Shown (opening, showing or playing its closing motion).
    bool IsOpen() const;
    // The content is built and the confirm button usable.
    bool Ready() const { return ready_; }
    int BarSteps() const;

    // What one row shows, for the console and the tests.
    struct RowView {
        std::string id;
        std::string name;
        std::string text;
        std::string colorClass;  // good, bad, zero
        std::string color;
        std::string icon;
        std::string iconColor;
        bool hasResult = false;
        int result = 0;
    };
    std::vector<RowView> Rows(const engine::GameObject* container) const;
    // The profit factor for a food record at the current constipation (1 for anything else).
    double ProfitFactor(const BehaviorData& d) const;
    // The factor as its text: 50%.
    static std::string ProfitText(double factor);
    // The allowed-hours text: 无时间限制, or 8点至22点.
    static std::string NeedTimeStr(const BehaviorData& d);
    // The time text of a step: 时长：2时（10:30）.
    static std::string TimeStr(const BehaviorData& d, int step);

    // A full-screen flash in a colour, for records that set one.
    static void PlaySceneFlash(const std::string& color);

    // Builds the panel (hidden) with its info card under a canvas.
    static Behavior& Create(engine::GameObject& canvas);

    void Awake() override;
    void Update(float dt) override;
    void OnDestroy() override;

private:
    void Open(const BehaviorData* behaviorData, bool ifShowConfirmBtn,
              const BehaviorOtherAction* action,
              const std::vector<BehaviorExtraProperty>* extraproperty);
    engine::Co Build(bool ifShowConfirmBtn);
    void BuildMaps();
    void LayoutRows();
    void RefreshStep();
    void ShowInfo(const std::string& rowId);
    void ClearState();
    void FinishClosing();
    // Reuses the container's rows: surplus rows go, missing ones are made.
    std::vector<engine::GameObject*> EnsureRows(engine::GameObject& container, std::size_t n);
    void FillRow(engine::GameObject& row, const RowView& v);

    bool ready_ = false;
    bool closing_ = false;
    std::string usedItem_;  // the item the open record uses up on confirming, if any
    bool showConfirm_ = false;
    std::uint64_t motion_ = 0;
    std::vector<RowView> rowViews_;  // every row's last content, by id
    // This opening's share of the hooks and its animation.
    engine::Event<int> openingOther_;
    engine::Event<> openingAfter_;
    std::string anim_;
    // Set by every advance of the clock while open: the rows are shown again once the frame's
    // changes (the advance's listeners, the hourly drain) are in.
    bool stale_ = false;
    engine::Subscription sceneLeave_, slider_, confirmClick_, closeClick_, advance_;
};

}  // namespace lifesim
