// The charity page: one row per open order with its story, how far it has come, and a slider and
// a field for the amount to give, the popularity it would earn shown beside. The same page is the
// bank's charity screen and the phone's app.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "behaviours/BehaviorGo.h"
#include "charity/RaiseFundController.h"
#include "engine/Object.h"
#include "engine/Ui.h"

namespace lifesim {

class RaiseFundPage;

class RaiseFundRow {
public:
    std::shared_ptr<RaiseFund> order;
    RaiseFundPage* page = nullptr;
    int amount = 0;

    engine::GameObject* row = nullptr;
    engine::Text* storyText = nullptr;
    engine::Text* fundText = nullptr;
    engine::Slider* bar = nullptr;
    engine::Text* countText = nullptr;
    engine::Slider* slider = nullptr;
    engine::InputField* input = nullptr;
    engine::Text* previewText = nullptr;
    engine::Text* givenText = nullptr;
    engine::Button* donateButton = nullptr;
    engine::Button* pickButton = nullptr;
    // The amount controls of this order, in the page's controls column while it is picked.
    engine::GameObject* givePanel = nullptr;
    engine::Text* giveTitle = nullptr;

    int SliderMax() const { return order ? order->Remaining() : 0; }
    // The slider moved: its whole value is the amount (0 is ignored).
    void SliderFund(float value);
    // Typed text: a whole number, lowered to the remainder; anything else is refused with a
    // warning and the field is cleared.
    void OnInput(const std::string& text);
    void Donate();
    void Refresh();
    void ResetInput();
    void ShowPreview();
};

class RaiseFundPage : public engine::Component {
public:
    static RaiseFundPage* ins;
    static constexpr const char* AppId = "charity";

    engine::GameObject* panel = nullptr;
    engine::GameObject* rowsBox = nullptr;
    engine::GameObject* controlsBox = nullptr;
    engine::Text* emptyNote = nullptr;
    std::vector<std::unique_ptr<RaiseFundRow>> rows;

    void Show();
    void Hide();
    bool IsOpen() const { return open_; }
    // Rows are made a frame after showing; tests and the console may ask for them now.
    void BuildRows();
    RaiseFundRow* RowOf(const RaiseFund* order) const;
    // Shows the amount controls of `row` (the others hide).
    void Pick(RaiseFundRow* row);
    RaiseFundRow* Picked() const { return picked_; }

    static RaiseFundPage& Build(engine::Engine& e);
    void Update(float dt) override;
    void OnDestroy() override;

private:
    void DestroyRows();
    bool open_ = false;
    bool buildNext_ = false;
    int nextRowId_ = 0;
    RaiseFundRow* picked_ = nullptr;
};

// The bank's charity screen: its tip opens the page.
class CharityScreen : public engine::Component, public TipAction {
public:
    std::string tipText = "爱心捐款";
    std::string tipIcon = "heart";

    std::string TipText() const override { return tipText; }
    std::string TipIcon() const override { return tipIcon; }
    std::string TipId() const override { return "Charity"; }
    void OnTip() override;
};

}  // namespace lifesim
