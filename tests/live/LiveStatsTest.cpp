// The stream's tuning as a whole: 1,000 seeded one-hour streams at each of three stages of a
// career give mean tips and popularity gains inside stated bands, so a change of the curves or
// the formulas that moves them is made on purpose. The same hour signed to a guild shows what of
// it reaches the character once the pending income is withdrawn.
#include <algorithm>
#include <cstdio>

#include "core/GameTime.h"
#include "core/PropertyController.h"
#include "engine/Random.h"
#include "guild/GuildController.h"
#include "guild/GuildData.h"
#include "live/Live.h"
#include "support/GameTestSupport.h"

namespace {

using namespace lifesim;

class LiveStatsTest : public gametest::GameFixture {
protected:
    LiveStatsTest() : GameFixture("133700000000000602") {}

    static void Set(const char* field, int v) {
        Property& p = *PropertyController::GetPropertyByField(field);
        p.SetBasicValue(v - p.basicValue);
    }
    static int Val(const char* field) {
        return PropertyController::GetPropertyByField(field)->finalValue;
    }

    struct Means {
        double tips = 0;     // the stream's tip income
        double gain = 0;     // popularity
        double reached = 0;  // what reached Money (after a guild's withdrawal)
    };
    struct Stage {
        int popularity, talk, charm;
        bool face;
    };
    // One game hour at the clock's normal speed (a real second is a game minute): the opening
    // and the viewer ramp pass in real seconds while the player answers each comment as it
    // comes; then a half hour of talk (the shortest step, the best paid per minute); then the
    // other half hour as a second talk (`talkTwice`), or, signed to a guild that asks for them,
    // a low-effort show, or else in real seconds answering the comments, with the ordinary tips
    // they bring.
    Means Run(const Stage& s, Guild* guild, bool talkTwice) {
        LiveStartPage::Create(*engine_);
        LivingPage& page = *LivingPage::ins;
        engine::Random::Global().Seed(20261225);
        Set("Talk", s.talk);
        Set("Charm", s.charm);
        Means m;
        const int money0 = Val("Money");
        constexpr int kStreams = 1000;
        auto second = [&page](int& seconds) {
            page.Tick(0.5f);
            page.Tick(0.5f);
            ++seconds;
            for (LivingComment* c :
                 std::vector<LivingComment*>(page.comments.begin(), page.comments.end()))
                if (!c->system && !c->replied) c->Talk();
        };
        for (int i = 0; i < kStreams; ++i) {
            Set("Popularity", s.popularity);
            GameTime::hour = 20;  // evening, when a streamer goes on air
            page.StartLive(guild, &LiveController::ins->live, guild ? guild->PopRate() : 0.1f);
            page.ToggleIfFace(s.face);
            page.Tick(0);
            int seconds = 0;
            while (page.RampPending() != 0 && seconds < 30) second(seconds);
            page.Talk(0);
            if (talkTwice)
                page.Talk(0);
            else if (guild && guild->data->lowPerformanceWeeklyCount > 0)
                page.LowPerformance(0);
            else
                while (seconds < 30) second(seconds);
            m.tips += static_cast<double>(page.livingMoney);
            m.gain += Val("Popularity") - s.popularity;
            page.CloseLiving();
            Frames(1);  // the comment lines of the stream go
            // The pending income is withdrawn as soon as it may be, on the option that pays
            // best on average at this bond and 口才.
            const GuildControllerSoData* d = GuildController::GetData();
            if (guild && guild->liveSave.money >= d->withDrawLimit) {
                int best = 0;
                double bestValue = 0;
                for (int k = 0; k < static_cast<int>(d->priceShares.size()); ++k) {
                    const double c = guild->NegotiateChance(k);
                    const double v =
                        c * guild->GetPriceShareRate(k) + (1 - c) * guild->GetPriceShareRate(0);
                    if (v > bestValue) best = k, bestValue = v;
                }
                guild->Negotiate(best);
            }
        }
        m.tips /= kStreams;
        m.gain /= kStreams;
        m.reached = static_cast<double>(Val("Money") - money0) / kStreams;
        std::printf(
            "popularity %d, talk %d, %s%s: mean tips %.1f, reaching Money %.1f, popularity gain "
            "%.1f\n",
            s.popularity, s.talk, talkTwice ? "two talks" : "one talk", guild ? ", signed" : "",
            m.tips, m.reached, m.gain);
        return m;
    }
};

TEST_F(LiveStatsTest, MeanTipsAndGainsStayInTheirBands) {
    const struct {
        Stage s;
        bool talkTwice;
        double tipsLo, tipsHi, gainLo, gainHi;
    } kStages[] = {
        // A beginner: about 10 元 an hour and a follower or two.
        {{10, 30, 0, false}, false, 6, 11, 0.5, 2.5},
        {{10, 30, 0, false}, true, 12, 20, 1, 4},
        // Mid-game with the face shown: 60 元 an hour lies between answering the room for half
        // the hour and talking through it.
        {{1500, 800, 150, true}, false, 32, 46, 7, 15},
        {{1500, 800, 150, true}, true, 62, 88, 12, 26},
        // Talk alone no longer satisfies a large audience: the room shrinks (songs and a guild
        // carry an expert's stream).
        {{50000, 2500, 400, true}, false, 55, 80, -700, -450},
    };
    for (const auto& st : kStages) {
        SCOPED_TRACE(testing::Message() << st.s.popularity << (st.talkTwice ? ", two talks" : ""));
        const Means m = Run(st.s, nullptr, st.talkTwice);
        EXPECT_GE(m.tips, st.tipsLo);
        EXPECT_LE(m.tips, st.tipsHi);
        EXPECT_GE(m.gain, st.gainLo);
        EXPECT_LE(m.gain, st.gainHi);
        EXPECT_DOUBLE_EQ(m.reached, m.tips) << "without a guild every tip is the character's";
    }
}

// Signed to 星火传媒 at a new bond, with the low-effort show it asks for in the second half hour:
// the tips wait in the guild and come out at the share won in the negotiation, a little over half.
TEST_F(LiveStatsTest, SignedHoursReachTheCharacterAtTheWithdrawnShare) {
    Guild* g = GuildController::ins->Find("guild_xinghuo");
    ASSERT_NE(g, nullptr);
    g->JoinLive();
    const Means m = Run({1500, 800, 150, true}, g, false);
    EXPECT_GE(m.tips, 30);
    EXPECT_LE(m.tips, 44);
    EXPECT_GE(m.reached, 0.5 * m.tips);
    EXPECT_LE(m.reached, 0.6 * m.tips);
}

}  // namespace
