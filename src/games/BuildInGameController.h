// The character's state in each game of the library, and the controller that keeps them for the
// slot: proficiency and its bottlenecks, eggs, popularity, hours played.
#pragma once

#include <array>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Event.h"
#include "engine/Json.h"
#include "engine/Kvs.h"
#include "engine/Object.h"
#include "games/GameData.h"

namespace lifesim {

struct BehaviorData;

class BuildInGame {
public:
    // Persisted, in this order.
    int proficiency = 0;
    int hot = 0;
    int eggFindCount = 0;
    int proficiencyNeckIndex = 0;
    bool ifBuy = false;
    int playTime = 0;
    int liveTime = 0;
    int completeTime = 0;
    std::string liveCompleteTime = "0/0/0";

    engine::Event<int> SetProficiencyAction;  // with the change
    engine::Event<int> GetEggAction;          // with the eggs found
    engine::Event<int> GetEggAction2;
    engine::Event<int> SetPlayTimeAction;  // with the hours added

    const BuildInGameData* GetData() const { return data_; }
    void SetData(const BuildInGameData* d) { data_ = d; }

    void SetProficiency(int delta);
    // The gaming property raises gains, up to double at 2000.
    static int ProficiencyFormula(int base);
    // Draws the eggs of `hours` of play and finds them.
    void GetEgg(int hours);
    void SetEgg(int count);
    void SetPlayTime(int hours);
    void ChangeHot();
    float GetHotRate() const;
    static int ScoreWeight(float p, float wp, float t, float wt);
    // At the current bottleneck (or past it, the gains stay low until it is broken).
    bool CheckProficiencyNeckIndex() const;
    int GetCurrentProficiencyNeckVal() const;
    int GetCurrentProficiencyNeckPrice() const;
    bool HasNeckLeft() const;
    void UpgradeProficiencyNeckIndex();

    engine::Json ToJson() const;
    // Reads a stored record; false (and the game as new) when it is damaged.
    bool FromJson(const engine::Json& j);
    void ResetToNew();

private:
    const BuildInGameData* data_ = nullptr;
};

class BuildInGameController : public engine::Component {
public:
    static BuildInGameController* ins;
    static constexpr const char* proficiencystr = "熟练度";
    static constexpr std::array<int, 5> ProficiencyAdd = {5, 10, 16, 23, 31};
    static constexpr std::array<int, 5> ProficiencyAdd_Neck = {1, 2, 3, 4, 5};

    // In the order of the library.
    std::vector<std::unique_ptr<BuildInGame>> allGame;
    const BehaviorData* playGameData = nullptr;
    const BehaviorData* liveGameData = nullptr;

    BuildInGame* Find(std::string_view id) const;
    // Reads every game from the slot (a damaged record starts new, logged) and follows the days.
    void Load();
    [[nodiscard]] bool Save();
    void ChangeAllGameHotPerDay();

    void OnDestroy() override;

private:
    std::unique_ptr<engine::KvsFile> file_;
    engine::Subscription daily_;
};

}  // namespace lifesim
