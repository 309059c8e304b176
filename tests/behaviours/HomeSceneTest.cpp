// The alley room played end to end: walking up to each object lights its tip, the bed's panel
// previews and applies a night's sleep, the TV tells its news, the broom cleans, and the console
// commands drive the same path a player takes.
#include "BehaviourTestSupport.h"
#include "behaviours/BehaviorGo.h"
#include "behaviours/Computer.h"
#include "behaviours/TV.h"
#include "core/GameServices.h"
#include "items/GamePropsController.h"

namespace behtest {
namespace {

using namespace lifesim;

TEST_F(HomeTest, SleepingInTheBedFromTipToResult) {
    Near("Bed");
    Tap("Bed");
    ASSERT_TRUE(Panel().IsOpen());
    EXPECT_EQ(Panel().data->ID, "beh_sleep");
    // Steps count from 0; step 3 is the eight-hour one, and the panel previews its end, 08:00 plus
    // 8 hours.
    Slide(Panel().scrollbar->Id(), 3);
    EXPECT_EQ(Panel().scrollValue, 3);
    EXPECT_EQ(Panel().TimeText->Text(), "时长：8时（16:00）");
    SetVal("Action", 50);
    SetVal("Tire", 200);
    // 12 less the bed's 24 would be -12, so the 0 checked at the end also shows that the value
    // stops at 0.
    SetVal("Sleep", 12);  // below its caution, so no sleepiness buff acts during the night
    Slide(Panel().scrollbar->Id(), 2);
    Slide(Panel().scrollbar->Id(), 3);  // the rows follow the new values
    ASSERT_TRUE(ConfirmByTap());
    EXPECT_EQ(GameTime::CalculateTimeReturnHourMinute(GameTime::AllMinute), "16:00");
    EXPECT_EQ(Val("Action"), 50 + 45);
    EXPECT_EQ(Val("Tire"), 200 - 150);
    // Eight hours in bed do not make you sleepier: only the bed's own −24 counts.
    EXPECT_EQ(Val("Sleep"), 0);
}

TEST_F(HomeTest, EveryObjectOfTheRoomOffersItsAction) {
    struct Case {
        const char* object;
        // Index of the button within the object's own tip, so Bed 1 is the nap and not the sleep.
        std::size_t button;
        const char* record;  // the panel's record, or "" for a screen of its own
    };
    const Case cases[] = {
        {"Bed", 0, "beh_sleep"},
        {"Bed", 1, "beh_nap"},
        {"Sofa", 0, "beh_rest_sofa"},
        {"Sofa", 1, "beh_read_book"},
        {"Shower", 0, "beh_shower"},
        {"Toilet", 0, "beh_toilet"},
        {"Window", 0, "beh_sing_practice"},
        {"Window", 1, "beh_hum_melody"},
        {"Rug", 0, "beh_pushup"},
        {"Rug", 1, "beh_meditate"},
        {"Wardrobe", 0, "beh_speech_mirror"},
        {"Broom", 0, "beh_clean_home"},
        {"Computer", 0, ""},
        {"TV", 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.object << " #" << c.button);
        Near(c.object);
        Tap(c.object, c.button);
        if (*c.record) {
            ASSERT_TRUE(Panel().IsOpen());
            EXPECT_EQ(Panel().data->ID, c.record);
            // Cancelled and not confirmed, so that no action is carried out between one case and
            // the next.
            Click("BehaviourCanvas/Behavior/Buttons/Cancel");
        } else if (std::string(c.object) == "Computer") {
            ASSERT_TRUE(Computer::ins->IsOpen());
            EXPECT_EQ(Computer::ins->GetComputerType(), ComputerType::初级电脑);
            Computer::ins->Close();
        } else {
            ASSERT_TRUE(BehaviourDialog::ins->IsOpen());
            BehaviourDialog::ins->StopAll();
        }
        Frames(20);
    }
}

TEST_F(HomeTest, TipsLightOnlyWhereNoWallStandsBetween) {
    // The toilet's area pokes out of the bathroom's doorway; just east of the partition's end the
    // avatar's body still touches it, with the partition between the avatar and the toilet.
    struct Case {
        const char* where;
        glm::vec3 feet;
        // The third row repeats the first one's position after the tip has been lit, so it checks
        // that the light goes out again and not merely that it starts out.
        bool lit;
    };
    const Case cases[] = {
        {"behind the partition's end", {-0.97f, 0, 1.06f}, false},
        {"in the doorway, facing the toilet", {-1.6f, 0, 0.95f}, true},
        {"back behind the partition", {-0.97f, 0, 1.06f}, false},
    };
    engine::GameObject* avatar = engine_->FindByName("Player");
    ASSERT_NE(avatar, nullptr);
    auto& toilet = *engine_->FindByName("Toilet")->GetComponent<GOWithTip>();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.where);
        avatar->SetWorldPosition(c.feet);
        Frames(3);
        // The body stands where it was put (nothing pushed it) and touches the toilet's area.
        EXPECT_LT(glm::length(avatar->WorldPosition() - c.feet), 0.02f);
        // 1 in all three places: contact with the area does not change, so the difference in
        // Usable comes from the partition alone. Being counted is needed for a usable tip but does
        // not suffice.
        EXPECT_EQ(toilet.triggerCol, 1);
        EXPECT_EQ(toilet.Usable(), c.lit);
    }
}

TEST_F(HomeTest, TheTvMenuFollowsTheChannelHours) {
    Near("TV");
    auto* tv = engine_->FindByName("TV")->GetComponent<TV>();
    struct Case {
        int hour;
        // Two of the hours sit on the edges of the windows. At 10 the game channel of 10 to 24 is
        // already open, while at 15 the finance channel of 9 to 15 is already shut: the opening
        // hour counts as inside and the closing hour does not.
        bool game, finance, house;
    };
    // Day 1 is a Monday.
    const Case cases[] = {{8, false, false, false},
                          {10, true, true, false},
                          {15, true, false, false},
                          {20, true, false, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.hour);
        ClockTo(c.hour, 0);
        tv->Open();
        auto* runner = BehaviourDialog::ins->Runner();
        ASSERT_TRUE(runner && runner->MenuOpen());
        const auto& opts = runner->Options();
        // Three channels and, last, the switch-off entry. The channels stay listed when they are
        // off the air and are merely disabled, so an option's index does not move with the hour.
        ASSERT_EQ(opts.size(), 4u);
        EXPECT_EQ(opts[0].text, "游戏频道 10:00~24:00");
        EXPECT_EQ(opts[1].text, "证券频道 9:00~15:00");
        EXPECT_EQ(opts[2].text, "房产频道 19:00~21:00");
        EXPECT_EQ(opts[0].enabled, c.game);
        EXPECT_EQ(opts[1].enabled, c.finance);
        EXPECT_EQ(opts[2].enabled, c.house);
        // Enabled at each hour tried, which keeps a way out of the menu when no channel is on, as
        // at 8.
        EXPECT_TRUE(opts[3].enabled);
        Click("BehaviourCanvas/Dialog/Options/Option3");  // switch it off
        EXPECT_FALSE(BehaviourDialog::ins->IsOpen());
    }
    // A weekend morning shows the finance recap hours.
    ClockTo(8, 0);
    // Whole days of 1440 minutes keep the time at 8:00, so the changed hours in the finance entry
    // come from the weekday alone.
    Clock().SetTime(1440 * 4);  // four days on: the weekend
    tv->Open();
    EXPECT_EQ(BehaviourDialog::ins->Runner()->Options()[1].text, "证券频道 10:00~12:00");
    BehaviourDialog::ins->StopAll();
}

TEST_F(HomeTest, ChoosingTheGameChannelSpeaksItsNews) {
    // 11 lies within the game channel's 10 to 24; at 8, say, its option would be disabled.
    ClockTo(11, 0);
    Near("TV");
    Tap("TV");
    Click("BehaviourCanvas/Dialog/Options/Option0");
    ASSERT_TRUE(BehaviourDialog::ins->IsOpen());
    const std::string said = BehaviourDialog::ins->say->Text();
    const auto& so = BehaviourCatalog::ins->tv;
    // A search by rfind from position 0 can match just at the start, so a result of 0 means that
    // the text begins with the intro. What follows has to equal one whole entry of the list, since
    // std::find compares complete strings.
    ASSERT_EQ(said.rfind(so.gameInitialNewsStr, 0), 0u) << said;
    const std::string entry = said.substr(so.gameInitialNewsStr.size());
    EXPECT_NE(std::find(so.GameNewsStr.begin(), so.GameNewsStr.end(), entry), so.GameNewsStr.end());
    Click("BehaviourCanvas/Dialog/Next");
    EXPECT_FALSE(BehaviourDialog::ins->IsOpen());
}

// Markets the later milestones provide, reduced to what the TV reads.
struct OneStock : StockNewsSource {
    bool up = true;
    int StockCount() const override { return 1; }
    std::string StockName(int) const override { return "梧桐电子"; }
    bool NextAboveCurrent(int) const override { return up; }
};
struct Houses : HouseNewsSource {
    double change = 0.02;
    double NextChange() const override { return change; }
};

// Sets the rates to 1 or 0, so chance plays no part in which list is used. At 1 the news must
// follow the market's next move; at 0 it must come from the default list. Which entry of a list is
// spoken stays open, so the checks ask for membership.
TEST_F(HomeTest, FinanceAndHouseNewsTellTheTruthAtTheirRate) {
    auto* tv = engine_->FindByName("TV")->GetComponent<TV>();
    TVShowSO so = BehaviourCatalog::ins->tv;  // a copy whose rates the test sets
    // The TV reads the sheet through this pointer, so later changes to the rates in so take effect
    // without setting it again.
    tv->tVShowSO = &so;
    auto in = [](const std::vector<std::string>& list, const std::string& s) {
        return std::find(list.begin(), list.end(), s) != list.end();
    };
    lifesim::GameServices::Current().stockMarket = nullptr;
    EXPECT_EQ(tv->FinanceNews(), so.noMarketStr);  // no market
    EXPECT_EQ(tv->HouseNews(), so.noMarketStr);

    OneStock stock;
    Houses houses;
    lifesim::GameServices::Current().stockMarket = &stock;
    lifesim::GameServices::Current().houseMarket = &houses;
    // OneStock has a single company, so the opening is the same each time: the intro and the
    // coloured name. The remainder is the news entry.
    const std::string head = so.financeInitialNewsStr + "<color=#E0A030>梧桐电子</color>";
    struct Case {
        float rate;
        bool up;
        const std::vector<std::string>* list;
    };
    const Case finance[] = {{1.0f, true, &so.CompanyGoodNewsStr},
                            {1.0f, false, &so.CompanyBadNewsStr},
                            {0.0f, true, &so.CompanyDefaultNewsStr}};
    for (const Case& c : finance) {
        SCOPED_TRACE(testing::Message() << c.rate << " " << c.up);
        so.FinanceCorrectNewsRate = c.rate;
        stock.up = c.up;
        std::string news = tv->FinanceNews();
        ASSERT_EQ(news.rfind(head, 0), 0u) << news;
        EXPECT_TRUE(in(*c.list, news.substr(head.size()))) << news;
    }
    struct HouseCase {
        float rate;
        double change;
        const std::vector<std::string>* list;
    };
    const HouseCase house[] = {{1.0f, 0.02, &so.HouseGoodNewsStr},
                               {1.0f, -0.01, &so.HouseBadNewsStr},
                               {1.0f, 0.0, &so.HouseBadNewsStr},  // no rise counts as bad news
                               {0.0f, 0.02, &so.HouseDefaultNewsStr}};
    for (const HouseCase& c : house) {
        SCOPED_TRACE(testing::Message() << c.rate << " " << c.change);
        so.HouseCorrectNewsRate = c.rate;
        houses.change = c.change;
        std::string news = tv->HouseNews();
        ASSERT_EQ(news.rfind(so.HouseInitialNewsStr, 0), 0u) << news;
        EXPECT_TRUE(in(*c.list, news.substr(so.HouseInitialNewsStr.size()))) << news;
    }
    // Both sources are locals of this test, so the services must let go of them before it returns.
    lifesim::GameServices::Current().stockMarket = nullptr;
    lifesim::GameServices::Current().houseMarket = nullptr;
}

TEST_F(HomeTest, TheBroomShowsTheRoomsGainAndCleansByTheChosenStep) {
    Near("Broom");
    Tap("Broom");
    ASSERT_TRUE(Panel().IsOpen());
    // The extra line belongs to the chosen step: +10 at the first, +70 at step 4. It has to be
    // read again after sliding.
    auto extra = Panel().Rows(Panel().extraContent);
    ASSERT_EQ(extra.size(), 1u);
    EXPECT_EQ(extra[0].name, "房间干净度");
    EXPECT_EQ(extra[0].text, "+10");
    Slide(Panel().scrollbar->Id(), 4);
    EXPECT_EQ(Panel().Rows(Panel().extraContent)[0].text, "+70");

    std::vector<int> cleaned;
    // The hook gets the index of the step, 2, and not the gain that the line shows for it.
    lifesim::GameServices::Current().cleanCurrentRoom = [&](int step) { cleaned.push_back(step); };
    Slide(Panel().scrollbar->Id(), 2);
    ASSERT_TRUE(ConfirmByTap());
    EXPECT_EQ(cleaned, std::vector<int>{2});

    // Once houses exist the line shows the current home's own gains.
    lifesim::GameServices::Current().currentRoomCleanValue = [] {
        // One gain per step, indexed from 0. The newly opened panel stands on step 0 and so shows
        // the 8.
        return std::vector<int>{8, 16, 28, 40, 56};
    };
    auto* rb = engine_->FindByName("Broom")->GetComponent<RoomBehavior>();
    // Has the broom take its gains again; the earlier +10 to +70 were in place before the hook was
    // set.
    rb->SetExtra();
    Frames(20);
    Tap("Broom");
    EXPECT_EQ(Panel().Rows(Panel().extraContent)[0].text, "+8");
    lifesim::GameServices::Current().cleanCurrentRoom = nullptr;
    lifesim::GameServices::Current().currentRoomCleanValue = nullptr;
}

TEST_F(HomeTest, ABathPackInTheBagMakesTheShowerRicherAndIsUsedUp) {
    const auto* pack = GamePropsController::FindPropData("goods_bathpack");
    ASSERT_NE(pack, nullptr);
    auto packs = [pack] {
        int n = 0;
        for (const auto& p : GamePropsController::FindProps(pack->ID, "Bag"))
            n += p->saveData->count;
        return n;
    };
    GamePropsController::AddItem(pack, 1, GamePropsController::defaultPlayerBag.get());
    // The bag may hold packs from the start, so the count is read and not assumed. The loop then
    // runs once per pack and once more without: with 1 carried it goes left = 1, the richer
    // shower, then left = 0, the plain one.
    const int carried = packs();
    ASSERT_GE(carried, 1);
    for (int left = carried; left >= 0; --left) {
        SCOPED_TRACE(testing::Message() << left << " packs in the bag");
        Near("Shower");
        Tap("Shower");
        ASSERT_TRUE(Panel().IsOpen());
        const bool rich = left > 0;
        EXPECT_EQ(Panel().data->ID, rich ? "beh_shower_bathpack" : "beh_shower");
        // Starting from 0 makes the value after the shower equal its gain, 70 with a pack and 45
        // without.
        SetVal("Clean", 0);
        Slide(Panel().scrollbar->Id(), 0);  // the rows follow the new value
        ASSERT_TRUE(ConfirmByTap());
        EXPECT_EQ(Val("Clean"), rich ? 70 : 45);
        EXPECT_EQ(packs(), rich ? left - 1 : 0);
        Frames(20);
    }
    // Cancelling the richer shower keeps the pack.
    GamePropsController::AddItem(pack, 1, GamePropsController::defaultPlayerBag.get());
    Near("Shower");
    Tap("Shower");
    Click("BehaviourCanvas/Behavior/Buttons/Cancel");
    EXPECT_EQ(packs(), 1);

    // A pack gone from the bag while the panel was open: confirming closes it, nothing applied.
    Frames(20);
    Tap("Shower");
    ASSERT_EQ(Panel().data->ID, "beh_shower_bathpack");
    // SetCount takes a change and not a total, so minus the stack's own count empties it.
    for (const auto& p : GamePropsController::FindProps(pack->ID, "Bag")) p->SetCount(-p->Count());
    // The true from ConfirmByTap tells that the panel closed and not that the action took place.
    // These values, read beforehand, show that it did not.
    const int clean = Val("Clean");
    const int minute = lifesim::GameTime::AllMinute;
    const auto warnings = Warnings().size();
    EXPECT_TRUE(ConfirmByTap());  // closed
    EXPECT_EQ(Val("Clean"), clean);
    EXPECT_EQ(lifesim::GameTime::AllMinute, minute);
    EXPECT_EQ(Warnings().size(), warnings);
}

TEST_F(HomeTest, ConsoleCommandsPlayTheRoom) {
    auto near = Console("near Shower");
    EXPECT_EQ(near["near"], "Shower");
    auto tap = Console("tap Shower");
    EXPECT_EQ(tap["text"], "洗个热水澡");
    auto panel = Console("behaviour");
    EXPECT_EQ(panel["open"], true);
    EXPECT_EQ(panel["ID"], "beh_shower");
    EXPECT_EQ(panel["name"], "洗个热水澡");
    EXPECT_EQ(panel["time"], "时长：20分（08:20）");
    EXPECT_EQ(panel["hours"], "无时间限制");
    ASSERT_EQ(panel["properties"].size(), 3u);
    EXPECT_EQ(panel["properties"][0]["text"], "+45\n<color=#BABABA><size=11>(100)</size></color>");
    EXPECT_EQ(panel["properties"][0]["class"], "good");
    EXPECT_EQ(panel["ills"][0]["name"], "皮肤病");

    EXPECT_FALSE(game_->Console().Run("step 2").error.empty());  // a single duration has one step
    auto done = Console("confirm");
    EXPECT_EQ(done["confirmed"], true);
    // The clock after confirming equals the end the panel had previewed, 08:00 plus 20 minutes.
    EXPECT_EQ(done["clock"], "08:20");
    EXPECT_EQ(Console("behaviour")["open"], false);

    Console("near Bed");
    Console("tap Bed 1");
    auto step = Console("step 4");
    EXPECT_EQ(step["ID"], "beh_nap");
    EXPECT_EQ(step["step"], 4);
    // Counts from the time the shower ended: 08:20 plus 120 minutes is 10:20.
    EXPECT_EQ(step["time"], "时长：120分（10:20）");

    Console("near Toilet");
    EXPECT_FALSE(
        game_->Console().Run("tap Bed").error.empty());  // the bed's tip is faded from here
    // 0 is below the 20 the toilet asks for, so the panel opens but the confirmation is refused
    // with the reason; the conditions read afterwards mark it as bad.
    SetVal("Shit", 0);
    Console("tap Toilet");
    auto refused = Console("confirm");
    EXPECT_EQ(refused["confirmed"], false);
    EXPECT_EQ(refused["warning"], "需要便意≥20\n当前值：0");
    EXPECT_EQ(Console("behaviour")["conditions"][0]["class"], "bad");
}

}  // namespace
}  // namespace behtest
