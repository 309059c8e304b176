// The game's one clock and the main loop of the simulation: real seconds become game minutes, the
// 30-day calendar is derived from one minute count, and the per-advance, hourly, daily and sleep
// events are raised in a fixed order. Also the date arithmetic and text formats used everywhere,
// and the weekly opening-hours rule of places and objects.
#pragma once

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/Content.h"
#include "engine/Event.h"
#include "engine/Kvs.h"
#include "engine/Object.h"

namespace lifesim {

// Weekly opening hours, embedded in scene objects and place records.
struct ObjectShowTime {
    struct Day {
        bool ifShow = true;
        bool if24h = false;
        std::vector<std::pair<int, int>> sceneOpenHour;  // (opening hour, closing hour)
    };
    bool ifWarn = false;
    Day Mon, Tues, Wed, Thur, Fri, Sat, Sun;

    // Open now (today's rule at the current hour); with ifWarn a closed place says why.
    bool JudgeShow() const;
    // The warning a closed place gives (whether or not ifWarn shows it); nothing while open.
    std::optional<std::string> WhyClosed() const;
    // Today's rule; null when the weekday is unknown.
    const Day* GetDay() const;
    const Day& DayAt(int index) const;
    Day& DayAt(int index);
    // The week's hours, one line per open weekday.
    std::string GetTimeStr() const;
    // Authoring aid: Monday's hours for every other day (their ifShow stays).
    void CopyMonData();

    // Reads {"ifWarn":..,"Mon":{"ifShow":..,"if24h":..,"sceneOpenHour":[[9,12],...]},..};
    // a day left out keeps the default (open, no hours listed, which counts as open).
    static bool Read(const engine::Json& j, const std::string& file, const std::string& path,
                     engine::DataErrors& errors, ObjectShowTime& out);
};

class GameTime : public engine::Component {
public:
    static GameTime* TimeForTheGame;

    // Calendar of AllMinute, recomputed after every advance.
    static int AllMinute;
    static int year, month, day, hour, minute;
    static const std::array<const char*, 7> dayOfWeeks;
    static std::string dayOfWeek;
    static constexpr float ChangeTimeTimer = 1.0f;
    static constexpr int morningTime = 7;
    static constexpr int duskTime = 15;
    static constexpr int nightTime = 19;
    static constexpr int dawnTime = 4;
    static constexpr int NewGameMinute = 480;

    // Raised by every advance (see SetTime): the two minute events, then the day's, then the
    // two hourly ones, then the sleep timer's.
    // Every advance of the clock, once the calendar is recomputed.
    static engine::Event<> Event1;
    // Right after Event1, with the minutes the advance added.
    static engine::Event<int> Event2;
    // Once per advance that completes at least one hour since the last hourly tick.
    static engine::Event<> Event1For60m;
    // Right after Event1For60m, with the whole hours completed (more than 1 after a long jump).
    static engine::Event<int> Event3For60m;
    // Once per advance that completes a day since the last daily tick, before the hourly ones.
    static engine::Event<> EventForPerDay;
    // Once per advance that completes an hour of the sleep timer, with its whole hours.
    static engine::Event<int> SleepTimerEvent;

    static constexpr const char* Key = "时间";
    static constexpr const char* Caculate60MKey = "Caculate60M";
    static constexpr const char* Caculate1DKey = "Caculate1D";
    static constexpr const char* Nature60MKey = "Nature60M";
    static constexpr const char* Nature60M_SleepTimerKey = "Nature60M_SleepTimer";

    // Real time is gathered in whole ticks: 720000 a second divides evenly by the usual frame
    // rates (24, 30, 50, 60, 90, 120, 144), so sixty frames of 1/60 s are exactly one second and
    // no rounding creeps in the way summing float seconds does.
    static constexpr long long TicksPerSecond = 720000;
    static long long FrameTicks(float dt);

    int dayOfWeekIndex = 0;
    // Ticks gathered toward the next minute. What a minute's last frame gathers beyond the second
    // is kept, so frames of uneven length keep real time; a frame longer than that still moves
    // the clock one minute only.
    long long Timer = 0;
    int Nature60M = 0;
    int Nature60M_SleepTimer = 0;
    int Caculate60M = 0;
    int Caculate1D = 0;
    bool ifRunTime = true;
    std::unique_ptr<engine::KvsFile> file_GameTime;

    void SetTime(int minute_add);
    static void StopTime();
    static void ContinueTime();
    void SleepTimerReset() { Nature60M_SleepTimer = 0; }
    bool Save();

    static void CalculateTime(int Allminute, int& outMinute, int& outHour, int& outDay,
                              int& outMonth, int& outYear, int& outDayOfWeekIndex);
    static bool IfDuring(int range_start, int range_end);
    static bool IfDuring(const ObjectShowTime& time) { return time.JudgeShow(); }
    static bool JudgeIfWeekend();
    static bool JudgeIfTimeUp(int judge_year, int judge_month, int judge_day);
    static int SubTractDay(int y1, int m1, int d1, int y2, int m2, int d2);
    static int SubTractHour(int gametime1, int gametime2);
    static int SubtractDay(int gametime1, int gametime2);
    static int GetNextMonth(int currentTime);
    static int TimerPerHour(int& timer, int addTimes);
    static void ReturnTime(const std::string& Time, int& outYear, int& outMonth, int& outDay);

    static std::string CalculateTimeReturnHourMinute(int allMinute);
    static std::string CalculateTimeReturnDateFormat(int allMinute);
    static std::string CalculateTimeReturnDateFormat2(int allMinute);
    static std::string TimeFormat2(int y, int m, int d);
    static std::string TimeFormatYMD_Current();
    static std::string GetFormatHour();
    static std::string GetFormatMinute();

    // Loads "/Time.kvs" once (the engine's Start calls it too).
    void EnsureStarted();
    // Drops the calendar and every listener (the game is torn down).
    static void ResetStatics();

    void Awake() override;
    void Start() override;
    void Update(float dt) override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    void Recalculate();

    bool registered_ = false;
    bool startedUp_ = false;
};

}  // namespace lifesim
