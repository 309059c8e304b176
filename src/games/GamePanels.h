// The game library on the computer: the list of games, and one game's card with its eggs,
// proficiency and bottleneck, buying, breaking through and playing.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/Event.h"
#include "engine/Object.h"
#include "engine/Ui.h"

namespace lifesim {

class BuildInGame;
struct BehaviorData;

using GamePlayAction = std::function<void(BuildInGame&, int)>;

class GameInfoPanel : public engine::Component {
public:
    static GameInfoPanel* ins;

    engine::Text* weakTip = nullptr;
    engine::Text* nameText = nullptr;
    engine::Text* hotText = nullptr;
    engine::Text* needText = nullptr;
    engine::Text* playTimeText = nullptr;
    engine::Text* eggText = nullptr;
    engine::Text* proficiencyText = nullptr;
    engine::Slider* proficiencyBar = nullptr;
    engine::Text* neckTip = nullptr;
    engine::Text* priceText = nullptr;
    engine::Button* buyBtn = nullptr;
    engine::Button* chargeBtn = nullptr;
    engine::Button* playBtn = nullptr;

    BuildInGame* game = nullptr;
    const BehaviorData* playData = nullptr;
    GamePlayAction playAction;
    bool ifLive = false;

    static void Open(BuildInGame& game, const BehaviorData* playBehaviorData,
                     GamePlayAction playAction, bool ifLive);
    void Close();
    bool IsOpen() const;
    void Buy();
    void Charge();
    void OpenBehavior();
    // The five gains of the 熟练度 row, one per repeat choice.
    std::vector<int> Gains() const;
    // The lowest computer in the game's needs, by its type name.
    static std::string NeedComputerName(int flags);

    static GameInfoPanel& Create(engine::GameObject& parent);
    void OnDisable() override;
    void OnDestroy() override;

private:
    void Refresh();
    void RefreshEggs();
    void RefreshProficiency();
    std::vector<engine::Subscription> subs_;
};

class GameListPanel : public engine::Component {
public:
    static GameListPanel* ins;
    engine::GameObject* list = nullptr;

    static void Open(GamePlayAction playAction, const BehaviorData* playData, bool ifLive);
    void Close();
    bool IsOpen() const;
    // The row of a game, or null.
    engine::GameObject* Row(const std::string& id) const;

    static GameListPanel& Create(engine::GameObject& parent);
    void OnDisable() override;
    void OnDestroy() override;

private:
    GamePlayAction playAction_;
    const BehaviorData* playData_ = nullptr;
    bool ifLive_ = false;
    bool rowsBuilt_ = false;
    std::vector<engine::Subscription> subs_;
};

// Builds both panels on the computer screen (once) and registers the library's window.
void EnsureGamePanels(engine::Engine& engine);
// Hides both (the game is ending); safe once the screen is gone.
void CloseGamePanels();

}  // namespace lifesim
