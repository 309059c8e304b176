// What an hour of boosting earns: seeded weeks of a character who takes the orders the board offers
// that suit them and plays them through, hour by hour as the play action does (proficiency, eggs,
// the gaming property, paid break-throughs), at the start of a career and in mid-game. The bands
// keep a change of the tuning that moves the pay deliberate.
#include <cstdio>

#include "behaviours/BehaviourTestSupport.h"
#include "boost/PowerLeveler.h"
#include "engine/Random.h"
#include "games/BuildInGameController.h"

namespace behtest {
namespace {

using namespace lifesim;

class BoostEarningsTest : public BehaviourTest {
protected:
    struct Start {
        const char* name;
        int gaming;             // 游戏阅历
        int computer;           // the ComputerType of the machine played on
        int proficiency[6];     // per game of the library, in list order; -1 not bought
        int neckIndex[6];       // bottlenecks already broken
        int days, hoursPerDay;  // the span measured
    };
    struct Result {
        double perHour = 0;
        long long hours = 0, completed = 0, expired = 0;
    };

    PowerLevelerController& C() { return *PowerLevelerController::ins; }

    bool Owned(const PLOrder& o, int computer) {
        const BuildInGame* g = o.Game();
        return g && g->ifBuy && g->GetData() && (g->GetData()->needComputer & computer) != 0;
    }

    // One hour of the play action for `o`, then the order's share of it.
    void PlayHour(PLOrder& o) {
        BuildInGame& g = *o.Game();
        // A player breaks a bottleneck as soon as they reach it; its price is part of the cost.
        if (g.CheckProficiencyNeckIndex() && g.HasNeckLeft() &&
            Val("Money") >= g.GetCurrentProficiencyNeckPrice()) {
            PropertyController::SetMoney(-g.GetCurrentProficiencyNeckPrice());
            g.UpgradeProficiencyNeckIndex();
        }
        const bool atNeck = g.CheckProficiencyNeckIndex();
        const int gain =
            BuildInGame::ProficiencyFormula(atNeck ? BuildInGameController::ProficiencyAdd_Neck[0]
                                                   : BuildInGameController::ProficiencyAdd[0]);
        g.SetPlayTime(1);
        g.SetProficiency(gain);
        g.GetEgg(1);
        const auto* play = BuildInGameController::ins->playGameData;
        for (const auto& p : play->allP)
            if (p.propertyId == "Game" && !p.values.empty())
                SetVal("Game", Val("Game") + p.values[0]);
        o.Play(0);
    }

    void Hour() {
        std::vector<PLOrder*> all;
        for (auto& o : C().pLOrders) all.push_back(o.get());
        for (PLOrder* o : all) o->SetCountDown(1);
    }

    Result Run(const Start& s, int seeds) {
        Result r;
        long long money = 0;
        for (int seed = 0; seed < seeds; ++seed) {
            engine::Random::Global().Seed(7000 + seed);
            C().pLOrders.clear();
            SetVal("Game", s.gaming);
            SetVal("Money", 100000);
            for (std::size_t i = 0; i < BuildInGameController::ins->allGame.size(); ++i) {
                BuildInGame& g = *BuildInGameController::ins->allGame[i];
                g.ResetToNew();
                g.ifBuy = s.proficiency[i] >= 0;
                g.proficiency = std::max(0, s.proficiency[i]);
                g.proficiencyNeckIndex = s.neckIndex[i];
            }
            const int before = Val("Money");
            auto pickAccepted = [&]() -> PLOrder* {
                PLOrder* best = nullptr;
                for (auto& o : C().pLOrders)
                    if (o->ifOrder && Owned(*o, s.computer) &&
                        (!best || o->countDown < best->countDown))
                        best = o.get();
                return best;
            };
            // Suits: the board does not call it 吃力 and, at the completion the current
            // proficiency gives on average, it is done within the play hours left before it runs
            // out; of those the one that pays best per hour.
            const PowerLevelerSo& so = *PowerLevelerSo::ins;
            const double playHours = so.CDAfterGet * s.hoursPerDay / 24.0;
            auto pickOffered = [&]() -> PLOrder* {
                PLOrder* best = nullptr;
                double bestPay = 0;
                for (auto& o : C().pLOrders) {
                    if (o->ifOrder || !Owned(*o, s.computer)) continue;
                    const int p = o->Game()->proficiency;
                    const auto* a = so.Ability(p, o->proficiency);
                    if (!a || a->str == "吃力") continue;
                    const double mean =
                        so.completeAverage.Evaluate(PowerLevelerSo::Relative(p, o->proficiency));
                    if (mean <= 0 || 100.0 / mean > playHours) continue;
                    const double pay = o->price * mean / 100.0;
                    if (pay > bestPay) best = o.get(), bestPay = pay;
                }
                return best;
            };
            for (int day = 0; day < s.days; ++day) {
                C().InitOrder();
                for (int h = 0; h < 24; ++h) {
                    if (h < s.hoursPerDay) {
                        PLOrder* o = pickAccepted();
                        if (!o) {
                            o = pickOffered();
                            if (o && !o->GetOrder()) o = nullptr;
                        }
                        if (o) {
                            const std::size_t n = C().pLOrders.size();
                            PlayHour(*o);
                            ++r.hours;
                            if (C().pLOrders.size() < n) ++r.completed;
                        }
                    }
                    const std::size_t n = C().pLOrders.size();
                    long long taken = 0;
                    for (auto& o : C().pLOrders) taken += o->ifOrder;
                    Hour();
                    long long left = 0;
                    for (auto& o : C().pLOrders) left += o->ifOrder;
                    if (C().pLOrders.size() < n) r.expired += taken - left;
                }
            }
            // Orders still running are played out, or run out, without new ones.
            for (int h = 0; h < 48; ++h) {
                if (PLOrder* o = pickAccepted()) {
                    const std::size_t n = C().pLOrders.size();
                    PlayHour(*o);
                    ++r.hours;
                    if (C().pLOrders.size() < n) ++r.completed;
                }
                long long taken = 0;
                for (auto& o : C().pLOrders) taken += o->ifOrder;
                Hour();
                long long left = 0;
                for (auto& o : C().pLOrders) left += o->ifOrder;
                r.expired += taken - left;
            }
            money += Val("Money") - before;
        }
        r.perHour = r.hours ? static_cast<double>(money) / static_cast<double>(r.hours) : 0;
        std::printf(
            "%s: %.1f yuan per hour of play over %lld hours (%lld orders done, %lld run out)\n",
            s.name, r.perHour, r.hours, r.completed, r.expired);
        return r;
    }
};

TEST_F(BoostEarningsTest, AnHourOfBoostingPaysInItsBand) {
    // Proficiency in candy, angler, rail, harbour, dragon boat, sky arena (-1: not bought).
    const Start fresh{"a few hours in", 14, 1, {25, 20, -1, -1, -1, -1}, {0, 0, 0, 0, 0, 0}, 7, 6};
    const Start week{"end of the first week", 40, 1, {110, 90, -1, -1, -1, -1},
                     {1, 0, 0, 0, 0, 0},      7,  6};
    const Start mid{"month two", 400, 2, {650, 520, 450, 380, 320, -1}, {2, 2, 1, 1, 1, 0}, 14, 6};
    // Mastery, for the record: boosting is a side job there, the band only wide.
    const Start expert{"mastery",          2500, 4, {3600, 3400, 3800, 3500, 3300, 2600},
                       {4, 4, 4, 3, 3, 3}, 14,   6};
    const struct {
        const Start& s;
        double lo, hi;
    } kStages[] = {{week, 11, 19}, {mid, 48, 64}, {expert, 120, 300}};
    // A few hours in, nothing on the board suits: the orders ask hundreds, and the few that ask
    // 30-odd could not be done in the time.
    EXPECT_EQ(Run(fresh, 20).hours, 0);
    for (const auto& st : kStages) {
        SCOPED_TRACE(st.s.name);
        const Result r = Run(st.s, 60);
        EXPECT_GT(r.hours, 0);
        EXPECT_GE(r.perHour, st.lo);
        EXPECT_LE(r.perHour, st.hi);
    }
}

}  // namespace
}  // namespace behtest
