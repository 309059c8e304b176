// The clock: real-time gathering, SetTime's event order and accumulators, the calendar, date
// texts, "/Time.kvs", and the weekly opening-hours rule.
#include "core/GameTime.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "core/GameServices.h"
#include "core/MyMath.h"
#include "core/PropertyController.h"
#include "core/SavedValue.h"
#include "core/TickOrder.h"
#include "engine/Kvs.h"
#include "engine/Log.h"
#include "save/KvsOperation.h"
#include "ui/WarningController.h"

namespace lifesim {

// Keeps the game's clock as one count of minutes, AllMinute, and derives the date, time and
// weekday from it. Update gathers real time into single game minutes; SetTime applies an advance
// of any length, recalculates the calendar and then raises the minute, daily, hourly and sleep
// events in that order. EnsureStarted loads the counters from the time file, and Save writes them
// back. The calendar and the events are static, so ResetStatics has to clear them between games.
// The opening-hours rules at the end read the same static weekday and hour.
GameTime* GameTime::TimeForTheGame = nullptr;
int GameTime::AllMinute = 0;
int GameTime::year = 1;
int GameTime::month = 1;
int GameTime::day = 1;
int GameTime::hour = 0;
int GameTime::minute = 0;
const std::array<const char*, 7> GameTime::dayOfWeeks = {"星期一", "星期二", "星期三", "星期四",
                                                         "星期五", "星期六", "星期天"};
std::string GameTime::dayOfWeek = "星期一";
engine::Event<> GameTime::Event1;
engine::Event<int> GameTime::Event2;
engine::Event<> GameTime::Event1For60m;
engine::Event<int> GameTime::Event3For60m;
engine::Event<> GameTime::EventForPerDay;
engine::Event<int> GameTime::SleepTimerEvent;

namespace {

std::string D2(int v) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%02d", v);
    return buf;
}

// Adds in 64 bits, so two large ints cannot overflow before the clamp.
int AddClamped(int a, int b) {
    return ClampToInt(static_cast<long long>(a) + b);
}

}  // namespace

void GameTime::Awake() {
    // The running game sets TimeForTheGame to the clock it creates; any other copy does nothing.
    if (TimeForTheGame) return;
    // EnsureStarted, Update, OnDisable and OnDestroy check this flag, so an unregistered copy
    // neither loads the file, gathers time nor clears the shared events.
    registered_ = true;
}

void GameTime::Start() {
    EnsureStarted();
}

// Runs once per clock: creation may call it directly before Start does, and a second load would
// set the running clock back to the saved minute.
void GameTime::EnsureStarted() {
    if (!registered_ || startedUp_) return;
    startedUp_ = true;
    // A time file without its minute count, or with a count that is no int, is damaged.
    KvsOperation::InitCacheFile(
        file_GameTime, KvsOperation::KvsTimeFile(), [](const engine::KvsFile& f) {
            if (!f.KeyExists(Key)) f.NoteDamage(Key, "is missing");
            // The values are dropped here; reading each key is what checks its type.
            for (const char* k :
                 {Key, Caculate60MKey, Nature60MKey, Nature60M_SleepTimerKey, Caculate1DKey})
                (void)LoadSavedInt(f, k);
        });
    // The defaults go in first, so a missing file, a missing key or a rejected value leaves a new
    // game's time and empty counters.
    AllMinute = NewGameMinute;
    Caculate60M = Nature60M = Nature60M_SleepTimer = Caculate1D = 0;
    if (file_GameTime) {
        auto& f = *file_GameTime;
        if (auto m = LoadSavedInt(f, Key)) {
            if (*m >= 0) {
                AllMinute = *m;
            } else {
                engine::Log::Error(f.Path() + ": negative minute count " + std::to_string(*m) +
                                   "; the clock starts a new game at 08:00");
            }
        }
        // Leaves `out` at the 0 set above when the key is absent or negative.
        auto counter = [&f](const char* key, int& out) {
            auto v = LoadSavedInt(f, key);
            if (!v) return;
            if (*v < 0) {
                engine::Log::Error(f.Path() + ": negative \"" + key + "\"; counting starts at 0");
                return;
            }
            out = *v;
        };
        counter(Caculate60MKey, Caculate60M);
        counter(Nature60MKey, Nature60M);
        counter(Nature60M_SleepTimerKey, Nature60M_SleepTimer);
        counter(Caculate1DKey, Caculate1D);
    }
    Recalculate();
}

// Turns a frame's seconds into whole ticks, so that Timer adds up without float drift. The negated
// test also turns away NaN, and the cap comes before the cast because converting a double too
// large for the integer type is undefined.
long long GameTime::FrameTicks(float dt) {
    if (!(dt > 0)) return 0;
    const double ticks = std::nearbyint(static_cast<double>(dt) * TicksPerSecond);
    return ticks < 1e12 ? static_cast<long long>(ticks) : 1'000'000'000'000LL;
}

void GameTime::Update(float dt) {
    if (!registered_ || !ifRunTime) return;
    Timer += FrameTicks(dt);
    const auto minuteTicks = static_cast<long long>(
        std::nearbyint(ChangeTimeTimer * static_cast<float>(TicksPerSecond)));
    if (Timer < minuteTicks) return;
    Timer -= minuteTicks;
    // With 100 ticks to a minute, a Timer of 130 carries 30 into the next minute, while 250 leaves
    // 150 and is reset to 0.
    if (Timer >= minuteTicks) Timer = 0;  // a long frame: one minute, the rest dropped
    SetTime(1);
    // Counts only the minutes that pass here, in real time; a direct SetTime call does not move
    // it, so skipped time never triggers PropertyChangeIn60M.
    ++Nature60M;
    if (Nature60M >= 60) {
        PropertyController::PropertyChangeIn60M();
        Nature60M = 0;
    }
}

// Drops the listeners of the static events and the tick tables, so whoever needs them must
// subscribe again afterwards.
void GameTime::OnDisable() {
    if (!registered_) return;
    Event1.Clear();
    Event2.Clear();
    Event1For60m.Clear();
    Event3For60m.Clear();
    EventForPerDay.Clear();
    SleepTimerEvent.Clear();
    TickOrder::Clear();
}

void GameTime::OnDestroy() {
    if (!registered_) return;
    registered_ = false;
}

// Works without a clock object. Zero minutes gives year 1, month 1, day 1, 00:00 on the first
// weekday, and Save treats an AllMinute of 0 as nothing to write.
void GameTime::ResetStatics() {
    Event1.Clear();
    Event2.Clear();
    Event1For60m.Clear();
    Event3For60m.Clear();
    EventForPerDay.Clear();
    SleepTimerEvent.Clear();
    TickOrder::Clear();
    AllMinute = 0;
    int wd = 0;
    CalculateTime(0, minute, hour, day, month, year, wd);
    dayOfWeek = dayOfWeeks[0];
}

// Must follow each change of AllMinute, or the static calendar fields keep the old date.
void GameTime::Recalculate() {
    CalculateTime(AllMinute, minute, hour, day, month, year, dayOfWeekIndex);
    dayOfWeek = dayOfWeeks[static_cast<std::size_t>(dayOfWeekIndex)];
}

// Listeners see the calendar as it stands at the end of the whole advance, not at the steps
// between. Zero or negative minutes are ignored, so the clock never runs backwards here.
void GameTime::SetTime(int minute_add) {
    if (minute_add <= 0) return;
    AllMinute = AddClamped(AllMinute, minute_add);
    Recalculate();
    Event1.Raise();
    // Each of the minute, daily and hourly events first runs its written table (TickOrder.h).
    TickOrder::RunMinute(minute_add);
    Event2.Raise(minute_add);
    // The accumulators count minutes since their last event, not clock boundaries; each event
    // fires at most once per advance, however long it is.
    Caculate1D = AddClamped(Caculate1D, minute_add);
    if (Caculate1D >= 1440) {
        if (auto& weather = GameServices::Current().nextDayWeather) weather();
        TickOrder::RunDaily();
        EventForPerDay.Raise();
        // From 0, an advance of 3000 minutes raises the daily event once and keeps 120, not 1560.
        Caculate1D %= 1440;
    }
    Caculate60M = AddClamped(Caculate60M, minute_add);
    // The listeners learn how many hours passed: with 50 minutes gathered, an advance of 150 makes
    // 200, which raises the event with 3 and keeps 20.
    if (Caculate60M >= 60) {
        Event1For60m.Raise();
        TickOrder::RunHourly(Caculate60M / 60);
        Event3For60m.Raise(Caculate60M / 60);
        Caculate60M %= 60;
    }
    Nature60M_SleepTimer = AddClamped(Nature60M_SleepTimer, minute_add);
    if (Nature60M_SleepTimer >= 60) {
        // A throwing listener must not skip the remainder step below; the counter would stay at 60
        // or more and raise the event again on the next advance.
        try {
            SleepTimerEvent.Raise(Nature60M_SleepTimer / 60);
        } catch (const std::exception& e) {
            engine::Log::Error(std::string("sleep listener failed: ") + e.what());
        } catch (...) {
            engine::Log::Error("sleep listener failed");
        }
        Nature60M_SleepTimer %= 60;
    }
}

// Halts only the real-time gathering in Update; SetTime still advances the clock when called.
void GameTime::StopTime() {
    if (TimeForTheGame) TimeForTheGame->ifRunTime = false;
}

void GameTime::ContinueTime() {
    if (TimeForTheGame) TimeForTheGame->ifRunTime = true;
}

// Having nothing to write counts as success, because the whole-game save fails as soon as one part
// returns false.
bool GameTime::Save() {
    if (AllMinute == 0 || TimeForTheGame != this || !file_GameTime) return true;
    auto& f = *file_GameTime;
    f.Save<int>(Key, AllMinute);
    f.Save<int>(Nature60MKey, Nature60M);
    f.Save<int>(Nature60M_SleepTimerKey, Nature60M_SleepTimer);
    f.Save<int>(Caculate60MKey, Caculate60M);
    f.Save<int>(Caculate1DKey, Caculate1D);
    return KvsOperation::Save(file_GameTime, KvsOperation::KvsTimeFile());
}

// Months have 30 days and years 12 months, so a day is 1440 minutes, a month 43200 and a year
// 518400. For 45000: month 2 with 1800 left, day 2 with 360 left, 06:00. The weekday comes from
// the total day count, here 31 % 7 = 3 (星期四), so weeks run on across months and years. Negative
// input counts as 0.
void GameTime::CalculateTime(int Allminute, int& outMinute, int& outHour, int& outDay,
                             int& outMonth, int& outYear, int& outDayOfWeekIndex) {
    int m = std::max(Allminute, 0);
    outYear = m / 518400 + 1;
    int r = m % 518400;
    outMonth = r / 43200 + 1;
    r %= 43200;
    outDay = r / 1440 + 1;
    r %= 1440;
    outHour = r / 60;
    outMinute = r % 60;
    outDayOfWeekIndex = (m / 1440) % 7;
}

// The end hour is excluded: 22 to 6 holds at 23 and at 5, but not at 6.
bool GameTime::IfDuring(int range_start, int range_end) {
    if (range_start < range_end) return hour >= range_start && hour < range_end;
    return hour >= range_start || hour < range_end;  // wraps past midnight; equal means always
}

bool GameTime::JudgeIfWeekend() {
    return dayOfWeek == "星期六" || dayOfWeek == "星期天";
}

// True on the given day itself and after it. Year 1, month 2, day 1 counts as 421 and the day
// before as 420, so it turns true exactly one day later.
bool GameTime::JudgeIfTimeUp(int judge_year, int judge_month, int judge_day) {
    long long judge = static_cast<long long>(judge_year) * 360 + judge_month * 30LL + judge_day;
    long long now = static_cast<long long>(year) * 360 + month * 30LL + day;
    return judge - now <= 0;
}

// Days between two dates in either order, on the 360-day year: 1/12/30 and 2/1/1 give 1.
int GameTime::SubTractDay(int y1, int m1, int d1, int y2, int m2, int d2) {
    long long a = static_cast<long long>(y1) * 360 + m1 * 30LL + d1;
    long long b = static_cast<long long>(y2) * 360 + m2 * 30LL + d2;
    return ClampToInt(std::llabs(a - b));
}

// Whole hours only, in either order: 119 minutes apart gives 1.
int GameTime::SubTractHour(int gametime1, int gametime2) {
    return ClampToInt(std::llabs(static_cast<long long>(gametime1) - gametime2) / 60);
}

// Unlike SubTractDay, this takes minute counts and returns full 24-hour spans: 23:00 to 01:00 the
// next day gives 0, where the dates alone would give 1.
int GameTime::SubtractDay(int gametime1, int gametime2) {
    return SubTractHour(gametime1, gametime2) / 24;
}

// Since each month has 30 days, this lands on the same day and time of the next month.
int GameTime::GetNextMonth(int currentTime) {
    return AddClamped(currentTime, 43200);
}

// The caller owns `timer`, which keeps the remainder: 50 plus 80 returns 2 and leaves 10.
int GameTime::TimerPerHour(int& timer, int addTimes) {
    timer = AddClamped(timer, addTimes);
    if (timer < 60) return 0;
    int hours = timer / 60;
    timer %= 60;
    return hours;
}

// Reads "year/month/day". The outputs are written only after all three parts parse, so "3/4/x"
// gives 0, 0, 0 and not 3, 4, 0.
void GameTime::ReturnTime(const std::string& Time, int& outYear, int& outMonth, int& outDay) {
    outYear = outMonth = outDay = 0;
    std::vector<std::string> parts;
    std::size_t start = 0;
    while (true) {
        auto slash = Time.find('/', start);
        parts.push_back(
            Time.substr(start, slash == std::string::npos ? std::string::npos : slash - start));
        if (slash == std::string::npos) break;
        start = slash + 1;
    }
    if (Time.empty() || parts.size() != 3) return;
    int v[3] = {0, 0, 0};
    for (int i = 0; i < 3; ++i) {
        char* end = nullptr;
        long n = std::strtol(parts[static_cast<std::size_t>(i)].c_str(), &end, 10);
        // An empty part needs its own test: strtol stops at once on the terminator, and "1//2"
        // would otherwise pass with a 0.
        if (parts[static_cast<std::size_t>(i)].empty() || *end != '\0') return;
        v[i] = ClampToInt(static_cast<long long>(n));
    }
    outYear = v[0];
    outMonth = v[1];
    outDay = v[2];
}

std::string GameTime::CalculateTimeReturnHourMinute(int allMinute) {
    int mi, h, d, mo, y, wd;
    CalculateTime(allMinute, mi, h, d, mo, y, wd);
    return D2(h) + ":" + D2(mi);
}

std::string GameTime::CalculateTimeReturnDateFormat(int allMinute) {
    int mi, h, d, mo, y, wd;
    CalculateTime(allMinute, mi, h, d, mo, y, wd);
    return std::to_string(y) + "年 " + std::to_string(mo) + "月 " + std::to_string(d) + "日";
}

std::string GameTime::CalculateTimeReturnDateFormat2(int allMinute) {
    int mi, h, d, mo, y, wd;
    CalculateTime(allMinute, mi, h, d, mo, y, wd);
    return std::to_string(y) + "年 " + std::to_string(mo) + "月 " + std::to_string(d) + "日 " +
           dayOfWeeks[static_cast<std::size_t>(wd)];
}

// Writes no leading zeros; ReturnTime reads this form back.
std::string GameTime::TimeFormat2(int y, int m, int d) {
    return std::to_string(y) + "/" + std::to_string(m) + "/" + std::to_string(d);
}

std::string GameTime::TimeFormatYMD_Current() {
    return TimeFormat2(year, month, day);
}

std::string GameTime::GetFormatHour() {
    return D2(hour);
}

std::string GameTime::GetFormatMinute() {
    return D2(minute);
}

// ---- opening hours ----

const ObjectShowTime::Day& ObjectShowTime::DayAt(int index) const {
    // Index 0 is Monday, as in GameTime::dayOfWeeks. Whatever falls outside 0 to 5 gives Sunday,
    // so callers keep to 0-6.
    switch (index) {
        case 0:
            return Mon;
        case 1:
            return Tues;
        case 2:
            return Wed;
        case 3:
            return Thur;
        case 4:
            return Fri;
        case 5:
            return Sat;
        default:
            return Sun;
    }
}

ObjectShowTime::Day& ObjectShowTime::DayAt(int index) {
    // Casting const away is allowed because this overload is only reached through a non-const
    // object.
    return const_cast<Day&>(static_cast<const ObjectShowTime*>(this)->DayAt(index));
}

// Matches the weekday by its text; null when the text is none of the seven names, which WhyClosed
// takes as open.
const ObjectShowTime::Day* ObjectShowTime::GetDay() const {
    for (std::size_t i = 0; i < GameTime::dayOfWeeks.size(); ++i)
        if (GameTime::dayOfWeek == GameTime::dayOfWeeks[i]) return &DayAt(static_cast<int>(i));
    return nullptr;
}

// Warns the player only when ifWarn is set; WhyClosed itself shows nothing, so it can be asked
// silently.
bool ObjectShowTime::JudgeShow() const {
    const std::optional<std::string> why = WhyClosed();
    if (why && ifWarn) WarningController::Warn(*why);
    return !why;
}

std::optional<std::string> ObjectShowTime::WhyClosed() const {
    const Day* today = GetDay();
    if (!today) return std::nullopt;  // an unknown weekday counts as open
    // Tested first, so a closed day stays closed even with if24h set.
    if (!today->ifShow) return std::string("今天不开放！");
    // A day without listed hours is open all day.
    if (today->if24h || today->sceneOpenHour.empty()) return std::nullopt;
    // One matching range is enough. With 9-12 and 14-18, hour 13 matches neither, and the text
    // below lists both ranges.
    for (const auto& [x, y] : today->sceneOpenHour)
        if (GameTime::IfDuring(x, y)) return std::nullopt;
    std::string text = "当前时间未开放！\n今日开放时间为\n";
    for (std::size_t i = 0; i < today->sceneOpenHour.size(); ++i) {
        const auto& [x, y] = today->sceneOpenHour[i];
        if (i > 0) text += "\n";
        text += std::to_string(x) + "点~" + std::to_string(y) + "点";
    }
    return text;
}

// One line per open day, such as "星期一9:00~12:00|14:00~18:00". An open day with neither if24h nor
// hours shows only its name.
std::string ObjectShowTime::GetTimeStr() const {
    std::string out;
    bool first = true;
    for (int i = 0; i < 7; ++i) {
        const Day& d = DayAt(i);
        if (!d.ifShow) continue;
        if (!first) out += "\n";
        first = false;
        out += GameTime::dayOfWeeks[static_cast<std::size_t>(i)];
        if (d.if24h) {
            out += "全天24小时";
            continue;
        }
        for (std::size_t k = 0; k < d.sceneOpenHour.size(); ++k) {
            if (k > 0) out += "|";
            out += std::to_string(d.sceneOpenHour[k].first) + ":00~" +
                   std::to_string(d.sceneOpenHour[k].second) + ":00";
        }
    }
    return out;
}

// Leaves each day's ifShow alone, so a closed day stays closed after the copy.
void ObjectShowTime::CopyMonData() {
    for (int i = 1; i < 7; ++i) {
        DayAt(i).if24h = Mon.if24h;
        DayAt(i).sceneOpenHour = Mon.sceneOpenHour;
    }
}

// Fields absent from the data keep what `out` already holds. A bad field makes the result false
// but reading goes on, so one pass can collect several errors.
bool ObjectShowTime::Read(const engine::Json& j, const std::string& file, const std::string& path,
                          engine::DataErrors& errors, ObjectShowTime& out) {
    static const std::array<const char*, 7> names = {"Mon", "Tues", "Wed", "Thur",
                                                     "Fri", "Sat",  "Sun"};
    engine::JsonReader r(j, file, path, errors);
    if (!r.IsObject()) return false;
    bool ok = r.Opt("ifWarn", out.ifWarn);
    for (int i = 0; i < 7; ++i) {
        const engine::Json* dj = r.Raw(names[static_cast<std::size_t>(i)]);
        if (!dj) continue;
        engine::JsonReader dr(*dj, file, r.FieldPath(names[static_cast<std::size_t>(i)]), errors);
        if (!dr.IsObject()) {
            ok = false;
            continue;
        }
        Day& d = out.DayAt(i);
        // The read stands before `&& ok`, so an earlier failure cannot skip it.
        ok = dr.Opt("ifShow", d.ifShow) && ok;
        ok = dr.Opt("if24h", d.if24h) && ok;
        if (const engine::Json* hours = dr.Raw("sceneOpenHour")) {
            bool good = hours->is_array();
            // Gathered aside and moved in only when the whole list is good, so a bad entry leaves
            // the day's hours as they were.
            std::vector<std::pair<int, int>> list;
            if (good) {
                for (const auto& h : *hours) {
                    if (!h.is_array() || h.size() != 2 || !h[0].is_number_integer() ||
                        !h[1].is_number_integer()) {
                        good = false;
                        break;
                    }
                    int x = h[0].get<int>(), y = h[1].get<int>();
                    // 24 is valid as a closing hour because IfDuring excludes the end: 8 to 24
                    // includes hour 23. The order of the two is not checked, since 22 to 6 means
                    // past midnight.
                    if (x < 0 || x > 24 || y < 0 || y > 24) {
                        good = false;
                        break;
                    }
                    list.emplace_back(x, y);
                }
            }
            if (!good) {
                dr.Fail("sceneOpenHour", "expected a list of [opening hour, closing hour] in 0-24");
                ok = false;
            } else {
                d.sceneOpenHour = std::move(list);
            }
        }
        dr.Finish();
    }
    r.Finish();
    return ok;
}

}  // namespace lifesim
