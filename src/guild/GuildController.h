// The guilds a streamer can sign with: one Guild per authored guild with its saved record, the
// guild week on the daily tick, withdrawing the pending income by negotiation, leaving (free
// after the minimum stay, otherwise paying back all guild income), and the popularity share the
// stream takes from the bond.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/Event.h"
#include "engine/Object.h"
#include "guild/GuildData.h"

namespace engine {
class ConsoleCommands;
class Engine;
}  // namespace engine

namespace lifesim {

class Guild {
public:
    // The saved record of one guild; the fields in their stored order.
    struct LiveSave {
        std::string id;
        bool ifJoin = false;
        int feeling = 0;
        int stayTime = 0;
        int money = 0;
        int allMoney = 0;
        int weeklyTimer = 1;
        int liveTimeWeekly = 0;
        int completeLowPerformanceWeeklyCount = 0;
    };

    LiveSave liveSave;
    const GuildSoData* data = nullptr;
    engine::Event<> JoinLiveEvent;
    engine::Event<> OutJoinLiveEvent;
    engine::Event<> NegotiateEvent;
    engine::Event<> ChangeFeelingAction;

    void JoinLive();
    void Quit();
    // Leaving before the minimum stay: pays back all guild income and loses bond. The amount paid.
    long long ForceQuit();
    void ChangeFeeling(int delta);
    // The chance of winning option `k`, rounded to 3 decimals (0 for an option that does not
    // exist).
    float NegotiateChance(int option) const;
    float GetPriceShareRate(int option) const;
    // What option `k` would pay if won: share x pending income, nearest.
    int ExpectedAmount(int option) const;
    struct NegotiateResult {
        bool success = false;
        float share = 0;
        int amount = 0;
        std::string chat;
    };
    // Draws the negotiation of option `k`; pays the character, empties the pending income.
    NegotiateResult Negotiate(int option);
    void WeekEvent();
    void SetLiveTime(int minutes);
    int GetLiveTimeWeekly() const { return liveSave.liveTimeWeekly / 60; }
    void SetLowPerformanceCount(int delta);
    void SetMoneyData(long long amount);
    int GetDay() const { return liveSave.stayTime; }
    bool JudgeIfCanQuit() const;

    // What the stream uses.
    float PopRate() const;
    bool NeedFace() const { return data && data->ifNeedFace; }
    void AddLiveMinutes(int minutes) { SetLiveTime(minutes); }
    void AddLowPerformance() { SetLowPerformanceCount(1); }
    void AddIncome(long long yuan) { SetMoneyData(yuan); }

    // "0.12~0.35": the share at the bond curve's first and last key.
    std::string PopRateRangeText() const;

private:
    friend class GuildController;
    engine::Subscription weekSub_;
};

class GuildController : public engine::Component {
public:
    static GuildController* ins;
    static constexpr const char* Key = "guild";

    std::vector<std::unique_ptr<Guild>> guilds;  // authored order
    // The signed guild, or null.
    static Guild* JoinedGuild;

    static const GuildControllerSoData* GetData() { return GuildControllerSoData::ins; }
    static Guild* CurrentGuild() { return JoinedGuild; }
    // The popularity share of a stream now: the signed guild's, else the one without a guild.
    static float GetPopRate();
    Guild* Find(const std::string& id) const;

    // Raised when any guild is joined (the stream start page adopts it).
    engine::Event<Guild*> GuildJoined;

    static void Create(engine::Engine& e);
    // Reads "/Guild.kvs" of the current slot: the saved records of the authored guilds, the
    // others new; damaged records start from their defaults, unknown ids are dropped (logged).
    static void LoadFromSlot();
    [[nodiscard]] static bool Save();
    static void Destroy();

    void OnDestroy() override;
};

void RegisterGuildConsole(engine::ConsoleCommands& console, engine::Engine& engine);

}  // namespace lifesim
