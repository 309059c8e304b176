// The homes as a player meets them: rent collected and unpaid rent evicting, the market drift and
// its trend periods, the house panel at the doors and the real-estate app in and out of its
// hours, the room's cleanliness, comfort and cleaning, paint kept across a reload, the bins, and
// damaged saves and authored records refused or survived.
#include "core/GameTime.h"
#include "core/PropertyController.h"
#include "engine/Random.h"
#include "housing/HouseCanvas.h"
#include "housing/HouseController.h"
#include "housing/HouseData.h"
#include "housing/Rubbish.h"
#include "items/GamePropsController.h"
#include "phone/PhoneCanvas.h"
#include "scenes/SceneController.h"
#include "scenes/TheScene.h"
#include "support/GameTestSupport.h"
#include "ui/WarningController.h"
#include "world/PlayerAvatar.h"

namespace gametest {
namespace {

using lifesim::House;
using lifesim::HouseCanvas;
using lifesim::HouseController;
using lifesim::HouseControllerSo;
using lifesim::HouseStatus;
using lifesim::LianjiaCanvas;
using lifesim::MyRoom;
using lifesim::PropertyController;
using lifesim::WallPaintPanel;

// Starts in the street scene, outside any room. The tests set up a situation by writing to the
// live House objects, move the clock with Advance or Day, and then read back money, status and the
// last warning.
class HousingTest : public GameFixture {
protected:
    HousingTest() : GameFixture("housing") { scene_ = "Village1"; }

    // The lookup result is dereferenced unchecked, so a misspelt field name crashes the test
    // instead of failing an expectation.
    lifesim::Property& P(const char* field) {
        return *PropertyController::GetPropertyByField(field);
    }
    int Money() { return P("Money").finalValue; }
    // SetBasicValue takes a change, not a target, so the difference is passed: going from 1000 to
    // 700 sends -300.
    void SetMoney(int v) { P("Money").SetBasicValue(v - Money()); }
    void Set(const char* field, int v) { P(field).SetBasicValue(v - P(field).finalValue); }
    // Moves time through the game clock, so the hourly and daily work runs with it. Assigning
    // GameTime::AllMinute, as the rent test does, skips that work.
    static void Advance(int minutes) { lifesim::GameTime::TimeForTheGame->SetTime(minutes); }
    // One daily tick.
    static void Day() { Advance(1440); }
    HouseController& C() { return *HouseController::ins; }
    House& H(const char* id) { return *C().GetHouseByID(id); }
    // Gives the controller a private copy of the rules on first use and the same copy afterwards.
    // Writing to HouseControllerSo::ins instead would carry a test's changes over into later ones.
    // The copy belongs to the fixture, so the controller's pointer holds for the whole test body.
    HouseControllerSo& OwnRules() {
        if (!own_) {
            own_ = std::make_unique<HouseControllerSo>(*HouseControllerSo::ins);
            C().houseControllerSo = own_.get();
        }
        return *own_;
    }
    // Loads the scene directly rather than through a door. A failed ASSERT here leaves this helper
    // but not the calling test, which then goes on without a room.
    void Enter(const char* scene) {
        ASSERT_TRUE(engine_->scenes().Load(scene));
        Frames(2);
        ASSERT_NE(MyRoom::ins, nullptr);
    }
    // Fails the test on a console error, but not on a refusal, which comes back inside the answer
    // under "refused". A test that expects an error calls Console().Run itself.
    engine::Json Run(const std::string& line) {
        auto r = game_->Console().Run(line);
        EXPECT_TRUE(r.error.empty()) << line << ": " << r.error;
        return r.answer.value_or(engine::Json());
    }
    // The newest warning is at the back of the list; with no warnings the result is an empty
    // string.
    std::string LastText() {
        auto recent = lifesim::WarningController::Recent();
        return recent.empty() ? std::string() : recent.back().text;
    }
    void OpenAtDoor(const char* door) {
        engine::GameObject* d = engine_->FindByName(door);
        ASSERT_NE(d, nullptr) << door;
        // Triggers the door's own interaction, so the panel is opened for the house behind that
        // door just as in play.
        d->GetComponent<lifesim::ChangeScene>()->OnTip();
        Frames(1);
        ASSERT_TRUE(HouseCanvas::ins->IsOpen());
    }
    // Asks for the state in the hierarchy, so a button also counts as hidden when one of its
    // parents is switched off.
    static bool Shown(engine::Button* b) { return b->gameObject().ActiveInHierarchy(); }

    std::unique_ptr<HouseControllerSo> own_;
};

TEST_F(HousingTest, RentFallsDueTheDailyTickAfterItsTimeAndCountsFromThePayment) {
    SetMoney(100000);
    // The alley room starts rented with its first rent at the first daily tick.
    Day();
    EXPECT_EQ(Money(), 100000 - 300);
    EXPECT_EQ(LastText(), "已自动缴付城中村单间的300租金。");
    // 43200 minutes are 30 days of 1440, counted from the minute of this first payment.
    const int firstDue = lifesim::GameTime::AllMinute + 43200;
    EXPECT_EQ(H("Home_Small").PayRentTime, firstDue);
    // Each daily tick collects only once the due time has passed, and the next one counts 30
    // days from that collection: day 30 and day 60 of the table.
    struct Case {
        int now;
        bool paid;
        int dueAfter;
    } cases[] = {{firstDue - 1, false, firstDue},
                 {firstDue, false, firstDue},
                 {firstDue + 1440, true, firstDue + 1440 + 43200},
                 {firstDue + 1440 + 43200, false, firstDue + 1440 + 43200},
                 {firstDue + 2 * 1440 + 43200, true, firstDue + 2 * 1440 + 2 * 43200}};
    // The rows build on one another, since each starts from the due time the previous one left. A
    // rent due exactly now is not yet taken. Paid a day late, at firstDue + 1440, the next falls
    // 43200 after that payment, not after the missed date.
    for (const Case& c : cases) {
        const int before = Money();
        // Sets the minute without running any tick, so the call to PayRent below is the one thing
        // that can collect rent.
        lifesim::GameTime::AllMinute = c.now;
        C().PayRent();
        EXPECT_EQ(Money(), c.paid ? before - 300 : before) << c.now;
        EXPECT_EQ(H("Home_Small").PayRentTime, c.dueAfter) << c.now;
    }
}

TEST_F(HousingTest, UnpaidRentEvictsAfterEarlierHousesArePaidAndOnlyFromItsOwnRoom) {
    H("Home_OldHouse").Status = HouseStatus::已租房;
    // A due time of 0 has long passed, so the next daily tick asks for this rent.
    H("Home_OldHouse").PayRentTime = 0;
    // 300 for the alley room leaves 700, short of the yard house's 900.
    SetMoney(1000);
    Enter("Home_Small");
    Day();
    // The alley room's 300 is taken first, and the remaining 700 do not cover 900. In the other
    // order the yard house would be paid and the alley room lost, so this also fixes the order of
    // collection.
    EXPECT_EQ(Money(), 700);
    EXPECT_EQ(H("Home_Small").Status, HouseStatus::已租房);
    EXPECT_EQ(H("Home_OldHouse").Status, HouseStatus::空房);
    EXPECT_EQ(LastText(),
              "老街小院已到期，由于不够租金：900，所以踢出该住房，家具被抵押在租房中。");
    // Gives a scene change time to begin, so that staying in the room is not simply a matter of
    // checking too early.
    Frames(3);
    EXPECT_EQ(engine_->scenes().CurrentName(), "Home_Small");  // another house's room stays

    // In the evicted house's own room the avatar is sent out.
    H("Home_OldHouse").Status = HouseStatus::已租房;
    H("Home_OldHouse").PayRentTime = 0;
    // Moves the alley room's rent well past the coming tick, so that the 10 left in the purse are
    // tested against the yard house alone.
    H("Home_Small").PayRentTime = lifesim::GameTime::AllMinute + 100000;
    Enter("Home_OldHouse");
    SetMoney(10);
    Day();
    EXPECT_EQ(H("Home_OldHouse").Status, HouseStatus::空房);
    EXPECT_EQ(Money(), 10);  // no rent taken, no debt
    // Being sent out may still be under way or already finished at this point; either counts.
    EXPECT_TRUE(lifesim::MySceneLoader::Busy() ||
                engine_->scenes().CurrentName() != "Home_OldHouse");
}

TEST_F(HousingTest, PricesDriftForEveryBuyableHouseAndTheTrendIsRedrawnAtThePeriodsEnd) {
    auto& rules = OwnRules();
    // Equal bounds make a day's change the period's mean exactly.
    rules.smallValFloatingArea = {0.01f, 0.01f};
    C().hs.NextValFloat = 0.12f;
    // Two days left: the first tick counts down to 1 and keeps the trend, the second ends the
    // period.
    C().hs.restFloatDay = 2;
    H("Home_Apartment").Status = HouseStatus::已购买;
    H("Home_Riverside").Status = HouseStatus::已租房;
    // A due time far beyond the minutes this test reaches, which keeps the alley room's rent and a
    // possible eviction out of the picture.
    H("Home_Small").PayRentTime = 1 << 30;
    Day();
    struct Case {
        const char* id;
        int price;
    } cases[] = {{"Home_Small", 0},           // never buyable: no price moves
                 {"Home_OldHouse", 52520},    // 52000 × 1.01
                 {"Home_Apartment", 88880},   // owned houses move too
                 {"Home_Riverside", 323200},  // and rented ones
                 {"Home_Villa", 1616000}};
    for (const Case& c : cases) EXPECT_EQ(H(c.id).buyPrice, c.price) << c.id;
    EXPECT_EQ(C().hs.restFloatDay, 1);
    EXPECT_FLOAT_EQ(C().hs.NextValFloat, 0.12f);
    Day();
    // At the period's end the counter goes back to its full length and a new trend is drawn, so
    // its value can be checked by range and rounding alone.
    EXPECT_EQ(C().hs.restFloatDay, rules.bigFloatTime);
    const float t = C().hs.NextValFloat;
    EXPECT_GE(t, rules.nextValFloatingArea[0]);
    EXPECT_LE(t, rules.nextValFloatingArea[1]);
    // A number with three decimals becomes whole when multiplied by 1000; the tolerance allows for
    // float rounding.
    EXPECT_NEAR(t * 1000.0f, std::round(t * 1000.0f), 1e-3);  // three decimals
    // The TV's house channel reads this trend.
    ASSERT_NE(lifesim::GameServices::Current().houseMarket, nullptr);
    EXPECT_DOUBLE_EQ(lifesim::GameServices::Current().houseMarket->NextChange(), t);
}

TEST_F(HousingTest, TheDoorPanelShowsTheButtonsOfTheStatusAndActsOnTheLiveStatus) {
    OpenAtDoor("Door_OldHouse");
    HouseCanvas& p = *HouseCanvas::ins;
    struct Case {
        HouseStatus status;
        bool rent, buy, enter, outRent, sell;
    } cases[] = {{HouseStatus::空房, true, true, false, false, false},
                 {HouseStatus::已租房, false, false, true, true, false},
                 {HouseStatus::已购买, false, false, true, false, true}};
    for (const Case& c : cases) {
        // The status is written straight into the house, past the panel, so the panel has to be
        // refreshed before its buttons are read.
        H("Home_OldHouse").Status = c.status;
        p.Refresh();
        EXPECT_EQ(Shown(p.rentBtn), c.rent);
        EXPECT_EQ(Shown(p.buyBtn), c.buy);
        EXPECT_EQ(Shown(p.enterBtn), c.enter);
        EXPECT_EQ(Shown(p.outRentBtn), c.outRent);
        EXPECT_EQ(Shown(p.sellBtn), c.sell);
        EXPECT_EQ(p.status->Text(), lifesim::HouseStatusName(c.status));
    }
    H("Home_OldHouse").Status = HouseStatus::空房;
    p.Refresh();
    EXPECT_EQ(p.rent->Text(), "900/月");

    // Short of the price: the property check's warning, nothing changes.
    SetMoney(51999);
    Click(p.buyBtn->Id());
    EXPECT_EQ(H("Home_OldHouse").Status, HouseStatus::空房);
    EXPECT_EQ(Money(), 51999);
    SetMoney(60000);
    Click(p.buyBtn->Id());
    EXPECT_EQ(H("Home_OldHouse").Status, HouseStatus::已购买);
    // The price paid is kept apart from buyPrice, which goes on drifting with the market.
    EXPECT_EQ(H("Home_OldHouse").buyPrice_history, 52000);
    EXPECT_EQ(Money(), 8000);
    EXPECT_EQ(LastText(), "已成功购买：老街小院");

    // Sold elsewhere while this panel still shows it owned: the second sale does nothing.
    H("Home_OldHouse").buyPrice = 50000;
    // Changes the house behind the panel's back and pays nothing out, and the panel is
    // deliberately not refreshed. Its sell button is therefore still there to click, and the money
    // must stay at 8000 after both sales.
    H("Home_OldHouse").Sell();
    Click(p.sellBtn->Id());
    EXPECT_EQ(Money(), 8000);
    EXPECT_TRUE(Shown(p.rentBtn));  // refreshed to the live status

    // Renting: one rent now, the next in 30 days; giving up refunds nothing.
    const int now = lifesim::GameTime::AllMinute;
    Click(p.rentBtn->Id());
    // 8000 less the first rent of 900. Giving the house up later leaves this amount as it is.
    EXPECT_EQ(Money(), 7100);
    EXPECT_EQ(H("Home_OldHouse").PayRentTime, now + 43200);
    EXPECT_EQ(LastText(), "已支付租金！30天后将再次自动扣取租金！");
    EXPECT_EQ(p.nextRent->Text(), lifesim::GameTime::CalculateTimeReturnDateFormat(now + 43200));
    Click(p.outRentBtn->Id());
    EXPECT_EQ(H("Home_OldHouse").Status, HouseStatus::空房);
    EXPECT_EQ(Money(), 7100);
    EXPECT_EQ(LastText(), "已退租！");
}

TEST_F(HousingTest, SellingGivesTheCurrentPriceAndEnteringGoesThroughTheDoor) {
    SetMoney(100000);
    auto bought = Run("house.buy Home_Apartment");
    EXPECT_EQ(bought["status"], "已购买");
    // 100000 less the apartment's 88000.
    EXPECT_EQ(bought["money"], 12000);
    H("Home_Apartment").buyPrice = 70000;  // the market fell
    auto sold = Run("house.sell Home_Apartment");
    // 12000 plus the current price of 70000; the 88000 once paid plays no part in the sale.
    EXPECT_EQ(sold["money"], 82000);
    EXPECT_EQ(sold["message"], "已售出！");
    EXPECT_EQ(H("Home_Apartment").buyPrice_history, 88000);  // kept until bought again
    // A vacant house has no way in.
    auto r = game_->Console().Run("house.giveup Home_Apartment");
    // After the sale the house is vacant, and giving it up is answered with an error, not a
    // refusal. That is why this goes to the console directly: Run would fail the test on it.
    EXPECT_NE(r.error.find("offers no 退租"), std::string::npos);

    // The door of a home that is not the player's opens the panel but leads nowhere.
    auto shut = Run("goto Door_OldHouse");
    // The command itself is valid, so the closed door is reported in the answer and the scene must
    // not change.
    EXPECT_TRUE(shut.contains("refused")) << shut.dump();
    EXPECT_EQ(engine_->scenes().CurrentName(), "Village1");
    Run("house.rent Home_Apartment");
    auto in = Run("goto Door_Apartment");
    EXPECT_EQ(in["scene"], "Home_Apartment");
    EXPECT_FALSE(HouseCanvas::ins->IsOpen());  // hidden when the scene was left
}

TEST_F(HousingTest, TheAppOpensOnlyInItsHoursAndListsTheBuyableHouses) {
    // A new game starts on a Monday at 8:00, before the agency opens.
    lifesim::PhoneCanvas::OpenApp("lianjia");
    // Opening the app before hours still leaves a warning, which the next check relies on.
    EXPECT_FALSE(LianjiaCanvas::ins->IsOpen());
    EXPECT_FALSE(LastText().empty());  // the hours say why
    Advance(120);                      // 10:00
    lifesim::PhoneCanvas::OpenApp("lianjia");
    ASSERT_TRUE(LianjiaCanvas::ins->IsOpen());
    Frames(2);
    LianjiaCanvas& a = *LianjiaCanvas::ins;
    ASSERT_EQ(a.rows.size(), 4u);  // the alley room cannot be bought
    EXPECT_EQ(a.purchasePrice->Text(), "0");
    EXPECT_FALSE(a.buyBtn->Interactable());
    EXPECT_FALSE(a.soldBtn->Interactable());
    // Rented by the player, so the house can neither be bought nor sold in the app, as the second
    // row expects.
    H("Home_Riverside").Status = HouseStatus::已租房;
    struct Case {
        int row;
        const char *purchase, *current;
        bool buy, sell;
    } cases[] = {{0, "0", "52000", true, false}, {2, "0", "320000", false, false}};
    // Nothing has been bought yet, so both rows show a purchase price of 0 beside the current one.
    for (const Case& c : cases) {
        Click(a.rows[static_cast<std::size_t>(c.row)].toggle->Id());
        EXPECT_EQ(a.purchasePrice->Text(), c.purchase);
        EXPECT_EQ(a.currentPrice->Text(), c.current);
        EXPECT_EQ(a.buyBtn->Interactable(), c.buy);
        EXPECT_EQ(a.soldBtn->Interactable(), c.sell);
    }
    SetMoney(60000);
    Click(a.rows[0].toggle->Id());
    Click(a.buyBtn->Id());
    EXPECT_EQ(H("Home_OldHouse").Status, HouseStatus::已购买);
    // Raises the market price after the purchase, to show that the app keeps the 52000 paid and
    // the 61000 offered apart.
    H("Home_OldHouse").buyPrice = 61000;
    a.Refresh();
    EXPECT_EQ(a.purchasePrice->Text(), "52000");
    EXPECT_EQ(a.currentPrice->Text(), "61000");
    EXPECT_TRUE(a.soldBtn->Interactable());
    Click(a.soldBtn->Id());
    // 60000 - 52000 leaves 8000, and the sale adds the current 61000.
    EXPECT_EQ(Money(), 69000);
    EXPECT_EQ(a.rows[0].toggle->Text(), "老街小院 · 空房");
    // Closed on Sunday.
    a.Close();
    // Six days after Monday 10:00 it is Sunday 10:00. The hour is one at which the app opened
    // before, so the weekday alone can be the reason for the refusal. The panel was closed first,
    // so a leftover open panel cannot blur the result.
    Advance(6 * 1440);
    EXPECT_FALSE(LianjiaCanvas::Open());
}

TEST_F(HousingTest, TheAgencysCounterOpensTheSamePanelInTheSameHours) {
    Advance(120);  // Monday 10:00
    ASSERT_TRUE(engine_->scenes().Load("RealEstate"));
    Frames(2);
    engine::GameObject* desk = engine_->FindByName("ReceptionDesk");
    ASSERT_NE(desk, nullptr);
    auto* counter = desk->GetComponent<lifesim::LianjiaCounter>();
    ASSERT_NE(counter, nullptr);
    EXPECT_EQ(counter->TipText(), "查看房源");
    // Goes through the counter's interaction, which has to reach the same canvas instance as the
    // phone app.
    counter->OnTip();
    EXPECT_TRUE(LianjiaCanvas::ins->IsOpen());
    // Closed by hand, so that the check at 19:00 shows what the second OnTip did and not what the
    // first left open.
    LianjiaCanvas::ins->Close();
    Advance(9 * 60);  // 19:00
    counter->OnTip();
    EXPECT_FALSE(LianjiaCanvas::ins->IsOpen());
}

TEST_F(HousingTest, TheRoomDirtiesOnlyWhileInsideAndTheCharacterFollowsIt) {
    H("Home_Small").PayRentTime = 1 << 30;
    // What three hours do to the character anywhere, to tell the room's part from it.
    Set("Clean", 50);
    Advance(180);
    // Clean also changes without a room. This is that change over three hours, subtracted later to
    // leave the room's share.
    const int outside = P("Clean").finalValue - 50;
    EXPECT_EQ(H("Home_Small").cleanValue, 60);  // outside: the room stays as it is
    Enter("Home_Small");
    struct Case {
        int clean, hours, cleanAfter, bonusSum;
    } cases[] = {
        {1, 3, -2, -6},   // 0 → -2, -1 → -2.04, -2 → -2.08: truncated, recomputed each point
        {100, 1, 99, 0},  // 99 lies between 60 (0) and 100 (+1): truncated to 0
        {-49, 1, -50, -4},  // the curve follows below 0
    };
    for (const Case& c : cases) {
        H("Home_Small").cleanValue = c.clean;
        // cleanValue was written directly, so the bonus derived from it has to be recomputed
        // before time moves; otherwise the first hour could still use the bonus of the previous
        // row.
        H("Home_Small").RefreshCleanBonus();
        Set("Clean", 50);
        Advance(60 * c.hours);
        EXPECT_EQ(H("Home_Small").cleanValue, c.cleanAfter) << c.clean;
        // outside covers three hours, so it is scaled to the row's hours, multiplying before
        // dividing to lose less to whole numbers.
        EXPECT_EQ(P("Clean").finalValue - 50, c.bonusSum + outside * c.hours / 3) << c.clean;
    }
    // At 100 cleaning stays at 100; an hour inside then brings it to 99.
    H("Home_Small").cleanValue = 95;
    // Step 2 of this house's row gains 35, so 95 would come to 130 without the cap at 100.
    lifesim::GameServices::Current().cleanCurrentRoom(2);
    EXPECT_EQ(H("Home_Small").cleanValue, 100);
    Advance(60);
    EXPECT_EQ(H("Home_Small").cleanValue, 99);
}

TEST_F(HousingTest, CleaningGainsFollowTheRepeatChoiceOfTheHouse) {
    Enter("Home_Small");
    auto row = lifesim::GameServices::Current().currentRoomCleanValue();
    ASSERT_TRUE(row.has_value());
    EXPECT_EQ(*row, (std::vector<int>{10, 20, 35, 50, 70}));
    struct Case {
        // Steps 5 and -1 lie just outside the five entries and must gain nothing, rather than read
        // past the row.
        int step, gain;
    } cases[] = {{0, 10}, {1, 20}, {4, 70}, {5, 0}, {-1, 0}};
    for (const Case& c : cases) {
        // Starting from 0 makes the value afterwards equal to the gain, well clear of the cap.
        H("Home_Small").cleanValue = 0;
        lifesim::GameServices::Current().cleanCurrentRoom(c.step);
        EXPECT_EQ(H("Home_Small").cleanValue, c.gain) << c.step;
    }
    // Outside a room no row is offered: the object's own line stands.
    ASSERT_TRUE(engine_->scenes().Load("Village1"));
    Frames(2);
    EXPECT_FALSE(lifesim::GameServices::Current().currentRoomCleanValue().has_value());
}

TEST_F(HousingTest, ComfortEasesFatigueAndGoesBackWhenTheRoomIsLeft) {
    H("Home_Small").PayRentTime = 1 << 30;
    Enter("Home_Small");
    // The same entry point that other systems use to report comfort, bound by reference so the
    // calls below go through the service and not the house.
    auto& add = lifesim::GameServices::Current().addRoomComfort;
    Set("Tire", 50);
    Advance(120);
    // What two hours add to fatigue in this room without any easing; the next measurement is
    // compared with it.
    const int base = P("Tire").finalValue - 50;  // comfort 2 eases nothing
    add(8);  // a piece set down: 2 + 8 = 10 → 1 fatigue an hour
    EXPECT_EQ(H("Home_Small").comfortableValue, 10);
    Set("Tire", 50);
    Advance(120);
    // Comfort 10 eases 1 fatigue an hour, so two hours end 2 below the base.
    EXPECT_EQ(P("Tire").finalValue - 50, base - 2);
    add(-8);
    EXPECT_EQ(H("Home_Small").comfortableValue, 2);
    // Raises the comfort to 30 and does not take it back, so the 2 found after leaving must come
    // from the room itself.
    add(28);
    ASSERT_TRUE(engine_->scenes().Load("Village1"));
    Frames(2);
    EXPECT_EQ(H("Home_Small").comfortableValue, 2);
    EXPECT_EQ(lifesim::GameServices::Current().houseOfScene("Home_Small"), "Home_Small");
    // A scene that is nobody's home gives an empty string, not an error.
    EXPECT_EQ(lifesim::GameServices::Current().houseOfScene("Village1"), "");
}

TEST_F(HousingTest, DirtyingObjectsWorkOnlyInARoom) {
    H("Home_Small").PayRentTime = 1 << 30;
    H("Home_OldHouse").Status = HouseStatus::已购买;
    Enter("Home_OldHouse");
    // The room's own point, the overflowing bin's and the leaking pipe's.
    Advance(60);
    EXPECT_EQ(H("Home_OldHouse").cleanValue, 67);
    ASSERT_TRUE(engine_->scenes().Load("Village1"));
    Frames(2);
    auto& obj = engine_->SceneRoot().CreateChild("Pipe");
    // Set up outdoors with a large loss per hour, so that any effect on a home would stand out at
    // once.
    obj.AddComponent<lifesim::RoomCleanEvent>().cleanVal = -5;
    Frames(1);
    Advance(60);
    // Neither the home just left nor the other one may change while the avatar is outside.
    EXPECT_EQ(H("Home_OldHouse").cleanValue, 67);
    EXPECT_EQ(H("Home_Small").cleanValue, 60);
}

TEST_F(HousingTest, PaintPreviewsUndoAndAPaintedColourIsBackAfterAReload) {
    SetMoney(100000);
    Run("house.rent Home_Apartment");
    Run("goto Door_Apartment");
    ASSERT_NE(MyRoom::ins, nullptr);
    // First entry: the defaults shown and their keys stored.
    EXPECT_EQ(H("Home_Apartment").RoomMatsKey, (std::vector<std::string>{"cream", "light_wood"}));
    const auto before = MyRoom::ins->CurrentColors();
    ASSERT_TRUE(WallPaintPanel::Open());
    Frames(2);
    WallPaintPanel& p = *WallPaintPanel::ins;
    ASSERT_EQ(p.tabs.size(), 2u);
    EXPECT_EQ(p.priceText->Text(), "100");
    // Two previews in a row, so that undoing has to return to the colours in use and not merely to
    // the previous preview.
    Click(p.swatches[3]->Id());
    Click(p.swatches[4]->Id());
    EXPECT_TRUE(p.paintBtn->Interactable());
    p.ExitPaint();
    Frames(1);
    // Leaving the panel without painting puts the room back as it was, and nothing has been paid.
    EXPECT_EQ(MyRoom::ins->CurrentColors(), before);

    const int money = Money();
    auto painted = Run("paint 墙面 haze_blue");
    EXPECT_EQ(painted["painted"], true);
    EXPECT_EQ(Money(), money - 100);
    // Index 0 is the wall and index 1 the floor, in the order of the house's paintable surfaces.
    EXPECT_EQ(H("Home_Apartment").RoomMatsKey[0], "haze_blue");
    // Back on the painted tab after another: the painted colour is the one in use.
    ASSERT_TRUE(WallPaintPanel::Open());
    Frames(2);
    Click(p.tabs[1]->Id());
    EXPECT_EQ(p.priceText->Text(), "150");
    Click(p.tabs[0]->Id());
    // Coming back to the tab must find the newly painted colour, not the default; painting it once
    // more is not offered.
    EXPECT_EQ(p.inUse, 3);
    EXPECT_FALSE(p.paintBtn->Interactable());
    p.ExitPaint();

    // The whole game is rebuilt from the save, so the colour checked next can have come from
    // nowhere but the stored key.
    SaveAndRestart();
    Frames(2);
    ASSERT_TRUE(engine_->scenes().Load("Home_Apartment"));
    Frames(2);
    ASSERT_NE(MyRoom::ins, nullptr);
    EXPECT_EQ(MyRoom::ins->CurrentColors()[0], "#9fb4c4");
    // Short of the price: refused, nothing stored.
    SetMoney(10);
    auto refused = Run("paint 地板 dark_wood");
    EXPECT_EQ(refused["painted"], false);
    // Both the stored key and the colour shown have to stay, since a refused paint that changed
    // one of them would come apart at the next reload.
    EXPECT_EQ(H("Home_Apartment").RoomMatsKey[1], "light_wood");
    EXPECT_EQ(MyRoom::ins->CurrentColors()[1], "#c4a882");
}

TEST_F(HousingTest, ABinSearchCostsItsActionAndPutsTheFindsInTheBag) {
    struct Case {
        std::vector<float> rates;
        float r;
        int index;
    } cases[] = {{{50, 14, 12}, 0, 0},
                 {{50, 14, 12}, 50, 1},
                 {{50, 14, 12}, 76, 0},
                 {{0, 5}, 0, 1},
                 {{}, 0, -1}};
    // The rates are laid end to end: 0 to 50, 50 to 64, 64 to 76, with the lower edge belonging to
    // its entry, so 50 picks index 1. A draw at the full sum of 76 falls back to index 0, a rate
    // of 0 is skipped, and an empty list gives -1.
    for (const Case& c : cases) EXPECT_EQ(lifesim::Rubbish::PickIndex(c.rates, c.r), c.index);

    Run("near Bin");
    Set("Action", 50);
    auto found = Run("bin");
    ASSERT_TRUE(found.contains("finds")) << found.dump();
    // What is found is random, so the test holds to the bounds of one to three finds instead of
    // naming items.
    EXPECT_GE(found["finds"].size(), 1u);
    EXPECT_LE(found["finds"].size(), 3u);
    // At least 2 of the 50 action points must be gone after one search.
    EXPECT_LE(P("Action").finalValue, 48);
    Set("Action", 0);
    auto refused = Run("bin");
    EXPECT_TRUE(refused.contains("refused"));
}

TEST_F(HousingTest, AGameStartedInAnOpenRoomTakesTheRoomOver) {
    Enter("Home_Small");
    // Restarts while the room's scene is open, so the new game meets a room it did not enter
    // itself.
    Restart();
    Frames(2);
    ASSERT_NE(MyRoom::ins, nullptr);
    // Compares addresses: the room must write to the new game's house, not to a copy or to the
    // object of the game before.
    EXPECT_EQ(MyRoom::ins->saveData, &H("Home_Small"));
    // Set after the restart, since it has to reach the house object that the new game uses.
    H("Home_Small").PayRentTime = 1 << 30;
    Advance(60);
    EXPECT_EQ(H("Home_Small").cleanValue, 59);
}

TEST_F(HousingTest, ADamagedSaveStartsTheBrokenPartsFromTheRecord) {
    WriteSlotFile("House.kvs", R"({"houseSave": "x",
        "Home_OldHouse": {"PayRentTime": 5, "buyPrice": "cheap", "buyPrice_history": -1,
                          "Status": 7, "cleanValue": 300, "RoomMatsKey": [1]},
        "Home_Gone": {"Status": 0},
        "Home_Small": {"PayRentTime": 0, "buyPrice": 0, "buyPrice_history": -1, "Status": 0,
                       "cleanValue": 50, "RoomMatsKey": []}})");
    // Announced before the restart, because the damaged file is read during it.
    ExpectErrorLine("House.kvs");
    Restart();
    // An unreadable price falls back to the authored one, an unknown status to vacant, and a
    // cleanValue of 300 is cut to 100. One bad field does not make the load give up on the others.
    EXPECT_EQ(H("Home_OldHouse").buyPrice, 52000);
    EXPECT_EQ(H("Home_OldHouse").Status, HouseStatus::空房);
    EXPECT_EQ(H("Home_OldHouse").cleanValue, 100);
    EXPECT_EQ(H("Home_Small").Status, HouseStatus::空房);  // cannot be owned
    // The block holding the market's countdown was damaged as well, so it must start again with at
    // least one day left.
    EXPECT_GE(C().hs.restFloatDay, 1);
}

TEST(HouseData, BadRecordsAreRefusedWithTheirPlace) {
    const auto doc = engine::Json::parse(R"({
      "bigFloatTime": 0, "nextValFloatingArea": [0.2, -0.1], "smallValFloatingArea": [-0.03, 0.04],
      "GaussianVariance": 0.6, "LianjiaOpenDuring": {"ifWarn": true},
      "cleanForPlayerClean": [[0, 0]], "comfortableForTire": [[0, 0]],
      "allHouseMats": [{"key": "a", "name": "甲", "color": "#ffffff"}],
      "allHouseData": [{"ID": "H", "sceneName": "Nowhere", "hName": "x", "Intro": "",
        "initialHouseStatus": "空房", "initialHouseRentPrice": 1, "IfCanBuy": false,
        "initialComfortableValue": 0, "initialCleanValue": 50, "roomCleanValue": [1],
        "matFormats": [{"fname": "墙", "matIndex": 2, "paintPrice": 1}], "defaultMats": ["a", "zz"]}],
      "rubbish": [{"id": "b", "searchData": "beh_none", "finds": [{"item": "no_item", "rate": 1}]}]})");
    HouseControllerSo so;
    engine::DataErrors errors;
    lifesim::ReadHouseData(doc, "housing.json", so, errors);
    // The document is well formed and its faults lie in what the values mean, so reading must pass
    // and leave them to CheckHouseData. The message is evaluated only on failure, so front() is
    // not called on an empty list.
    EXPECT_TRUE(errors.Empty()) << errors.Lines().front();
    // The last argument stands in for the scene lookup and reports two material slots for whatever
    // it is asked. Slots 0 and 1 are then valid, and the authored matIndex of 2 is the first one
    // outside.
    lifesim::CheckHouseData(so, "housing.json", errors,
                            [](const std::string&, const std::string&) { return 2; });
    // Looks for the text within any reported line, so the order of the problems and further ones
    // beside them do not matter.
    auto has = [&](const std::string& line) {
        for (const auto& l : errors.Lines())
            if (l.find(line) != std::string::npos) return true;
        return false;
    };
    EXPECT_TRUE(has("housing.json: bigFloatTime: must be at least 1 day"));
    EXPECT_TRUE(has("housing.json: nextValFloatingArea: must be a range low to high"));
    EXPECT_TRUE(
        has("housing.json: allHouseData[0].sceneName: names the unknown scene \"Nowhere\""));
    EXPECT_TRUE(
        has("housing.json: allHouseData[0].matFormats[0].matIndex: is outside the room's "
            "material slots (2)"));
    EXPECT_TRUE(
        has("housing.json: allHouseData[0].defaultMats[1]: names no palette colour \"zz\""));
}

}  // namespace
}  // namespace gametest
