// The scratch-card lottery: a panel kept for the whole run. Showing it prepares a card (its prize
// drawn from the table before it is paid for) under a cover; buying removes the cover, the
// player scratches the surface, and once enough is erased the prize can be collected. A card
// that was paid for stays until it is collected, however often the panel is closed.
#pragma once

#include <string>

#include "behaviours/BehaviorGo.h"
#include "engine/Event.h"
#include "engine/Object.h"
#include "engine/Ui.h"

namespace lifesim {

class Lottery : public engine::Component {
public:
    static Lottery* ins;
    static constexpr const char* NoPrizeText = "谢谢惠顾";

    int currentPrice = 0;  // the prize of the prepared card
    int rewardIndex = -1;  // its row of the table
    float completeProgress = 0.8f;
    // A prize was collected: the row's index.
    engine::Event<int> GetRewardEvent;

    engine::GameObject* panel = nullptr;
    engine::ScratchSurface* surface = nullptr;
    engine::GameObject* cover = nullptr;
    engine::Text* progressText = nullptr;
    engine::Button* buyButton = nullptr;
    engine::Button* collectButton = nullptr;

    // Why the kiosk sells no cards now, or nothing.
    static std::string WhyClosed();
    // Opens the panel; a card is prepared unless a bought one is still to be collected.
    void Show();
    void Hide();
    bool IsOpen() const { return open_; }
    // Pays for the prepared card; false (with the money warning) when it cannot be paid.
    bool Buy();
    bool Bought() const { return bought_; }
    // The share of the surface erased so far (0–1).
    void ScratchProgress(float fraction);
    float Progress() const { return progress_; }
    bool CanCollect() const { return bought_ && progress_ > completeProgress; }
    // Pays the prize; the next card is prepared a frame later. False when not yet allowed.
    bool GetReward();
    // Clears the surface, shows the cover and draws the prize (now, not a frame later).
    void PrepareCard();
    bool Preparing() const { return prepareNext_; }
    // The next game starts without a card.
    void Forget();

    static Lottery& Build(engine::Engine& e);
    void Update(float dt) override;
    void OnDestroy() override;

private:
    void ShowState();
    bool open_ = false;
    bool bought_ = false;
    bool prepared_ = false;
    bool prepareNext_ = false;
    float progress_ = 0;
};

// The kiosk on the square: its tip opens the lottery panel in the kiosk's hours.
class LotteryKiosk : public engine::Component, public TipAction {
public:
    std::string tipText = "刮彩票";
    std::string tipIcon = "coin";

    std::string TipText() const override { return tipText; }
    std::string TipIcon() const override { return tipIcon; }
    std::string TipId() const override { return "Lottery"; }
    void OnTip() override;
};

}  // namespace lifesim
