// The authored guilds and the rules every guild shares: the popularity share over the bond,
// what a week asks of the streamer, the withdrawal options and the texts of the guild screens.
#pragma once

#include <string>
#include <vector>

#include "engine/Content.h"

namespace lifesim {

struct GuildSoData {
    std::string id;
    std::string gname;
    engine::Curve popRateForFeelingRange;  // bond -> popularity share
    float popRateForFeelingRate = 0;       // shown as the share gained per bond point
    int NeedPopVal = 0;
    int needWeeklyLiveTime = 0;        // hours
    int needWeeklyLiveTime_Extra = 0;  // hours
    bool ifNeedFace = false;
    int lowPerformanceWeeklyCount = 0;  // 0: no requirement
};

struct GuildPriceShare {
    float priceShare = 0;       // the streamer's share
    engine::Curve feelingRate;  // bond -> negotiation chance
};

struct GuildControllerSoData {
    float initPopRate_player = 0.1f;
    int withDrawLimit = 1000;
    std::vector<GuildPriceShare> priceShares;  // option 0 is the fallback
    engine::Curve NegotiateTalkRate;           // Talk -> factor of the chance
    int needStayTime = 30;                     // days
    int forceQuitForFeeling = -10;
    float forceQuitMoneyRate = 1;
    std::string AlreadyJoinedWarn;
    std::string negotiateChat_succ;  // {0} amount, {1} share
    std::string negotiateChat_fail;
    std::string ForceQuitStr;   // {0} all income, {1} bond change
    std::string weeklyRuleTip;  // {0}..{4}: base, punish, extra, low reward, low punish
    int weeklyLiveTimeComReward_Base = 1;
    int weeklyLiveTimeComReward_Extra = 2;
    int weeklyLiveTimeComPunish = -2;
    int LowPerformanceReward = 1;
    int LowPerformancePunish = -2;
    std::vector<GuildSoData> guildSoDatas;  // display order

    static GuildControllerSoData* ins;
    const GuildSoData* Find(const std::string& id) const;
};

// Reads one guild file's document into `out`; problems go to `errors` as "file: path: problem".
void ReadGuildData(const engine::Json& doc, const std::string& file, GuildControllerSoData& out,
                   engine::DataErrors& errors);
void CheckGuildData(const GuildControllerSoData& d, const std::string& file,
                    engine::DataErrors& errors);

// data/guild/guilds.json.
const engine::Catalogue& GuildCatalogue();

}  // namespace lifesim
