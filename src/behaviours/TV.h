// The TV: a menu of three channels by their hours, and news that tells the truth about the
// coming move of a stock or of house prices with the authored probability. The markets arrive
// in later milestones; they plug in as the running game's services.
#pragma once

#include <string>

#include "behaviours/BehaviorGo.h"
#include "behaviours/BehaviourCatalog.h"
#include "core/GameServices.h"
#include "engine/Object.h"

namespace engine {
class DialogueRunner;
}

namespace lifesim {

class TV : public engine::Component, public TipAction {
public:
    // The TV whose menu is open, for the dialogue's operations.
    static TV* current;

    std::string mcc_main = "tv_menu";      // the TV's menu flowchart
    std::string mcc_finalSay = "tv_news";  // the flowchart that speaks the news
    const TVShowSO* tVShowSO = nullptr;
    int finalSayID = 1;
    int GameMenuID = 1;
    int FinanceMenuID = 2;
    int HouseMenuID = 3;
    std::string tipText = "看电视";

    // Writes each channel's menu text and makes it choosable exactly when it is on air.
    void JudgeChannelTime(engine::DialogueRunner& menu) const;
    // The channel's menu text: name, a space and today's first range ("证券频道 9:00~15:00").
    static std::string ChannelText(const std::string& name, const ObjectShowTime& hours);
    void ShowGame();
    void ShowFinance();
    void ShowHouse();
    // The news texts as the three channels compose them (one draw each).
    std::string GameNews() const;
    std::string FinanceNews() const;
    std::string HouseNews() const;
    void Open();

    std::string TipText() const override { return tipText; }
    std::string TipIcon() const override { return "star"; }
    std::string TipId() const override { return "TV"; }
    void OnTip() override { Open(); }

    void Awake() override;
    void OnDestroy() override;

private:
    void Say(const std::string& news);
};

void RegisterTvComponents(engine::ComponentRegistry& registry);

}  // namespace lifesim
