// The taxi: the stand's tip, the destination panel with one row per route of the current scene
// (day or night fare, ride minutes, a confirmation), and the ride itself as one operation that
// asks everything before it takes the fare and the time.
#pragma once

#include <string>
#include <vector>

#include "behaviours/BehaviorGo.h"
#include "core/Operation.h"
#include "engine/Coroutine.h"
#include "engine/Event.h"
#include "engine/Object.h"
#include "engine/Ui.h"
#include "scenes/SceneData.h"

namespace lifesim {

class ChangeScene;
class PublicTransitCanvas;

// Stable widget ids of the taxi panel.
struct TaxiIds {
    static constexpr std::string_view Canvas = "TaxiCanvas";
    static constexpr std::string_view Panel = "TaxiCanvas/Taxi";
    static constexpr std::string_view Close = "TaxiCanvas/Taxi/Header/Close";
    static constexpr std::string_view Routes = "TaxiCanvas/Taxi/Body/Rows/Routes";
};

// The fare of a route at the clock's hour: the day fare from 6:00 to 21:59, else the night fare.
int TaxiFareAt(const SceneSoData::PublicTransic& route, int hour);

// One ride: refused before anything is taken when the destination does not let the character in
// now (rain, hours) or the character cannot pay the fare and what the ride's minutes cost.
class TaxiRide : public Operation {
public:
    TaxiRide(const SceneSoData& target, int fare, int minutes)
        : target_(target), fare_(fare), minutes_(minutes) {}
    bool Query(bool warn) const override;
    // Takes the fare and moves the clock by the ride's minutes.
    void Execute() override;

private:
    const SceneSoData& target_;
    int fare_;
    int minutes_;
};

class TaxiStop : public engine::Component, public TipAction {
public:
    std::string tipText = "打车";
    std::string tipIcon = "taxi";

    std::string TipText() const override { return tipText; }
    std::string TipIcon() const override { return tipIcon; }
    std::string TipId() const override { return "Taxi"; }
    void OnTip() override;
};

// One destination row of the panel.
class PublicTransitRow : public engine::Component {
public:
    const SceneSoData* target = nullptr;
    SceneSoData::PublicTransic route{};
    ChangeScene* change = nullptr;
    engine::Button* button = nullptr;
    engine::Text* nameText = nullptr;
    engine::Text* infoText = nullptr;
    PublicTransitCanvas* canvas = nullptr;

    void Show(const SceneSoData& targetScenedata, SceneSoData::PublicTransicType ptType);
    int GetPriceByTime() const;
    // Asks through the confirmation dialog, then rides.
    void Ask();
    // Pays, rides, and a second later goes through the loading scene. False when refused.
    bool Go();

    void Awake() override;

private:
    engine::Subscription click_;
};

class PublicTransitCanvas : public engine::Component {
public:
    static PublicTransitCanvas* ins;

    engine::GameObject* routes = nullptr;
    engine::Button* closeBtn = nullptr;
    std::vector<PublicTransitRow*> rows;
    // Raised when a ride leaves (the console follows it).
    engine::Event<const PublicTransitRow&> Departed;

    void Open(SceneSoData::PublicTransicType ptType);
    void Close();
    bool IsOpen() const;
    bool Interactable() const { return interactable_; }
    void SetInteractable(bool on);
    // Called by a row whose ride left: no more taps, and the scene change a second later.
    void Depart(PublicTransitRow& row);
    // The game ends: a taxi still waiting goes nowhere.
    void CancelDeparture() { departing_ = nullptr; }

    void Awake() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    void Leave(PublicTransitRow& row);
    engine::Co BuildRows(SceneSoData::PublicTransicType ptType);
    engine::Co LeaveAfter(PublicTransitRow* row);
    PublicTransitRow& RowAt(std::size_t i);

    engine::Subscription sceneLeave_;
    PublicTransitRow* departing_ = nullptr;  // paid, leaving a second later
    bool interactable_ = true;
};

class PublicTransitController {
public:
    // Makes the taxi panel (hidden) for a game; the panel lives until the game ends.
    static engine::GameObject& Create(engine::Engine& engine);
    // Opens the panel with the current scene's taxi routes.
    static void Open();
};

void RegisterTaxiComponents(engine::ComponentRegistry& registry);

}  // namespace lifesim
