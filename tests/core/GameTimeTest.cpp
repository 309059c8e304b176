// The clock: calendar, event order and accumulators, real-time advance, pausing, date texts,
// opening hours, hour-of-day events, the countdown and "/Time.kvs".
#include <gtest/gtest.h>

#include <stdexcept>

#include "CoreTestSupport.h"
#include "core/CountDown.h"
#include "core/GameServices.h"
#include "core/GameTimeEvent.h"
#include "core/TimeStopIcon.h"
#include "engine/Ui.h"

namespace {

using coretest::CoreTest;
using coretest::CoreUnstartedTest;
using lifesim::GameTime;
using lifesim::ObjectShowTime;

// Months have 30 days (43200 minutes) and years 12 months (518400). Weekdays count from 0 for
// Monday and run on across months and years: minute 518400 is 360 days in, and 360 % 7 = 3, a
// Thursday.
TEST(GameTimeCalendar, MinuteCountToCalendar) {
    struct Case {
        int all, year, month, day, hour, minute, weekday;
    };
    const Case cases[] = {
        {0, 1, 1, 1, 0, 0, 0},
        {480, 1, 1, 1, 8, 0, 0},
        {518400, 2, 1, 1, 0, 0, 3},
        {43200 - 1, 1, 1, 30, 23, 59, 1},
        {6 * 1440, 1, 1, 7, 0, 0, 6},
        {7 * 1440 + 75, 1, 1, 8, 1, 15, 0},
        {43200 * 11 + 1440 * 29 + 1439, 1, 12, 30, 23, 59, (359 % 7)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.all);
        int mi, h, d, mo, y, wd;
        GameTime::CalculateTime(c.all, mi, h, d, mo, y, wd);
        EXPECT_EQ(y, c.year);
        EXPECT_EQ(mo, c.month);
        EXPECT_EQ(d, c.day);
        EXPECT_EQ(h, c.hour);
        EXPECT_EQ(mi, c.minute);
        EXPECT_EQ(wd, c.weekday);
    }
}

TEST(GameTimeCalendar, ArithmeticAndTexts) {
    // The difference is 120 minutes, or 2 hours, whichever argument is the larger one.
    EXPECT_EQ(GameTime::SubTractHour(100, 220), 2);
    EXPECT_EQ(GameTime::SubTractHour(220, 100), 2);
    // Only whole days count: 1500 minutes are one day and 60 minutes over.
    EXPECT_EQ(GameTime::SubtractDay(0, 1500), 1);
    // The later date comes first. One month of 30 days plus 2 days gives 32.
    EXPECT_EQ(GameTime::SubTractDay(1, 2, 3, 1, 1, 1), 32);
    // The next month is the same time of day 30 days later, not the first day of a month.
    EXPECT_EQ(GameTime::GetNextMonth(480), 480 + 43200);
    int timer = 50;
    // TimerPerHour adds the minutes to the timer, returns the full hours and leaves the rest in
    // it. 50 + 5 stays below 60 and gives 0; then 55 + 130 = 185 gives 3 hours with 5 left.
    EXPECT_EQ(GameTime::TimerPerHour(timer, 5), 0);
    EXPECT_EQ(timer, 55);
    EXPECT_EQ(GameTime::TimerPerHour(timer, 130), 3);
    EXPECT_EQ(timer, 5);

    EXPECT_EQ(GameTime::TimeFormat2(1, 2, 3), "1/2/3");
    struct Parse {
        const char* text;
        int y, m, d;
    };
    const Parse parses[] = {{"1/2/3", 1, 2, 3},   {"2/11/30", 2, 11, 30}, {"1/2", 0, 0, 0},
                            {"1/2/3/4", 0, 0, 0}, {"", 0, 0, 0},          {"a/b/c", 0, 0, 0}};
    for (const auto& p : parses) {
        SCOPED_TRACE(p.text);
        // Starting from -1 shows that the zeros are really written: a text without exactly three
        // numeric parts sets all of the outputs to 0.
        int y = -1, m = -1, d = -1;
        GameTime::ReturnTime(p.text, y, m, d);
        EXPECT_EQ(y, p.y);
        EXPECT_EQ(m, p.m);
        EXPECT_EQ(d, p.d);
    }
    EXPECT_EQ(GameTime::CalculateTimeReturnHourMinute(485), "08:05");
    EXPECT_EQ(GameTime::CalculateTimeReturnHourMinute(1439), "23:59");
    // Two full months, 11 days and 10 hours. Months and days are shown counting from 1, hence
    // month 3, day 12. In all 71 days have passed, and 71 % 7 = 1 is a Tuesday.
    int m3d12 = 2 * 43200 + 11 * 1440 + 600;
    EXPECT_EQ(GameTime::CalculateTimeReturnDateFormat(m3d12), "1年 3月 12日");
    EXPECT_EQ(GameTime::CalculateTimeReturnDateFormat2(m3d12), "1年 3月 12日 星期二");
}

TEST_F(CoreTest, NewGameStartsMondayMorning) {
    // A new game begins at 08:00 on the first day, which is 8 * 60 = 480 minutes and not 0. Many
    // expected values below start from this number.
    EXPECT_EQ(GameTime::AllMinute, 480);
    EXPECT_EQ(GameTime::dayOfWeek, "星期一");
    EXPECT_EQ(GameTime::TimeFormatYMD_Current(), "1/1/1");
    EXPECT_EQ(GameTime::GetFormatHour(), "08");
    EXPECT_EQ(GameTime::GetFormatMinute(), "00");
    EXPECT_FALSE(GameTime::JudgeIfWeekend());
}

TEST_F(CoreTest, WeekdaysAndDueDates) {
    struct Case {
        int day;
        const char* weekday;
        bool weekend;
    };
    const Case cases[] = {
        {5, "星期五", false}, {6, "星期六", true}, {7, "星期天", true}, {8, "星期一", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.day);
        // SetTime takes the minutes to add, not the time to reach, so the current count is
        // subtracted from 08:00 on the wanted day.
        Clock().SetTime((c.day - 1) * 1440 + 480 - GameTime::AllMinute);
        EXPECT_EQ(GameTime::day, c.day);
        EXPECT_EQ(GameTime::dayOfWeek, c.weekday);
        EXPECT_EQ(GameTime::JudgeIfWeekend(), c.weekend);
    }
    // Today is now 1/1/8. A due date is up on the day itself and after it, but not the day before.
    EXPECT_TRUE(GameTime::JudgeIfTimeUp(1, 1, 8));
    EXPECT_TRUE(GameTime::JudgeIfTimeUp(1, 1, 3));
    EXPECT_FALSE(GameTime::JudgeIfTimeUp(1, 1, 9));
}

// Records every clock event in the order raised.
class ClockEvents : public CoreTest {
protected:
    void SetUp() override {
        // The game has to be running before the listeners are added, so that the log holds only
        // what a test itself sets off.
        CoreTest::SetUp();
        subs.push_back(GameTime::Event1.Add([this] { log.push_back("1"); }));
        subs.push_back(
            GameTime::Event2.Add([this](int m) { log.push_back("2:" + std::to_string(m)); }));
        subs.push_back(GameTime::EventForPerDay.Add([this] { log.push_back("day"); }));
        subs.push_back(GameTime::Event1For60m.Add([this] { log.push_back("60"); }));
        subs.push_back(
            GameTime::Event3For60m.Add([this](int h) { log.push_back("h:" + std::to_string(h)); }));
        subs.push_back(GameTime::SleepTimerEvent.Add(
            [this](int h) { log.push_back("sleep:" + std::to_string(h)); }));
        lifesim::GameServices::Current().nextDayWeather = [this] { log.push_back("weather"); };
    }
    void TearDown() override {
        // The hook captures this fixture, so it is cleared before the base class ends the game and
        // the fixture goes away.
        lifesim::GameServices::Current().nextDayWeather = nullptr;
        CoreTest::TearDown();
    }
    std::vector<engine::Subscription> subs;
    std::vector<std::string> log;
};

TEST_F(ClockEvents, OneAdvanceRaisesEachEventOnceInOrder) {
    // 3000 minutes hold two full days and 50 full hours, yet the day event comes once and the
    // hourly ones come once with the count 50. Listeners that work per hour must use that number.
    Clock().SetTime(3000);
    EXPECT_EQ(
        log, (std::vector<std::string>{"1", "2:3000", "weather", "day", "60", "h:50", "sleep:50"}));
    // What is left after the two days: 3000 - 2 * 1440 = 120. The hour counter ends at 0, as 50 *
    // 60 is exactly 3000.
    EXPECT_EQ(Clock().Caculate1D, 120);
    EXPECT_EQ(Clock().Caculate60M, 0);
    EXPECT_EQ(GameTime::AllMinute, 3480);
    EXPECT_EQ(GameTime::hour, 10);
}

TEST_F(ClockEvents, HourlyAccumulatorCarriesMinutes) {
    Clock().SetTime(50);
    EXPECT_EQ(log, (std::vector<std::string>{"1", "2:50"}));
    log.clear();
    Clock().SetTime(125);
    // The 50 minutes carried over plus 125 make 175, which is 2 hours with 55 left. The minute
    // event still reports the 125 of this step alone.
    EXPECT_EQ(log, (std::vector<std::string>{"1", "2:125", "60", "h:2", "sleep:2"}));
    EXPECT_EQ(Clock().Caculate60M, 55);
    log.clear();
    Clock().SetTime(0);
    // Zero and negative amounts raise nothing and leave the clock alone, so time cannot be turned
    // back this way. The total stays at 50 + 125.
    Clock().SetTime(-30);
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(GameTime::AllMinute, 480 + 175);
}

TEST_F(ClockEvents, DailyTickCountsFromTheStartNotFromMidnight) {
    // 1439 minutes from 08:00 run past midnight to 07:59 without a day event. It comes with the
    // 1440th minute, at 08:00.
    RunSeconds(1439);
    EXPECT_EQ(std::count(log.begin(), log.end(), "day"), 0);
    RunSeconds(1);
    EXPECT_EQ(std::count(log.begin(), log.end(), "day"), 1);
    EXPECT_EQ(GameTime::CalculateTimeReturnHourMinute(GameTime::AllMinute), "08:00");
}

TEST_F(ClockEvents, SleepListenerFailuresAreSwallowed) {
    ExpectErrorLine("sleep listener failed");
    auto bad = GameTime::SleepTimerEvent.Add([](int) { throw std::runtime_error("boom"); });
    Clock().SetTime(60);
    // The hour was taken off the sleep counter even though its listener threw, so it is not handed
    // out a second time on the next minute.
    EXPECT_EQ(Clock().Nature60M_SleepTimer, 0);
    Clock().SetTime(1);
    EXPECT_EQ(GameTime::AllMinute, 541);
}

TEST_F(CoreTest, RealTimeAdvancesOneMinutePerSecondAndDropsTheExcess) {
    engine_->Step(0.5f);
    EXPECT_EQ(GameTime::AllMinute, 480);
    engine_->Step(0.5f);
    EXPECT_EQ(GameTime::AllMinute, 481);
    // Had the two extra seconds been kept, the 0.9 s step below would have moved the clock another
    // minute.
    engine_->Step(3.0f);  // a long frame: one minute, the rest dropped
    EXPECT_EQ(GameTime::AllMinute, 482);
    EXPECT_EQ(Clock().Timer, 0);
    engine_->Step(0.9f);
    EXPECT_EQ(GameTime::AllMinute, 482);
}

TEST_F(CoreTest, SixtyFramesAreOneSecondAndFramesOfUnevenLengthKeepRealTime) {
    // Frames of 1/60 s: every minute on its 60th frame, an hour of them one game hour with its
    // natural drain.
    const int stamina = P("Action").finalValue;
    for (int minute = 1; minute <= 60; ++minute) {
        // Sixty additions of 1/60 as a float need not come to exactly 1. The minute must still
        // fall on the 60th frame, neither one early nor one late.
        for (int f = 0; f < 59; ++f) engine_->Step(1.0f / 60.0f);
        ASSERT_EQ(GameTime::AllMinute, 480 + minute - 1) << "minute " << minute;
        engine_->Step(1.0f / 60.0f);
        ASSERT_EQ(GameTime::AllMinute, 480 + minute) << "minute " << minute;
    }
    // Sixty minutes of real time complete one hour of the natural drain, which costs 2 points.
    EXPECT_EQ(P("Action").finalValue, stamina - 2);
    // A real loop's frames wander around 1/60 s; ten minutes of them are ten game minutes.
    const float frames[] = {11300 / 720000.0f, 12700 / 720000.0f, 11700 / 720000.0f,
                            12300 / 720000.0f};  // 1/15 s together
    // The four lengths add up to 48000 / 720000 = 1/15 s, so 15 rounds make a second and the 36000
    // frames make 600 seconds.
    for (int i = 0; i < 600 * 15 * 4; ++i) engine_->Step(frames[i % 4]);
    EXPECT_EQ(GameTime::AllMinute, 480 + 60 + 600);
}

TEST_F(CoreTest, StoppedClockIgnoresRealTimeButNotActions) {
    GameTime::StopTime();
    RunSeconds(5);
    EXPECT_EQ(GameTime::AllMinute, 480);
    // Minutes added by an action still count while the clock is stopped. Only the advance from
    // frames is held back, and the five stopped seconds are not made up later.
    Clock().SetTime(10);
    EXPECT_EQ(GameTime::AllMinute, 490);
    GameTime::ContinueTime();
    RunSeconds(2);
    EXPECT_EQ(GameTime::AllMinute, 492);
}

TEST_F(CoreTest, PauseElementsStopTheClockWhileAnyIsShown) {
    auto& a = engine_->Create("PanelA");
    a.AddComponent<lifesim::TimeStopIcon>();
    auto& b = engine_->Create("PanelB");
    b.AddComponent<lifesim::TimeStopIcon>();
    EXPECT_EQ(lifesim::TimeStopIcon::exsitCount, 2);
    // Hiding one panel lowers the count from 2 to 1. The clock stays stopped until the second is
    // hidden too and the count reaches 0.
    a.SetActive(false);
    RunSeconds(3);
    EXPECT_EQ(GameTime::AllMinute, 480);
    b.SetActive(false);
    EXPECT_EQ(lifesim::TimeStopIcon::exsitCount, 0);
    RunSeconds(3);
    EXPECT_EQ(GameTime::AllMinute, 483);
}

TEST_F(CoreTest, PauseCountNeverGoesBelowZero) {
    auto& panel = engine_->Create("Panel");
    panel.AddComponent<lifesim::TimeStopIcon>();
    // The game's controllers go and come back while the panel is still open.
    Restart();
    panel.SetActive(false);
    EXPECT_EQ(lifesim::TimeStopIcon::exsitCount, 0);
    // A count dropped while the panel was shown: hiding it again stays at zero.
    panel.SetActive(true);
    // Forces the mismatch directly: the panel is shown but the count is already 0, so hiding it
    // would take the count to -1 if nothing held it.
    lifesim::TimeStopIcon::exsitCount = 0;
    panel.SetActive(false);
    EXPECT_EQ(lifesim::TimeStopIcon::exsitCount, 0);
    auto& other = engine_->Create("Other");
    other.AddComponent<lifesim::TimeStopIcon>();
    // From a count of -1 this element would only have brought it back to 0, and the clock would
    // run with a panel open.
    EXPECT_EQ(lifesim::TimeStopIcon::exsitCount, 1);
    RunSeconds(2);
    EXPECT_EQ(GameTime::AllMinute, 480);
    other.SetActive(false);
    RunSeconds(2);
    EXPECT_EQ(GameTime::AllMinute, 482);
}

TEST(GameTimeHours, IfDuringWrapsPastMidnight) {
    struct Case {
        int start, end, hour;
        bool open;
    };
    // The opening hour is included and the closing hour is not. A start later than the end runs
    // past midnight, and equal hours mean open all day: 22-6 is open at 23 and 5 but closed at 6.
    const Case cases[] = {{22, 6, 23, true},  {22, 6, 5, true},   {22, 6, 6, false},
                          {22, 6, 12, false}, {9, 9, 3, true},    {9, 9, 9, true},
                          {9, 17, 9, true},   {9, 17, 17, false}, {0, 24, 23, true},
                          {9, 17, 8, false}};
    // The hour is shared by the whole program and this test has no game of its own, so the old
    // value is put back at the end.
    int saved = GameTime::hour;
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.start) + "-" + std::to_string(c.end) + " @" +
                     std::to_string(c.hour));
        GameTime::hour = c.hour;
        EXPECT_EQ(GameTime::IfDuring(c.start, c.end), c.open);
    }
    GameTime::hour = saved;
}

ObjectShowTime SplitHours(bool warn) {
    ObjectShowTime t;
    t.ifWarn = warn;
    t.Mon.sceneOpenHour = {{9, 12}, {14, 18}};
    // Copies Monday's hours to the other days. The exceptions for Sunday and Saturday come after
    // it so that the copy cannot overwrite them.
    t.CopyMonData();
    t.Sun.ifShow = false;
    t.Sat.if24h = true;
    return t;
}

TEST_F(CoreTest, OpeningHoursAndTheirMessages) {
    ObjectShowTime t = SplitHours(true);
    struct Case {
        int hour;
        bool open;
    };
    for (const Case& c : {Case{10, true}, Case{15, true}, Case{13, false}, Case{18, false}}) {
        SCOPED_TRACE(c.hour);
        GameTime::hour = c.hour;
        EXPECT_EQ(GameTime::IfDuring(t), c.open);
    }
    const std::string closed = "当前时间未开放！\n今日开放时间为\n9点~12点\n14点~18点";
    // Only the two closed hours, 13 and 18, leave a message, and it lists both of the day's
    // periods. The open hours add nothing.
    EXPECT_EQ(Warnings(), (std::vector<std::string>{closed, closed}));

    Clock().SetTime(6 * 1440);  // Sunday
    EXPECT_FALSE(t.JudgeShow());
    EXPECT_EQ(Warnings().back(), "今天不开放！");
    ObjectShowTime quiet = SplitHours(false);
    std::size_t before = Warnings().size();
    // With ifWarn off the answer is the same but no message appears, so such hours can be asked
    // about silently.
    EXPECT_FALSE(quiet.JudgeShow());
    EXPECT_EQ(Warnings().size(), before);

    // Sunday is left out of the text because it is not shown at all. Saturday's all-day flag wins
    // over the periods copied from Monday.
    EXPECT_EQ(
        t.GetTimeStr(),
        "星期一9:00~12:00|14:00~18:00\n星期二9:00~12:00|14:00~18:00\n星期三9:00~12:00|14:00~18:00\n"
        "星期四9:00~12:00|14:00~18:00\n星期五9:00~12:00|14:00~18:00\n星期六全天24小时");
    ObjectShowTime none;
    EXPECT_TRUE(none.JudgeShow());  // no hours listed counts as open
}

TEST(GameTimeHours, OpeningHoursFromData) {
    engine::DataErrors errors;
    ObjectShowTime t;
    auto j = engine::Json::parse(R"({"ifWarn": true, "Mon": {"sceneOpenHour": [[9, 12]]},
                                     "Wed": {"ifShow": false}})");
    EXPECT_TRUE(ObjectShowTime::Read(j, "places.json", "shop.hours", errors, t));
    EXPECT_TRUE(errors.Empty());
    EXPECT_EQ(t.Mon.sceneOpenHour.size(), 1u);
    EXPECT_FALSE(t.Wed.ifShow);
    // Two mistakes in one day: a closing hour beyond 24 and an unknown key. Both are reported in
    // one pass, each with the file and the full path to the entry.
    auto bad = engine::Json::parse(R"({"Mon": {"sceneOpenHour": [[9, 30]], "opne": 1}})");
    EXPECT_FALSE(ObjectShowTime::Read(bad, "places.json", "shop.hours", errors, t));
    ASSERT_EQ(errors.Lines().size(), 2u);
    EXPECT_EQ(errors.Lines()[0],
              "places.json: shop.hours.Mon.sceneOpenHour: expected a list of [opening hour, "
              "closing hour] in 0-24");
    EXPECT_EQ(errors.Lines()[1], "places.json: shop.hours.Mon.opne: unknown key");
}

TEST_F(CoreTest, HourEventsTakeTheFirstMatchOnly) {
    auto& obj = engine_->Create("Lamp");
    // Hidden while it is being set up, so that the component first becomes active with its delay
    // and its events already in place.
    obj.SetActive(false);
    auto& ev = obj.AddComponent<lifesim::GameTimeEvent>();
    std::vector<std::string> ran;
    ev.StartDelay = 2.0f;
    // The order of the entries decides, since only the first match counts. The last one covers the
    // whole day but is reached only at hours that neither entry before it covers.
    ev.events.push_back({{19, 7}, [&] { ran.push_back("night"); }});
    ev.events.push_back({{8, 12}, nullptr});  // matches in the morning but runs nothing
    ev.events.push_back({{0, 24}, [&] { ran.push_back("day"); }});
    obj.SetActive(true);
    engine_->Step(0.0f);
    EXPECT_TRUE(ran.empty());  // still waiting for its start delay
    engine_->Step(1.0f);
    engine_->Step(1.0f);
    EXPECT_TRUE(ran.empty());  // 08:02: the empty morning entry wins
    EXPECT_TRUE(ev.Listening());
    // Twelve hours pass in one step, yet the events are judged once, for the hour reached, and so
    // the night entry runs a single time.
    Clock().SetTime(12 * 60);  // 20:02
    EXPECT_EQ(ran, std::vector<std::string>{"night"});
    Clock().SetTime(5 * 60);  // 01:02
    EXPECT_EQ(ran, (std::vector<std::string>{"night", "night"}));
    obj.SetActive(false);
    Clock().SetTime(60);
    EXPECT_EQ(ran.size(), 2u);  // hidden: not listening
    obj.SetActive(true);        // shown again: judged at once, then every hour
    // It is 02:02 by now, still within 19 to 7. The start delay does not apply again on being
    // shown.
    EXPECT_EQ(ran.size(), 3u);
    Clock().SetTime(60);
    EXPECT_EQ(ran.size(), 4u);
}

TEST_F(CoreTest, HourEventFailuresAreSwallowed) {
    ExpectErrorLine("GameTimeEvent");
    auto& obj = engine_->Create("Broken");
    auto& ev = obj.AddComponent<lifesim::GameTimeEvent>();
    ev.events.push_back({{0, 24}, [] { throw std::runtime_error("bad authored event"); }});
    // A frame of zero length is enough to start the component, as no delay is set. The exception
    // from its event ends up in the log and does not reach the frame loop.
    engine_->Step(0.0f);
    EXPECT_TRUE(Logged("bad authored event"));
    Clock().SetTime(60);
    EXPECT_EQ(GameTime::AllMinute, 540);
}

TEST_F(CoreTest, CountDownTicksOncePerRealSecond) {
    auto& obj = engine_->Create("Race");
    auto& label = obj.CreateChild("Label").AddComponent<engine::Text>();
    auto& gate = obj.CreateChild("Gate");
    auto& banner = obj.CreateChild("Banner");
    gate.SetActive(false);
    auto& cd = obj.AddComponent<lifesim::CountDown>();
    cd.CountDownText = &label;
    cd.rootGo = &gate;
    cd.DestroyGoAfterCountDown = &banner;
    cd.CountDownNumber = 3;
    cd.countDownTextAfterCountDownDuration = 1;
    GameTime::StopTime();  // real time, not the game clock
    cd.StartCountDown();
    // The starting number is shown at once, before any frame has run.
    EXPECT_EQ(label.Text(), "3");
    std::vector<std::string> shown;
    for (int i = 0; i < 6; ++i) {
        engine_->Step(0.5f);
        shown.push_back(label.Text());
    }
    // The number changes on every second half-second step: 2 after 1.0 s, 1 after 2.0 s and the
    // start text after 3.0 s.
    EXPECT_EQ(shown, (std::vector<std::string>{"3", "2", "2", "1", "1", "开始！"}));
    // Reaching the start text does not open the gate yet. The text first stays for its own
    // duration, here 1 s; then the gate is shown and the banner destroyed.
    EXPECT_FALSE(gate.ActiveSelf());
    engine_->Step(1.0f);
    EXPECT_TRUE(gate.ActiveSelf());
    EXPECT_EQ(engine_->FindByName("Banner"), nullptr);
    EXPECT_FALSE(cd.Running());

    cd.CountDownNumber = 0;
    cd.StartCountDown();
    // Counting from 0 skips the numbers and goes straight to the start text.
    EXPECT_EQ(label.Text(), "开始！");
}

TEST_F(CoreTest, TimeRoundTripsWithItsAccumulators) {
    Clock().SetTime(125);
    // Adds 7 minutes of real time to the 125 from an action, 132 in all. The hour and sleep
    // counters keep 132 - 120 = 12 and the day counter the full 132, while Nature60M holds only
    // the 7 real-time minutes.
    RunSeconds(7);
    SaveAndRestart();
    EXPECT_EQ(GameTime::AllMinute, 480 + 132);
    EXPECT_EQ(Clock().Caculate60M, 12);
    EXPECT_EQ(Clock().Caculate1D, 132);
    EXPECT_EQ(Clock().Nature60M, 7);
    EXPECT_EQ(Clock().Nature60M_SleepTimer, 12);
    auto saved = ReadSlotJson("Time.kvs");
    EXPECT_EQ(saved["时间"], 612);
}

TEST_F(CoreUnstartedTest, NegativeOrBrokenTimeFileStartsANewDay) {
    ExpectErrorLine("Time.kvs");
    WriteSlotFile("Time.kvs",
                  R"({"时间": -5, "Caculate60M": 30, "Nature60M": -2, "Caculate1D": "x"})");
    Start();
    EXPECT_EQ(GameTime::AllMinute, 480);
    EXPECT_EQ(Clock().Caculate60M, 30);
    EXPECT_EQ(Clock().Nature60M, 0);
    EXPECT_EQ(Clock().Caculate1D, 0);
    EXPECT_TRUE(Logged("negative minute count"));
}

}  // namespace
