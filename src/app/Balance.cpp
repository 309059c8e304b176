// The balance report: routines, the day loop that lives them, the rows and the picture.
#include "app/Balance.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iomanip>
#include <ostream>
#include <sstream>

#include "app/Game.h"
#include "app/ScriptConsole.h"
#include "core/GameTime.h"
#include "core/PropertyController.h"
#include "core/PropertyTypes.h"
#include "engine/Json.h"
#include "engine/Kvs.h"
#include "engine/Log.h"

namespace lifesim {

namespace fs = std::filesystem;
using engine::ConsoleResult;
using engine::Json;

// Everything is checked into a local routine that is moved to the caller's only at the end, so a
// failed load leaves `routine` as it was. Checking stops at the first fault, and `problem` then
// says where it is, as in "file: day[2]: lines[0]: ...".
bool LoadBalanceRoutine(const std::string& file, const engine::ConsoleCommands& console,
                        BalanceRoutine& routine, std::string& problem) {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        problem = file + ": cannot be read";
        return false;
    }
    std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    // With exceptions turned off the parser returns a discarded value for bad text, which is
    // tested next instead of being caught.
    Json doc = Json::parse(text, nullptr, false);
    if (doc.is_discarded()) {
        problem = file + ": not JSON";
        return false;
    }
    if (!doc.is_object()) {
        problem = file + ": a routine is an object with \"name\" and \"day\"";
        return false;
    }
    BalanceRoutine r;
    if (!doc.contains("name") || !doc["name"].is_string() ||
        doc["name"].get<std::string>().empty()) {
        problem = file + ": name: a text is needed";
        return false;
    }
    r.name = doc["name"].get<std::string>();
    if (!doc.contains("day") || !doc["day"].is_array() || doc["day"].empty()) {
        problem = file + ": day: a list of console lines is needed";
        return false;
    }
    // A line, or a weekly entry of lines (which holds lines only).
    std::function<bool(const Json&, const std::string&)> addWeekly;
    // addLine and addWeekly call each other, so both are std::function objects and addWeekly is
    // declared before it is given its body. It must be assigned before the first addLine call. The
    // mask 0x7f has all seven day bits set and is what the entries directly under "day" are passed
    // with.
    std::function<bool(const Json&, const std::string&, unsigned)> addLine =
        [&](const Json& entry, const std::string& where, unsigned weekdays) {
            if (entry.is_object() && weekdays == 0x7f) return addWeekly(entry, where);
            if (!entry.is_string()) {
                problem = where + "a console line is a text";
                return false;
            }
            const std::string line = entry.get<std::string>();
            std::vector<std::string> words;
            std::string why;
            if (!engine::ConsoleCommands::Split(line, words, why)) {
                problem = where + why;
                return false;
            }
            // Skipped entries are not stored, so the line numbers PlayBalance reports count only
            // the lines that were kept.
            if (words.empty() || words[0][0] == '#') return true;  // blank lines and notes
            // The run's own game: a routine that started or reloaded another would measure
            // nothing.
            if (words[0] == "game.new" || words[0] == "game.load" || words[0] == "reload" ||
                words[0] == "start" || words[0] == "newgame" || words[0] == "tostart" ||
                words[0] == "app") {
                problem = where + "\"" + words[0] + "\" would leave the routine's game";
                return false;
            }
            // Only the command's name is checked here. Wrong arguments show up when PlayBalance
            // runs the line and are then recorded as a failure of that day.
            if (!console.Find(words[0])) {
                problem = where + "unknown command \"" + words[0] + "\"";
                return false;
            }
            r.lines.push_back({line, weekdays});
            return true;
        };
    addWeekly = [&](const Json& entry, const std::string& where) {
        // The key is tested before it is read because the [] of a const JSON object must not be
        // used with a missing key. The pointers refer into `entry` and copy nothing.
        const Json* on = entry.contains("on") ? &entry["on"] : nullptr;
        const Json* lines = entry.contains("lines") ? &entry["lines"] : nullptr;
        if (!on || !on->is_array() || on->empty()) {
            problem = where + "on: a list of days of the week (星期一 … 星期天) is needed";
            return false;
        }
        unsigned mask = 0;
        for (std::size_t k = 0; k < on->size(); ++k) {
            const Json& w = (*on)[k];
            auto it = w.is_string() ? std::find(GameTime::dayOfWeeks.begin(),
                                                GameTime::dayOfWeeks.end(), w.get<std::string>())
                                    : GameTime::dayOfWeeks.end();
            if (it == GameTime::dayOfWeeks.end()) {
                problem = where + "on[" + std::to_string(k) +
                          "]: not a day of the week (星期一 … 星期天)";
                return false;
            }
            // Bit k stands for entry k of dayOfWeeks, the same numbering TodayIndex uses. The
            // first and third day together give binary 101, which is 5; naming a day twice changes
            // nothing.
            mask |= 1u << (it - GameTime::dayOfWeeks.begin());
        }
        if (!lines || !lines->is_array() || lines->empty()) {
            problem = where + "lines: a list of console lines is needed";
            return false;
        }
        for (std::size_t k = 0; k < lines->size(); ++k)
            if (!addLine((*lines)[k], where + "lines[" + std::to_string(k) + "]: ", mask))
                return false;
        return true;
    };
    const Json& day = doc["day"];
    for (std::size_t i = 0; i < day.size(); ++i)
        if (!addLine(day[i], file + ": day[" + std::to_string(i) + "]: ", 0x7f)) return false;
    // A list made up of blank lines and notes passes the earlier test for an empty array but
    // leaves nothing to run.
    if (r.lines.empty()) {
        problem = file + ": day: no console line in it";
        return false;
    }
    routine = std::move(r);
    return true;
}

// An id that is not in the table is returned unchanged, so a report can still print it.
std::string BalanceReport::IllName(const std::string& id) const {
    for (const auto& [i, n] : illNames)
        if (i == id) return n;
    return id;
}

// Only failed lines count. Refused ones are listed under their day but leave this number, and so
// the exit status of RunBalance, alone.
int BalanceReport::Failures() const {
    int n = 0;
    for (const auto& d : days) n += static_cast<int>(d.failed.size());
    return n;
}

namespace {

// Follows money and stamina through every change, also those in the middle of an action.
struct Watch {
    PropertyController* pc = nullptr;
    engine::Subscription money, action;
    // Null between days, when changes are ignored. It points at a local of the day loop and has to
    // be cleared before that day is moved into the report.
    BalanceDay* day = nullptr;

    // Cheap to call after every line: nothing happens while the controller is the same. When it
    // has changed, the old subscriptions are replaced before new ones are made, and a controller
    // lacking money or stamina leaves nothing followed.
    void Follow() {
        PropertyController* now = PropertyController::Property;
        if (now == pc) return;
        pc = now;
        money = {};
        action = {};
        if (!pc || !pc->Money || !pc->Action) return;
        money = pc->Money->ValueChangeEvent1.Add([this](int before, int after) {
            if (!day) return;
            // Gains and losses are summed apart, so they do not cancel out: money going 100, 150,
            // 120 adds 50 to earned and 30 to spent, although the day is only 20 up.
            if (after > before) day->earned += after - before;
            if (after < before) day->spent += before - after;
        });
        action = pc->Action->ValueChangeEvent3.Add([this](int v) {
            if (!day) return;
            day->minAction = std::min(day->minAction, v);
            day->maxAction = std::max(day->maxAction, v);
        });
    }
};

// Why an answer shows the routine did not do what it meant: a refusal, a confirm turned down.
std::string Refusal(const Json& a) {
    // An empty result means the answer holds no refusal, which is how PlayBalance reads it.
    if (!a.is_object()) return {};
    // A reason that is not a text, such as an object or a number, is kept as its JSON.
    if (a.contains("refused"))
        return a["refused"].is_string() ? a["refused"].get<std::string>() : a["refused"].dump();
    // A confirmation counts as turned down only when the field is there and is false. The warning
    // that came with it is the better reason, if it is a text.
    if (a.contains("confirmed") && a["confirmed"].is_boolean() && !a["confirmed"].get<bool>()) {
        if (a.contains("warning") && a["warning"].is_string())
            return a["warning"].get<std::string>();
        return "not confirmed";
    }
    return {};
}

// The controller is used only for the null test; the lookup goes through the static function. A
// missing controller or an unknown field reads as 0, so callers need no checks of their own.
int Value(PropertyController* pc, const char* field) {
    Property* p = pc ? PropertyController::GetPropertyByField(field) : nullptr;
    return p ? p->finalValue : 0;
}

// The result is the bit number for a line's weekday mask, so it has to follow the order of
// dayOfWeeks as addWeekly does. A name that is not found counts as day 0.
int TodayIndex() {
    auto it =
        std::find(GameTime::dayOfWeeks.begin(), GameTime::dayOfWeeks.end(), GameTime::dayOfWeek);
    return it == GameTime::dayOfWeeks.end() ? 0
                                            : static_cast<int>(it - GameTime::dayOfWeeks.begin());
}

// The end-of-day figures: money, the five values, the illnesses above 0.
void Measure(const BalanceReport& report, BalanceDay& day) {
    PropertyController* now = PropertyController::Property;
    day.allMinute = GameTime::AllMinute;
    day.money = Value(now, "Money");
    for (std::size_t i = 0; i < kBalanceMain.size(); ++i) day.main[i] = Value(now, kBalanceMain[i]);
    day.ills.clear();
    if (!now) return;
    for (const auto& [id, name] : report.illNames) {
        const int v = Value(now, id.c_str());
        if (v > 0) day.ills.emplace_back(id, v);
    }
}

}  // namespace

// Starts a new game and runs the routine once per day, measuring after each pass. If the game does
// not start, the report comes back with `problem` set, `started` false and no days. Rows are
// written as each day ends, so a long run shows its progress. A quit request ends the run early,
// but the day it falls in is still measured and stored.
BalanceReport PlayBalance(Game& game, const BalanceRoutine& routine, int days, std::ostream* rows) {
    BalanceReport report;
    report.routine = routine.name;
    ConsoleResult started = game.Console().Run("game.new");
    // The scene settles (its tips light up) before the first line, as before a player's tap.
    for (int i = 0; i < 2; ++i) game.Engine().Step(kScriptFrame);
    PropertyController* pc = PropertyController::Property;
    if (!started.error.empty() || !pc || !GameTime::TimeForTheGame) {
        report.problem = started.error.empty() ? "the game did not start" : started.error;
        return report;
    }
    // A property that cannot be found is listed under its field name.
    for (std::size_t i = 0; i < kBalanceMain.size(); ++i) {
        Property* p = PropertyController::GetPropertyByField(kBalanceMain[i]);
        report.mainNames[i] = p ? p->Record().dataName : kBalanceMain[i];
    }
    // The names are collected before the first Measure, which goes through this table to find the
    // illnesses.
    for (const auto& p : pc->AllProperty)
        if (p->Record().pType == PropertyTypeEnum::疾病)
            report.illNames.emplace_back(p->ID(), p->Record().dataName);
    report.startMoney = Value(pc, "Money");
    report.startMinute = GameTime::AllMinute;
    Measure(report, report.start);
    // The first main value is taken as stamina, here and in BalanceSvg, so the order of
    // kBalanceMain matters.
    report.start.minAction = report.start.maxAction = report.start.main[0];
    report.started = true;
    if (rows) PrintBalanceHeader(report, *rows);

    Watch watch;
    for (int d = 1; d <= days; ++d) {
        BalanceDay day;
        day.day = d;
        watch.Follow();
        // The extremes start from the value at the beginning of the day, so a day in which stamina
        // never changes still has a true minimum and maximum.
        day.minAction = day.maxAction = Value(watch.pc, "Action");
        watch.day = &day;
        for (std::size_t i = 0; i < routine.lines.size(); ++i) {
            // The weekday is looked up again for every line, just before it runs. If one line
            // carries the clock past midnight from the first to the second day of the week, the
            // lines after it are chosen by the second day.
            if (!(routine.lines[i].weekdays & (1u << TodayIndex()))) continue;
            const std::string& line = routine.lines[i].text;
            ConsoleResult r = game.Console().Run(line);
            const std::string where = "line " + std::to_string(i + 1) + ": " + line + ": ";
            // Messages are flattened to one line so that each stays a single "#" note in the
            // printed rows.
            auto oneLine = [](std::string t) {
                std::replace(t.begin(), t.end(), '\n', ' ');
                return t;
            };
            // An error means the command could not be carried out and counts as a failure. An
            // answer that says no is a normal outcome of play and goes to the refused list.
            if (!r.error.empty()) {
                day.failed.push_back(where + oneLine(r.error));
            } else if (r.answer) {
                if (std::string why = Refusal(*r.answer); !why.empty())
                    day.refused.push_back(where + oneLine(why));
            }
            watch.Follow();  // a property controller made again has new values to follow
            if (game.Engine().QuitRequested()) break;
        }
        // Cleared before the day is measured and moved away, so that no later change is written
        // into an object that is gone.
        watch.day = nullptr;
        Measure(report, day);
        report.days.push_back(std::move(day));
        if (rows) PrintBalanceRow(report, report.days.back(), *rows);
        if (game.Engine().QuitRequested()) break;
    }
    return report;
}

namespace {

// Drops the whole days and keeps the time of day: 1530 leaves 90 minutes and prints as 01:30. The
// minute part can use the full count because a day is a whole number of hours.
std::string Clock(int allMinute) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%02d:%02d", (allMinute % 1440) / 60, allMinute % 60);
    return buf;
}

// The day of the week at a clock reading (a new game's first day is a 星期一).
const char* Weekday(int allMinute) {
    // Minutes 0 to 1439 give index 0, and minute 10080, a week on, gives index 0 again. The count
    // must not be negative, since the cast would turn it into a huge index.
    return GameTime::dayOfWeeks[static_cast<std::size_t>((allMinute / 1440) % 7)];
}

}  // namespace

// Header, notes and summary start with "#", so a line without one is a day's figures.
void PrintBalanceHeader(const BalanceReport& report, std::ostream& out) {
    out << "# 平衡报告 " << report.routine << "，起始金钱 " << report.startMoney << "\n";
    out << "# 天 星期 时刻 金钱 收入 支出 体力最低";
    for (const auto& n : report.mainNames) out << ' ' << n;
    out << " 疾病\n";
}

// Works for a day that is already in report.days, as PlayBalance calls it, because the day before
// is looked up by number and not taken as the last entry.
void PrintBalanceRow(const BalanceReport& report, const BalanceDay& day, std::ostream& out) {
    out << std::setw(4) << day.day << ' ' << Weekday(day.allMinute) << ' ' << Clock(day.allMinute)
        << std::setw(8) << day.money << std::setw(6) << day.earned << std::setw(6) << day.spent
        << std::setw(6) << day.minAction;
    for (int v : day.main) out << std::setw(6) << v;
    out << "  ";
    if (day.ills.empty()) out << '-';
    for (std::size_t i = 0; i < day.ills.size(); ++i)
        out << (i ? "，" : "") << report.IllName(day.ills[i].first) << ' ' << day.ills[i].second;
    out << '\n';
    // A day that ran longer or shorter than one day shifts every later row.
    const auto index = static_cast<std::size_t>(day.day - 1);
    // Day 1 is compared with the start of the run. Day 5 has index 4 and is compared with days[3].
    // The size test keeps the lookup inside the list when the earlier days are not there.
    const int previous = day.day <= 1 || index > report.days.size()
                             ? report.startMinute
                             : report.days[index - 1].allMinute;
    if (day.day > 0 && day.allMinute - previous != 1440)
        out << "#   这一天过了 " << day.allMinute - previous << " 分钟，不是 1440\n";
    for (const auto& f : day.failed) out << "#   失败 " << f << '\n';
    for (const auto& f : day.refused) out << "#   被拒 " << f << '\n';
}

// The lowest money comes from the start and the day ends, so a dip in the middle of a day does not
// show. The lowest stamina comes from the daily minimum and does include such dips. A report
// without days prints nothing.
void PrintBalanceSummary(const BalanceReport& report, std::ostream& out) {
    if (report.days.empty()) return;
    int minAction = report.days.front().minAction;
    int minMoney = report.startMoney;
    std::vector<std::pair<std::string, int>> peak;  // the highest value of each illness seen
    for (const auto& d : report.days) {
        minAction = std::min(minAction, d.minAction);
        minMoney = std::min(minMoney, d.money);
        for (const auto& [id, v] : d.ills) {
            auto it = std::find_if(peak.begin(), peak.end(),
                                   [&](const auto& p) { return p.first == id; });
            // Illnesses are listed in the order they first appeared, each with its highest
            // end-of-day value.
            if (it == peak.end())
                peak.emplace_back(id, v);
            else
                it->second = std::max(it->second, v);
        }
    }
    out << "# " << report.days.size() << " 天：金钱 " << report.startMoney << " → "
        << report.days.back().money << "（最低 " << minMoney << "），体力最低 " << minAction
        << "，疾病 ";
    if (peak.empty()) out << "无";
    for (std::size_t i = 0; i < peak.size(); ++i)
        out << (i ? "，" : "") << report.IllName(peak[i].first) << " 最高 " << peak[i].second;
    out << "，失败的行 " << report.Failures() << '\n';
}

namespace {

// Makes a text fit for SVG content and attributes in double quotes. Each character is handled
// once, so the & of an entity just written is not escaped again. The bytes of multi-byte UTF-8
// characters never equal these ASCII signs and pass through whole.
std::string Escape(const std::string& s) {
    std::string o;
    for (char c : s) {
        switch (c) {
            case '&':
                o += "&amp;";
                break;
            case '<':
                o += "&lt;";
                break;
            case '>':
                o += "&gt;";
                break;
            case '"':
                o += "&quot;";
                break;
            default:
                o += c;
        }
    }
    return o;
}

// One decimal is fine enough for pixel positions and keeps the picture file small.
std::string Num(double v) {
    std::ostringstream o;
    o << std::fixed << std::setprecision(1) << v;
    return o.str();
}

// Round steps (1, 2 or 5 times a power of ten) that cover [lo, hi] in about five ticks.
struct Scale {
    double lo, hi, step;
};
// For 0 to 1234 the raw step is 246.8 and its power of ten 100. Twice that is too small, so the
// step is 500 and the axis runs from 0 to 1500. Both ends are rounded outwards to multiples of the
// step, so no value falls outside the plot.
Scale NiceScale(double lo, double hi) {
    // An empty range would give the logarithm of 0 here and a division by zero in Plot::Y.
    if (hi <= lo) hi = lo + 1;
    const double raw = (hi - lo) / 5;
    const double mag = std::pow(10.0, std::floor(std::log10(raw)));
    double step = mag;
    for (double m : {1.0, 2.0, 5.0, 10.0})
        if (m * mag >= raw) {
            step = m * mag;
            break;
        }
    return {std::floor(lo / step) * step, std::ceil(hi / step) * step, step};
}

std::string TickText(double v) {
    std::ostringstream o;
    o << static_cast<long long>(std::llround(v));
    return o.str();
}

// Turns days and values into pixels. Day 0 lies on the left edge and the last day on the right.
struct Plot {
    double left, top, width, height;
    Scale y;
    int days;
    double X(double day) const { return left + width * day / std::max(1, days); }
    // Pixels grow downwards, so the highest value lies at the top. With top 100, height 230 and a
    // scale from 0 to 1500, the value 750 lands at 215.
    double Y(double v) const { return top + height * (y.hi - v) / (y.hi - y.lo); }
};

// Draws the grid, the tick labels and the frame. The unit is written without escaping, so it must
// hold no markup characters.
void Axes(std::ostringstream& s, const Plot& p, const std::string& unit) {
    s << "<g font-size=\"12\" fill=\"#555\">\n";
    // The half step of slack keeps the top line when repeated adding has drifted a little above
    // p.y.hi.
    for (double v = p.y.lo; v <= p.y.hi + p.y.step / 2; v += p.y.step) {
        const double y = p.Y(v);
        // The zero line is darker than the others. It is recognised within a small tolerance
        // because the sum may miss 0 exactly.
        s << "<line x1=\"" << Num(p.left) << "\" y1=\"" << Num(y) << "\" x2=\""
          << Num(p.left + p.width) << "\" y2=\"" << Num(y) << "\" stroke=\""
          << (std::abs(v) < 1e-9 ? "#888" : "#e4e4e4") << "\"/>\n";
        s << "<text x=\"" << Num(p.left - 8) << "\" y=\"" << Num(y + 4) << "\" text-anchor=\"end\">"
          << TickText(v) << "</text>\n";
    }
    // Day labels thin out as the run grows: 30 days are marked every 5, and 365 days every 50, up
    // to 350.
    const int every = p.days <= 10 ? 1 : p.days <= 31 ? 5 : p.days <= 100 ? 10 : 50;
    for (int d = 0; d <= p.days; d += every) {
        const double x = p.X(d);
        s << "<line x1=\"" << Num(x) << "\" y1=\"" << Num(p.top + p.height) << "\" x2=\"" << Num(x)
          << "\" y2=\"" << Num(p.top + p.height + 5) << "\" stroke=\"#888\"/>\n";
        s << "<text x=\"" << Num(x) << "\" y=\"" << Num(p.top + p.height + 19)
          << "\" text-anchor=\"middle\">" << d << "</text>\n";
    }
    s << "<text x=\"" << Num(p.left + p.width) << "\" y=\"" << Num(p.top + p.height + 34)
      << "\" text-anchor=\"end\">第几天（结束时）</text>\n";
    s << "<text x=\"" << Num(p.left) << "\" y=\"" << Num(p.top - 12) << "\" text-anchor=\"start\">"
      << unit << "</text>\n";
    s << "<rect x=\"" << Num(p.left) << "\" y=\"" << Num(p.top) << "\" width=\"" << Num(p.width)
      << "\" height=\"" << Num(p.height) << "\" fill=\"none\" stroke=\"#bbb\"/>\n</g>\n";
}

// Points are pairs of day and value, in drawing order.
void Line(std::ostringstream& s, const Plot& p, const std::vector<std::pair<double, double>>& pts,
          const std::string& colour, double widthPx, bool dashed) {
    if (pts.empty()) return;
    s << "<polyline fill=\"none\" stroke=\"" << colour << "\" stroke-width=\"" << widthPx << "\""
      << (dashed ? " stroke-dasharray=\"6 4\"" : "") << " stroke-linejoin=\"round\" points=\"";
    for (const auto& [d, v] : pts) s << Num(p.X(d)) << ',' << Num(p.Y(v)) << ' ';
    s << "\"/>\n";
    // Dots mark the single days only while there is room. A start point and 39 days make 40 points
    // and still get dots; one more day drops them. A line of a single point is visible only
    // through its dot.
    if (pts.size() <= 40)
        for (const auto& [d, v] : pts)
            s << "<circle cx=\"" << Num(p.X(d)) << "\" cy=\"" << Num(p.Y(v))
              << "\" r=\"2.5\" fill=\"" << colour << "\"/>\n";
}

struct LegendEntry {
    std::string text, colour;
    bool dashed = false, bar = false;
};

// x and y give the left edge and the text baseline of the first entry; each further one is 20
// pixels lower. The texts are escaped because names from the game's data go into them.
void Legend(std::ostringstream& s, double x, double y, const std::vector<LegendEntry>& entries) {
    s << "<g font-size=\"13\" fill=\"#333\">\n";
    for (const auto& e : entries) {
        if (e.bar) {
            s << "<rect x=\"" << Num(x) << "\" y=\"" << Num(y - 9)
              << "\" width=\"22\" height=\"10\" fill=\"" << e.colour << "\" opacity=\"0.7\"/>\n";
        } else {
            s << "<line x1=\"" << Num(x) << "\" y1=\"" << Num(y - 4) << "\" x2=\"" << Num(x + 22)
              << "\" y2=\"" << Num(y - 4) << "\" stroke=\"" << e.colour << "\" stroke-width=\"3\""
              << (e.dashed ? " stroke-dasharray=\"6 4\"" : "") << "/>\n";
        }
        s << "<text x=\"" << Num(x + 30) << "\" y=\"" << Num(y) << "\">" << Escape(e.text)
          << "</text>\n";
        y += 20;
    }
    s << "</g>\n";
}

}  // namespace

// Builds the picture from the report alone: money with daily bars above, the main values and
// illnesses below, both on the same day axis. A report without days still gives a valid picture,
// which is why n is guarded in the divisions and wherever the last day is read.
std::string BalanceSvg(const BalanceReport& report) {
    const int n = static_cast<int>(report.days.size());
    // The plots run from x 80 to 880, which leaves the rest of the width for the legends at 904.
    const double W = 1100, H = 780, left = 80, plotW = 800;
    std::ostringstream s;
    s << "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" << W << "\" height=\"" << H
      << "\" viewBox=\"0 0 " << W << ' ' << H
      << "\" font-family=\"Noto Sans CJK SC, Noto Sans SC, WenQuanYi Micro Hei, PingFang SC, "
         "sans-serif\">\n";
    s << "<rect width=\"100%\" height=\"100%\" fill=\"#fff\"/>\n";

    // The figures a reader looks for first, in the subtitle.
    int minAction = n ? report.days.front().minAction : 0;
    int minMoney = report.startMoney;
    // Each illness once, in the order of first appearance, starting with those present at the
    // start. The position in this list decides its colour and its place in the legend.
    std::vector<std::string> seen;
    if (report.started)
        for (const auto& [id, v] : report.start.ills) seen.push_back(id);
    for (const auto& d : report.days) {
        minAction = std::min(minAction, d.minAction);
        minMoney = std::min(minMoney, d.money);
        for (const auto& [id, v] : d.ills)
            if (std::find(seen.begin(), seen.end(), id) == seen.end()) seen.push_back(id);
    }
    s << "<text x=\"" << left
      << "\" y=\"34\" font-size=\"22\" font-weight=\"bold\" fill=\"#222\">平衡报告 · "
      << Escape(report.routine) << " · " << n << " 天</text>\n";
    // Put together unescaped and escaped once as a whole when it is written out.
    std::ostringstream sub;
    sub << "金钱 " << report.startMoney << " → "
        << (n ? report.days.back().money : report.startMoney) << " 元（最低 " << minMoney
        << "） · 体力最低 " << minAction << " · 疾病：" << (seen.empty() ? "无" : "");
    for (std::size_t i = 0; i < seen.size(); ++i) sub << (i ? "、" : "") << report.IllName(seen[i]);
    s << "<text x=\"" << left << "\" y=\"60\" font-size=\"14\" fill=\"#555\">" << Escape(sub.str())
      << "</text>\n";

    // Money, and what came in and went out each day.
    double lo = std::min(0, minMoney), hi = report.startMoney;
    for (const auto& d : report.days)
        hi = std::max({hi, double(d.money), double(d.earned), double(d.spent)});
    Plot money{left, 100, plotW, 230, NiceScale(lo, hi), std::max(1, n)};
    Axes(s, money, "元");
    // The width of one day. With 10 days it is 80 pixels: the bars start 12 pixels in, are 26.4
    // wide each and leave a gap before the next day.
    const double band = plotW / std::max(1, n);
    for (const auto& d : report.days) {
        // Day d fills the space between ticks d - 1 and d, while its point on the money line sits
        // on tick d, where the day ends.
        const double x0 = money.X(d.day - 1) + band * 0.15, bw = band * 0.33;
        auto bar = [&](double x, int v, const char* colour) {
            // Nothing is drawn for 0. A negative value would give a negative height, which SVG
            // does not allow.
            if (v <= 0) return;
            s << "<rect x=\"" << Num(x) << "\" y=\"" << Num(money.Y(v)) << "\" width=\"" << Num(bw)
              << "\" height=\"" << Num(money.Y(0) - money.Y(v)) << "\" fill=\"" << colour
              << "\" opacity=\"0.7\"/>\n";
        };
        bar(x0, d.earned, "#43a047");
        bar(x0 + bw, d.spent, "#e53935");
    }
    std::vector<std::pair<double, double>> pts{{0, report.startMoney}};
    for (const auto& d : report.days) pts.emplace_back(d.day, d.money);
    Line(s, money, pts, "#c79100", 3, false);
    Legend(s, left + plotW + 24, 118,
           {{"金钱（每天结束时）", "#c79100"},
            {"当天收入", "#43a047", false, true},
            {"当天支出", "#e53935", false, true}});

    // The main values and the illnesses.
    static const std::array<const char*, 5> mainColours = {"#ef6c00", "#d81b60", "#6d4c41",
                                                           "#1e88e5", "#7cb342"};
    // Illness colours repeat after the tenth. The main colours are indexed directly, so
    // kBalanceMain must not have more entries than mainColours.
    static const std::array<const char*, 10> illColours = {
        "#8e24aa", "#546e7a", "#00897b", "#c0ca33", "#5e35b1",
        "#f06292", "#3949ab", "#f4511e", "#00acc1", "#9e9d24"};
    lo = 0;
    hi = 100;
    // The scale is at least 0 to 100 and widens when a value lies outside. The daily stamina
    // minimum is included because it has a line of its own.
    for (const auto& d : report.days) {
        for (int v : d.main) lo = std::min(lo, double(v)), hi = std::max(hi, double(v));
        lo = std::min(lo, double(d.minAction));
        for (const auto& [id, v] : d.ills) hi = std::max(hi, double(v));
    }
    Plot props{left, 420, plotW, 300, NiceScale(lo, hi), std::max(1, n)};
    Axes(s, props, "数值");
    std::vector<LegendEntry> legend;
    for (std::size_t i = 0; i < kBalanceMain.size(); ++i) {
        std::vector<std::pair<double, double>> line;
        if (report.started) line.emplace_back(0, report.start.main[i]);
        for (const auto& d : report.days) line.emplace_back(d.day, d.main[i]);
        Line(s, props, line, mainColours[i], 2.5, false);
        legend.push_back(
            {report.mainNames[i] + " " + std::to_string(n ? report.days.back().main[i] : 0),
             mainColours[i]});
        // Only stamina gets a second, dashed line, for its lowest point within each day. It starts
        // at day 1, as there is no day before the start.
        if (i == 0) {
            std::vector<std::pair<double, double>> low;
            for (const auto& d : report.days) low.emplace_back(d.day, d.minAction);
            Line(s, props, low, mainColours[0], 1.5, true);
            legend.push_back({report.mainNames[0] + "（当天最低）", mainColours[0], true});
        }
    }
    for (std::size_t k = 0; k < seen.size(); ++k) {
        std::vector<std::pair<double, double>> line;
        // Measure lists only illnesses above 0, so a missing one means 0 and the line drops to the
        // axis once it is cured.
        auto valueOn = [&](const BalanceDay& d) {
            for (const auto& [id, val] : d.ills)
                if (id == seen[k]) return val;
            return 0;
        };
        if (report.started) line.emplace_back(0, valueOn(report.start));
        for (const auto& d : report.days) line.emplace_back(d.day, valueOn(d));
        const char* c = illColours[k % illColours.size()];
        Line(s, props, line, c, 1.8, true);
        // Two illnesses that rise alike hide one another: the legend gives the last value.
        legend.push_back({"疾病·" + report.IllName(seen[k]) + " " +
                              std::to_string(n ? valueOn(report.days.back()) : 0),
                          c, true});
    }
    Legend(s, left + plotW + 24, 438, legend);
    s << "</svg>\n";
    return s.str();
}

// Writes beside the target and then renames, so a failed write leaves an earlier file of that name
// intact. Both names share a folder, which keeps the rename on one file system.
bool WriteWholeFile(const std::string& file, const std::string& text, std::string& problem) {
    const fs::path target(file);
    fs::path temp = target;
    temp += ".part";
    {
        // The inner block closes the stream before the rename.
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        // Flushing here makes errors of the buffered data, such as a full disk, show while they
        // can still be reported.
        if (!out || !(out << text) || !(out.flush())) {
            std::error_code ec;
            fs::remove(temp, ec);
            problem = file + ": cannot be written";
            return false;
        }
    }
    std::error_code ec;
    fs::rename(temp, target, ec);
    if (ec) {
        fs::remove(temp, ec);
        problem = file + ": cannot be written";
        return false;
    }
    return true;
}

// Adds the "wait" command, which routines use to let time pass until a given time of day. It must
// be registered before LoadBalanceRoutine checks a routine that uses it.
void RegisterBalanceConsole(engine::ConsoleCommands& console) {
    console.Register("wait", "wait HH:MM", [](const std::vector<std::string>& args) {
        if (args.size() != 1) return ConsoleResult::Error("usage: wait HH:MM");
        GameTime* clock = GameTime::TimeForTheGame;
        if (!clock) return ConsoleResult::Error("no game is running (game.new or game.load)");
        const std::string& t = args[0];
        int h = -1, m = -1;
        const auto colon = t.find(':');
        // The missing colon is ruled out first, since the two parts are cut at its position.
        if (colon == std::string::npos ||
            !engine::ParseArg(std::string_view(t).substr(0, colon), h) ||
            !engine::ParseArg(std::string_view(t).substr(colon + 1), m) || h < 0 || h > 23 ||
            m < 0 || m > 59)
            return ConsoleResult::Error("a time of day is HH:MM: " + t);
        // The wait runs forward to the next time the clock shows this reading. From 22:30 to 07:00
        // that is 420 - 1350 + 1440 = 510 minutes. A time equal to the present one gives 0, not a
        // whole day.
        int minutes = (h * 60 + m - GameTime::AllMinute % 1440 + 1440) % 1440;
        const int waited = minutes;
        // Hour by hour, as the clock passes them on its own.
        for (; minutes >= 60; minutes -= 60) {
            clock->SetTime(60);
            // The hourly property change runs once for each full hour waited. In the 510 minute
            // example that is eight times, and the last 30 minutes only move the clock.
            PropertyController::PropertyChangeIn60M();
        }
        if (minutes > 0) clock->SetTime(minutes);
        return ConsoleResult::Answer(Json{{"waited", waited}, {"hm", Clock(GameTime::AllMinute)}});
    });
}

// Returns 0 when every line ran, 1 when some line failed, and 2 when the run could not be made or
// the picture not written. The game saves into a temporary folder of its own, so a player's saves
// are not touched.
int RunBalance(const std::string& contentDir, const std::string& routineFile, int days,
               const std::string& svgFile, std::uint64_t seed, std::ostream& out,
               std::ostream& err) {
    if (days < 1 || days > 3650) {
        err << "lifesim: --days is 1 to 3650\n";
        return 2;
    }
    std::string pattern = (fs::temp_directory_path() / "lifesim-balance-XXXXXX").string();
    // mkdtemp creates the folder and writes its real name over the X characters in `pattern`,
    // which is why the path is built from it only afterwards.
    if (!::mkdtemp(pattern.data())) {
        err << "lifesim: no temporary save folder could be made\n";
        return 2;
    }
    const fs::path root(pattern);
    int status = 0;
    {
        // The inner block destroys the game before its save folder is taken away below.
        GameOptions opts;
        opts.contentDir = contentDir;
        opts.dataDir = root.string();
        opts.seed = seed;
        Game game(opts);
        BalanceRoutine routine;
        std::string problem;
        engine::DataErrors errors;
        // The routine first: its commands are known before any content is read.
        if (!LoadBalanceRoutine(routineFile, game.Console(), routine, problem)) {
            err << problem << '\n';
            status = 2;
        } else if (!game.LoadContent(errors)) {
            for (const auto& line : errors.Lines()) err << line << '\n';
            status = 2;
        } else if (!game.Boot("", false)) {
            err << "lifesim: the game could not be started\n";
            status = 2;
        } else {
            BalanceReport report = PlayBalance(game, routine, days, &out);
            if (!report.problem.empty()) {
                err << "lifesim: " << report.problem << '\n';
                status = 2;
            } else {
                PrintBalanceSummary(report, out);
                for (const auto& d : report.days)
                    for (const auto& f : d.failed) err << "day " << d.day << ": " << f << '\n';
                // Set before the picture is written, so a picture that cannot be saved overrides
                // it with 2.
                status = report.Failures() ? 1 : 0;
                if (!svgFile.empty() && !WriteWholeFile(svgFile, BalanceSvg(report), problem)) {
                    err << "lifesim: " << problem << '\n';
                    status = 2;
                }
            }
            // Reached whenever Boot succeeded, also when PlayBalance reported a problem.
            game.EndGame();
        }
    }
    // The store is taken off the temporary folder before that folder is deleted. A failure to
    // delete it is ignored and does not change the status.
    engine::KvsStore::SetRoot({});
    std::error_code ec;
    fs::remove_all(root, ec);
    return status;
}

}  // namespace lifesim
