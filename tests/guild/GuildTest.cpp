// Guilds as a streamer meets them: joining (popularity, one guild at a time), the guild week on
// the daily tick, withdrawing by negotiation, leaving free or early, the popularity share, and
// the guild file and the guild data refused or survived.
#include <climits>
#include <cmath>

#include "behaviours/BehaviourDialog.h"
#include "core/PropertyController.h"
#include "core/TickOrder.h"
#include "guild/GuildController.h"
#include "guild/GuildData.h"
#include "guild/GuildPanels.h"
#include "support/GameTestSupport.h"

namespace gametest {
namespace {

using lifesim::Guild;
using lifesim::GuildCanvas;
using lifesim::GuildController;
using lifesim::GuildControllerSoData;
using lifesim::GuildDetailPanelInLive;
using lifesim::GuildInfoPanel;
using lifesim::GuildLiveWithDrawPanel;
using lifesim::GuildQuitPanel;
using lifesim::PropertyController;

// Adds guild shortcuts to the game fixture: reaching properties and guilds, joining by taps, and
// swapping the guild rules for a copy. Tests change liveSave directly to set up a state, then act
// through panels, the daily tick or the guild's own methods.
class GuildTest : public GameFixture {
protected:
    GuildTest() : GameFixture("guild") {}

    void TearDown() override {
        // The shared pointer must be put back before the fixture goes away, since it would
        // otherwise keep pointing at own_, a member of this object.
        if (swapped_) GuildControllerSoData::ins = original_;
        GameFixture::TearDown();
    }

    lifesim::Property& P(const char* field) {
        return *PropertyController::GetPropertyByField(field);
    }
    // SetBasicValue adds to the property, so calls accumulate: 99 followed by 1 gives the 100 that
    // the first guild asks for.
    void AddPopularity(int v) { P("Popularity").SetBasicValue(v); }
    int Money() { return P("Money").finalValue; }
    Guild& G(const char* id) { return *GuildController::ins->Find(id); }

    // Taps the list entry of `g`, then the join button.
    bool Join(Guild& g) {
        // The list needs a couple of frames after opening before its entries are tapped.
        GuildCanvas::Open();
        Frames(2);
        auto& list = *GuildCanvas::ins;
        // entries and entryGuilds run in parallel, so the index of a guild is also the index of
        // its button.
        for (std::size_t i = 0; i < list.entries.size(); ++i)
            if (list.entryGuilds[i] == &g) Click(list.entries[i]->Id());
        EXPECT_TRUE(GuildInfoPanel::ins->IsOpen());
        Click(GuildInfoPanel::ins->joinBtn->Id());
        // Success is read from the controller and not from the panel, so a refused join returns
        // false while the panel stays open.
        return GuildController::JoinedGuild == &g;
    }
    Guild& JoinXinghuo() {
        // Exactly the popularity this guild requires, so tests that use this helper also rely on
        // the limit being inclusive.
        AddPopularity(100);
        Guild& g = G("guild_xinghuo");
        EXPECT_TRUE(Join(g));
        return g;
    }
    // A copy of the guild rules the test may change; the real ones come back after the test.
    GuildControllerSoData& OwnRules() {
        // The original is remembered only on the first call. A second call must not store the copy
        // as the original, or TearDown would restore the wrong object.
        if (!swapped_) {
            original_ = GuildControllerSoData::ins;
            own_ = *original_;
            GuildControllerSoData::ins = &own_;
            swapped_ = true;
        }
        return own_;
    }
    std::vector<std::string> Infos() {
        std::vector<std::string> out;
        for (const auto& m : lifesim::WarningController::Recent())
            if (m.style == lifesim::MessageStyle::Info) out.push_back(m.text);
        return out;
    }

    GuildControllerSoData own_;
    GuildControllerSoData* original_ = nullptr;
    // Tells TearDown whether there is anything to restore; original_ has no meaning while this is
    // false.
    bool swapped_ = false;
};

// Takes one guild from refused at 99 popularity to joined at 100, then shows that popularity does
// not help with a second guild.
TEST_F(GuildTest, JoiningNeedsPopularityAndOneGuildAtATime) {
    Guild& xh = G("guild_xinghuo");
    EXPECT_FLOAT_EQ(GuildController::GetPopRate(), 0.1f);  // no guild
    AddPopularity(99);
    EXPECT_FALSE(Join(xh));
    EXPECT_FALSE(Warnings().empty());
    EXPECT_TRUE(GuildInfoPanel::ins->IsOpen());
    // The information panel's figures.
    EXPECT_EQ(GuildInfoPanel::ins->needPop->Text(), "100");
    EXPECT_EQ(GuildInfoPanel::ins->curPop->Text(), "99");
    EXPECT_EQ(GuildInfoPanel::ins->popRange->Text(), "0.12~0.35");
    EXPECT_EQ(GuildInfoPanel::ins->popRate->Text(), "0.0023/每羁绊");
    EXPECT_EQ(GuildInfoPanel::ins->weekly->Text(), "6时");
    EXPECT_EQ(GuildInfoPanel::ins->face->Text(), "否");
    EXPECT_EQ(GuildInfoPanel::ins->lowCount->Text(), "3次");

    AddPopularity(1);
    // The stream start page hears of the join through the controller and the information panel.
    std::vector<Guild*> heard;
    auto s1 = GuildController::ins->GuildJoined.Add([&](Guild* g) { heard.push_back(g); });
    auto s2 = GuildInfoPanel::ins->JoinedEvent.Add([&](Guild* g) { heard.push_back(g); });
    EXPECT_TRUE(Join(xh));
    // The same guild appears twice because both events fire for one join, each of them once.
    EXPECT_EQ(heard, (std::vector<Guild*>{&xh, &xh}));
    EXPECT_EQ(GuildController::CurrentGuild(), &xh);
    EXPECT_EQ(Infos().back(), "成功加入公会：星火传媒！");
    EXPECT_FALSE(GuildCanvas::ins->IsOpen());
    EXPECT_FALSE(GuildInfoPanel::ins->IsOpen());
    EXPECT_TRUE(xh.liveSave.ifJoin);
    EXPECT_FLOAT_EQ(GuildController::GetPopRate(), 0.12f);
    EXPECT_FALSE(xh.NeedFace());

    // A second guild is refused with the authored text, popularity or not.
    AddPopularity(5000);
    Guild& jl = G("guild_jinli");
    EXPECT_FALSE(Join(jl));
    EXPECT_EQ(Warnings().back(), GuildController::GetData()->AlreadyJoinedWarn);
    EXPECT_FALSE(jl.liveSave.ifJoin);
    EXPECT_TRUE(jl.NeedFace());
}

TEST_F(GuildTest, PopularityShareFollowsTheBondRoundedToTwoDecimals) {
    Guild& g = JoinXinghuo();
    struct Case {
        int feeling;
        float rate;
    } cases[] = {{-30, 0.12f}, {0, 0.12f}, {60, 0.26f} /* 0.258 */, {100, 0.35f}, {400, 0.35f}};
    // The rate is 0.12 + 0.0023 per point of bond, held between 0.12 and 0.35. A bond of 60 gives
    // 0.258, shown as 0.26, and 100 reaches the top exactly, so 400 adds nothing. A negative bond
    // does not go below the lower end.
    for (const Case& c : cases) {
        g.liveSave.feeling = c.feeling;
        EXPECT_FLOAT_EQ(GuildController::GetPopRate(), c.rate) << c.feeling;
    }
}

TEST_F(GuildTest, TheWeekClosesOnTheSeventhDailyTick) {
    Guild& g = JoinXinghuo();
    int raised = 0;
    auto sub = g.ChangeFeelingAction.Add([&] { ++raised; });
    // The timer starts at 1, so six ticks bring it to 7 without closing the week. Bond must not
    // move before the seventh.
    for (int day = 1; day <= 6; ++day) lifesim::TickOrder::RunDaily();
    EXPECT_EQ(g.liveSave.weeklyTimer, 7);
    EXPECT_EQ(g.liveSave.feeling, 0);
    EXPECT_EQ(raised, 0);
    // Meets both demands of this guild exactly: six hours, given in minutes, and three low-effort
    // shows.
    g.AddLiveMinutes(6 * 60);
    for (int i = 0; i < 3; ++i) g.AddLowPerformance();
    lifesim::TickOrder::RunDaily();
    EXPECT_EQ(g.liveSave.weeklyTimer, 1);
    EXPECT_EQ(g.liveSave.stayTime, 7);
    EXPECT_EQ(g.liveSave.liveTimeWeekly, 0);
    EXPECT_EQ(g.liveSave.completeLowPerformanceWeeklyCount, 0);
    EXPECT_EQ(g.liveSave.feeling, 2);  // +1 performances, +1 hours
    // The action fires for each rule that changes the bond, not once for the week.
    EXPECT_EQ(raised, 2);
    // An unsigned guild's week does not run.
    Guild& other = G("guild_jinli");
    for (int i = 0; i < 7; ++i) lifesim::TickOrder::RunDaily();
    EXPECT_EQ(other.liveSave.weeklyTimer, 1);
    // Seven ticks would bring a running timer back to 1 as well, so the stay time of 0 is what
    // proves that this guild was not counted.
    EXPECT_EQ(other.liveSave.stayTime, 0);
}

TEST_F(GuildTest, WeeklyBondFromHoursAndLowEffortShows) {
    Guild& g = JoinXinghuo();
    // The guild reads its limits through data, so pointing it at a local copy allows the limits to
    // change from case to case without touching the loaded rules.
    lifesim::GuildSoData rules = *g.data;
    rules.needWeeklyLiveTime = 10;
    rules.needWeeklyLiveTime_Extra = 20;
    g.data = &rules;
    struct Case {
        const char* name;
        int minutes;
        int required;  // low-effort shows asked for
        int done;
        int bond;
        // Normally the week clears the counter. With a required count of 0 the rule is skipped
        // entirely, so the 4 shows stay.
        int countAfter;
    } cases[] = {
        {"9 h 59 min", 599, 0, 0, -2, 0},    {"10 h", 600, 0, 0, 1, 0},
        {"20 h", 1200, 0, 0, 3, 0},          {"count 0 skips the rule", 600, 0, 4, 1, 4},
        {"too few shows", 600, 3, 2, -1, 0}, {"enough shows", 600, 3, 3, 2, 0},
    };
    // Hours give -2 below ten, +1 from ten, and a further +2 from twenty, so 1200 minutes end at
    // 3. Shows add +1 or -2 on top: ten hours with two of three shows is 1 - 2 = -1.
    for (const Case& c : cases) {
        rules.lowPerformanceWeeklyCount = c.required;
        g.liveSave.feeling = 0;
        g.liveSave.weeklyTimer = 7;
        g.liveSave.liveTimeWeekly = c.minutes;
        g.liveSave.completeLowPerformanceWeeklyCount = c.done;
        // Called directly, so one case does not need seven ticks. The bond is set to 0 before it
        // because the week adds to whatever is there.
        g.WeekEvent();
        EXPECT_EQ(g.liveSave.feeling, c.bond) << c.name;
        EXPECT_EQ(g.liveSave.completeLowPerformanceWeeklyCount, c.countAfter) << c.name;
    }
}

// Income is held by the guild until it is withdrawn, which is why the player's money must not
// move.
TEST_F(GuildTest, TipsGoToTheGuildInSixtyFourBits) {
    Guild& g = JoinXinghuo();
    const int before = Money();
    g.AddIncome(300);
    g.AddIncome(200);
    EXPECT_EQ(g.liveSave.money, 500);
    EXPECT_EQ(g.liveSave.allMoney, 500);
    EXPECT_EQ(Money(), before);
    // The sum passes the range of int. It is computed in a wider type and held at INT_MAX, where a
    // plain int addition would overflow.
    g.AddIncome(static_cast<long long>(INT_MAX) + 10);
    EXPECT_EQ(g.liveSave.money, INT_MAX);
    EXPECT_EQ(g.liveSave.allMoney, INT_MAX);
    g.AddLiveMinutes(90);
    // Minutes are stored, but hours are reported whole, so 90 minutes count as 1.
    EXPECT_EQ(g.GetLiveTimeWeekly(), 1);
}

TEST_F(GuildTest, WithdrawingNeedsTheLimitAndNegotiates) {
    Guild& g = JoinXinghuo();
    GuildDetailPanelInLive::Open();
    Frames(2);
    auto& detail = *GuildDetailPanelInLive::ins;
    ASSERT_TRUE(detail.IsOpen());
    // One below the limit. The first case below shows that 1000 itself goes through.
    g.liveSave.money = 999;
    Click(detail.withdrawBtn->Id());
    EXPECT_EQ(Warnings().back(), "需要收入大于1000");
    EXPECT_FALSE(GuildLiveWithDrawPanel::ins->IsOpen());

    // Option 1 always wins, option 2 wins only where the case says: a failed negotiation pays
    // option 0's share.
    auto& rules = OwnRules();
    rules.priceShares[1].feelingRate = engine::Curve({{0, 1.0f}});
    rules.priceShares[2].feelingRate = engine::Curve({{0, 0.0f}});
    // Constant curves take the player's talk and the bond out of the calculation, so each outcome
    // is certain and not random.
    rules.NegotiateTalkRate = engine::Curve({{0, 1.0f}});
    struct Case {
        int option;
        int pending;
        bool success;
        int paid;
        const char* chance;
        bool alwaysWins;
    } cases[] = {{1, 1000, true, 600, "100.0%", false},
                 {2, 1001, false, 500, "0.0%", false} /* 500.5 halves to even */,
                 {2, 1005, true, 704, "100.0%", true} /* 703.5, not the binary 703.4999 */};
    for (const Case& c : cases) {
        rules.priceShares[2].feelingRate = engine::Curve({{0, c.alwaysWins ? 1.0f : 0.0f}});
        g.liveSave.money = c.pending;
        g.liveSave.allMoney = 5000;
        const int before = Money();
        Click(detail.withdrawBtn->Id());
        auto& w = *GuildLiveWithDrawPanel::ins;
        ASSERT_TRUE(w.IsOpen());
        EXPECT_EQ(w.optionSlider->Value(), 0.0f);
        Slide(w.optionSlider->Id(), static_cast<float>(c.option));
        EXPECT_EQ(w.chance->Text(), c.chance);
        Click(w.negotiateBtn->Id());
        EXPECT_EQ(w.last.success, c.success) << c.option;
        EXPECT_EQ(Money() - before, c.paid) << c.option;
        EXPECT_EQ(g.liveSave.money, 0);
        // Withdrawing empties the pending money but leaves the running total, because leaving
        // early is charged by that total.
        EXPECT_EQ(g.liveSave.allMoney, 5000);
        EXPECT_EQ(detail.money->Text(), "0元");
        EXPECT_NE(w.last.chat.find(std::to_string(c.paid)), std::string::npos) << w.last.chat;
        // The agent says it once, in the dialogue window.
        auto* dialog = lifesim::BehaviourDialog::ins;
        ASSERT_TRUE(dialog && dialog->IsOpen());
        EXPECT_EQ(dialog->say->Text(), w.last.chat);
        // Clears the dialogue so that the next case begins without it.
        dialog->StopAll();
        Frames(1);
    }
}

TEST_F(GuildTest, ChanceIsBondCurveTimesTalkCurve) {
    Guild& g = JoinXinghuo();
    // Real curves: option 1 at bond 50 is 0.8; 口才 runs 0.6 at 0 to 0.8 at 200.
    const int talk = P("Talk").finalValue;
    // The straight line used below holds only up to 200, so the test stops here if the starting
    // value is higher.
    ASSERT_LE(talk, 200);
    const float talkRate = 0.6f + 0.2f * static_cast<float>(talk) / 200.0f;
    g.liveSave.feeling = 50;
    // The chance is rounded to three decimals, which can move it by 0.0005; the tolerance lies
    // just above that.
    EXPECT_NEAR(g.NegotiateChance(1), 0.8f * talkRate, 0.0006f);
    EXPECT_NEAR(g.NegotiateChance(0), talkRate, 0.0006f);
    // Three decimals.
    EXPECT_FLOAT_EQ(g.NegotiateChance(1) * 1000.0f, std::nearbyint(g.NegotiateChance(1) * 1000.0f));
    // An option outside the table gives no chance at all.
    EXPECT_FLOAT_EQ(g.NegotiateChance(9), 0.0f);
}

// The charge is based on everything earned in the guild, so it is due in full even though nothing
// is pending any more.
TEST_F(GuildTest, LeavingEarlyCostsAllGuildIncomeAndBond) {
    Guild& g = JoinXinghuo();
    g.liveSave.feeling = 4;
    g.liveSave.stayTime = 3;
    g.liveSave.allMoney = 5000;  // all of it withdrawn already
    g.liveSave.money = 0;
    int left = 0;
    auto sub = g.OutJoinLiveEvent.Add([&] { ++left; });
    GuildQuitPanel::Open(&g);
    auto& q = *GuildQuitPanel::ins;
    EXPECT_EQ(q.days->Text(), "3天");
    // Exactly one of the two buttons can be used: the forced one after 3 days here, the free one
    // after 30 days in the next test.
    EXPECT_FALSE(q.quitBtn->Interactable());
    EXPECT_TRUE(q.forceQuitBtn->Interactable());
    EXPECT_NE(q.forceText->Text().find("5000"), std::string::npos);
    Click(q.quitBtn->Id());
    EXPECT_TRUE(g.liveSave.ifJoin);  // the free quit is not offered yet
    const int before = Money();
    Click(q.forceQuitBtn->Id());
    EXPECT_EQ(before - Money(), 5000);
    // Leaving early takes 10 from the bond, so 4 becomes -6; the bond may go below zero.
    EXPECT_EQ(g.liveSave.feeling, -6);
    EXPECT_EQ(left, 1);
    EXPECT_EQ(GuildController::JoinedGuild, nullptr);
    EXPECT_EQ(Infos().back(), "已退出公会：星火传媒");
    EXPECT_EQ(g.liveSave.allMoney, 0);
    EXPECT_EQ(g.liveSave.stayTime, 0);
    EXPECT_FALSE(g.liveSave.ifJoin);
    // The week no longer runs for it.
    lifesim::TickOrder::RunDaily();
    // Quitting reset the timer to 1 and the tick left it there, since the guild is no longer
    // joined.
    EXPECT_EQ(g.liveSave.weeklyTimer, 1);
    EXPECT_FLOAT_EQ(GuildController::GetPopRate(), 0.1f);
}

TEST_F(GuildTest, LeavingAfterTheStayIsFreeAndKeepsTheBond) {
    Guild& g = JoinXinghuo();
    g.liveSave.feeling = 12;
    g.liveSave.stayTime = 30;
    g.liveSave.allMoney = 8000;
    g.liveSave.money = 700;
    GuildQuitPanel::Open(&g);
    auto& q = *GuildQuitPanel::ins;
    EXPECT_TRUE(q.quitBtn->Interactable());
    EXPECT_FALSE(q.forceQuitBtn->Interactable());
    const int before = Money();
    Click(q.quitBtn->Id());
    EXPECT_EQ(Money(), before);
    EXPECT_EQ(g.liveSave.feeling, 12);
    // The pending 700 is given up and not paid out, as the unchanged player money shows.
    EXPECT_EQ(g.liveSave.money, 0);
    EXPECT_FALSE(g.liveSave.ifJoin);
    // Rejoining finds the bond kept.
    EXPECT_TRUE(Join(g));
    EXPECT_EQ(g.liveSave.feeling, 12);
}

TEST_F(GuildTest, TheDetailShowsTheWeek) {
    Guild& g = JoinXinghuo();
    g.liveSave.weeklyTimer = 3;
    // Seven and a half hours appear as 7 against both limits. The figure is not cut at the 6
    // required hours.
    g.AddLiveMinutes(7 * 60 + 30);
    g.AddLowPerformance();
    g.AddIncome(1234);
    GuildDetailPanelInLive::Open();
    Frames(2);
    auto& d = *GuildDetailPanelInLive::ins;
    EXPECT_EQ(d.day->Text(), "第3天");
    EXPECT_EQ(d.weekHours->Text(), "7/6时");
    EXPECT_EQ(d.weekExtra->Text(), "7/14时");
    EXPECT_EQ(d.lowCount->Text(), "1/3次");
    EXPECT_EQ(d.money->Text(), "1234元");
    EXPECT_EQ(d.popRange->Text(), "0.12~0.35");
    EXPECT_FALSE(d.faceBadge->gameObject().ActiveSelf());
    EXPECT_EQ(
        d.tip->Text(),
        "每周结算：直播时长达标羁绊+1，未达标-2；达到额外时长再+2。敷衍表演次数达标+1，未达标-2。");
}

TEST_F(GuildTest, TheGuildFileKeepsEveryRecord) {
    Guild& g = JoinXinghuo();
    g.AddIncome(1500);
    g.AddLiveMinutes(125);
    g.liveSave.feeling = 7;
    // One tick before saving moves the timer to 2 and the stay to 1, so that neither is at its
    // starting value in the file.
    lifesim::TickOrder::RunDaily();
    SaveAndRestart();
    Guild& again = G("guild_xinghuo");
    // The joined guild is restored as the reloaded object itself, so later changes through either
    // reach the same record.
    EXPECT_EQ(GuildController::JoinedGuild, &again);
    EXPECT_EQ(again.liveSave.money, 1500);
    EXPECT_EQ(again.liveSave.allMoney, 1500);
    EXPECT_EQ(again.liveSave.liveTimeWeekly, 125);
    EXPECT_EQ(again.liveSave.feeling, 7);
    EXPECT_EQ(again.liveSave.weeklyTimer, 2);
    EXPECT_EQ(again.liveSave.stayTime, 1);
    // The week goes on after loading.
    lifesim::TickOrder::RunDaily();
    EXPECT_EQ(again.liveSave.weeklyTimer, 3);
    const engine::Json saved = ReadSlotJson("Guild.kvs");
    ASSERT_TRUE(saved.is_object()) << saved.dump();
}

TEST_F(GuildTest, DamagedAndUnknownRecordsAreSurvived) {
    startGame_ = false;
    // Written before Start because loading reads it. The three records are one for a guild that
    // does not exist, one with a text for a number, and one that is intact.
    WriteSlotFile(
        "Guild.kvs",
        R"({"guild":[)"
        R"({"id":"guild_gone","ifJoin":true,"feeling":9,"stayTime":1,"money":1,"allMoney":1,"weeklyTimer":1,"liveTimeWeekly":0,"completeLowPerformanceWeeklyCount":0},)"
        R"({"id":"guild_jinli","ifJoin":false,"feeling":"lots","stayTime":1,"money":1,"allMoney":1,"weeklyTimer":1,"liveTimeWeekly":0,"completeLowPerformanceWeeklyCount":0},)"
        R"({"id":"guild_xinghuo","ifJoin":true,"feeling":5,"stayTime":4,"money":10,"allMoney":20,"weeklyTimer":5,"liveTimeWeekly":60,"completeLowPerformanceWeeklyCount":2})"
        R"(]})");
    ExpectErrorLine("guild_gone");
    ExpectErrorLine("guild_jinli");
    Start();
    EXPECT_TRUE(Logged("no longer exists"));
    EXPECT_TRUE(Logged("starts from its defaults"));
    Guild& jl = G("guild_jinli");
    EXPECT_EQ(jl.liveSave.feeling, 0);
    // The file holds 1 for this field, so the default shows that the whole record was dropped and
    // not just the unreadable bond.
    EXPECT_EQ(jl.liveSave.money, 0);
    EXPECT_EQ(jl.liveSave.weeklyTimer, 1);
    Guild& xh = G("guild_xinghuo");
    EXPECT_EQ(GuildController::JoinedGuild, &xh);
    EXPECT_EQ(xh.liveSave.weeklyTimer, 5);
    EXPECT_EQ(xh.liveSave.allMoney, 20);
    // The unknown record adds no guild, although it claims to be joined.
    EXPECT_EQ(GuildController::ins->guilds.size(), 3u);
}

// ---- authored data ----

std::vector<std::string> Problems(const std::string& text) {
    // Reads into a local object, so the running rules stay untouched. The check runs even when
    // reading has already reported errors, and both add to the same list.
    engine::DataErrors errors;
    lifesim::GuildControllerSoData d;
    const engine::Json doc = engine::Json::parse(text);
    lifesim::ReadGuildData(doc, "guilds.json", d, errors);
    lifesim::CheckGuildData(d, "guilds.json", errors);
    return errors.Lines();
}

// Builds a document that is valid apart from its arguments; an empty guilds text gives an empty
// list.
std::string Doc(const std::string& guilds, const std::string& talk = "[[0, 1]]") {
    return R"({"priceShares":[{"priceShare":0.5,"feelingRate":[[0,1]]}],"NegotiateTalkRate":)" +
           talk +
           R"(,"AlreadyJoinedWarn":"a","negotiateChat_succ":"b","negotiateChat_fail":"c",)"
           R"("ForceQuitStr":"d","weeklyRuleTip":"e","guildSoDatas":[)" +
           guilds + "]}";
}

std::string GuildRec(const char* id, const char* curve = "[[0, 0.1], [10, 0.2]]") {
    return std::string(R"({"id":")") + id + R"(","gname":"名","popRateForFeelingRange":)" + curve +
           R"(,"popRateForFeelingRate":0.01,"NeedPopVal":1,"needWeeklyLiveTime":1,)"
           R"("needWeeklyLiveTime_Extra":2,"ifNeedFace":false,"lowPerformanceWeeklyCount":0})";
}

// Two different guilds must pass first, so that the refusals below can be put down to the one
// thing each case changes.
TEST(GuildDataTest, BadGuildDataIsRefusedWithItsPlace) {
    EXPECT_TRUE(Problems(Doc(GuildRec("a") + "," + GuildRec("b"))).empty());
    struct Case {
        std::string doc;
        std::string line;
    } cases[] = {
        {Doc(GuildRec("a") + "," + GuildRec("a")),
         "guilds.json: guildSoDatas[1].id: 公会：a重复！"},
        {Doc(GuildRec("a", "[]")),
         "guilds.json: guildSoDatas[0].popRateForFeelingRange: a curve needs at least one key"},
        {Doc(GuildRec("a"), "[]"),
         "guilds.json: NegotiateTalkRate: a curve needs at least one key"},
        {Doc(GuildRec("a", "[[5, 0.1], [1, 0.2]]")), "curve keys must be sorted by x"},
        {Doc(""), "guilds.json: guildSoDatas: needs at least one guild"},
    };
    for (const Case& c : cases) {
        const auto lines = Problems(c.doc);
        bool found = false;
        // Looks for the expected text within a line, which lets the unsorted curve case leave out
        // the path.
        for (const auto& l : lines) found = found || l.find(c.line) != std::string::npos;
        EXPECT_TRUE(found) << c.line << "\n got: " << (lines.empty() ? "(none)" : lines[0]);
    }
}

}  // namespace
}  // namespace gametest
