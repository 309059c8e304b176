// The balance report: the three shipped routines live a month inside the world's bands, the day
// loop counts money and stamina through every change, routines are refused whole when they are
// bad, idling passes the hours as the clock does, and the picture carries the figures.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "app/Balance.h"
#include "support/GameTestSupport.h"

namespace {

using lifesim::BalanceDay;
using lifesim::BalanceReport;
using lifesim::BalanceRoutine;

struct BalanceRun : gametest::ScriptFixture {
    BalanceRun() : ScriptFixture("Home_Small", 1) {}

    BalanceRoutine Routine(const std::string& name, const std::vector<std::string>& lines) {
        engine::Json doc{{"name", name}, {"day", lines}};
        const std::string file = (root_.path / "routine.json").string();
        std::ofstream(file) << doc.dump();
        BalanceRoutine r;
        std::string problem;
        EXPECT_TRUE(lifesim::LoadBalanceRoutine(file, game->Console(), r, problem)) << problem;
        return r;
    }
};

std::string Lines(const std::vector<std::string>& lines) {
    std::string all;
    for (const auto& l : lines) all += "\n  " + l;
    return all;
}

// Each shipped routine, a month long: every line does what it means, the day keeps its shape,
// stamina never lies at 0 for a whole day, the frugal one never owes money, and a day costs no
// more than the world's cost of living for that way of life (food, hygiene, the rest).
struct ShippedRoutine {
    const char* file;
    bool moneyNeverBelowZero;
    int dailyCostAtMost;
};

struct ShippedRoutineMonth : gametest::ScriptFixture,
                             ::testing::WithParamInterface<ShippedRoutine> {
    ShippedRoutineMonth() : ScriptFixture("Home_Small", 1) {}
};

TEST_P(ShippedRoutineMonth, LivesInsideTheBands) {
    const ShippedRoutine& c = GetParam();
    BalanceRoutine routine;
    std::string problem;
    ASSERT_TRUE(lifesim::LoadBalanceRoutine(gametest::kDataDir + "/balance/" + c.file + ".json",
                                            game->Console(), routine, problem))
        << problem;
    const BalanceReport report = lifesim::PlayBalance(*game, routine, 30);
    ASSERT_TRUE(report.problem.empty()) << report.problem;
    ASSERT_EQ(report.days.size(), 30u);
    std::ostringstream table;
    for (const auto& d : report.days) lifesim::PrintBalanceRow(report, d, table);
    SCOPED_TRACE(table.str());
    int spent = 0;
    for (const BalanceDay& d : report.days) {
        SCOPED_TRACE("day " + std::to_string(d.day));
        EXPECT_TRUE(d.failed.empty()) << Lines(d.failed);
        EXPECT_TRUE(d.refused.empty()) << Lines(d.refused);
        EXPECT_EQ(d.allMinute, report.startMinute + d.day * 1440) << "the day drifted";
        EXPECT_GT(d.maxAction, 0) << "stamina lay at 0 the whole day";
        if (c.moneyNeverBelowZero) {
            EXPECT_GE(d.money, 0);
        }
        spent += d.spent;
    }
    EXPECT_LE(spent, c.dailyCostAtMost * 30);
    // A month of work pays for its living: each routine ends richer than it began.
    EXPECT_GT(report.days.back().money, report.startMoney);
}

INSTANTIATE_TEST_SUITE_P(Balance, ShippedRoutineMonth,
                         ::testing::Values(ShippedRoutine{"frugal", true, 30},
                                           ShippedRoutine{"normal", false, 70},
                                           ShippedRoutine{"ambitious", false, 170}),
                         [](const auto& param) { return std::string(param.param.file); });

// The day loop's bookkeeping on a small routine whose every figure is known.
TEST_F(BalanceRun, DaysCountEarningsSpendingAndStaminaThroughEveryChange) {
    const BalanceRoutine r = Routine("账目", {
                                                 "prop.add Money 120",
                                                 "prop.add Money -45",
                                                 "prop.add Money -5",
                                                 "prop.add Action -999",
                                                 "time.add 1440",
                                             });
    const BalanceReport report = lifesim::PlayBalance(*game, r, 2);
    ASSERT_TRUE(report.problem.empty()) << report.problem;
    ASSERT_EQ(report.days.size(), 2u);
    EXPECT_EQ(report.startMoney, 500);
    for (const BalanceDay& d : report.days) {
        SCOPED_TRACE(d.day);
        EXPECT_EQ(d.earned, 120);
        // The alley room's first rent, 300, falls on the first daily tick.
        EXPECT_EQ(d.spent, d.day == report.days[0].day ? 350 : 50);
        EXPECT_EQ(d.minAction, 0);
        EXPECT_EQ(d.main[0], 0);  // stamina, first of the five
    }
    EXPECT_EQ(report.days[0].money, 270);
    EXPECT_EQ(report.days[1].money, 340);
    // The first day began at full stamina; the second lay at 0 from start to end.
    EXPECT_EQ(report.days[0].maxAction, 100);
    EXPECT_EQ(report.days[1].maxAction, 0);
    EXPECT_EQ(report.mainNames[0], "体力");
    EXPECT_EQ(report.mainNames[4], "便意");
}

// Lines for some days of the week are played on those days only (a new game starts on a Monday).
TEST_F(BalanceRun, WeeklyLinesPlayOnTheirDaysOnly) {
    const std::string file = (root_.path / "weekly.json").string();
    std::ofstream(file) << R"({"name": "每周", "day": [
        {"on": ["星期三", "星期天"], "lines": ["prop.add Money 7"]},
        "prop.add Money 1",
        "time.add 1440"]})";
    BalanceRoutine r;
    std::string problem;
    ASSERT_TRUE(lifesim::LoadBalanceRoutine(file, game->Console(), r, problem)) << problem;
    const BalanceReport report = lifesim::PlayBalance(*game, r, 8);
    ASSERT_EQ(report.days.size(), 8u);
    std::vector<int> earned;
    for (const auto& d : report.days) earned.push_back(d.earned);
    EXPECT_EQ(earned, (std::vector<int>{1, 1, 8, 1, 1, 1, 8, 1}));
}

TEST_F(BalanceRun, IllnessesAboveZeroAndRefusalsAreReportedByDay) {
    const BalanceRoutine r = Routine("生病", {
                                                 "prop.add throat 40",
                                                 "near Bed",
                                                 "tap Bed",
                                                 "step 0",
                                                 "prop.add Action -999",
                                                 "confirm",
                                                 "wait 08:00",
                                             });
    const BalanceReport report = lifesim::PlayBalance(*game, r, 1);
    ASSERT_EQ(report.days.size(), 1u);
    const BalanceDay& d = report.days[0];
    // A new game starts with low immunity 30; the throat got 40.
    auto value = [&](const char* id) {
        for (const auto& [i, v] : d.ills)
            if (i == id) return v;
        return 0;
    };
    EXPECT_GE(value("throat"), 40);
    EXPECT_GT(value("immunity"), 0);
    for (const auto& [id, v] : d.ills) EXPECT_GT(v, 0) << id;
    EXPECT_EQ(report.IllName("throat"), "咽喉炎");
    EXPECT_TRUE(d.failed.empty()) << Lines(d.failed);
    // Sleeping needs no stamina: if it was refused, the refusal is listed with its line.
    for (const auto& f : d.refused) EXPECT_NE(f.find("line "), std::string::npos) << f;
    std::ostringstream row;
    lifesim::PrintBalanceRow(report, d, row);
    EXPECT_NE(row.str().find("咽喉炎 "), std::string::npos) << row.str();
}

// `wait` passes the hours as the clock does on its own, drain included.
TEST_F(BalanceRun, WaitIdlesToTheNextTimeOfDay) {
    Run("game.new");
    auto prop = [this](const char* p) {
        return Run(std::string("prop ") + p).at(0)["final"].get<int>();
    };
    struct Case {
        const char* to;
        int waited;
        const char* hm;
    };
    // A new game starts at 08:00.
    for (const Case& c : {Case{"11:30", 210, "11:30"}, Case{"11:30", 0, "11:30"},
                          Case{"08:00", 1230, "08:00"}, Case{"08:59", 59, "08:59"}}) {
        SCOPED_TRACE(c.to);
        const int action = prop("Action"), clean = prop("Clean"), tire = prop("Tire");
        auto a = Run(std::string("wait ") + c.to).at(0);
        EXPECT_EQ(a["waited"], c.waited);
        EXPECT_EQ(a["hm"], c.hm);
        const int hours = c.waited / 60;
        EXPECT_EQ(prop("Action"), std::max(0, action - 2 * hours));
        EXPECT_EQ(prop("Clean"), clean - hours);
        EXPECT_GE(prop("Tire"), tire + hours);  // buffs may add fatigue on top
    }
    for (const char* bad :
         {"wait 24:00", "wait 8", "wait ab:cd", "wait 07:60", "wait", "wait 1:2:3"}) {
        SCOPED_TRACE(bad);
        int status = 0;
        auto a = Run(bad, &status);
        EXPECT_EQ(status, 1);
        ASSERT_EQ(a.size(), 1u);
        EXPECT_TRUE(a[0].contains("error"));
    }
}

// A bad routine is refused whole with where it is wrong, before anything is played or written.
TEST_F(BalanceRun, BadRoutinesAreRefusedWithTheirPlace) {
    struct Case {
        const char* text;
        const char* problem;
    };
    const Case cases[] = {
        {"{\"name\": \"x\", \"day\": [", "routine.json: not JSON"},
        {"[\"sleep\"]", "routine.json: a routine is an object with \"name\" and \"day\""},
        {"{\"day\": [\"time\"]}", "routine.json: name: a text is needed"},
        {"{\"name\": \"x\", \"day\": \"time\"}",
         "routine.json: day: a list of console lines is needed"},
        {"{\"name\": \"x\", \"day\": []}", "routine.json: day: a list of console lines is needed"},
        {"{\"name\": \"x\", \"day\": [\"time\", 3]}",
         "routine.json: day[1]: a console line is a text"},
        {"{\"name\": \"x\", \"day\": [\"time\", \"sleeep 8\"]}",
         "routine.json: day[1]: unknown command \"sleeep\""},
        {"{\"name\": \"x\", \"day\": [\"tap \\\"Bed\"]}", "routine.json: day[0]: "},
        {"{\"name\": \"x\", \"day\": [\"game.new\"]}",
         "routine.json: day[0]: \"game.new\" would leave the routine's game"},
        {"{\"name\": \"x\", \"day\": [\"  \", \"# a note\"]}",
         "routine.json: day: no console line in it"},
        {R"({"name": "x", "day": [{"lines": ["time"]}]})",
         "routine.json: day[0]: on: a list of days of the week (星期一 … 星期天) is needed"},
        {R"({"name": "x", "day": [{"on": ["星期六", "周日"], "lines": ["time"]}]})",
         "routine.json: day[0]: on[1]: not a day of the week (星期一 … 星期天)"},
        {R"({"name": "x", "day": [{"on": ["星期六"]}]})",
         "routine.json: day[0]: lines: a list of console lines is needed"},
        {R"({"name": "x", "day": [{"on": ["星期六"], "lines": ["time", "dance"]}]})",
         "routine.json: day[0]: lines[1]: unknown command \"dance\""},
        {R"({"name": "x", "day": [{"on": ["星期六"], "lines": [{"on": ["星期天"], "lines": ["time"]}]}]})",
         "routine.json: day[0]: lines[0]: a console line is a text"},
    };
    const std::string file = (root_.path / "routine.json").string();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        std::ofstream(file, std::ios::trunc) << c.text;
        BalanceRoutine r;
        r.name = "untouched";
        std::string problem;
        EXPECT_FALSE(lifesim::LoadBalanceRoutine(file, game->Console(), r, problem));
        EXPECT_EQ(problem.rfind(root_.path.string() + "/" + c.problem, 0), 0u) << problem;
        EXPECT_EQ(r.name, "untouched");
    }
    std::string problem;
    BalanceRoutine r;
    EXPECT_FALSE(lifesim::LoadBalanceRoutine((root_.path / "none.json").string(), game->Console(),
                                             r, problem));
    EXPECT_NE(problem.find("none.json: cannot be read"), std::string::npos);
}

// The program's run: a bad routine exits non-zero with the message and leaves no picture.
TEST(BalanceProgram, ABadRoutineWritesNothing) {
    gametest::TempDir dir;
    const auto routine = dir.path / "bad.json";
    const auto svg = dir.path / "out.svg";
    std::ofstream(routine) << R"({"name": "坏", "day": ["wait 08:00", "dance"]})";
    std::ostringstream out, err;
    EXPECT_EQ(
        lifesim::RunBalance(gametest::kDataDir, routine.string(), 3, svg.string(), 1, out, err), 2);
    EXPECT_NE(err.str().find("bad.json: day[1]: unknown command \"dance\""), std::string::npos)
        << err.str();
    EXPECT_EQ(out.str(), "");
    EXPECT_FALSE(std::filesystem::exists(svg));
    EXPECT_FALSE(std::filesystem::exists(svg.string() + ".part"));
}

// The picture carries the title, the legend in Chinese and axes that reach the figures.
TEST(BalanceSvg, DrawsTheFiguresWithAReadableLegend) {
    BalanceReport report;
    report.routine = "节俭 <试>";
    report.startMoney = 500;
    report.mainNames = {"体力", "心情", "疲劳", "干净", "便意"};
    report.illNames = {{"throat", "咽喉炎"}, {"lumbar", "腰椎间盘突出"}};
    for (int d = 1; d <= 3; ++d) {
        BalanceDay day;
        day.day = d;
        day.money = 500 + 400 * d;  // 1,700 at the end
        day.earned = 450;
        day.spent = 50;
        day.main = {90, 70, 20, 60, 30};
        day.minAction = 35 - d;
        day.maxAction = 100;
        if (d == 3) day.ills = {{"lumbar", 130}};
        report.days.push_back(day);
    }
    const std::string svg = lifesim::BalanceSvg(report);
    EXPECT_EQ(svg.rfind("<svg", 0), 0u);
    EXPECT_NE(svg.find("</svg>"), std::string::npos);
    for (const char* text :
         {"平衡报告 · 节俭 &lt;试&gt; · 3 天", "金钱 500 → 1700 元", "体力最低 32",
          "疾病：腰椎间盘突出", "当天收入", "当天支出", "体力（当天最低）", "疾病·腰椎间盘突出 130",
          "体力 90", ">2000<", ">150<", "第几天"}) {
        EXPECT_NE(svg.find(text), std::string::npos) << text;
    }
    // An illness never above 0 gets no line and no legend entry.
    EXPECT_EQ(svg.find("咽喉炎"), std::string::npos);
}

}  // namespace

// The picture is written whole or not at all.
TEST(BalanceSvg, IsWrittenWholeOrNotAtAll) {
    gametest::TempDir dir;
    std::string problem;
    const auto file = dir.path / "report.svg";
    ASSERT_TRUE(lifesim::WriteWholeFile(file.string(), "<svg>一</svg>\n", problem)) << problem;
    std::ifstream in(file);
    std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    EXPECT_EQ(text, "<svg>一</svg>\n");
    EXPECT_FALSE(std::filesystem::exists(file.string() + ".part"));

    const auto missing = dir.path / "no-such-folder" / "report.svg";
    EXPECT_FALSE(lifesim::WriteWholeFile(missing.string(), "<svg/>", problem));
    EXPECT_EQ(problem, missing.string() + ": cannot be written");
    EXPECT_FALSE(std::filesystem::exists(missing.parent_path()));
}
