// World entry points: proximity tips counted per collider, objects bound to hours, weather and
// chance, minimap markers, the computer's software by machine type, the café seat's charges,
// learning videos and the home's cleaning entry.
#include <array>
#include <map>
#include <memory>
#include <set>
#include <tuple>

#include "BehaviourTestSupport.h"
#include "behaviours/BehaviorGo.h"
#include "behaviours/Computer.h"
#include "core/GameServices.h"
#include "engine/Physics.h"
#include "items/GamePropsController.h"
#include "world/PlayerAvatar.h"

namespace behtest {
namespace {

using namespace lifesim;

// Builds the two sides of a proximity check by hand: a thing to walk up to and a body that does
// the walking. Tests make an entry or an exit by setting a position and then running frames.
class EntryTest : public BehaviourTest {
protected:
    // An object with a 2 m trigger cube at `pos` offering the shower.
    engine::GameObject& TipObject(const char* name, glm::vec3 pos) {
        auto& obj = engine_->Create(name);
        obj.SetLocalPosition(pos);
        auto& trigger = obj.AddComponent<engine::Collider>();
        trigger.isTrigger = true;
        trigger.size = glm::vec3(2.0f);
        auto& go = obj.AddComponent<BehaviorGo>();
        go.data = Rec("beh_shower");
        obj.AddComponent<GOWithTip>();
        return obj;
    }
    // A body of the avatar: a solid collider on an object tagged "Player".
    engine::GameObject& Body(const char* name, glm::vec3 pos) {
        auto& obj = engine_->Create(name);
        obj.AddTag("Player");
        obj.SetLocalPosition(pos);
        obj.AddComponent<engine::Collider>().size = glm::vec3(0.3f);
        return obj;
    }
};

// Walks two bodies in and out in turn, so the count runs 1, 2, 1, 0. The third move matters most:
// one body has left and the other is still inside, and a plain inside-or-outside flag would
// already have faded the tip there.
TEST_F(EntryTest, ATipStaysUsableUntilEveryAvatarColliderHasLeft) {
    auto& obj = TipObject("Box", {0, 1, 0});
    auto& tip = *obj.GetComponent<GOWithTip>();
    auto& a = Body("BodyA", {20, 1, 0});
    auto& b = Body("BodyB", {20, 1, 3});
    Frames(3);
    ASSERT_NE(tip.tip(), nullptr);
    EXPECT_FALSE(tip.Usable());
    EXPECT_EQ(tip.tip()->GetComponent<engine::Widget>()->StyleClass(), "beh-tip faded");
    EXPECT_FALSE(tip.Tap());  // a faded tip takes no taps
    EXPECT_FALSE(Panel().IsOpen());

    // Each row is one move followed by the state expected after it. Rows build on one another: a
    // body not named in a row stays where an earlier row left it.
    struct Move {
        engine::GameObject* body;
        glm::vec3 to;
        int count;
        bool usable;
    };
    const Move moves[] = {{&a, {0.3f, 1, 0}, 1, true},
                          {&b, {-0.3f, 1, 0}, 2, true},
                          {&a, {20, 1, 0}, 1, true},
                          {&b, {20, 1, 3}, 0, false}};
    for (const Move& m : moves) {
        SCOPED_TRACE(m.body->Name() + " -> count " + std::to_string(m.count));
        m.body->SetLocalPosition(m.to);
        Frames(3);
        EXPECT_EQ(tip.triggerCol, m.count);
        EXPECT_EQ(tip.Usable(), m.usable);
    }
}

// Separates two ideas of near: a tip is shown within a wide radius but becomes usable through
// contact with the trigger. At 10 m it must be visible and still not usable.
TEST_F(EntryTest, AFadedTipShowsOnlyWhileTheAvatarIsNear) {
    ASSERT_NE(PlayerMove::PlayerIns, nullptr);
    const glm::vec3 me = PlayerMove::PlayerIns->gameObject().WorldPosition();
    auto& obj = TipObject("FarBox", me + glm::vec3(30, 1, 0));
    auto& tip = *obj.GetComponent<GOWithTip>();
    struct Step {
        glm::vec3 offset;
        bool shown;
    };
    // Beyond the radius, inside it (faded), and far again.
    const Step steps[] = {{{30, 1, 0}, false}, {{0, 1, 10}, true}, {{-20, 1, 0}, false}};
    // The offsets put the box about 30 m, 10 m and 20 m away, so the radius must lie between
    // roughly 10 and 20 m. The last step comes after the tip was visible and so checks that it is
    // hidden again.
    for (const Step& st : steps) {
        SCOPED_TRACE(st.offset.x + st.offset.z);
        obj.SetLocalPosition(me + st.offset);
        Frames(2);
        ASSERT_NE(tip.tip(), nullptr);
        EXPECT_EQ(tip.tip()->ActiveSelf(), st.shown);
        EXPECT_FALSE(tip.Usable());
    }
}

// Decorate clears the count while the body still stands inside, so the exit that follows has no
// entry left to cancel. The count must go 1, 0, 0, 1; a count that fell to -1 would reach just 0
// at the next entry, and the tip would stay faded with the avatar standing in it.
TEST_F(EntryTest, DecorationResetsTheCountWhichNeverGoesBelowZero) {
    auto& obj = TipObject("Box", {0, 1, 0});
    auto& tip = *obj.GetComponent<GOWithTip>();
    auto& a = Body("BodyA", {0, 1, 0});
    Frames(3);
    ASSERT_TRUE(tip.Usable());
    tip.Decorate();
    EXPECT_EQ(tip.triggerCol, 0);
    a.SetLocalPosition({20, 1, 0});
    Frames(3);
    EXPECT_EQ(tip.triggerCol, 0);
    EXPECT_FALSE(tip.Usable());  // walking out leaves no usable tip behind
    a.SetLocalPosition({0, 1, 0});
    Frames(3);
    EXPECT_EQ(tip.triggerCol, 1);
    EXPECT_TRUE(tip.Usable());
    EXPECT_TRUE(tip.Tap());
    Frames(1);
    EXPECT_TRUE(Panel().IsOpen());
    EXPECT_EQ(Panel().data->ID, "beh_shower");
}

TEST_F(EntryTest, AnEntryWithoutARecordDoesNothing) {
    auto& obj = engine_->Create("Empty");
    auto& go = obj.AddComponent<BehaviorGo>();
    int opened = 0;
    go.OpenBehavior.AddForever([&] { ++opened; });
    go.Open();
    Frames(2);
    EXPECT_EQ(opened, 0);
    EXPECT_FALSE(Panel().IsOpen());

    // With a record, the opener's event comes first, then the panel.
    go.data = Rec("beh_meditate");
    go.Open();
    Frames(1);
    // One in total, not two: the earlier call without a record left nothing behind that would fire
    // now.
    EXPECT_EQ(opened, 1);
    EXPECT_TRUE(Panel().IsOpen());
}

// Checks the hour window and the rain together, on two objects that differ in IfShowInRain alone,
// so each pair of results shows which condition hid an object.
TEST_F(EntryTest, ObjectsFollowTheirHoursAndTheRain) {
    // The hook reads this local by reference: each case switches the rain by assigning it, and the
    // hook is cleared at the end because the local dies with the test.
    bool rain = false;
    lifesim::GameServices::Current().isRainToday = [&] { return rain; };
    auto make = [&](const char* name, bool inRain) -> engine::GameObject& {
        auto& o = engine_->Create(name);
        auto& g = o.AddComponent<GOShowByTime>();
        // All seven days get the same window, so the outcome does not hang on the weekday the
        // clock has reached.
        for (int d = 0; d < 7; ++d) g.ShowDuring.DayAt(d).sceneOpenHour = {{7, 17}};
        g.IfShowInRain = inRain;
        return o;
    };
    auto& dry = make("Sunbeam", false);
    auto& any = make("Awning", true);
    engine_->Create("Control").AddComponent<GOShowController>();
    Frames(2);
    struct Case {
        // At 10 with rain just the rain-shy object goes; 11 brings it back once it is dry. 18 and
        // 6 lie outside 7 to 17 and hide both, which shows that IfShowInRain does not override the
        // hours.
        int hour;
        bool raining;
        bool dryShown, anyShown;
    };
    const Case cases[] = {{9, false, true, true},
                          {10, true, false, true},
                          {11, false, true, true},
                          {18, false, false, false},
                          {6, true, false, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.hour);
        // Set before the clock moves, since the re-check that the move sets off is what reads it.
        rain = c.raining;
        ClockTo(c.hour, 0);  // the controller re-checks after every clock advance
        EXPECT_EQ(dry.ActiveSelf(), c.dryShown);
        EXPECT_EQ(any.ActiveSelf(), c.anyShown);
    }
    lifesim::GameServices::Current().isRainToday = nullptr;
}

TEST_F(EntryTest, ChancePresence) {
    int stayed100 = 0, stayed0 = 0;
    // Uses the two certain values, 100 and 0, so the expected result does not depend on the draws.
    // Twenty objects of each kind give a comparison that is off by one at either end repeated
    // chances to show.
    for (int i = 0; i < 20; ++i) {
        auto& a = engine_->Create("Always" + std::to_string(i));
        a.AddComponent<GoShowRandom>().RandomValue = 100;
        auto& n = engine_->Create("Never" + std::to_string(i));
        n.AddComponent<GoShowRandom>().RandomValue = 0;
        Frames(1);
        stayed100 += a.ActiveSelf();
        stayed0 += n.ActiveSelf();
    }
    EXPECT_EQ(stayed100, 20);
    EXPECT_EQ(stayed0, 0);
}

TEST_F(EntryTest, MinimapMarkersOnlyInCityScenes) {
    auto& shop = engine_->Create("Shop");
    shop.SetLocalPosition({46, 0, 36});
    shop.AddComponent<GoTip>().iconIMG = "bag";
    // Three frames are as many as the bank gets in all further down, so the empty list comes from
    // the scene and not from looking too early.
    Frames(3);
    EXPECT_TRUE(GoTip::Markers().empty());

    // A static hook, so it would stay set for whatever runs next if the last line of the test did
    // not clear it.
    GoTip::IsCityScene = [] { return true; };
    auto& bank = engine_->Create("Bank");
    bank.SetLocalPosition({44, 0, 44});
    bank.AddComponent<GoTip>().iconIMG = "coin";
    Frames(1);
    EXPECT_TRUE(GoTip::Markers().empty());  // made one frame after it starts
    Frames(2);
    // One marker, the bank's: the shop started before the scene counted as a city and does not
    // gain a marker afterwards.
    ASSERT_EQ(GoTip::Markers().size(), 1u);
    const auto& m = GoTip::Markers()[0];
    EXPECT_EQ(m.iconIMG, "coin");
    EXPECT_EQ(m.pos, glm::vec3(44, 0, 44));
    // The events act on existing markers at once, with no frame run between raise and check. A
    // zoom of 40 gives a size of 10, and a rotation of 30 is taken over as the heading unchanged.
    GoTip::MiniMapZoom.Raise(40.0f);
    GoTip::MiniMapRotate.Raise(30.0f);
    EXPECT_FLOAT_EQ(GoTip::Markers()[0].size, 10.0f);
    EXPECT_FLOAT_EQ(GoTip::Markers()[0].heading, 30.0f);
    bank.Destroy();
    Frames(1);
    EXPECT_TRUE(GoTip::Markers().empty());
    GoTip::IsCityScene = nullptr;
}

TEST_F(EntryTest, SoftwareShowsWhereTheMachineFitsItsFlags) {
    struct Case {
        // Read as bits: 初级电脑 answers to 1, which is in 7 but not in 6, and the other two types are
        // covered by 6. The type none passes even with flags of 0, where no bit can overlap, so
        // testing for a nonzero overlap would not be enough.
        int flags;
        ComputerType machine;
        bool shown;
    };
    const Case cases[] = {{6, ComputerType::初级电脑, false}, {6, ComputerType::中级电脑, true},
                          {6, ComputerType::高级电脑, true},  {6, ComputerType::none, true},
                          {1, ComputerType::中级电脑, false}, {7, ComputerType::初级电脑, true},
                          {0, ComputerType::none, true},      {0, ComputerType::初级电脑, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.flags << " on " << ComputerFlags(c.machine));
        EXPECT_EQ(ComputerSoftware::RunsOn(c.flags, c.machine), c.shown);
    }
    auto& pc = Computer::Ensure(*engine_);
    auto shown = [&](const char* id) {
        return engine_->FindWidget(std::string("BehaviourCanvas/Computer/Desktop/") + id)
            ->gameObject()
            .ActiveSelf();
    };
    pc.Open(ComputerType::初级电脑);
    EXPECT_FALSE(shown("sw_live"));
    EXPECT_TRUE(shown("sw_videos"));
    // Closes and reopens on a better machine, so the icons have to be chosen again at each opening
    // and not just when the desktop is first built.
    pc.Close();
    pc.Open(ComputerType::高级电脑);
    EXPECT_TRUE(shown("sw_live"));
    EXPECT_FALSE(Clock().ifRunTime);  // a full-screen panel stops the clock
    EXPECT_EQ(pc.TimeT->Text(), "1月1日 星期一  08:00");
    // SetTime adds minutes: 75 on top of 08:00 makes 09:15. The panel's time line follows such an
    // advance even while the running clock is stopped.
    Clock().SetTime(75);
    EXPECT_EQ(pc.TimeT->Text(), "1月1日 星期一  09:15");
    std::vector<std::string> order;
    // Both listeners write to one list, so the check covers the order as well as the calls:
    // CloseEvent first, CloseAction second, each once.
    pc.CloseEvent.AddForever([&] { order.push_back("CloseEvent"); });
    pc.CloseAction.Listeners().AddForever([&] { order.push_back("CloseAction"); });
    pc.Close();
    EXPECT_EQ(order, (std::vector<std::string>{"CloseEvent", "CloseAction"}));
    EXPECT_FALSE(pc.IsOpen());
    EXPECT_TRUE(Clock().ifRunTime);
}

TEST_F(EntryTest, AnIconOpensItsRegisteredWindowOrShowsItsTip) {
    auto& pc = Computer::Ensure(*engine_);
    int opened = 0;
    Computer::RegisterWindow("boost", [&] { ++opened; });
    // A name without an opener (its subsystem left out of the build) falls back to the tip.
    Computer::RegisterWindow("live", nullptr);
    pc.Open(ComputerType::高级电脑);
    Click("BehaviourCanvas/Computer/Desktop/sw_boost");
    EXPECT_EQ(opened, 1);
    Click("BehaviourCanvas/Computer/Desktop/sw_live");
    ASSERT_FALSE(WarningController::Recent().empty());
    EXPECT_EQ(WarningController::Recent().back().style, MessageStyle::Tip);
    EXPECT_EQ(WarningController::Recent().back().text,
              "灯笼直播：开播间正在升级，明天再来看看吧。");
    // A second registration replaces the first.
    int again = 0;
    Computer::RegisterWindow("boost", [&] { ++again; });
    Click("BehaviourCanvas/Computer/Desktop/sw_boost");
    EXPECT_EQ(opened, 1);
    EXPECT_EQ(again, 1);
    EXPECT_FALSE(pc.OpenWindow("nowhere"));
    // The registry is reached through static calls and the opener refers to a local of this test,
    // so it is taken out before that local goes.
    Computer::RegisterWindow("boost", nullptr);
    pc.Close();
}

TEST_F(EntryTest, TheCafeSeatChargesEachQuarterHourUntilTheMoneyRunsOut) {
    auto& seat = engine_->Create("Seat");
    seat.AddComponent<ComputerBehavior>().Type = ComputerType::中级电脑;
    auto& bar = seat.AddComponent<NetBarComputer>();
    Frames(2);
    // 3 pays for the seat and two quarters. Sitting down takes the first 1 at once, which leaves
    // 2.
    SetVal("Money", 3);
    bar.OpenComputer();
    ASSERT_TRUE(Computer::ins->IsOpen());
    EXPECT_EQ(Val("Money"), 2);
    EXPECT_EQ(bar.costPriceThisTime, 1);
    struct Step {
        // The minutes are added to the clock, while money and cost are the totals expected
        // afterwards. 14 minutes charge nothing and the 15th does. In the last row the purse is
        // empty: the money stays at 0, the due charge still raises the cost from 3 to 4, and the
        // computer closes.
        int minutes;
        int money, cost;
        bool open;
    };
    const Step steps[] = {{14, 2, 1, true}, {1, 1, 2, true}, {15, 0, 3, true}, {15, 0, 4, false}};
    const auto warnings = Warnings().size();
    for (const Step& s : steps) {
        SCOPED_TRACE(s.cost);
        Clock().SetTime(s.minutes);
        EXPECT_EQ(Val("Money"), s.money);
        EXPECT_EQ(bar.costPriceThisTime, s.cost);
        EXPECT_EQ(Computer::ins->IsOpen(), s.open);
    }
    ASSERT_EQ(Warnings().size(), warnings + 1);
    EXPECT_EQ(Warnings().back(), "需要金钱≥1\n当前值：0");
    EXPECT_FALSE(bar.Visiting());
    // 14 + 1 + 15 + 15 makes the 45 minutes; the 4 includes the quarter that could not be paid.
    EXPECT_EQ(bar.InfoText(), "累计使用时长：45分   累计消费金额：4");
    // The visit is over: later minutes cost nothing.
    Clock().SetTime(60);
    EXPECT_EQ(bar.costPriceThisTime, 4);
}

TEST_F(EntryTest, ALongAdvanceAtTheCafeChargesEveryWholeQuarter) {
    auto& seat = engine_->Create("Seat");
    auto& bar = seat.AddComponent<NetBarComputer>();
    // Price of a quarter hour, apart from the charge for sitting down, which stays 1. 40 minutes
    // hold two whole quarters, so the cost is 1 + 2 × 2 = 5, the money falls from 20 to 15 and 10
    // minutes remain in timer.
    bar.pricePerTime = 2;
    Frames(2);
    SetVal("Money", 20);
    bar.OpenComputer();
    Clock().SetTime(40);  // two quarters and 10 minutes over
    EXPECT_EQ(bar.costPriceThisTime, 1 + 4);
    EXPECT_EQ(Val("Money"), 20 - 5);
    EXPECT_EQ(bar.timer, 10);
    EXPECT_EQ(engine_->FindWidget("BehaviourCanvas/NetBar/Info")->Text(),
              "累计使用时长：40分   累计消费金额：5");
    Click("BehaviourCanvas/NetBar/Leave");
    EXPECT_FALSE(bar.Visiting());
    EXPECT_FALSE(engine_->FindWidget("BehaviourCanvas/NetBar")->gameObject().ActiveSelf());

    // With no money at all the seat refuses before anything opens; exactly 1 is enough.
    SetVal("Money", 0);
    bar.OpenComputer();
    EXPECT_FALSE(Computer::ins->IsOpen());
    EXPECT_EQ(Warnings().back(), "需要金钱：1\n当前值：0");
    const auto warnings = Warnings().size();
    // 1 is enough although a quarter costs 2 here: what is asked for at the start is the sitting
    // charge alone.
    SetVal("Money", 1);
    bar.OpenComputer();
    EXPECT_TRUE(Computer::ins->IsOpen());
    EXPECT_TRUE(bar.Visiting());
    EXPECT_EQ(Val("Money"), 0);
    EXPECT_EQ(Warnings().size(), warnings);
}

TEST_F(EntryTest, AnActionAtTheCafeAsksForItsChargeBeforeAnythingHappens) {
    auto& seat = engine_->Create("Seat");
    seat.AddComponent<ComputerBehavior>().Type = ComputerType::初级电脑;
    auto& bar = seat.AddComponent<NetBarComputer>();
    Frames(2);
    // Sitting down with exactly the 1 it costs.
    SetVal("Money", 1);
    bar.OpenComputer();
    ASSERT_TRUE(bar.Visiting());
    EXPECT_EQ(Val("Money"), 0);

    // A 20-minute video would cost a quarter hour the character cannot pay.
    gametest::PinnedVideoSite pin({{"vid_cook", 1}}, 20);
    Click("BehaviourCanvas/Computer/Desktop/sw_videos");
    // The pinned site offers vid_cook alone, so the first row is known to hold it.
    auto* entry = engine_->FindWidget("BehaviourCanvas/Computer/Videos/List/Video0");
    ASSERT_NE(entry, nullptr);
    auto* video = entry->gameObject().GetComponent<BuildInVideo>();
    Click(entry->Id());
    Frames(1);
    ASSERT_TRUE(Panel().Ready());
    // Holds the state an action would touch: six numbers of each property, the id, count and
    // quality of each owned item, and the clock. The defaulted comparison goes member by member
    // and the vectors element by element, so a single altered number or a reordered item makes two
    // snapshots differ.
    struct Snapshot {
        std::vector<std::array<int, 6>> props;
        std::vector<std::tuple<std::string, int, int>> items;
        int minute;
        bool operator==(const Snapshot&) const = default;
    };
    auto take = [] {
        Snapshot s;
        for (const auto& p : lifesim::PropertyController::Property->AllProperty)
            s.props.push_back(
                {p->finalValue, p->basicValue, p->extraValue, p->rate, p->addValueRate, p->maxVal});
        for (const auto& it : lifesim::GamePropsController::allOwnedProps)
            s.items.emplace_back(it->data->ID, it->Count(), it->saveData->qualityPeriodValue);
        s.minute = lifesim::GameTime::AllMinute;
        return s;
    };
    const Snapshot before = take();
    const auto warnings = Warnings().size();
    EXPECT_FALSE(ConfirmByTap());
    ASSERT_EQ(Warnings().size(), warnings + 1);
    EXPECT_EQ(Warnings().back(), "需要金钱≥1\n当前值：0");
    EXPECT_TRUE(take() == before);
    // A refused confirmation leaves the panel open for another try, the visit running, the video
    // unwatched and the cost at the 1 paid for sitting down.
    EXPECT_TRUE(Panel().IsOpen());
    EXPECT_TRUE(bar.Visiting());
    EXPECT_FALSE(video->ifWatched);
    EXPECT_EQ(bar.costPriceThisTime, 1);

    // With exactly the quarter's price it goes ahead and pays it on the way.
    const int cook = Val("Cook");
    SetVal("Money", 1);
    ASSERT_TRUE(ConfirmByTap());
    EXPECT_EQ(Val("Money"), 0);
    EXPECT_EQ(Val("Cook"), cook + 4);
    // 20 minutes hold one whole quarter, so the cost goes from 1 to 2.
    EXPECT_EQ(bar.costPriceThisTime, 2);
    EXPECT_TRUE(bar.Visiting());
    EXPECT_TRUE(video->ifWatched);
}

TEST_F(EntryTest, ALearningVideoTeachesOnce) {
    // Held by pointer so that the first pin can be released halfway, before the second one is
    // made; two plain locals would both be alive at once.
    auto pin = std::make_unique<gametest::PinnedVideoSite>(
        std::map<std::string, int>{{"vid_cook", 1}}, 20);
    auto& pc = Computer::Ensure(*engine_);
    pc.Open(ComputerType::初级电脑);
    Click("BehaviourCanvas/Computer/Desktop/sw_videos");
    ASSERT_TRUE(pc.videoWindow->ActiveSelf());
    auto* entry = engine_->FindWidget("BehaviourCanvas/Computer/Videos/List/Video0");
    ASSERT_NE(entry, nullptr);
    auto* video = entry->gameObject().GetComponent<BuildInVideo>();
    EXPECT_EQ(video->NameText->Text(), "《颠勺的秘密》");
    EXPECT_EQ(video->TimeText->Text(), "20分");
    EXPECT_FALSE(video->ifWatched);
    const int cook = Val("Cook");
    Click(entry->Id());
    Frames(1);
    ASSERT_TRUE(Panel().IsOpen());
    EXPECT_EQ(Panel().data->ID, "vid_cook");
    ASSERT_TRUE(ConfirmByTap());
    EXPECT_TRUE(video->ifWatched);
    EXPECT_EQ(Val("Cook"), cook + 4);
    // Gives the confirmed panel time to close, so a closed panel after the next click means that
    // the click opened none.
    Frames(20);
    Click(entry->Id());
    Frames(1);
    EXPECT_FALSE(Panel().IsOpen());
    EXPECT_EQ(Warnings().back(), "该视频无法继续提供知识。");

    // Showing the site again, on the same day, draws a new listing that starts unwatched.
    Click("BehaviourCanvas/Computer/Videos/Header/Back");
    pin.reset();
    gametest::PinnedVideoSite mixed({{"vid_cook", 1}, {"vid_talk", 1}}, 20);
    // Compared after the site is shown again, to prove that the new listing comes from the showing
    // and not from a change of day.
    const int minute = lifesim::GameTime::AllMinute;
    Click("BehaviourCanvas/Computer/Desktop/sw_videos");
    Frames(1);  // the old rows go at the end of the frame
    EXPECT_EQ(lifesim::GameTime::AllMinute, minute);
    int cooks = 0, talks = 0;
    engine::Widget* cookRow = nullptr;
    for (int i = 0; i < 6; ++i) {
        auto* row =
            engine_->FindWidget("BehaviourCanvas/Computer/Videos/List/Video" + std::to_string(i));
        ASSERT_NE(row, nullptr) << i;
        auto* v = row->gameObject().GetComponent<BuildInVideo>();
        EXPECT_NE(v, video) << "a new row, not the watched one";
        const bool isCook = v->data->ID == "vid_cook";
        (isCook ? cooks : talks) += 1;
        if (isCook && !cookRow) cookRow = row;
        EXPECT_FALSE(v->ifWatched) << v->data->ID;
    }
    EXPECT_EQ(pc.videoWindow->Find("List")->Children().size(), 6u) << "the old rows are gone";
    EXPECT_GT(cooks, 0);
    EXPECT_GT(talks, 0);
    ASSERT_NE(cookRow, nullptr);
    // The new listing's cooking video teaches again, and once only within the listing.
    Click(cookRow->Id());
    Frames(1);
    ASSERT_TRUE(Panel().IsOpen());
    ASSERT_TRUE(ConfirmByTap());
    // 4 from the first listing and 4 from this one; the watched mark belongs to a row, not to the
    // video's record.
    EXPECT_EQ(Val("Cook"), cook + 8);
    Frames(20);
    Click(cookRow->Id());
    Frames(1);
    EXPECT_FALSE(Panel().IsOpen());
    EXPECT_EQ(Warnings().back(), "该视频无法继续提供知识。");
    EXPECT_EQ(Val("Cook"), cook + 8);
}

TEST_F(EntryTest, EachShowingOfTheSiteRewritesTheFirstStepsOfItsDraws) {
    gametest::PinnedVideoSite pin({{"vid_cook", 1}, {"vid_talk", 1}}, 10);
    for (auto* v : lifesim::BehaviourCatalog::ins->videos) {
        // Widens the lengths after the pin has been set up, so the 10 minutes given to it no
        // longer fix them and listings can differ in length as well as in their videos.
        v->minVideoLengthForBuildin = 7;
        v->maxVideoLengthForBuildin = 61;
    }
    auto& pc = Computer::Ensure(*engine_);
    pc.Open(ComputerType::初级电脑);
    std::set<std::string> listings;
    for (int showing = 0; showing < 8; ++showing) {
        SCOPED_TRACE(showing);
        Click("BehaviourCanvas/Computer/Desktop/sw_videos");
        Frames(1);
        std::string listing;
        for (auto& row : pc.videoWindow->Find("List")->Children()) {
            auto* v = row->GetComponent<BuildInVideo>();
            ASSERT_NE(v, nullptr);
            // Every row shows the length its data now has, and the costs follow it.
            const int L = v->data->time.front();
            EXPECT_EQ(v->TimeText->Text(), std::to_string(L) + "分");
            for (const auto& p : v->data->allP)
                if (p.propertyId == "Action") {
                    // The division cuts toward zero: 20 minutes give -3, 7 give -1.
                    EXPECT_EQ(p.values.front(), L / -6);
                }
            // Joins each row's id and length in order, so two showings count as equal just when
            // their rows match one by one.
            listing += v->data->ID + ":" + std::to_string(L) + " ";
        }
        listings.insert(listing);
        Click("BehaviourCanvas/Computer/Videos/Header/Back");
    }
    // At least two of the eight must differ. Asking for eight different ones would fail whenever
    // chance repeated a listing.
    EXPECT_GT(listings.size(), 1u) << "the same listing every showing";
}

TEST_F(EntryTest, TheVideoSiteDrawsItsDayByWeightAndLengthSetsTheFirstStep) {
    // Six draws a day by weight, a video may come twice; a weight of 0 never comes.
    gametest::PinnedVideoSite pin({{"vid_cook", 3}, {"vid_talk", 1}}, 10);
    auto& videos = lifesim::BehaviourCatalog::ins->videos;
    for (auto* v : videos)
        if (v->ID == "vid_talk") {
            v->minVideoLengthForBuildin = 7;
            v->maxVideoLengthForBuildin = 61;
        }
    std::map<std::string, int> seen;
    std::map<int, int> lengths;
    // 400 days of 6 draws make 2400, enough for the 3 to 1 weights to show: the share of 0.75 has
    // a standard deviation of about 0.009, well inside the 0.03 allowed.
    for (int day = 0; day < 400; ++day)
        for (auto* v : Computer::DrawVideos(videos, 6)) {
            ++seen[v->ID];
            if (v->ID != "vid_talk") continue;
            const int L = v->time.front();
            ++lengths[L];
            ASSERT_GE(L, 7);
            ASSERT_LE(L, 61);
            // Integer divisions toward zero: 61 costs 10 stamina, needs 10, tires by 6.
            for (const auto& p : v->allP) {
                if (p.propertyId == "Action") {
                    EXPECT_EQ(p.values.front(), L / -6);
                }
                if (p.propertyId == "Tire") {
                    // Short videos may not tire at all: 7 / 10 is 0, while the same 7 minutes
                    // still cost 1 stamina.
                    EXPECT_EQ(p.values.front(), L / 10);
                }
            }
            for (const auto& c : v->allC) {
                if (c.propertyId == "Action") {
                    EXPECT_EQ(c.values.front(), L / 6);
                }
            }
        }
    EXPECT_EQ(seen.size(), 2u);
    const double share =
        static_cast<double>(seen["vid_cook"]) / (seen["vid_cook"] + seen["vid_talk"]);
    EXPECT_NEAR(share, 0.75, 0.03);
    EXPECT_TRUE(lengths.contains(7) && lengths.contains(61));  // both bounds come
    EXPECT_EQ(Computer::DrawVideos(videos, 0).size(), 0u);
    // With all weights 0 the total is 0, and the draw has to return an empty list instead of
    // picking by it.
    for (auto* v : videos) v->rate = 0;
    EXPECT_TRUE(Computer::DrawVideos(videos, 6).empty());  // nothing to draw from
}

TEST_F(EntryTest, OnlyTheVideoConfirmedIsWatched) {
    gametest::PinnedVideoSite pin({{"vid_cook", 1}, {"vid_talk", 1}}, 20);
    auto& pc = Computer::Ensure(*engine_);
    pc.Open(ComputerType::初级电脑);
    Click("BehaviourCanvas/Computer/Desktop/sw_videos");
    auto video = [&](int i) {
        auto* w =
            engine_->FindWidget("BehaviourCanvas/Computer/Videos/List/Video" + std::to_string(i));
        return w ? w->gameObject().GetComponent<BuildInVideo>() : nullptr;
    };
    ASSERT_NE(video(0), nullptr);
    ASSERT_NE(video(1), nullptr);
    // The second is opened over the first, which is never confirmed.
    video(0)->OpenBehavior();
    Frames(1);
    video(1)->OpenBehavior();
    Frames(1);
    ASSERT_EQ(Panel().data, video(1)->data);
    ASSERT_TRUE(ConfirmByTap());
    // Confirmation has to act on the row opened last. Both rows could hold the same record, so the
    // watched flags on the rows are what tells them apart.
    EXPECT_FALSE(video(0)->ifWatched);
    EXPECT_TRUE(video(1)->ifWatched);
}

}  // namespace
}  // namespace behtest
