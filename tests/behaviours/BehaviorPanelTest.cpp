// The behaviour panel: what it previews (rows, results, colours, times, the food factor), the
// time window, the first failing condition, the sleepiness rule, confirming in its fixed order,
// and the one-opening hooks that every close empties.
#include "BehaviourTestSupport.h"
#include "core/GameServices.h"
#include "core/PropertyInfoPanel.h"
#include "ui/BehaviorHooks.h"

namespace behtest {
namespace {

using lifesim::Behavior;

// Runs without the alley room, so these tests hand records straight to the panel instead of
// tapping an object in the scene.
class PanelTest : public BehaviourTest {};

// The row of a property in the panel's change rows.
Behavior::RowView RowOf(const char* name) {
    // Looks up by the displayed name, not the field, and only in the property and illness boxes;
    // condition and extra rows have to be read through Rows. A miss records a failure and yields
    // an empty row, so the calling test goes on and its later checks on that row may fail too.
    auto& b = *Behavior::ins;
    for (auto* box : {b.PropertyContent, b.IllContent})
        for (const auto& r : b.Rows(box))
            if (r.name == name) return r;
    ADD_FAILURE() << "no row for " << name;
    return {};
}

// Reads the panel's final amounts, after the food factor, for the first step only. Use it with
// single-duration records, and while the panel is open, because closing empties AllPDic_final.
int FinalAmount(const char* field) {
    for (const auto& [p, vals] : Behavior::ins->AllPDic_final)
        if (p->ID() == field) return vals.values[0];
    ADD_FAILURE() << "no amount for " << field;
    return 0;
}

TEST_F(PanelTest, FoodGainsShrinkWithConstipationOnlyInTheGoodDirection) {
    // The four properties cover both signs of both kinds. Action up and stomachflu down are good
    // for the character and shrink; Mood down and Shit up are bad and must keep their full size.
    auto food = MakeRecord(R"({"ID": "f", "behName": "吃", "behaviorType": "食物", "time": [5],
        "allP": [{"property": "Action", "values": [10]}, {"property": "Mood", "values": [-4]},
                 {"property": "stomachflu", "values": [-6]}, {"property": "Shit", "values": [8]}]})");
    struct Case {
        int constipation;
        const char* text;
        int action, mood, stomach, shit;
    };
    // Products are cut toward zero, not rounded. At 35% Action gives 10 × 0.35 = 3.5, so 3, and
    // stomachflu gives -6 × 0.35 = -2.1, so -2.
    const Case cases[] = {
        {0, "100%", 10, -4, -6, 8}, {100, "80%", 8, -4, -4, 8},  // trunc(0.8 × -6) = -4
        {300, "50%", 5, -4, -3, 8}, {450, "35%", 3, -4, -2, 8}, {999, "0%", 0, -4, 0, 8},
    };
    // Starting away from the limits leaves room for the amounts applied at the end: at 50% Action
    // goes 50 + 5 = 55 and stomachflu 100 - 3 = 97. The openings in the loop are closed without
    // confirming, so these starting values survive it.
    SetVal("Action", 50);
    SetVal("stomachflu", 100);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.constipation);
        SetVal("constipation", c.constipation);
        // Constipation has to be set before this call, since the factor under test belongs to the
        // opening and the checks below read what that opening worked out.
        Open(food.get());
        EXPECT_EQ(Panel().profitText_property->Text(), c.text);
        EXPECT_EQ(Panel().profitText_ill->Text(), c.text);
        EXPECT_TRUE(Panel().profitArea->ActiveSelf());
        EXPECT_EQ(FinalAmount("Action"), c.action);
        EXPECT_EQ(FinalAmount("Mood"), c.mood);
        EXPECT_EQ(FinalAmount("stomachflu"), c.stomach);
        EXPECT_EQ(FinalAmount("Shit"), c.shit);
        Panel().Close();
        // Gives the closing panel time to finish before the next round opens it again.
        Frames(20);
    }
    // Applying uses the scaled amounts.
    SetVal("constipation", 300);
    Open(food.get());
    ASSERT_TRUE(ConfirmByTap());
    EXPECT_EQ(Val("Action"), 55);
    EXPECT_EQ(Val("stomachflu"), 97);
    EXPECT_DOUBLE_EQ(Panel().dataProfit_property, 1.0);  // back to 1 once closed
}

TEST_F(PanelTest, ANegativeCurveValueBecomesZeroAndOtherOpeningsStayAtOne) {
    auto food = MakeRecord(R"({"ID": "f", "behName": "吃", "behaviorType": "食物", "time": [5],
        "allP": [{"property": "Action", "values": [10]}]})");
    // This reference points into the shared catalogue, so the curve is copied first and put back
    // below; otherwise later openings would go on using the replaced one.
    auto& curve = lifesim::BehaviourCatalog::ins->panel.profitCurve;
    const engine::Curve kept = curve;
    // Both ends have the same value, so the curve gives -0.2 whatever the constipation is. Without
    // the floor at zero the text would be negative and Action would turn from a gain of 10 into a
    // loss of 2.
    curve = engine::Curve({{0, -0.2f}, {999, -0.2f}});
    Open(food.get());
    EXPECT_EQ(Panel().profitText_property->Text(), "0%");
    EXPECT_EQ(FinalAmount("Action"), 0);
    Panel().Close();
    curve = kept;
    Frames(20);

    // A preview without the confirm button, and any record that is not food, use 1.
    SetVal("constipation", 300);
    // Constipation 300 would give food a factor of 50%, so the 1.0 and the unscaled 10 show that a
    // preview without confirming ignores the curve altogether and hides the factor area.
    Open(food.get(), false);
    EXPECT_DOUBLE_EQ(Panel().dataProfit_property, 1.0);
    EXPECT_FALSE(Panel().profitArea->ActiveSelf());
    EXPECT_FALSE(Panel().confirmBtn->gameObject().ActiveSelf());
    EXPECT_EQ(FinalAmount("Action"), 10);
    Panel().Close();
    Frames(20);
    // With a confirm button the factor area is shown even for a record that is not food, but it
    // reads 100% although constipation is still 300.
    Open(Rec("beh_shower"));
    EXPECT_DOUBLE_EQ(Panel().dataProfit_property, 1.0);
    EXPECT_TRUE(Panel().profitArea->ActiveSelf());
    EXPECT_EQ(Panel().profitText_property->Text(), "100%");
}

TEST_F(PanelTest, ThePreviewedResultIsTheResult) {
    // Stamina's record allows 999, but its live cap is the stamina limit (100): the preview must
    // stop where applying stops.
    auto rec = MakeRecord(R"({"ID": "r", "behName": "r", "time": [1],
        "allP": [{"property": "Action", "values": [30]}, {"property": "Mood", "values": [20]},
                 {"property": "immunity", "values": [-120]}, {"property": "Money", "values": [-600]},
                 {"property": "Talk", "values": [7]}]})");
    // Both start close enough to the cap to run past it: 90 + 30 and 95 + 20 must each be shown as
    // 100.
    SetVal("Action", 90);
    SetVal("Mood", 95);
    P("Talk").SetAddValueRate(50);  // gains land at 150 %
    Open(rec.get());
    struct Expect {
        const char* field;
        const char* name;
        int result;
    };
    // The cases differ in where they stop. Immunity is held at 0, while Money may go negative: 500
    // - 600 = -100. Talk starts at 10 and gains 7 × 1.5 = 10.5, cut to 10, which makes 20.
    const Expect rows[] = {{"Action", "体力", 100},
                           {"Mood", "心情", 100},
                           {"immunity", "免疫力低", 0},
                           {"Money", "金钱", -100},
                           {"Talk", "口才", 10 + 10}};
    for (const auto& e : rows) {
        SCOPED_TRACE(e.field);
        EXPECT_EQ(RowOf(e.name).result, e.result);
    }
    // The first line of the row is the amount after the gain rate, +10 rather than the authored
    // +7, and the bracketed number is the value the property will end at.
    EXPECT_EQ(RowOf("口才").text, "+10\n<color=#BABABA><size=11>(20)</size></color>");
    // Results are copied out before confirming, because the live values they are compared with
    // exist only once the panel has closed. The order follows rows, so index i pairs each preview
    // with its field.
    std::vector<int> previewed;
    for (const auto& e : rows) previewed.push_back(RowOf(e.name).result);
    ASSERT_TRUE(ConfirmByTap());
    for (std::size_t i = 0; i < std::size(rows); ++i) {
        SCOPED_TRACE(rows[i].field);
        EXPECT_EQ(Val(rows[i].field), previewed[i]);
    }
}

TEST_F(PanelTest, RowsConditionsExtrasAndTheInfoCard) {
    // At 80 the shower's 45 would reach 125, so the row must show the full +45 next to a result
    // held at 100.
    SetVal("Clean", 80);
    std::vector<lifesim::BehaviorExtraProperty> extra = {{"赚到", {20}}};
    // Extra lines are given by the opener and are not properties. They go to a box of their own,
    // with an amount but no resulting value.
    Open(Rec("beh_shower"), true, &extra);
    EXPECT_EQ(Panel().nameText->Text(), "洗个热水澡");
    EXPECT_EQ(Panel().TimeText->Text(), "时长：20分（08:20）");
    EXPECT_EQ(Panel().NeedTimeText->Text(), "无时间限制");
    EXPECT_FALSE(Panel().ScrollChooseArea->ActiveSelf());

    auto clean = RowOf("干净");
    EXPECT_EQ(clean.text, "+45\n<color=#BABABA><size=11>(100)</size></color>");
    EXPECT_EQ(clean.colorClass, "good");
    EXPECT_EQ(clean.color, lifesim::BehaviourCatalog::ins->panel.positiveValueColor);
    EXPECT_EQ(RowOf("体力").colorClass, "bad");
    EXPECT_EQ(RowOf("皮肤病").colorClass, "good");  // good-is-low going down
    EXPECT_EQ(Panel().Rows(Panel().IllContent).size(), 1u);

    auto extras = Panel().Rows(Panel().extraContent);
    ASSERT_EQ(extras.size(), 1u);
    EXPECT_EQ(extras[0].text, "+20");
    EXPECT_EQ(extras[0].colorClass, "good");

    // Rows answer to clicks by their id, and the same card serves property rows and extra lines.
    // It is closed in between so that the second click has to open it afresh.
    Click(clean.id);
    auto* info = Panel().propertyInfoPanel;
    ASSERT_TRUE(info->IsOpen());
    // The card tells what the property is, not the amount the row already shows.
    EXPECT_EQ(info->title->Text(), "干净");
    EXPECT_EQ(info->body->Text(), P("Clean").Record().intro);
    EXPECT_FALSE(P("Clean").Record().intro.empty());
    info->Close();
    Click(extras[0].id);
    EXPECT_EQ(info->title->Text(), "赚到") << "an extra line has no record: its amount is told";
    EXPECT_EQ(info->body->Text(), "+20");
    Panel().Close();
    Frames(20);

    // A condition is green while it holds and red when it does not.
    auto* toilet = Rec("beh_toilet");
    // Exactly 20 is the edge of the ≥20 condition and must count as met; 10 further down must not.
    SetVal("Shit", 20);
    Open(toilet);
    auto cond = Panel().Rows(Panel().ConditionContent);
    ASSERT_EQ(cond.size(), 1u);
    EXPECT_EQ(cond[0].text, "≥20");
    EXPECT_EQ(cond[0].colorClass, "good");
    Panel().Close();
    Frames(20);
    SetVal("Shit", 10);
    Open(toilet);
    EXPECT_EQ(Panel().Rows(Panel().ConditionContent)[0].colorClass, "bad");
    EXPECT_EQ(RowOf("便意").colorClass, "good");  // good-is-low going down
}

TEST_F(PanelTest, TheDurationBarPicksTheStep) {
    const auto* sleep = Rec("beh_sleep");
    Open(sleep);
    EXPECT_TRUE(Panel().ScrollChooseArea->ActiveSelf());
    EXPECT_EQ(Panel().scrollValue, 0);
    EXPECT_EQ(Panel().TimeText->Text(), "时长：2时（10:00）");
    // Only the first three characters are compared, which is the amount. The rest of the row holds
    // the result, which depends on the current value and not just on the chosen step.
    EXPECT_EQ(RowOf("体力").text.substr(0, 3), "+10");
    Slide(Panel().scrollbar->Id(), 4);
    EXPECT_EQ(Panel().scrollValue, 4);
    EXPECT_EQ(Panel().TimeText->Text(), "时长：10时（18:00）");
    EXPECT_EQ(RowOf("体力").text.substr(0, 3), "+52");
    // Drives the handler directly with a bar position between 0 and 1 instead of a step: 0.75 must
    // land on step 3 of 0 to 4.
    Panel().ScrollForUI(0.75f);
    EXPECT_EQ(Panel().scrollValue, 3);
    Panel().Close();
    Frames(20);
    // A new opening starts at the first step again.
    Open(sleep);
    EXPECT_EQ(Panel().scrollValue, 0);
    EXPECT_EQ(Panel().scrollbar->Value(), 0);
}

TEST_F(PanelTest, TheOpenPanelFollowsTheClock) {
    auto rec = MakeRecord(R"({"ID": "r", "behName": "r", "time": [2], "ifHourUnit": true,
        "allP": [{"property": "Mood", "values": [1]}],
        "allC": [{"property": "Action", "symbol": "greaterEqual", "values": [90]}]})");
    SetVal("Action", 95);
    Open(rec.get());
    // The game starts at 08:00, so two hours end at 10:00. The later texts are this end time moved
    // by 17 minutes and then by one natural minute twice.
    EXPECT_EQ(Panel().TimeText->Text(), "时长：2时（10:00）");
    EXPECT_EQ(Panel().Rows(Panel().ConditionContent)[0].colorClass, "good");
    // An advance made elsewhere (an action's, a trip's) moves the end time.
    Clock().SetTime(17);
    // One frame is enough for the open panel to notice a clock change, and is needed because the
    // text is refreshed from the panel's update and not by SetTime itself.
    Frames(1);
    EXPECT_EQ(Panel().TimeText->Text(), "时长：2时（10:17）");
    // A natural minute shows the values the character has by then.
    SetVal("Action", 80);
    // Sixty frames make one natural minute. The new Action value is set before them so that the
    // minute's refresh picks it up and turns the condition, ≥90, red at 80.
    Frames(60);
    EXPECT_EQ(Panel().TimeText->Text(), "时长：2时（10:18）");
    EXPECT_EQ(Panel().Rows(Panel().ConditionContent)[0].colorClass, "bad");
    // Back above 90, since a failing condition would refuse the confirm below. The action then
    // starts at 08:19, and its two hours must end at the 10:19 that the panel promised.
    SetVal("Action", 95);
    Frames(60);
    ASSERT_EQ(Panel().TimeText->Text(), "时长：2时（10:19）");
    ASSERT_TRUE(ConfirmByTap());
    EXPECT_EQ(lifesim::GameTime::CalculateTimeReturnHourMinute(lifesim::GameTime::AllMinute),
              "10:19");
}

TEST_F(PanelTest, ThePreviewCountsTheBuffsThatTickDuringTheAction) {
    // Going to bed exhausted and very sleepy for 8 hours: both caution buffs tick every hour of
    // the night before the sleep's own amounts apply.
    SetVal("Action", 10);
    SetVal("Sleep", 30);
    // Both buffs must really be active. Otherwise nothing would tick during the night and the
    // comparison would pass without testing what it is for.
    ASSERT_TRUE(P("Action").ifInCautionStatus);
    ASSERT_TRUE(P("Sleep").ifInCautionStatus);
    const int mood = Val("Mood");
    Open(Rec("beh_sleep"));
    Slide(Panel().scrollbar->Id(), 3);
    ASSERT_EQ(Panel().TimeText->Text(), "时长：8时（16:00）");
    // All rows of both boxes are saved by name before confirming, so the check covers properties
    // moved by the buffs as well as those the record itself lists.
    std::vector<std::pair<std::string, int>> previewed;
    for (auto* box : {Panel().PropertyContent, Panel().IllContent})
        for (const auto& r : Panel().Rows(box)) previewed.emplace_back(r.name, r.result);
    ASSERT_FALSE(previewed.empty());
    EXPECT_LT(RowOf("心情").result, mood + 6);  // the night's ticks are in the preview
    ASSERT_TRUE(ConfirmByTap());
    for (const auto& [name, result] : previewed) {
        SCOPED_TRACE(name);
        int now = 0;
        // Rows carry the displayed name, so the live property is found through dataName rather
        // than by its field.
        for (const auto& p : lifesim::PropertyController::Property->AllProperty)
            if (p->Record().dataName == name) now = p->finalValue;
        EXPECT_EQ(now, result);
    }
}

TEST_F(PanelTest, EveryOpeningStartsFromItsOwnHooks) {
    auto first = MakeRecord(R"({"ID": "a", "behName": "a", "time": [10],
        "allP": [{"property": "Mood", "values": [1]}]})");
    auto second = MakeRecord(R"({"ID": "b", "behName": "b", "time": [10],
        "allP": [{"property": "Mood", "values": [2]}]})");
    std::vector<std::string> heard;
    lifesim::GameServices::Current().playAnim = [&](const std::string& a) {
        heard.push_back("anim " + a);
    };
    // Everything the first opener can leave behind is set here: both static hooks, an action, an
    // animation name and an extra line. None of it may reach the second record's confirm.
    Behavior::OtherBehavior.AddForever([&](int) { heard.push_back("first other"); });
    Behavior::EventAfterBehavior.AddForever([&] { heard.push_back("first after"); });
    lifesim::BehaviorOtherAction action;
    action.Listeners().AddForever([&](int) { heard.push_back("first action"); });
    std::vector<lifesim::BehaviorExtraProperty> extra = {{"赚到", {20}}};
    Panel().MyAnim = "stretch";
    // Called directly because the Open helper has no parameter for an action.
    Panel().RenewBehaviorDataAndUI(first.get(), true, action, &extra);
    Frames(1);
    ASSERT_EQ(Panel().Rows(Panel().extraContent).size(), 1u);

    // A second opener, while the first is still shown, with hooks of its own.
    Behavior::OtherBehavior.AddForever([&](int) { heard.push_back("second other"); });
    // The second opener's hook was added before this call, as openers do. Opening must therefore
    // drop what the first one left and still keep what was added for the new record; emptying both
    // hooks here without distinction would lose "second other".
    Open(second.get());
    EXPECT_FALSE(Panel().hasOtherAction);
    EXPECT_TRUE(Panel().allExtraProperty.empty());
    EXPECT_TRUE(Panel().Rows(Panel().extraContent).empty());
    ASSERT_TRUE(ConfirmByTap());
    EXPECT_EQ(heard, std::vector<std::string>{"second other"});
    // The callback captures the local list by reference, so it must not stay registered after the
    // test returns.
    lifesim::GameServices::Current().playAnim = nullptr;
}

TEST_F(PanelTest, TheTimeWindow) {
    struct Case {
        int start, end, hour, minute, duration;
        bool hours;
        bool allowed;
    };
    // A day window needs a start hour that is not too early and an end hour below the closing
    // hour. A window over midnight accepts an end hour below its end or not below its start. The
    // end hour is not wrapped at 24, so 23 + 2 counts as 25 and passes, while 12 + 1 = 13 fails
    // both.
    const Case cases[] = {
        {8, 22, 21, 30, 30, false, true},   // 30 + 30 is not over 60: ends in hour 21
        {8, 22, 21, 30, 31, false, false},  // ends in hour 22
        {8, 22, 21, 0, 60, false, false},   // a whole hour on ends at 22
        {8, 22, 7, 59, 10, false, false},   // not open yet
        {8, 22, 8, 0, 6, true, true},
        {22, 6, 23, 0, 2, true, true},    // end hour 25 is not below 6 nor below 22
        {22, 6, 1, 0, 6, true, false},    // end hour 7: not below 6, below 22
        {22, 6, 1, 0, 4, true, true},     // end hour 5 is below 6
        {22, 6, 5, 30, 30, false, true},  // ends exactly at 6:00: counts as hour 5
        {22, 6, 5, 0, 60, false, false},  // a whole hour on from 5:00 ends in hour 6
        {22, 6, 2, 0, 4, true, false},    // 4 hours from 2:00 end at 6:00, hour 6
        {22, 6, 12, 0, 1, true, false},   // midday is outside a night window
        {0, 0, 3, 0, 10, true, true},     // equal hours: no restriction
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.start << "-" << c.end << " at " << c.hour << ":"
                                        << c.minute << " for " << c.duration);
        // The record is filled by hand with just the fields the rule reads, so no properties have
        // to be resolved.
        lifesim::BehaviorData d;
        d.startTime = c.start;
        d.endTime = c.end;
        d.ifHourUnit = c.hours;
        d.time = {c.duration};
        // The static hour and minute are written directly. Advancing the clock instead would run
        // the game's time effects between the cases.
        lifesim::GameTime::hour = c.hour;
        lifesim::GameTime::minute = c.minute;
        // JudgeNeedTime answers true when the behaviour is refused, hence the negation.
        EXPECT_EQ(!d.JudgeNeedTime(0), c.allowed);
    }
}

TEST_F(PanelTest, OnlyTheFirstFailingConditionWarnsAndNothingIsApplied) {
    // Neither condition can be met, so the number of warnings shows whether checking stops at the
    // first one. Their order in allC decides which is told.
    auto rec = MakeRecord(R"({"ID": "r", "behName": "r", "time": [30],
        "allP": [{"property": "Mood", "values": [5]}],
        "allC": [{"property": "Action", "symbol": "greaterEqual", "values": [500]},
                 {"property": "Money", "symbol": "greaterEqual", "values": [99999]}]})");
    const int mood = Val("Mood");
    const int minute = lifesim::GameTime::AllMinute;
    Open(rec.get());
    // Earlier warnings stay in the list, so the checks count from here.
    const auto before = Warnings().size();
    EXPECT_FALSE(ConfirmByTap());
    auto warnings = Warnings();
    ASSERT_EQ(warnings.size(), before + 1);
    EXPECT_EQ(warnings.back(), "需要体力≥500\n当前值：100");
    EXPECT_EQ(Val("Mood"), mood);
    EXPECT_EQ(lifesim::GameTime::AllMinute, minute);
    EXPECT_TRUE(Panel().IsOpen());

    // Outside its hours a record says so once and applies nothing either.
    auto late = MakeRecord(R"({"ID": "l", "behName": "l", "time": [30], "startTime": 20,
        "endTime": 23, "allP": [{"property": "Mood", "values": [5]}],
        "allC": [{"property": "Action", "symbol": "greaterEqual", "values": [500]}]})");
    Panel().Close();
    Frames(20);
    // This record fails on its hours, at 08:00 against 20 to 23, and on its Action condition as
    // well. A single new warning about the time shows that the hours are checked first and end the
    // attempt.
    Open(late.get());
    EXPECT_EQ(Panel().NeedTimeText->Text(), "20点至23点");
    EXPECT_FALSE(ConfirmByTap());
    warnings = Warnings();
    ASSERT_EQ(warnings.size(), before + 2);
    EXPECT_EQ(warnings.back(), "未在时间范围内或在本次行为使用后超过时间范围！");
    EXPECT_EQ(Val("Mood"), mood);
}

TEST_F(PanelTest, SleepinessRisesDuringAnActionOnlyWhenItMay) {
    struct Case {
        bool changeSleep;
        int during;  // sleepiness gained by 30 min, then the 3-hour action
        int after;   // and by 30 more minutes
    };
    // Sleepiness rises by one for each full hour gathered. When it may rise, 30 + 180 minutes give
    // 3 with 30 left over, and 30 more complete the fourth hour. When it may not, the half hour
    // gathered before the action must not survive either, or the last 30 minutes would complete an
    // hour and give 1.
    for (const Case& c : {Case{true, 3, 1}, Case{false, 0, 0}}) {
        SCOPED_TRACE(c.changeSleep);
        auto rec = MakeRecord(std::string(R"({"ID": "r", "behName": "r", "time": [3],
            "ifHourUnit": true, "allP": [{"property": "Mood", "values": [0]}], "ifChangeSleep": )") +
                              (c.changeSleep ? "true" : "false") + "}");
        // Tops up the gathered minutes to a full hour, so that the remainder is zero and the
        // counts below do not depend on what ran before.
        Clock().SetTime(60 - Clock().Nature60M_SleepTimer);  // start on a whole gathered hour
        const int start = Val("Sleep");
        Clock().SetTime(30);
        Open(rec.get());
        ASSERT_TRUE(ConfirmByTap());
        EXPECT_EQ(Val("Sleep") - start, c.during);
        Clock().SetTime(30);
        EXPECT_EQ(Val("Sleep") - start, c.during + c.after);
        Frames(20);
    }
}

TEST_F(PanelTest, ConfirmingRunsItsStepsInOrderAndEveryCloseEmptiesTheHooks) {
    // Five durations fill the bar, so that a step other than 0 can be chosen, and a single
    // incident with rate 1 makes sure its dialogue starts.
    auto rec = MakeRecord(R"({"ID": "r", "behName": "r", "time": [10, 20, 30, 40, 50],
        "allP": [{"property": "Mood", "values": [1, 1, 1, 1, 1]}],
        "incidents": [{"Incident": "inc_sofa_coin", "rate": 1}]})");
    std::vector<std::string> order;
    // Each callback notes whether the incident's dialogue was already open, which fixes the
    // dialogue's place in the order without a hook of its own.
    auto dialogOpen = [] { return lifesim::BehaviourDialog::ins->IsOpen(); };
    lifesim::GameServices::Current().playAnim = [&](const std::string& a) {
        order.push_back("anim " + a + (dialogOpen() ? " +dialog" : ""));
    };
    Behavior::OtherBehavior.AddForever(
        [&](int s) { order.push_back("other " + std::to_string(s)); });
    Behavior::EventAfterBehavior.AddForever(
        [&] { order.push_back(std::string("after") + (dialogOpen() ? " +dialog" : "")); });
    lifesim::BehaviorOtherAction action;
    action.Listeners().AddForever([&](int s) {
        order.push_back("action " + std::to_string(s) + (dialogOpen() ? " +dialog" : ""));
    });
    Panel().MyAnim = "stretch";
    Panel().RenewBehaviorDataAndUI(rec.get(), true, action, nullptr);
    Frames(1);
    // A step other than the default shows that the listeners get the chosen index, 2, and not a
    // duration or a constant 0.
    Slide(Panel().scrollbar->Id(), 2);
    ASSERT_TRUE(ConfirmByTap());
    // The two step listeners run before the incident's dialogue opens; the animation and the
    // after-hook run once it is open.
    const std::vector<std::string> expected = {"other 2", "action 2", "anim stretch +dialog",
                                               "after +dialog"};
    EXPECT_EQ(order, expected);
    EXPECT_TRUE(Behavior::OtherBehavior.Empty());
    EXPECT_TRUE(Behavior::EventAfterBehavior.Empty());
    EXPECT_TRUE(Panel().MyAnim.empty());
    EXPECT_EQ(Panel().scrollValue, 0);
    EXPECT_FALSE(Panel().hasOtherAction);
    // A closed panel must not take a second tap, which could apply the record again.
    EXPECT_FALSE(Panel().confirmBtn->Interactable());
    lifesim::GameServices::Current().playAnim = nullptr;

    // The incident's dialogue plays and applies its own record.
    const int money = Val("Money");
    Click(lifesim::BehaviourDialog::ins->next->Id());
    EXPECT_FALSE(lifesim::BehaviourDialog::ins->IsOpen());
    EXPECT_EQ(Val("Money"), money + 5);

    // Dismissing empties them too, and applies nothing.
    Frames(20);
    order.clear();
    // Confirming has emptied both hooks, so they are filled again to see what cancelling does.
    // They must end up empty without having been called.
    Behavior::OtherBehavior.AddForever([&](int) { order.push_back("other"); });
    Behavior::EventAfterBehavior.AddForever([&] { order.push_back("after"); });
    std::vector<lifesim::BehaviorExtraProperty> extra = {{"赚到", {1, 2, 3, 4, 5}}};
    Open(rec.get(), true, &extra);
    Click("BehaviourCanvas/Behavior/Buttons/Cancel");
    EXPECT_TRUE(order.empty());
    EXPECT_TRUE(Behavior::OtherBehavior.Empty());
    EXPECT_TRUE(Behavior::EventAfterBehavior.Empty());
    EXPECT_TRUE(Panel().allExtraProperty.empty());
    EXPECT_TRUE(Panel().AllPDic_final.empty());
    Frames(20);
    EXPECT_FALSE(Panel().gameObject().ActiveSelf());
}

TEST_F(PanelTest, IncidentsWithoutADialogueNeverStartOne) {
    auto rec = MakeRecord(R"({"ID": "r", "behName": "r", "time": [1],
        "incidents": [{"rate": 3}, {"rate": 1}]})");
    // Which incident comes up may differ from one confirm to the next, so a single round would not
    // cover both entries.
    for (int i = 0; i < 30; ++i) {
        Open(rec.get());
        ASSERT_TRUE(ConfirmByTap());
        EXPECT_FALSE(lifesim::BehaviourDialog::ins->IsOpen());
        Frames(20);
    }
}

TEST_F(PanelTest, TheInterfaceKitHearsThePanelsOwnHook) {
    // Compares addresses, not contents. A listener added through the interface kit is only heard
    // if both names lead to the very same object.
    EXPECT_EQ(&lifesim::BehaviorHooks::EventAfterBehavior(), &Behavior::EventAfterBehavior);
}

TEST_F(HomeTest, LeavingTheSceneClosesThePanel) {
    Near("Sofa");
    Tap("Sofa");
    ASSERT_TRUE(Panel().IsOpen());
    bool heard = false;
    Behavior::EventAfterBehavior.AddForever([&] { heard = true; });
    // Loads the room the avatar is already in, so leaving counts even when the same scene follows.
    // No frames run before the checks: the panel has to be closed and inactive as soon as the load
    // returns.
    ASSERT_TRUE(engine_->scenes().Load("Home_Small"));
    EXPECT_FALSE(Panel().IsOpen());
    EXPECT_FALSE(Panel().gameObject().ActiveSelf());
    EXPECT_TRUE(Behavior::EventAfterBehavior.Empty());
    // Closing through a scene change drops the hook without calling it, since the behaviour was
    // never carried out.
    EXPECT_FALSE(heard);
}

}  // namespace
}  // namespace behtest
