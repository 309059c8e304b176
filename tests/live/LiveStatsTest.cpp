// The stream's tuning as a whole: 1,000 seeded one-hour streams at each of three stages of a
// career give mean tips and popularity gains inside stated bands, so a change of the curves or
// the formulas that moves them is made on purpose.
#include <cstdio>

#include "core/GameTime.h"
#include "core/PropertyController.h"
#include "engine/Random.h"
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

    struct Means {
        double tips = 0;
        double gain = 0;
    };
    // One hour: the opening and the ramp, two half hours of talk and half a minute of real
    // time with the comments and ordinary tips it brings.
    Means Run(int popularity, int talk, int charm, bool face) {
        LiveStartPage::Create(*engine_);
        LivingPage& page = *LivingPage::ins;
        engine::Random::Global().Seed(20261225);
        Set("Talk", talk);
        Set("Charm", charm);
        GameTime::hour = 20;
        Means m;
        constexpr int kStreams = 1000;
        for (int i = 0; i < kStreams; ++i) {
            Set("Popularity", popularity);
            page.StartLive(nullptr, &LiveController::ins->live, 0.1f);
            page.ToggleIfFace(face);
            page.Tick(0);
            for (int k = 0; k < 200 && page.RampPending() != 0; ++k) page.Tick(0.5f);
            page.Talk(0);
            page.Talk(0);
            for (int k = 0; k < 60; ++k) page.Tick(0.5f);
            m.tips += static_cast<double>(page.livingMoney);
            m.gain += PropertyController::Property->Popularity->finalValue - popularity;
            page.CloseLiving();
            Frames(1);  // the comment lines of the stream go
        }
        m.tips /= kStreams;
        m.gain /= kStreams;
        std::printf("popularity %d, talk %d: mean tips %.1f, mean popularity gain %.1f\n",
                    popularity, talk, m.tips, m.gain);
        return m;
    }
};

TEST_F(LiveStatsTest, MeanTipsAndGainsStayInTheirBands) {
    const struct {
        int popularity, talk, charm;
        bool face;
        double tipsLo, tipsHi, gainLo, gainHi;
    } kStages[] = {
        // A beginner: about 10 元 an hour and a couple of followers.
        {10, 30, 0, false, 9, 15, 1, 3},
        // Mid-game at prime time with the face shown: near 60 元 an hour.
        {1500, 800, 150, true, 40, 60, 4, 12},
        // Talk alone no longer satisfies a large audience: the room shrinks (songs and a guild
        // carry an expert's stream).
        {50000, 2500, 400, true, 55, 85, -650, -400},
    };
    for (const auto& s : kStages) {
        const Means m = Run(s.popularity, s.talk, s.charm, s.face);
        EXPECT_GE(m.tips, s.tipsLo) << s.popularity;
        EXPECT_LE(m.tips, s.tipsHi) << s.popularity;
        EXPECT_GE(m.gain, s.gainLo) << s.popularity;
        EXPECT_LE(m.gain, s.gainHi) << s.popularity;
    }
}

}  // namespace
