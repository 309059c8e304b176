// The courier job as a player meets it: registering on the phone, orders offered in city scenes
// only, the near-scene rule and the route estimate, the countdowns, accepting, stepping into the
// pick-up and drop-off markers, pay and tip, the late fine, quitting, and the save file and the
// authored record refused or survived.
#include <set>

#include "core/GameTime.h"
#include "core/PropertyController.h"
#include "engine/Random.h"
#include "phone/PhoneCanvas.h"
#include "support/GameTestSupport.h"
#include "takeout/TakeoutCanvas.h"
#include "takeout/TakeoutController.h"
#include "takeout/TakeoutData.h"
#include "ui/WarningController.h"
#include "world/PlayerAvatar.h"

namespace gametest {
namespace {

using lifesim::DeliverPostionInfo;
using lifesim::PhoneCanvas;
using lifesim::PropertyController;
using lifesim::TakeoutCanvas;
using lifesim::TakeoutController;
using lifesim::TakeoutControllerSo;
using lifesim::TakeoutMarker;
using lifesim::TakeoutOrder;
using Status = lifesim::TakeoutOrder::Status;

// Boots the real game with the town scene open and plays the courier job through the phone, the
// markers in the scene, the clock and the console. An order moves from offered to accepted to
// carried and then leaves the controller's list, and the tests watch this in three places: the
// order itself, its row in the app and its marker in the scene. Tests build their own orders with
// Order and mostly set the hourly chance to 0, so that the generator adds none. The list owns the
// orders, so a reference to one ends with its delivery, its timeout, quitting or a Restart.
class TakeoutTest : public GameFixture {
protected:
    // SetUp opens scene_ after starting the game, so the name has to be set by then.
    TakeoutTest() : GameFixture("takeout") { scene_ = "Village1"; }

    lifesim::Property& P(const char* field) {
        return *PropertyController::GetPropertyByField(field);
    }
    int Money() { return P("Money").finalValue; }
    int Popularity() { return P("Popularity").finalValue; }
    // SetBasicValue adds to the value, so the difference to the wanted sum is passed.
    void SetMoney(int v) { P("Money").SetBasicValue(v - Money()); }
    // Moves the clock on by this many minutes in one go, and the order countdowns run down with
    // it.
    static void Advance(int minutes) { lifesim::GameTime::TimeForTheGame->SetTime(minutes); }
    TakeoutController& C() { return *TakeoutController::ins; }
    // The live list of the current controller. Call it again after a Restart instead of keeping
    // the reference.
    std::vector<std::shared_ptr<TakeoutOrder>>& Orders() { return C().save.orders; }

    // Fails the test on a console error. An answer that carries "refused" is not one, so the
    // caller checks for it.
    engine::Json Run(const std::string& line) {
        auto r = game_->Console().Run(line);
        EXPECT_TRUE(r.error.empty()) << line << ": " << r.error;
        return r.answer.value_or(engine::Json());
    }
    // A copy of the job's record the test may change.
    TakeoutControllerSo& OwnRules() {
        if (!own_) {
            own_ = std::make_unique<TakeoutControllerSo>(*TakeoutControllerSo::ins);
            // Only the controller switches to the copy. TakeoutControllerSo::ins stays the
            // authored record, which is where the tests read the expected texts.
            C().so = own_.get();
        }
        return *own_;
    }
    // Sets the same chance for each hour of the day, so the result does not depend on when the new
    // game starts: 1 forces an offer, 0 prevents them.
    void ChanceEveryHour(float chance) {
        for (auto& r : OwnRules().randomOrderUpdates) r.ramdomRatePerMinuteUpdate = chance;
    }
    void OpenApp() {
        Click(std::string(lifesim::PhoneIds::HudButton));
        ASSERT_TRUE(PhoneCanvas::ins->IsOpen());
        // The courier app is the first button on the phone.
        Click(PhoneCanvas::ins->appButtons.at(0)->Id());
        Frames(2);
    }
    // Sets the money to 1000 first, so the deposit is covered and 900 is left. It overwrites a sum
    // set earlier in the test.
    void Register() {
        SetMoney(1000);
        OpenApp();
        Click(TakeoutCanvas::ins->registerBtn->Id());
        ASSERT_TRUE(TakeoutController::Registered());
    }
    // A new order from `stall` to `guest`, as the generator makes it.
    TakeoutOrder& Order(const char* stall, const char* guest, int minutes = 60) {
        auto o = std::make_shared<TakeoutOrder>();
        o->StallPostionInfoID = stall;
        o->DeliverPostionInfoID = guest;
        // The generator gives the same 30 minutes to accept an order.
        o->GetOrderTimer = 30;
        o->DeliveryOrderTimer = minutes;
        // The fixed pay that the tests subtract to find the tip.
        o->orderPrice = 12;
        // Called once the fields are filled in and before the list takes the order over.
        o->NewOrder();
        Orders().push_back(o);
        // Valid only as long as the list holds the order.
        return *o;
    }
    // Finds the marker by the order's address, since two orders may share a restaurant. Destroyed
    // markers can still hang in the scene until a later step and are skipped. Returns null when
    // the order has no such marker.
    engine::GameObject* Marker(const TakeoutOrder& o, TakeoutMarker::Kind k) {
        for (auto& child : engine_->SceneRoot().Children())
            if (auto* m = child->GetComponent<TakeoutMarker>())
                if (m->kind == k && !child->IsDestroyed() && m->order.lock().get() == &o)
                    return child.get();
        return nullptr;
    }
    // Stands the avatar on the marker; the triggers are recomputed on the next steps.
    void StepInto(engine::GameObject& marker) {
        lifesim::PlayerMove::PlayerIns->Teleport(marker.WorldPosition() + glm::vec3(0, 0.1f, 0), 0);
        // Several steps, because the trigger notices the avatar's new place only while the engine
        // runs.
        Frames(4);
    }
    // Searches from the newest message back, because the recent list also holds messages that are
    // not warnings. Gives an empty text when there is none.
    std::string LastWarning() {
        auto recent = lifesim::WarningController::Recent();
        for (auto it = recent.rbegin(); it != recent.rend(); ++it)
            if (it->style == lifesim::MessageStyle::Warn) return it->text;
        return {};
    }

    // Freed after TearDown has ended the game whose controller points to it.
    std::unique_ptr<TakeoutControllerSo> own_;
};

TEST_F(TakeoutTest, RegisteringTakesTheDepositOnlyWhenTheMoneyIsThere) {
    ASSERT_NE(engine_->FindWidget(lifesim::PhoneIds::HudButton), nullptr);
    // One short of the deposit of 100. Further down exactly 100 is enough and leaves 0.
    SetMoney(99);
    OpenApp();
    ASSERT_TRUE(TakeoutCanvas::ins->registerPage->ActiveSelf());
    Click(TakeoutCanvas::ins->registerBtn->Id());
    EXPECT_FALSE(TakeoutController::Registered());
    EXPECT_EQ(Money(), 99);
    EXPECT_FALSE(LastWarning().empty());  // the property check's warning

    SetMoney(100);
    Click(TakeoutCanvas::ins->registerBtn->Id());
    EXPECT_TRUE(TakeoutController::Registered());
    EXPECT_EQ(Money(), 0);
    EXPECT_TRUE(TakeoutCanvas::ins->mainPage->ActiveSelf());
    EXPECT_FALSE(TakeoutCanvas::ins->registerPage->ActiveSelf());
}

TEST_F(TakeoutTest, OrdersAppearOnlyInCityScenesOnePerAdvance) {
    Register();
    // With a certain chance, a scene without an order proves that the scene is excluded and not
    // that the draw failed.
    ChanceEveryHour(1.0f);
    struct Case {
        const char* scene;
        std::size_t orders;
    } cases[] = {{"Village1", 1}, {"Park_Lake", 1}, {"Home_Small", 0}, {"Takeout_Station", 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.scene);
        Orders().clear();
        ASSERT_TRUE(engine_->scenes().Load(c.scene));
        Frames(2);
        // Cleared again after the load, because an order made during the loading steps would spoil
        // the count.
        Orders().clear();
        Advance(1);
        ASSERT_EQ(Orders().size(), c.orders);
        // The new order's accept countdown already heard the minute it was made in.
        if (c.orders) {
            EXPECT_EQ(Orders()[0]->GetOrderTimer, 29);
        }
    }
    // A long jump still makes one order at most, and that order's countdown ends at once.
    ASSERT_TRUE(engine_->scenes().Load("Village1"));
    Frames(2);
    Orders().clear();
    std::size_t made = 0;
    // Counts through the event, because the list cannot show this order: its 30 minutes are used
    // up by the same jump of 120 that made it.
    auto sub = C().UpdateOrderEvent.Add([&](TakeoutOrder*) { ++made; });
    Advance(120);
    EXPECT_EQ(made, 1u);
    EXPECT_TRUE(Orders().empty());
}

TEST_F(TakeoutTest, CustomersComeFromThisAndNearScenesRestaurantsFromThisOne) {
    Register();
    std::set<std::string> stallScenes, guestScenes;
    // Enough draws that each scene in reach turns up. The sets are compared as a whole, so a scene
    // too many fails as well as one missing.
    for (int i = 0; i < 300; ++i) {
        TakeoutOrder* o = TakeoutController::NewOrderHere();
        ASSERT_NE(o, nullptr);
        stallScenes.insert(o->GetGetInfo()->inWhichScene);
        guestScenes.insert(o->GetDeliverInfo()->inWhichScene);
        // Takes the order out again at once. The pointer must not be used after this.
        o->DeleteOrder();
    }
    EXPECT_EQ(stallScenes, (std::set<std::string>{"Village1"}));
    EXPECT_EQ(guestScenes, (std::set<std::string>{"Village1", "Park_Lake"}));
}

// Works on the authored record, so a change to its positions, distances or time curve shows up
// here.
TEST_F(TakeoutTest, DeliveryTimeFollowsTheStreetsAndTheDistanceTables) {
    const TakeoutControllerSo& so = *TakeoutControllerSo::ins;
    auto stall = [&](const char* id) {
        return *TakeoutControllerSo::Resolve(so.positions_stall, id);
    };
    auto guest = [&](const char* id) {
        return *TakeoutControllerSo::Resolve(so.positions_guest, id);
    };
    struct Case {
        glm::vec3 from;
        const char* stall;
        const char* guest;
        // The expected result in whole minutes, with the fraction cut off.
        int minutes;
    } cases[] = {
        // At the noodle shop: only leg B, 42 + 14 units of street -> 10 + 56 x 0.3.
        {{66, 0, 28}, "TP_Noodle", "G_Alley12", 26},
        // Ten units east of it first: 10 more units.
        {{76, 0, 28}, "TP_Noodle", "G_Alley12", 29},
        // Into the park: the shop's 96 to the gate and the pavilion's 48 from the park's gate.
        {{66, 0, 28}, "TP_Noodle", "G_Pavilion", 52},
        // A customer of a scene no door of this one leads to: leg B is 0.
        {{66, 0, 28}, "TP_Noodle", "G_OfficeA", 10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.stall) + " -> " + c.guest);
        // The first case gives 10 + 16.8 = 26.8 and counts as 26. The second adds 10 units on the
        // way to the shop, 10 + 19.8 = 29.8, and counts as 29. With no distance at all the basic
        // 10 minutes remain.
        EXPECT_EQ(TakeoutController::EstimateDeliveryTime(c.from, stall(c.stall), guest(c.guest)),
                  c.minutes);
    }
}

TEST_F(TakeoutTest, CountdownsEndAtZeroSilentlyOrWithTheFine) {
    Register();
    ChanceEveryHour(0.0f);
    // Gives the two fines below some popularity to take away.
    P("Popularity").SetBasicValue(10);
    const int money = Money(), pop = Popularity();
    TakeoutOrder& offered = Order("TP_Noodle", "G_Alley12");
    // Shortens the time to accept, so that one minute leaves it running and the second ends it.
    offered.GetOrderTimer = 2;
    Advance(1);
    ASSERT_EQ(Orders().size(), 1u);
    EXPECT_EQ(offered.GetOrderTimer, 1);
    Advance(1);  // exactly 0: gone, nothing paid or shown
    EXPECT_TRUE(Orders().empty());
    EXPECT_EQ(Money(), money);

    // Two accepted orders ending on the same minute are both fined and both gone.
    TakeoutOrder& a = Order("TP_Noodle", "G_Alley12", 1);
    TakeoutOrder& b = Order("TP_Tea", "G_Ward", 1);
    a.Take();
    b.Take();
    // Shows that the marker was there, so that its absence after the timeout means something.
    ASSERT_NE(Marker(a, TakeoutMarker::Kind::pickup), nullptr);
    // Both orders leave the list during the same tick, so removing the first must not make the
    // countdown skip the second.
    Advance(1);
    // Lets the engine clear away the markers of the ended orders.
    Frames(1);
    EXPECT_TRUE(Orders().empty());
    // Two fines of 50 each, and one point of popularity for each order.
    EXPECT_EQ(Money(), money - 100);
    EXPECT_EQ(Popularity(), pop - 2);
    EXPECT_EQ(Marker(a, TakeoutMarker::Kind::pickup), nullptr);
    // The last warning belongs to b, which stands second in the list, so the orders end in list
    // order. The message is the customer's name with the timeout text, then one line for each
    // property lost.
    EXPECT_EQ(LastWarning(),
              "医院住院部" + TakeoutControllerSo::ins->deliveryTimeoutStr + "\n" +
                  PropertyController::Format(PropertyController::Property->Money, -50) + "\n" +
                  PropertyController::Format(PropertyController::Property->Popularity, -1));
    // The countdowns go on indoors as well.
    TakeoutOrder& c = Order("TP_Noodle", "G_Alley12", 10);
    c.Take();
    ASSERT_TRUE(engine_->scenes().Load("Home_Small"));
    Frames(2);
    // No orders are offered in this scene, but an accepted one still loses its 3 minutes, from 10
    // to 7.
    Advance(3);
    EXPECT_EQ(c.DeliveryOrderTimer, 7);
}

TEST_F(TakeoutTest, PickingUpAndDeliveringThroughTheMarkersPays) {
    Register();
    ChanceEveryHour(0.0f);
    // Taken after registering, so the deposit is not part of the sums below.
    const int money = Money(), pop = Popularity();
    TakeoutOrder& o = Order("TP_Noodle", "G_Alley12");
    OpenApp();
    ASSERT_NE(TakeoutCanvas::ins->RowOf(&o), nullptr);
    Click(TakeoutCanvas::ins->RowOf(&o)->takeBtn->Id());
    EXPECT_EQ(o.status, Status::getGood);
    EXPECT_EQ(TakeoutCanvas::ins->RowOf(&o)->status->Text(), "取货中……");
    EXPECT_EQ(lifesim::WarningController::Recent().back().text,
              "订单接受完毕，请前往“兰州拉面”取餐");
    engine::GameObject* pick = Marker(o, TakeoutMarker::Kind::pickup);
    ASSERT_NE(pick, nullptr);
    // The marker stands where the scene object with the restaurant's position name stands.
    EXPECT_EQ(pick->WorldPosition(), engine_->SceneRoot().FindDeep("TP_Noodle")->WorldPosition());
    // The drop-off marker waits until the meal has been picked up.
    EXPECT_EQ(Marker(o, TakeoutMarker::Kind::dropoff), nullptr);
    StepInto(*pick);
    EXPECT_EQ(o.status, Status::deliverGood);
    EXPECT_EQ(Marker(o, TakeoutMarker::Kind::pickup), nullptr);
    EXPECT_EQ(TakeoutCanvas::ins->RowOf(&o)->status->Text(), "送货中……");
    EXPECT_EQ(lifesim::WarningController::Recent().back().text, "取餐成功，请前往“城中村12号”送餐");
    engine::GameObject* drop = Marker(o, TakeoutMarker::Kind::dropoff);
    ASSERT_NE(drop, nullptr);
    // Delivery frees the order and leaves o dangling. The weak pointer can still tell that neither
    // the list nor the screen kept it alive.
    std::weak_ptr<TakeoutOrder> alive = o.shared_from_this();
    StepInto(*drop);
    EXPECT_TRUE(alive.expired());
    EXPECT_TRUE(Orders().empty());
    EXPECT_TRUE(TakeoutCanvas::ins->rows.empty());
    EXPECT_EQ(C().save.completeOrderCount, 1);
    // The fixed pay of 12 is certain; the tip adds 0 to 2.
    EXPECT_GE(Money(), money + 12);
    EXPECT_LE(Money(), money + 12 + 2);  // charm 0: the largest tip is 2
    EXPECT_EQ(Popularity(), pop + 1);
}

TEST_F(TakeoutTest, TipsStayWithinTheLargestTipAndAZeroTipLeavesItsLineOut) {
    Register();
    ChanceEveryHour(0.0f);
    // Goes through the order's own steps without markers or movement and returns the tip, which is
    // the money gained less the fixed pay of 12. The order is gone afterwards.
    auto deliver = [&](TakeoutOrder& o) {
        o.Take();
        o.GoodGet();
        const int before = Money();
        o.Delivered();
        return Money() - before - 12;
    };
    // Each curve has a single key, so the largest tip is given directly by the case.
    struct Case {
        std::vector<engine::Curve::Key> curve;
        int maxTip;
    } cases[] = {{{{0, 0}}, 0}, {{{0, 2}}, 2}, {{{0, 40}}, 40}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.maxTip);
        OwnRules().DeliveryMaxTip = engine::Curve(c.curve);
        std::set<int> seen;
        for (int i = 0; i < 60; ++i) {
            const int tip = deliver(Order("TP_Noodle", "G_Alley12"));
            ASSERT_GE(tip, 0);
            ASSERT_LE(tip, c.maxTip);
            seen.insert(tip);
            const bool tipLine =
                LastWarning().find(TakeoutControllerSo::ins->tipStr) != std::string::npos;
            // The tip line appears exactly when there is a tip, so a tip of 0 must not leave a
            // line saying 0.
            EXPECT_EQ(tipLine, tip >= 1);
        }
        if (c.maxTip == 0) {
            EXPECT_EQ(seen, std::set<int>{0});
        }
        if (c.maxTip == 40) {
            // With up to 40 possible, more than three different tips in 60 deliveries show that
            // the tip is drawn and not fixed.
            EXPECT_GT(seen.size(), 3u);
        }
    }
    // Searching backwards from position 0 tests whether the warning starts with this text.
    EXPECT_EQ(LastWarning().rfind("城中村12号" + TakeoutControllerSo::ins->deliveryedStr + "\n", 0),
              0u);
}

TEST_F(TakeoutTest, QuittingNeedsTheCountRefundsOnceAndLeavesNothingRunning) {
    Register();
    ChanceEveryHour(0.0f);
    OpenApp();
    // Five completed orders are needed: 4 is the last count that is refused and 5 the first that
    // is allowed.
    struct Case {
        int completed;
        bool allowed;
    } cases[] = {{0, false}, {4, false}, {5, true}};
    for (const Case& c : cases) {
        C().save.completeOrderCount = c.completed;
        Click(TakeoutCanvas::ins->exitBtn->Id());
        EXPECT_EQ(TakeoutCanvas::ins->quitText->Text(),
                  "已完成订单数\n" + std::to_string(c.completed) + "/5");
        EXPECT_EQ(TakeoutCanvas::ins->quitConfirm->Interactable(), c.allowed);
        // Also clicked while disabled, to show that the player then stays registered.
        Click(TakeoutCanvas::ins->quitConfirm->Id());
        EXPECT_EQ(TakeoutController::Registered(), !c.allowed);
        // A refused attempt leaves the panel open, and the next round has to open it afresh to get
        // the new count.
        if (!c.allowed) TakeoutCanvas::ins->CloseQuitPanel();
    }
    // Once more with orders in every status.
    Register();
    C().save.completeOrderCount = 5;
    // The three orders end up offered, accepted and carried. Their 5 minutes are short enough to
    // run out in the 30 that pass at the end, so an order left behind would bring its fine.
    Order("TP_Noodle", "G_Alley12", 5);
    TakeoutOrder& taken = Order("TP_Tea", "G_Ward", 5);
    TakeoutOrder& carried = Order("TP_Skewer", "G_School", 5);
    taken.Take();
    carried.Take();
    carried.GoodGet();
    OpenApp();
    Frames(2);
    ASSERT_EQ(TakeoutCanvas::ins->rows.size(), 3u);
    const int money = Money();
    Click(TakeoutCanvas::ins->exitBtn->Id());
    Click(TakeoutCanvas::ins->quitConfirm->Id());
    Click(TakeoutCanvas::ins->quitConfirm->Id());  // a second tap refunds nothing more
    Frames(1);
    // Exactly the deposit of 100, paid back once.
    EXPECT_EQ(Money(), money + 100);
    EXPECT_FALSE(TakeoutController::Registered());
    EXPECT_EQ(C().save.completeOrderCount, 0);
    EXPECT_TRUE(Orders().empty());
    EXPECT_TRUE(TakeoutCanvas::ins->rows.empty());
    EXPECT_TRUE(TakeoutCanvas::ins->registerPage->ActiveSelf());
    EXPECT_FALSE(TakeoutCanvas::ins->quitPanel->ActiveSelf());
    // Destroyed markers are not skipped here, so after the frame above they must have left the
    // scene for good.
    for (auto& child : engine_->SceneRoot().Children())
        EXPECT_EQ(child->GetComponent<TakeoutMarker>(), nullptr);
    Advance(30);
    EXPECT_EQ(Money(), money + 100);  // no late fine after quitting
    EXPECT_TRUE(Orders().empty());
}

TEST_F(TakeoutTest, OrdersOfferedWhileClosedAppearInListOrder) {
    Register();
    // Both orders are made while the app is closed, so their rows can only come from the list when
    // it opens.
    TakeoutCanvas::ins->Close();
    TakeoutOrder& first = Order("TP_Noodle", "G_Alley12");
    TakeoutOrder& second = Order("TP_Banyan", "G_Pier");
    OpenApp();
    // A reference to the canvas's own list, so the size checked at the end includes the row added
    // later.
    const auto& rows = TakeoutCanvas::ins->rows;
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0]->order, &first);
    EXPECT_EQ(rows[1]->order, &second);
    EXPECT_EQ(rows[1]->stall->Text(), "老榕树外卖窗口");
    EXPECT_EQ(rows[1]->guest->Text(), "游船码头");
    EXPECT_EQ(rows[1]->getTimer->Text(), "30分");
    EXPECT_EQ(rows[1]->deliveryTimer->Text(), "60分");
    // A new order while it is open adds its row at once.
    TakeoutController::NewOrderHere();
    EXPECT_EQ(rows.size(), 3u);
}

TEST_F(TakeoutTest, SavedOrdersComeBackWithTheirMarkers) {
    Register();
    ChanceEveryHour(0.0f);
    Order("TP_Noodle", "G_Alley12", 50);
    // Its customer is in the park, which is why the park is opened after the restart: the drop-off
    // marker can only stand in the customer's scene.
    TakeoutOrder& carried = Order("TP_Tea", "G_Pavilion", 40);
    carried.Take();
    carried.GoodGet();
    C().save.completeOrderCount = 3;
    SaveAndRestart();
    ASSERT_TRUE(engine_->scenes().Load("Park_Lake"));
    Frames(2);
    ASSERT_TRUE(TakeoutController::Registered());
    ASSERT_EQ(Orders().size(), 2u);
    EXPECT_EQ(C().save.completeOrderCount, 3);
    EXPECT_EQ(Orders()[0]->status, Status::noget);
    EXPECT_EQ(Orders()[0]->DeliveryOrderTimer, 50);
    // A new reference, because the restart freed the order that carried refers to.
    TakeoutOrder& back = *Orders()[1];
    EXPECT_EQ(back.status, Status::deliverGood);
    EXPECT_EQ(back.GetDeliverInfo()->ID, "G_Pavilion");
    engine::GameObject* drop = Marker(back, TakeoutMarker::Kind::dropoff);
    ASSERT_NE(drop, nullptr);
    StepInto(*drop);
    // Only the delivered order leaves, and the unaccepted one stays.
    EXPECT_EQ(Orders().size(), 1u);
    EXPECT_EQ(C().save.completeOrderCount, 4);
}

TEST_F(TakeoutTest, AGameLoadedIntoAnOpenSceneShowsItsMarkerOnce) {
    Register();
    ChanceEveryHour(0.0f);
    Order("TP_Skewer", "G_Ward").Take();
    SaveAndRestart();  // the town stays open while the saved game starts in it
    Frames(2);
    ASSERT_EQ(Orders().size(), 1u);
    int markers = 0;
    // Counts markers in the whole scene instead of asking for one order's, so a second marker for
    // the same order or one kept from the old game would show.
    for (auto& child : engine_->SceneRoot().Children())
        if (child->GetComponent<TakeoutMarker>() && !child->IsDestroyed()) ++markers;
    EXPECT_EQ(markers, 1);
    ASSERT_NE(Marker(*Orders()[0], TakeoutMarker::Kind::pickup), nullptr);
}

TEST_F(TakeoutTest, ADamagedSaveStartsAnewAndALostPickUpCancelsWithoutAFine) {
    // Announced by the file's name, which also covers the line about the cancelled order checked
    // at the end.
    ExpectErrorLine("/Takeout.kvs");
    WriteSlotFile("Takeout.kvs", R"({"Takeout": "broken"})");
    Restart();
    EXPECT_FALSE(TakeoutController::Registered());
    EXPECT_TRUE(Orders().empty());

    // Three orders, each with one thing wrong: an accepted one with an unknown restaurant, an
    // offered one with an unknown customer, and one whose status is out of range and whose timers
    // are missing.
    WriteSlotFile("Takeout.kvs",
                  R"({"Takeout": {"signUpStutas": 0, "completeOrderCount": 2, "orders": [
        {"DeliverPostionInfoID": "G_Alley12", "StallPostionInfoID": "TP_Gone", "GetOrderTimer": 20,
         "DeliveryOrderTimer": 1, "orderPrice": 9, "status": 1},
        {"DeliverPostionInfoID": "G_Gone", "StallPostionInfoID": "TP_Noodle", "GetOrderTimer": 20,
         "DeliveryOrderTimer": 30, "orderPrice": 9, "status": 0},
        {"DeliverPostionInfoID": "G_Ward", "StallPostionInfoID": "TP_Tea", "status": 7}]}})");
    Restart();
    const int money = Money();
    ASSERT_TRUE(TakeoutController::Registered());
    EXPECT_EQ(C().save.completeOrderCount, 2);
    ASSERT_EQ(Orders().size(), 1u);  // the lost pick-up cancelled, the damaged record dropped
    // An unknown customer falls back to the first one of the list.
    EXPECT_EQ(Orders()[0]->GetDeliverInfo(), &TakeoutControllerSo::ins->positions_guest.front());
    // The order with the lost restaurant had one minute left. Had it stayed in the list, this
    // minute would have cost the fine of 50.
    Advance(1);
    EXPECT_EQ(Money(), money);
    EXPECT_TRUE(Logged("no longer exists; the order is cancelled without a fine"));
}

TEST_F(TakeoutTest, TheConsoleRegistersAcceptsAndWalksAcrossScenes) {
    SetMoney(500);
    // Keeps the generator quiet, so that number 1 in the commands below is the order made here.
    ChanceEveryHour(0.0f);
    auto reg = Run("takeout.register");
    EXPECT_EQ(reg["registered"], true);
    EXPECT_EQ(Money(), 400);
    EXPECT_FALSE(game_->Console().Run("takeout.accept 1").error.empty());  // no order yet
    TakeoutOrder& o = Order("TP_Dumpling", "G_Pavilion", 90);
    auto listed = Run("takeout");
    ASSERT_EQ(listed["orders"].size(), 1u);
    EXPECT_EQ(listed["orders"][0]["customer"], "湖心亭");
    EXPECT_EQ(listed["orders"][0]["acceptLeft"], 30);
    auto accepted = Run("takeout.accept 1");
    EXPECT_EQ(accepted["orders"][0]["status"], "getGood");
    // The meal has not been picked up yet, so there is no customer to walk to and the command ends
    // in an error.
    EXPECT_FALSE(game_->Console().Run("takeout.goto customer").error.empty());
    auto picked = Run("takeout.goto pickup");
    // The walk ends in the marker, so the pick-up has already happened when the command answers.
    EXPECT_EQ(picked["status"], "deliverGood");
    EXPECT_EQ(o.status, Status::deliverGood);
    // The customer is in the park: through the gate and the loading scene, then into the marker.
    auto paid = Run("takeout.goto customer");
    EXPECT_EQ(paid["scene"], "Park_Lake");
    // The delivery has freed the order, so from here on only the answer and the controller's count
    // can be read.
    EXPECT_EQ(paid["delivered"], true);
    EXPECT_GE(paid["paid"].get<int>(), 12);
    EXPECT_EQ(C().save.completeOrderCount, 1);
    auto quit = Run("takeout.quit");
    // Being refused is an answer and not an error, so Run lets it pass. One delivery is four short
    // of the five needed.
    EXPECT_EQ(quit["refused"], "已完成订单数\n1/5");
    EXPECT_TRUE(TakeoutController::Registered());
}

// The scene records are the game's own.
TEST_F(TakeoutTest, BadPositionsAndMissingDistancesAreRefused) {
    // Each flaw sits in its own entry: an unknown scene for the second customer, a restaurant
    // without a position in its scene, empty distance lists, and hourly chances for hour 0 only.
    const engine::Json doc = engine::Json::parse(R"({
      "positions_guest": [
        {"fullName": "a", "ID": "G_A", "inWhichScene": "Park_Lake", "positionStr": "G_Pier", "distances": []},
        {"fullName": "b", "ID": "G_B", "inWhichScene": "Nowhere", "positionStr": "X", "distances": []}],
      "positions_stall": [
        {"fullName": "c", "ID": "TP_C", "inWhichScene": "Village1", "positionStr": "TP_Missing", "distances": []}],
      "estimateDeliveryTime": [[0, 10]], "DeliveryPrice": [[0, 5]], "DeliveryMaxTip": [[0, 2]],
      "tipStr": "t", "deliveryTimeoutStr": "d", "deliveryedStr": "e",
      "randomOrderUpdates": [{"hour": 0}]})");
    TakeoutControllerSo so;
    engine::DataErrors errors;
    lifesim::ReadTakeoutData(doc, "takeout.json", so, errors);
    // Reading accepts the record, because its form is right. Only the check compares it with the
    // scenes and the hours of the day.
    EXPECT_TRUE(errors.Empty());
    lifesim::CheckTakeoutData(
        so, "takeout.json", errors,
        [](const std::string&, const std::string& name) { return name != "TP_Missing"; });
    auto has = [&](const std::string& line) {
        for (const auto& l : errors.Lines())
            if (l.find(line) != std::string::npos) return true;
        return false;
    };
    EXPECT_TRUE(
        has("takeout.json: positions_guest[1].inWhichScene: names the unknown scene \"Nowhere\""));
    EXPECT_TRUE(has("takeout.json: positions_stall[0].positionStr: names no position of Village1"));
    // The town and the park lead to each other, so a position in one needs its distance to the
    // other. The two lines here check both directions.
    EXPECT_TRUE(has("takeout.json: positions_stall[0].distances: has no distance to Park_Lake"));
    EXPECT_TRUE(has("takeout.json: positions_guest[0].distances: has no distance to Village1"));
    EXPECT_TRUE(has("takeout.json: randomOrderUpdates: has no entry for hour 1"));
}

}  // namespace
}  // namespace gametest
