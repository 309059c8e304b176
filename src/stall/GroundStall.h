// The street stall: one panel played in real time. The player buys goods wholesale into the
// stall's own stock, shelves some at a price of its own, and guests come one after another, each
// wanting one kind: they buy, walk away or haggle through a short dialogue. The stall's `Hot`
// brings them sooner; it follows every guest, hawking and a random drift, and fades by the days
// away. Stock and `Hot` are kept in "/GroundStall.kvs" of the slot.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "behaviours/BehaviorGo.h"
#include "engine/Event.h"
#include "engine/Kvs.h"
#include "engine/Object.h"
#include "engine/Ui.h"
#include "stall/StallData.h"

namespace lifesim {

class GroundStallCanvas;

struct GroundStallHotFormat {
    int Hot = 0;                      // 0..999
    std::string LastGroundStallTime;  // y/m/d of the last close
};

// One row of the panel per catalogue line.
class GroundStallStuff {
public:
    GroundStallStuffFormat ThisStuff;
    bool IfOnShelf = false;
    int SalePrice = 0;  // asking price per unit
    int SaleCount = 0;  // units on the shelf, a share of ThisStuff.Count
    GroundStallCanvas* MainCanvas = nullptr;

    engine::GameObject* row = nullptr;
    engine::Text* countText = nullptr;
    engine::InputField* priceInput = nullptr;
    engine::InputField* countInput = nullptr;
    engine::Text* priceText = nullptr;
    engine::Text* saleCountText = nullptr;
    engine::Button* buyButton = nullptr;
    engine::Button* onShelfButton = nullptr;
    engine::Button* offShelfButton = nullptr;

    // One wholesale lot: false (with the money warning) when it cannot be paid.
    bool Buy();
    // Shelves at the typed price and count; false, with its warning, when refused.
    bool OnShelf();
    void OffShelf();
    // Back to the inputs without a sound (the panel opens, the stall closes).
    void ShowOffShelf();
    void RefreshCount();
};

class GroundStallGuest {
public:
    GroundStallStuff* StuffToBuy = nullptr;
    std::string StuffName;
    int StuffCount = 0;
    int AcceptMaxStuffPrice = 0;
    bool IfNormal = true;
    std::string bubble;  // what its speech bubble says
    float leaveIn = -1;  // seconds until it goes; below 0 while it waits for an answer
    bool answered = false;
    engine::GameObject* view = nullptr;

    // The haggling question, as the flowchart's say step shows it.
    std::string FlowContent() const;
    void ShowFlowContent();
    void AgreeFlow();
    void DisagreeFlow();
};

class GroundStallCanvas : public engine::Component {
public:
    static GroundStallCanvas* ins;
    static constexpr int MaxStuffCount = 20;
    static constexpr const char* keystring = "GroundStall";
    static constexpr const char* HotKeyString = "Hot";
    static constexpr int MaxHot = 999;
    static constexpr float GuestStay = 2.5f;
    static constexpr float AnsweredGuestStay = 1.0f;
    static constexpr float DriftEvery = 5.0f;
    static constexpr float HideAfter = 0.3f;

    GroundStallHotFormat Hot;
    std::vector<std::unique_ptr<GroundStallStuff>> AllStuff;  // catalogue order
    std::vector<GroundStallStuff*> AllOnSaleStuff;            // shelving order
    std::vector<std::unique_ptr<GroundStallGuest>> guests;    // arrival order

    engine::GameObject* panel = nullptr;
    engine::GameObject* rowsBox = nullptr;
    engine::GameObject* guestsBox = nullptr;
    engine::Slider* hotBar = nullptr;
    engine::Text* hotText = nullptr;
    engine::Text* shelfText = nullptr;
    engine::Text* guestHint = nullptr;

    // Why the stall cannot be used now (outside its hours, rain), or nothing.
    static std::string WhyClosed();
    // Opens the panel: stamina at least 1 (with the property warning). False when refused.
    bool OpenGroundStallCanvas();
    bool IsOpen() const { return open_; }
    void CryWare();
    void Leave();
    void StartGuestCome();
    void StopGuestCome();
    bool GuestLoopRunning() const { return guestLoop_; }
    float SecondsToNextGuest() const { return guestWait_; }
    void HandleHot(int delta);
    // The wait before the next guest: uniform around the base, at least 5 s, four times in rain.
    static float GuestWaitBase(int hot, int hour);
    float NextGuestWait() const;
    // A guest arrives now and decides (step of the guest loop; the console's tests call it).
    GroundStallGuest& GuestCome();
    // The guest waiting for an answer; an answered one is only leaving.
    GroundStallGuest* Haggling() const {
        return haggling_ && !haggling_->answered ? haggling_ : nullptr;
    }
    // Units on the shelf over every shelved row.
    int ShelvedUnits() const;
    GroundStallStuff* Find(std::string_view key) const;
    // A sale of n units for `total`: stock and shelf down, money up.
    void Sale(GroundStallStuff& row, int n, long long total);
    void RefreshShelf();
    // Writes every owned count and the Hot record to the slot; false when the file failed.
    bool Write();
    // The next game builds its rows again from its own slot.
    void Forget();

    static GroundStallCanvas& Build(engine::Engine& e);

    void Update(float dt) override;
    void OnDestroy() override;

private:
    void BuildRows();
    void LoadHot();
    void ShowHot();
    void RemoveGuest(std::size_t i);
    void AddGuestView(GroundStallGuest& g);

    bool built_ = false;
    bool open_ = false;
    bool guestLoop_ = false;
    float guestWait_ = 0;
    float driftTimer_ = 0;
    float closeTimer_ = 0;
    int nextGuestId_ = 0;
    GroundStallGuest* haggling_ = nullptr;
    std::unique_ptr<engine::KvsFile> file_;
    std::vector<engine::Subscription> appSubs_;
};

// The stall in the world: its tip opens the panel in the stall's hours, not in rain.
class GroundStallGo : public engine::Component, public TipAction {
public:
    std::string tipText = "摆摊";
    std::string tipIcon = "coin";

    std::string TipText() const override { return tipText; }
    std::string TipIcon() const override { return tipIcon; }
    std::string TipId() const override { return "Stall"; }
    void OnTip() override;
};

}  // namespace lifesim
