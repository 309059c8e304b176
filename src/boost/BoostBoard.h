// The boosting board on the computer (练级帮): offered orders to take, accepted ones to play.
#pragma once

#include <vector>

#include "engine/Event.h"
#include "engine/Object.h"
#include "engine/Ui.h"

namespace lifesim {

class PLOrder;

class PLOrderRow : public engine::Component {
public:
    PLOrder* order = nullptr;
    engine::Text* gameText = nullptr;
    engine::Text* priceText = nullptr;
    engine::Text* proficiencyText = nullptr;
    engine::Text* countDownText = nullptr;
    engine::Slider* countDownBar = nullptr;
    engine::Text* completeText = nullptr;
    engine::Slider* completeBar = nullptr;
    engine::Button* takeBtn = nullptr;
    engine::Button* playBtn = nullptr;

    void Bind(PLOrder& o);
    void Refresh();
    void GetOrder();
    // Opens the play action for the order's game; its confirmation plays val + 1 hours for it.
    void Play();
    void OnDestroy() override;

private:
    std::vector<engine::Subscription> subs_;
};

class BoostBoard : public engine::Component {
public:
    static BoostBoard* ins;
    engine::GameObject* acceptedArea = nullptr;
    engine::GameObject* offeredArea = nullptr;
    engine::Text* emptyText = nullptr;

    static void Open();
    void Close();
    bool IsOpen() const;
    // Rows in list order.
    std::vector<PLOrderRow*> Rows() const;
    void Rebuild();

    static BoostBoard& Create(engine::GameObject& parent);
    void OnDisable() override;

private:
    void Clear();
    std::vector<PLOrderRow*> rows_;
    engine::Subscription changed_;
};

void EnsureBoostBoard(engine::Engine& engine);
void CloseBoostBoard();

}  // namespace lifesim
