// The balance of the alley room, played through the script console on the real data: a week of
// the daily home routine must be sustainable, a night's sleep must be the best rest, paid training
// must be worth its fee against free training at home, and a learning video teaches once.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "behaviours/BehaviourCatalog.h"
#include "core/PropertyController.h"
#include "engine/Log.h"
#include "support/GameTestSupport.h"

namespace {

using lifesim::BehaviorData;

struct BalanceTest : gametest::ScriptFixture {
    BalanceTest() : ScriptFixture("Home_Small", 1) {}
    void SetUp() override {
        ScriptFixture::SetUp();
        if (!HasFatalFailure()) Run("game.new");
    }

    int Prop(const std::string& name) { return Run("prop " + name).at(0)["final"].get<int>(); }
    int MinuteOfDay() { return Run("time").at(0)["AllMinute"].get<int>() % 1440; }

    // Walks up to the object, takes its button, picks the step and confirms; true when applied.
    bool Act(const std::string& object, int button, int step, std::string* name = nullptr) {
        auto a = Run("near " + object + "\ntap " + object + " " + std::to_string(button) +
                     "\nstep " + std::to_string(step) + "\nconfirm\n");
        if (name) *name = a.at(2)["name"].get<std::string>();
        const bool ok = a.at(3)["confirmed"].get<bool>();
        EXPECT_TRUE(ok) << object << " #" << button << " step " << step << ": " << a.at(3).dump();
        return ok;
    }
    // Idle hours at home as the clock passes them naturally, drain included (the hour in one
    // advance keeps the test fast; a frame-by-frame hour changes nothing that is measured here).
    void Idle(int minutes) {
        for (; minutes >= 60; minutes -= 60) {
            Run("time.add 60");
            lifesim::PropertyController::PropertyChangeIn60M();
        }
        if (minutes > 0) Run("time.add " + std::to_string(minutes));
    }
};

const BehaviorData& Record(const char* id) {
    const BehaviorData* d = lifesim::BehaviourCatalog::ins->Find(id);
    if (!d) throw std::runtime_error(std::string("no behaviour ") + id);
    return *d;
}
int Amount(const BehaviorData& d, const char* property, int step) {
    for (const auto& e : d.allP)
        if (e.propertyId == property) return e.values.at(static_cast<std::size_t>(step));
    return 0;
}
double Hours(const BehaviorData& d, int step) {
    return d.StepMinutes(step) / 60.0;
}

TEST_F(BalanceTest, SixDaysOfTheHomeRoutineAreSustainable) {
    struct Day {
        int wake, bedtime, wakeTire, wakeMood;
    };
    std::vector<Day> days;
    std::vector<std::string> showers;
    for (int d = 0; d < 6; ++d) {
        SCOPED_TRACE("day " + std::to_string(d + 1));
        Day day{Prop("Action"), 0, Prop("Tire"), Prop("Mood")};
        Run("prop.add Shit 25");  // the day's meals, until eating exists
        std::string shower;
        Act("Toilet", 0, 0);
        Act("Shower", 0, 0, &shower);
        showers.push_back(shower);
        Act("Rug", 0, 2);       // push-ups
        Act("Rug", 1, 2);       // meditation
        Act("Window", 0, 1);    // singing
        Act("Sofa", 1, 1);      // reading
        Act("Wardrobe", 0, 1);  // speaking
        Idle(23 * 60 - MinuteOfDay());
        day.bedtime = Prop("Action");
        // Awake from morning to 23:00, the night starts below the sleepiness caution.
        EXPECT_LE(Prop("Sleep"), 16);
        Act("Bed", 0, 3);  // 8 h
        days.push_back(day);
    }
    const int lastWake = Prop("Action");
    for (std::size_t d = 0; d < days.size(); ++d) {
        SCOPED_TRACE("day " + std::to_string(d + 1));
        const int nextWake = d + 1 < days.size() ? days[d + 1].wake : lastWake;
        // The night gives back what the day took: the week does not run stamina down.
        EXPECT_GE(nextWake, days[d].wake);
        // Nor does a normal day bring the character near exhaustion.
        EXPECT_GE(days[d].bedtime, 20);
        EXPECT_EQ(days[d].wakeTire, 0);
        EXPECT_GE(days[d].wakeMood, 70);
    }
    // The three bath packs of the starting bag go into the first three showers.
    const std::vector<std::string> expected = {"用沐浴包洗个热水澡", "用沐浴包洗个热水澡",
                                               "用沐浴包洗个热水澡", "洗个热水澡",
                                               "洗个热水澡",         "洗个热水澡"};
    EXPECT_EQ(showers, expected);

    // The styling video teaches once per listing, and never as charm; each showing of the site
    // is a new listing.
    const int charm = Prop("Charm");
    int talk = Prop("Talk");
    // The site lists only the styling video these days, six times over.
    gametest::PinnedVideoSite pin({{"vid_style", 1}}, 20);
    auto click = [this](const std::string& entry) {
        auto a = Run("click " + entry + "\nframes 2\nbehaviour");
        const bool opened = a.back()["open"].get<bool>();
        if (opened) {
            EXPECT_TRUE(Run("confirm").at(0)["confirmed"].get<bool>());
        }
        Run("frames 20");
        return opened;
    };
    for (int showing = 0; showing < 3; ++showing) {
        SCOPED_TRACE("showing " + std::to_string(showing));
        Run("near Computer\ntap Computer\nclick BehaviourCanvas/Computer/Desktop/sw_videos");
        auto found = Run("find 《穿搭公式》").at(0)["ids"];
        EXPECT_EQ(found.size(), 6u);
        std::string entry = found.at(0).get<std::string>();
        entry = entry.substr(0, entry.rfind('/'));  // the row, not its name text
        EXPECT_TRUE(click(entry));
        EXPECT_EQ(Prop("Charm"), charm);
        EXPECT_GT(Prop("Talk"), talk);
        talk = Prop("Talk");
        EXPECT_FALSE(click(entry));  // watched in this listing: it refuses
        EXPECT_EQ(Prop("Talk"), talk);
        Run("click BehaviourCanvas/Computer/Top/Close\nframes 20");
    }
    EXPECT_GT(Amount(Record("beh_shower_bathpack"), "Clean", 0),
              Amount(Record("beh_shower"), "Clean", 0));
}

TEST_F(BalanceTest, SleepIsTheBestRest) {
    // Per hour spent, the 8 h night beats every nap and every rest on the sofa.
    const BehaviorData& sleep = Record("beh_sleep");
    const int night = 3;
    ASSERT_EQ(sleep.StepMinutes(night), 480);
    for (const char* id : {"beh_nap", "beh_rest_sofa"}) {
        const BehaviorData& rest = Record(id);
        for (int s = 0; s < rest.StepCount(); ++s) {
            SCOPED_TRACE(std::string(id) + " step " + std::to_string(s));
            for (const char* p : {"Action", "Mood"})
                EXPECT_GT(Amount(sleep, p, night) / Hours(sleep, night),
                          Amount(rest, p, s) / Hours(rest, s))
                    << p;
            for (const char* p : {"Tire", "Sleep"})  // good when low
                EXPECT_GT(-Amount(sleep, p, night) / Hours(sleep, night),
                          -Amount(rest, p, s) / Hours(rest, s))
                    << p;
        }
    }

    // Played from the same tired evening: one night in bed against 24 naps of 20 minutes.
    auto tired = [this] {
        const std::map<std::string, int> evening = {
            {"Action", 30}, {"Tire", 250}, {"Sleep", 30}, {"Mood", 70}, {"immunity", 30}};
        for (const auto& [name, value] : evening) {
            Run("prop.add " + name + " " + std::to_string(value - Prop(name)));
            ASSERT_EQ(Prop(name), value) << name;
        }
    };
    tired();
    Act("Bed", 0, night);
    const std::map<std::string, int> slept = {
        {"Action", Prop("Action")}, {"Tire", Prop("Tire")}, {"Mood", Prop("Mood")}};
    tired();
    for (int i = 0; i < 24; ++i) Act("Bed", 1, 0);
    EXPECT_GT(slept.at("Action"), Prop("Action"));
    EXPECT_LT(slept.at("Tire"), Prop("Tire"));
    EXPECT_GT(slept.at("Mood"), Prop("Mood"));
}

TEST_F(BalanceTest, PaidTrainingIsWorthItsFeeAgainstFreeTrainingAtHome) {
    // A fee counts as the hours of the first job it takes to earn it.
    const BehaviorData& job = Record("beh_shift_market");
    double wage = 1e9;
    for (int s = 0; s < job.StepCount(); ++s)
        wage = std::min(wage, Amount(job, "Money", s) / Hours(job, s));
    ASSERT_GT(wage, 0);
    struct Case {
        const char* free;
        const char* paid;
        const char* property;
        double margin;  // how many times the free action's best rate the paid one must give
    };
    const Case cases[] = {
        {"beh_pushup", "beh_gym_weights", "Strength", 1.0},
        // A free sit on the rug is no treatment: far below the psychiatrist's rate.
        {"beh_meditate", "beh_treat_psych", "depression", 3.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.free) + " vs " + c.paid);
        const BehaviorData& free = Record(c.free);
        const BehaviorData& paid = Record(c.paid);
        double bestFree = 0;
        for (int s = 0; s < free.StepCount(); ++s)
            bestFree = std::max(bestFree, std::abs(Amount(free, c.property, s)) / Hours(free, s));
        double worstPaid = 1e9;
        for (int s = 0; s < paid.StepCount(); ++s) {
            const double hours = Hours(paid, s) - Amount(paid, "Money", s) / wage;
            worstPaid = std::min(worstPaid, std::abs(Amount(paid, c.property, s)) / hours);
        }
        EXPECT_GT(worstPaid, bestFree * c.margin);
    }
}

}  // namespace
