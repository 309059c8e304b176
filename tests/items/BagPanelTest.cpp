// The bag panel as a player meets it: rows per kind, the detail lines and their buttons in each
// mode, the count panel, and what dropping, selling, storing, taking back, using, wearing and
// registering a vehicle do to the owned records.
#include <functional>

#include "behaviours/Behavior.h"
#include "core/GameServices.h"
#include "engine/Console.h"
#include "items/BagComponents.h"
#include "items/BagPanel.h"
#include "items/ItemTestSupport.h"
#include "ui/GlobalConfirmCanvas.h"

namespace itemtest {
namespace {

using lifesim::BagFunction;
using lifesim::GamePropsController;
using lifesim::GamePropsStatusController;
using lifesim::MyBagToggle;
using lifesim::PlayerBag;
using lifesim::StorageFurniture;

// Plays the bag panel mostly through console lines and checks both the JSON they answer and the
// owned records behind it. Tests add records, open the panel with the bag line or a status
// controller, pick lines with bag.tick and act with bag.do; Detail cuts the chosen row's part out
// of an answer. The panel, the current mode and the open inventory are reached through statics, so
// a test that wants another mode must set it before the panel opens. Derived fixtures at the end
// run the same helpers in an authored scene.
class BagPanelTest : public ItemTest {
protected:
    // A failed command is reported with its line but does not stop the test: the caller then gets
    // a default Json. Lines that are meant to fail go through Error instead, since an error text
    // here counts as a test failure.
    engine::Json Run(const std::string& line) {
        auto r = game_->Console().Run(line);
        EXPECT_TRUE(r.error.empty()) << line << ": " << r.error;
        return r.answer.value_or(engine::Json());
    }
    // Runs the line for real, side effects included, and hands back its error text without judging
    // it. An empty string means the command was accepted.
    std::string Error(const std::string& line) { return game_->Console().Run(line).error; }

    // Puts the items in the player's own bag. How many records that makes depends on the kind:
    // three buns become three records of one unit, while three throat medicines become one record
    // with a count of 3.
    void Add(const char* id, int count) { GamePropsController::AddItem(Kind(id), count, &Bag()); }
    int Money() { return P("Money").finalValue; }
    // Gives the newest message, or an empty string when none has been told yet, so that back() is
    // not called on an empty list.
    std::string LastMessage() {
        auto recent = lifesim::WarningController::Recent();
        return recent.empty() ? std::string() : recent.back().text;
    }

    // A storage furniture with its store and take-back buttons, as a home authors one.
    struct Storage {
        // These point at components living on an object made by the engine; the struct only
        // borrows them.
        StorageFurniture* furniture;
        GamePropsStatusController* store;
        GamePropsStatusController* getback;
    };
    // The key doubles as the storage name written into a record's saved data, which is how tests
    // find what was stored. The second argument names the authored bag that sets limits such as
    // the fridge's 3000. Both buttons sit on one object and differ just by mode.
    Storage MakeStorage(const char* key, const char* so) {
        auto& obj = engine_->Create(std::string("Storage_") + key);
        auto& f = obj.AddComponent<StorageFurniture>();
        f.storageKey = key;
        f.bagSo = so;
        auto& st = obj.AddComponent<GamePropsStatusController>();
        st.mode = GamePropsStatusController::Mode::store;
        auto& gb = obj.AddComponent<GamePropsStatusController>();
        gb.mode = GamePropsStatusController::Mode::getback;
        // The fields are filled in before this frame runs, and tests read furniture->inventory
        // only after it.
        Frames(1);
        return {&f, &st, &gb};
    }
    // Goes through a sell controller as a recycling place does, so the panel opens in 回收 mode. The
    // first tab is shown a frame after opening, so frames must pass before a test looks at rows.
    void OpenToSell() {
        auto& obj = engine_->Create("Recycle");
        auto& s = obj.AddComponent<GamePropsStatusController>();
        s.mode = GamePropsStatusController::Mode::sell;
        s.Sell();
        Frames(2);
    }
    // Works on the answer of any bag line, as ticking and acting report the panel too. The value
    // is null while no row has been touched.
    engine::Json Detail(const engine::Json& answer) { return answer["bag"]["detail"]; }
};

TEST_F(BagPanelTest, TheHudButtonOpensOneRowPerKindOnEachTab) {
    Add("food_mantou", 3);
    Add("food_bento", 1);
    Add("med_throat", 5);
    auto& open = lifesim::GameServices::Current().openBag;
    ASSERT_TRUE(open);
    // A mode left over from an earlier visit to a recycler. The HUD button has to put it back to
    // 使用, or the player would find a sell button in the ordinary bag.
    GamePropsController::CurrentBagStatus = BagFunction::回收;
    open();
    EXPECT_EQ(GamePropsController::CurrentBagStatus, BagFunction::使用);
    auto food = Run("bag");
    EXPECT_EQ(food["bag"]["tab"], "food");
    EXPECT_EQ(food["bag"]["mode"], "使用");
    ASSERT_EQ(food["bag"]["rows"].size(), 2u);
    EXPECT_EQ(food["bag"]["rows"][0]["name"], "馒头");
    EXPECT_EQ(food["bag"]["rows"][0]["count"], 3);  // one record each, counted
    EXPECT_EQ(food["bag"]["rows"][1]["count"], 1);
    EXPECT_EQ(food["bag"]["load"],
              std::to_string(Bag().currentStorage) + "/" + std::to_string(Bag().storageLimit));

    // Medicine stacks: five units are one record, so the row's number comes from the record's
    // count and not from the number of records as it does for buns.
    auto med = Run("bag medicine");
    ASSERT_EQ(med["bag"]["rows"].size(), 1u);
    EXPECT_EQ(med["bag"]["rows"][0]["count"], 5);  // the stack's count
    // Back on food the surplus row is gone and the first is re-bound.
    EXPECT_EQ(Run("bag food")["bag"]["rows"].size(), 2u);
    EXPECT_NE(engine_->FindWidget("BagCanvas/Bag/Header/Close"), nullptr);
    EXPECT_TRUE(PlayerBag::ins->IsOpen());
}

TEST_F(BagPanelTest, DetailShowsTotalsAndLinesFollowTicks) {
    Add("food_mantou", 3);
    Run("bag");
    // The first number is the row and the second the line in its detail, both from zero, so this
    // ticks the second bun. The same command again unticks it.
    auto d = Detail(Run("bag.tick 0 1"));
    EXPECT_EQ(d["name"], "馒头");
    EXPECT_EQ(d["count"], "3");
    EXPECT_EQ(d["weight"], "（10）");
    // Three buns of weight 10. The total covers the whole row, although just one line is ticked.
    EXPECT_EQ(d["totalWeight"], "30");
    EXPECT_EQ(d["soldPrice"], "3");
    ASSERT_EQ(d["lines"].size(), 3u);
    EXPECT_EQ(d["lines"][0]["quality"], "48时");
    EXPECT_TRUE(d["lines"][1]["ticked"]);
    EXPECT_TRUE(d["drop"]);
    EXPECT_EQ(d["common"]["text"], "使用");
    EXPECT_TRUE(d["common"]["enabled"]);
    // Unticked again: nothing chosen, both buttons off.
    d = Detail(Run("bag.tick 0 1"));
    EXPECT_FALSE(d["drop"]);
    EXPECT_FALSE(d["common"]["enabled"]);
}

TEST_F(BagPanelTest, UseIsRefusedForTwoUnitsSpoiledIntervalAndNoBehaviour) {
    // One situation for the use button: what to own, on which tab to look, which lines to tick,
    // and whether the button should then be enabled.
    struct Case {
        const char* name;
        const char* tab;
        std::function<void()> setUp;
        std::vector<int> ticks;
        bool enabled;
    };
    const std::vector<Case> cases{
        {"one fresh unit", "food", [this] { Add("food_mantou", 2); }, {0}, true},
        {"two units", "food", [this] { Add("food_mantou", 2); }, {0, 1}, false},
        {"a spoiled unit",
         "food",
         [this] {
             Add("food_mantou", 1);
             Owned().back()->saveData->qualityPeriodValue = 0;
         },
         {0},
         false},
        {"in its use interval",
         "medicine",
         [this] {
             Add("med_throat", 2);
             Items().AddUseIntervalProp(Kind("med_throat"));
         },
         {0},
         false},
        {"no behaviour", "ingredient", [this] { Add("ing_egg", 1); }, {0}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // SetCount takes a change, not a new value, so minus the count brings a record to zero and
        // removes it from the owned list. The loop walks a copy because that list shrinks
        // meanwhile.
        for (auto& rec : std::vector(Owned())) rec->SetCount(-rec->Count());
        // Use intervals are kept by kind outside the records, so removing the medicine would not
        // end its interval for a later case.
        Items().allUseIntervalProp.clear();
        c.setUp();
        Run(std::string("bag ") + c.tab);
        engine::Json d;
        // Each pass overwrites d, so the checks see the panel after the last tick. With two buns,
        // the second tick is what turns the use button off.
        for (int line : c.ticks) d = Detail(Run("bag.tick 0 " + std::to_string(line)));
        EXPECT_EQ(d["common"]["text"], "使用");
        EXPECT_EQ(d["common"]["enabled"], c.enabled);
        EXPECT_TRUE(d["drop"]);  // dropping is never blocked by these
    }
}

TEST_F(BagPanelTest, UsingConsumesOnlyOnConfirmAndShowsTheInterval) {
    Add("med_throat", 3);
    Run("bag medicine");
    Run("bag.tick 0 0");
    auto used = Run("bag.do use");
    // Using opens a behaviour panel first; the unit is not spent until that is confirmed. The two
    // halves of this test close it once and confirm it once.
    EXPECT_TRUE(used.contains("behaviour"));
    ASSERT_TRUE(lifesim::Behavior::ins && lifesim::Behavior::ins->IsOpen());
    lifesim::Behavior::ins->Close();
    Frames(30);
    EXPECT_EQ(Owned().front()->Count(), 3);  // closed without confirming: nothing used
    EXPECT_TRUE(Detail(Run("bag"))["lines"][0]["ticked"]);

    // No new tick is needed here, because closing the behaviour left the line chosen. Another
    // bag.tick would switch it off.
    Run("bag.do use");
    auto confirmed = Run("confirm");
    EXPECT_TRUE(confirmed["confirmed"]);
    EXPECT_EQ(Owned().front()->Count(), 2);
    // The interval is recorded for the whole kind, so the remaining stack of 2 shows it on its
    // line.
    ASSERT_NE(GamePropsController::FindIntervalProp("med_throat"), nullptr);
    auto d = Detail(Run("bag"));
    ASSERT_EQ(d["lines"].size(), 1u);
    EXPECT_TRUE(d["lines"][0].contains("interval"));
    EXPECT_FALSE(d["lines"][0]["ticked"]);  // AfterBehavior unticked it
}

TEST_F(BagPanelTest, TheDetailClosesWithTheLastUnitOfItsKind) {
    // Eating the last bun leaves no row to show, so the detail must not stay open on "馒头 0".
    Add("food_mantou", 2);
    Run("bag food");
    auto& detail = *PlayerBag::ins->bagSlotDetailInfo;
    // left is the number of buns expected after each pass: the first use takes 2 to 1 and the
    // detail stays, the second takes 1 to 0 and it must close. Each pass ticks again because using
    // clears the tick.
    for (int left : {1, 0}) {
        SCOPED_TRACE(left);
        Run("bag.tick 0 0");
        Run("bag.do use");
        EXPECT_TRUE(Run("confirm")["confirmed"]);
        Frames(3);
        EXPECT_EQ(detail.Shown(), left > 0);
        if (left > 0) {
            EXPECT_EQ(Detail(Run("bag"))["lines"].size(), 1u);
        }
    }
    EXPECT_TRUE(Run("bag")["bag"]["rows"].empty());

    // Touching another row afterwards opens the detail on it as usual.
    Add("food_mantou", 1);
    Add("food_water", 1);
    Run("bag food");
    Run("bag.tick 0 0");
    Run("bag.do use");
    Run("confirm");
    Run("bag.tick 0 0");  // the water, now the only row
    Frames(3);
    EXPECT_TRUE(detail.Shown());
    ASSERT_NE(detail.Kind(), nullptr);
    EXPECT_EQ(detail.Kind()->ID, "food_water");
}

TEST_F(BagPanelTest, ATabTappedWhileTheBagOpensStaysOn) {
    // The opening shows the first tab a frame later; a tab the player taps before that must win.
    Add("goods_bathpack", 1);
    auto& bag = *PlayerBag::ins;
    bag.Open();
    MyBagToggle* other = nullptr;
    // Looks the toggle up by the kind of item it shows, so the test does not depend on the order
    // of the tabs.
    for (MyBagToggle* t : bag.AllBagToggles)
        if (t->DisplayType == lifesim::PropType::other) other = t;
    ASSERT_NE(other, nullptr);
    // No frame has run since Open, so this lands before the delayed choice of the first tab.
    other->toggle->SetIsOn(true);
    Frames(3);
    ASSERT_NE(bag.CurrentTab(), nullptr);
    EXPECT_EQ(bag.CurrentTab()->DisplayType, lifesim::PropType::other);
    bag.Close();

    // Opened again without a tap, it starts from the first tab as before.
    bag.Open();
    Frames(3);
    EXPECT_EQ(bag.CurrentTab(), bag.AllBagToggles.front());
}

TEST_F(BagPanelTest, SellingThreeUnitsAtTwentyAddsSixty) {
    // The kind's definition is shared data and handed out as const. The price is changed in place
    // to get round numbers, and the old one is put back at the end of the test.
    auto* chicken = const_cast<lifesim::GamePropsDataBase*>(Kind("food_friedchicken"));
    const int oldPrice = chicken->soldPrice;
    chicken->soldPrice = 20;
    Add("food_friedchicken", 3);
    Add("food_bento", 1);
    OpenToSell();
    const int before = Money();
    auto bag = Run("bag");
    EXPECT_EQ(bag["bag"]["mode"], "回收");
    Run("bag.tick 0 0");
    Run("bag.tick 0 1");
    auto d = Detail(Run("bag.tick 0 2"));
    EXPECT_EQ(d["common"]["text"], "回收");
    auto sold = Run("bag.do sell");
    // Three ticked units at 20 each give 60. Unlike using, selling accepts several ticked units at
    // once.
    EXPECT_EQ(Money(), before + 60);
    EXPECT_TRUE(GamePropsController::FindProps("food_friedchicken", "Bag").empty());
    ASSERT_EQ(sold["bag"]["rows"].size(), 1u);  // the emptied row went
    EXPECT_EQ(sold["bag"]["rows"][0]["ID"], "food_bento");
    chicken->soldPrice = oldPrice;
}

TEST_F(BagPanelTest, SellingPartOfAStackThroughTheCountPanel) {
    Add("med_plaster", 4);
    OpenToSell();
    Run("bag medicine");
    Run("bag.tick 0 0");
    const int before = Money();
    auto& d = *PlayerBag::ins->bagSlotDetailInfo;
    // Clicks the real widgets instead of sending bag.do sell, so that the count panel between the
    // button and the sale can be checked. It opens because the ticked line is a stack of four.
    Click(d.CommonButton->Id());
    ASSERT_TRUE(d.CountPanelOpen());
    EXPECT_EQ(d.ConfirmTitleText->Text(), "回收");
    EXPECT_EQ(d.SelectedCountText->Text(), "选择数量：1/4\n选择金额：9");
    Slide(d.SelectedCountSlider->Id(), 3);
    // The amount follows the slider: 3 units at 9 each are 27, and the label must be rewritten as
    // the slider moves, before anything is confirmed.
    EXPECT_EQ(d.SelectedCountText->Text(), "选择数量：3/4\n选择金额：27");
    Click(d.ConfirmButton->Id());
    EXPECT_EQ(Money(), before + 27);
    EXPECT_EQ(Owned().front()->Count(), 1);
    EXPECT_FALSE(d.CountPanelOpen());
}

TEST_F(BagPanelTest, DroppingAStackOfFiveEmptiesItsRowAndLines) {
    Add("med_throat", 5);
    Run("bag medicine");
    Run("bag.tick 0 0");
    // Zero chosen removes nothing and closes the count panel.
    auto none = Run("bag.do drop 0");
    EXPECT_EQ(Owned().front()->Count(), 5);
    EXPECT_FALSE(Detail(none).contains("countPanel"));
    // bag.tick toggles, so this line relies on the zero drop having left the stack unticked.
    Run("bag.tick 0 0");
    auto dropped = Run("bag.do drop 5");
    EXPECT_TRUE(Owned().empty());
    EXPECT_TRUE(dropped["bag"]["rows"].empty());
    EXPECT_TRUE(PlayerBag::ins->bagSlotDetailInfo->allPropSonSlot.empty());
    // The load must fall with the records; weight left behind would make the empty bag refuse new
    // items later.
    EXPECT_EQ(Bag().currentStorage, 0);
}

TEST_F(BagPanelTest, DroppingUnitsAsksFirstAndRemovesTheTickedOnes) {
    Add("food_mantou", 3);
    Run("bag");
    Run("bag.tick 0 0");
    // The first and third buns are ticked and the middle one is not, so a removal that took a
    // plain run of lines would show up.
    Run("bag.tick 0 2");
    auto* d = PlayerBag::ins->bagSlotDetailInfo;
    // Single units have no count to choose, so dropping them asks through the shared confirm
    // canvas rather than the count panel.
    Click(d->DropButton->Id());
    ASSERT_TRUE(lifesim::GlobalConfirmCanvas::ins->IsOpen());
    EXPECT_EQ(Owned().size(), 3u);  // nothing before the confirmation
    lifesim::GlobalConfirmCanvas::ins->Confirm();
    Frames(1);
    ASSERT_EQ(Owned().size(), 1u);
    auto bag = Run("bag");
    EXPECT_EQ(bag["bag"]["rows"][0]["count"], 1);
    EXPECT_EQ(Detail(bag)["lines"].size(), 1u);
    EXPECT_EQ(Detail(bag)["count"], "1");
}

TEST_F(BagPanelTest, StoringAPerishableIntoRateThreeKeepsItThreeTimesLonger) {
    Add("ing_egg", 1);
    Owned().back()->saveData->qualityPeriodValue = 10;
    Storage s = MakeStorage("TestFridge", "fridge");
    s.store->Store();
    Frames(2);
    auto bag = Run("bag ingredient");
    EXPECT_EQ(bag["bag"]["mode"], "储存");
    EXPECT_EQ(bag["bag"]["storage"], "Bag");
    Run("bag.tick 0 0");
    Run("bag.do store");
    ASSERT_EQ(Owned().size(), 1u);
    EXPECT_EQ(Owned()[0]->saveData->storage, "TestFridge");
    // Ten hours left become 30 at the fridge's rate of three. The reverse step below must bring 30
    // back to 10, otherwise moving an item in and out would lengthen its life.
    EXPECT_EQ(Owned()[0]->saveData->qualityPeriodValue, 30);
    EXPECT_EQ(Bag().currentStorage, 0);
    // The egg's weight of 6 moves with it: the bag's load drops to 0 and the fridge's rises to 6.
    EXPECT_EQ(s.furniture->inventory->bag->currentStorage, 6);

    // Taken back it has its ten hours again.
    PlayerBag::ins->Close();
    s.getback->GetBack();
    Frames(2);
    auto inv = Run("bag ingredient");
    EXPECT_EQ(inv["bag"]["storage"], "TestFridge");
    EXPECT_EQ(inv["bag"]["mode"], "取回");
    EXPECT_EQ(inv["bag"]["load"], "6/3000");
    Run("bag.tick 0 0");
    Run("bag.do getback");
    EXPECT_EQ(Owned()[0]->saveData->storage, "Bag");
    EXPECT_EQ(Owned()[0]->saveData->qualityPeriodValue, 10);
}

TEST_F(BagPanelTest, AFullStorageRefusesWithTheWeightWarning) {
    Add("food_water", 1);
    Storage s = MakeStorage("TestShelf", "bookshelf");
    s.store->Store();
    Frames(2);
    // The load is set by hand instead of filling the shelf. The water weighs 50, and 760 + 50 =
    // 810 is over 800.
    s.furniture->inventory->bag->currentStorage = 760;  // 40 left of 800
    Run("bag");
    Run("bag.tick 0 0");
    // A long game has filled the list of recent messages: the warning is still told.
    for (int i = 0; i < 120; ++i) lifesim::WarningController::Info("消息" + std::to_string(i));
    auto refused = Run("bag.do store");
    EXPECT_EQ(refused["message"], "物品重量：50太重了！你已经拿不住了！");
    EXPECT_EQ(Owned()[0]->saveData->storage, "Bag");
    EXPECT_TRUE(Detail(refused)["lines"][0]["ticked"]);  // the panel stays as it was
}

TEST_F(BagPanelTest, WornGarmentsBlockWhatTheirKindForbids) {
    MakeAvatar();
    // A garment and a mode, with the caption expected on the common button and whether that button
    // and the drop button are enabled.
    struct Case {
        const char* garment;
        BagFunction mode;
        const char* caption;
        bool common;
        bool drop;
    };
    // The hair cannot be taken off; the jacket can, but not dropped, sold or stored while worn.
    const std::vector<Case> cases{
        {"cloth_hair_buzz", BagFunction::使用, "卸掉", false, false},
        {"cloth_top_denimjacket", BagFunction::使用, "卸掉", true, false},
        {"cloth_top_denimjacket", BagFunction::回收, "回收", false, false},
        {"cloth_top_denimjacket", BagFunction::储存, "储存", false, false},
    };
    Storage s = MakeStorage("TestWardrobe", "wardrobe_old");
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.garment) + " " + lifesim::BagModeCaption(c.mode));
        for (auto& rec : std::vector(Owned())) {
            // The garment comes off before its record is removed, so the avatar is not left
            // wearing something nobody owns when the next case starts.
            lifesim::PlayerCloth::TakeOffRecord(*rec);
            rec->SetCount(-rec->Count());
        }
        // One colour is given for each material the garment has, as the number differs between
        // garments.
        auto rec = GamePropsController::AddItem(
            Kind(c.garment), &Bag(),
            std::vector<std::string>(static_cast<std::size_t>(Garment(c.garment)->go.MatCount()),
                                     "mat_navy"));
        lifesim::PlayerCloth::Wear(rec);
        ASSERT_TRUE(rec->GetIfMakeUp());
        PlayerBag::ins->Close();
        // Mode and inventory are set directly, so one loop can open the panel in all three modes
        // without a controller for each. Both must be in place before Open.
        GamePropsController::ins->CurrentOpenInventory = s.furniture->inventory;
        GamePropsController::CurrentBagStatus = c.mode;
        PlayerBag::ins->Open();
        Frames(2);
        Run("bag cloth");
        auto d = Detail(Run("bag.tick 0 0"));
        EXPECT_EQ(d["common"]["text"], c.caption);
        EXPECT_EQ(d["common"]["enabled"], c.common);
        EXPECT_EQ(d["drop"], c.drop);
        EXPECT_TRUE(d["lines"][0]["highlight"]);
        EXPECT_FALSE(d["lines"][0]["colors"].empty());
    }
}

TEST_F(BagPanelTest, WearingAndTakingOffFromTheBag) {
    MakeAvatar();
    auto rec = GamePropsController::AddItem(Kind("cloth_top_denimjacket"), &Bag(),
                                            {"mat_navy", "mat_cream"});
    // Taken before dressing, so the last check can prove that taking the jacket off gives back
    // exactly the charm it added.
    const int charm = Charm();
    Run("bag cloth");
    auto d = Detail(Run("bag.tick 0 0"));
    EXPECT_EQ(d["common"]["text"], "装扮");
    EXPECT_EQ(d["lines"][0]["colors"].size(), 2u);
    auto worn = Run("bag.do wear");
    EXPECT_TRUE(rec->GetIfMakeUp());
    EXPECT_GT(Charm(), charm);
    EXPECT_FALSE(Detail(worn)["lines"][0]["ticked"]);
    EXPECT_TRUE(Detail(worn)["lines"][0]["highlight"]);
    // Wearing cleared the tick, so the same line has to be chosen again before it can be taken
    // off.
    Run("bag.tick 0 0");
    Run("bag.do remove");
    EXPECT_FALSE(rec->GetIfMakeUp());
    EXPECT_EQ(Charm(), charm);
}

TEST_F(BagPanelTest, RegisteringAVehicleWarnsAndHighlightsIt) {
    Add("veh_skateboard", 1);
    Run("bag vehicle");
    auto d = Detail(Run("bag.tick 0 0"));
    EXPECT_EQ(d["common"]["text"], "登录");
    auto loaded = Run("bag.do load");
    ASSERT_TRUE(Items().LoadedVehicle);
    // Compares addresses: the loaded vehicle must be the owned record itself, not a copy that
    // could drift from it.
    EXPECT_EQ(Items().LoadedVehicle.get(), Owned().front().get());
    EXPECT_TRUE(Detail(loaded)["lines"][0]["highlight"]);
    const std::string msg = loaded["message"];
    // rfind with position 0 is a starts-with test. The vehicle's name stands between the two fixed
    // parts, so they are checked apart.
    EXPECT_EQ(msg.rfind("以成功登录", 0), 0u) << msg;
    EXPECT_NE(msg.find("到载具按钮中，请点击按钮使用。"), std::string::npos);
}

TEST_F(BagPanelTest, ClearingSpoiledUnitsRemovesOnlyThose) {
    Add("food_mantou", 2);
    Add("food_bento", 1);
    // The second record is the second bun, since records keep the order they were added. Clearing
    // it leaves one bun and one bento, so both rows remain with a count of 1.
    Owned()[1]->saveData->qualityPeriodValue = 0;
    Run("bag");
    PlayerBag::ins->DeleteAllNoQualityProps();
    Frames(1);
    ASSERT_EQ(Owned().size(), 2u);
    auto bag = Run("bag");
    EXPECT_EQ(bag["bag"]["rows"][0]["count"], 1);
    EXPECT_EQ(bag["bag"]["rows"][1]["count"], 1);
}

TEST_F(BagPanelTest, RowsAndLinesThatNoLongerExistDoNothing) {
    Add("food_mantou", 2);
    Run("bag");
    Run("bag.tick 0 0");
    Run("bag.tick 0 1");
    EXPECT_NE(Error("bag.tick 3 0"), "");
    EXPECT_NE(Error("bag.tick 0 5"), "");
    // A unit used up elsewhere leaves the panel and the ticked lines.
    Owned().front()->SetCount(-1);
    Frames(1);
    auto* d = PlayerBag::ins->bagSlotDetailInfo;
    EXPECT_EQ(d->allPropSonSlot.size(), 1u);
    EXPECT_EQ(d->choosedProps.size(), 1u);
    EXPECT_EQ(d->CountText->Text(), "1");
    Owned().front()->SetCount(-1);
    Frames(1);
    EXPECT_TRUE(PlayerBag::ins->rows.empty());
    EXPECT_NE(Error("bag.tick 0 0"), "");
    EXPECT_NE(Error("bag.do drop"), "");  // the detail's row is gone
    EXPECT_TRUE(Owned().empty());
}

TEST_F(BagPanelTest, PickingUpChecksTheWeightAndStrength) {
    auto& obj = engine_->Create("PickUp_Skin");
    auto& pick = obj.AddComponent<lifesim::PickUpProp>();
    pick.propData = Kind("med_skin");  // weight 5
    auto& obj2 = engine_->Create("PickUp_Egg");
    auto& egg = obj2.AddComponent<lifesim::PickUpProp>();
    egg.propData = Kind("ing_egg");  // weight 6
    // Leaves room for exactly 5: the egg at 6 is refused and stays in the world, while the
    // ointment at 5 fits, so reaching the limit is allowed.
    Bag().currentStorage = Bag().storageLimit - 5;
    EXPECT_FALSE(egg.PickUp());
    EXPECT_EQ(LastMessage(), "物品重量：6太重了！你已经拿不住了！");
    EXPECT_TRUE(obj2.ActiveSelf());
    EXPECT_TRUE(pick.PickUp());
    EXPECT_EQ(LastMessage(), "获得1个皮肤药膏，自动放入背包。");
    EXPECT_FALSE(obj.ActiveSelf());
    EXPECT_EQ(GamePropsController::BagCount("med_skin"), 1);

    // Strength falls: the bag is above its limit and takes nothing more.
    Bag().currentStorage = Bag().storageLimit;
    // The bag's limit follows Strength, so it drops below a load that was at the limit a moment
    // ago. What is already carried stays.
    P("Strength").SetBasicValue(-P("Strength").finalValue);
    EXPECT_LT(Bag().storageLimit, Bag().currentStorage);
    auto& obj3 = engine_->Create("PickUp_Egg2");
    auto& egg2 = obj3.AddComponent<lifesim::PickUpProp>();
    // This pickup carries the ointment, the kind that was accepted above, so the refusal comes
    // from the bag and not from a heavier item.
    egg2.propData = Kind("med_skin");
    EXPECT_FALSE(egg2.PickUp());
}

TEST_F(BagPanelTest, ANewGameHasItsOwnBagPanel) {
    Add("food_mantou", 1);
    Run("bag");
    Run("bag.tick 0 0");
    SaveAndRestart();
    // The static must point at the restarted game's panel. What was open and ticked belongs to the
    // old panel and is not carried over; the owned bun is.
    ASSERT_NE(PlayerBag::ins, nullptr);
    EXPECT_FALSE(PlayerBag::ins->IsOpen());
    EXPECT_EQ(GamePropsController::ins->CurrentOpenBag, nullptr);
    auto bag = Run("bag");
    ASSERT_EQ(bag["bag"]["rows"].size(), 1u);  // the saved unit, in the new game's panel
    EXPECT_TRUE(bag["bag"]["detail"].is_null());
}

// The authored places: the town's pickups and recycling cart, the alley room's wardrobe.
class BagTownTest : public BagPanelTest {
protected:
    // The name is set in the constructor because gtest runs that before SetUp, so it is in place
    // for whatever set-up reads it.
    BagTownTest() { scene_ = "Village1"; }
};

TEST_F(BagTownTest, PickupsGoIntoTheBagAndTheCartSells) {
    Run("near PickUp_Water");
    auto tapped = Run("tap PickUp_Water");
    EXPECT_EQ(tapped["text"], "捡起矿泉水");
    EXPECT_EQ(GamePropsController::BagCount("food_water"), 1);
    EXPECT_EQ(LastMessage(), "获得1个矿泉水，自动放入背包。");
    Frames(1);
    EXPECT_EQ(engine_->FindByName("PickUp_Water"), nullptr);
    // Back in town the same day it is still gone; the next day it lies there again.
    ASSERT_TRUE(engine_->scenes().Load("Village1"));
    Frames(2);
    EXPECT_EQ(engine_->FindByName("PickUp_Water"), nullptr);
    // Another pickup is still lying there, which shows that the scene did load its pickups and
    // that the water alone is held back.
    ASSERT_NE(engine_->FindByName("PickUp_Match"), nullptr);
    // 1440 minutes are a full day, so the date changes whatever the hour was.
    Advance(1440);
    ASSERT_TRUE(engine_->scenes().Load("Village1"));
    Frames(2);
    EXPECT_NE(engine_->FindByName("PickUp_Water"), nullptr);

    Run("near Recycle");
    Run("tap Recycle");
    auto bag = Run("bag food");
    EXPECT_EQ(bag["bag"]["mode"], "回收");
    ASSERT_EQ(bag["bag"]["rows"].size(), 1u);
    const int before = Money();
    Run("bag.tick 0 0");
    Run("bag.do sell");
    // The expected gain is read from the kind, so the test holds if the water's price is retuned.
    EXPECT_EQ(Money(), before + Kind("food_water")->soldPrice);
    EXPECT_EQ(GamePropsController::BagCount("food_water"), 0);
}

class BagHomeTest : public BagPanelTest {
protected:
    BagHomeTest() { scene_ = "Home_Small"; }
};

TEST_F(BagHomeTest, TheWardrobeStoresAndGivesBack) {
    Add("goods_bathpack", 3);
    Run("near Wardrobe");
    EXPECT_EQ(Run("tap Wardrobe 1")["text"], "存入衣柜");
    Run("bag other");
    Run("bag.tick 0 0");
    Run("bag.do store 2");
    auto stored = GamePropsController::FindProps("goods_bathpack", "Home_Small_Wardrobe");
    // Storing part of a stack splits it: 2 of the 3 units form a record under the wardrobe's key,
    // and 1 stays in the bag.
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_EQ(stored[0]->Count(), 2);
    EXPECT_EQ(GamePropsController::BagCount("goods_bathpack"), 1);

    PlayerBag::ins->Close();
    EXPECT_EQ(Run("tap Wardrobe 2")["text"], "从衣柜取回");
    auto inv = Run("bag other");
    EXPECT_EQ(inv["bag"]["storage"], "Home_Small_Wardrobe");
    // The wardrobe counts the weight of the two stored units, 3 each.
    EXPECT_EQ(inv["bag"]["load"], "6/3000");
    Run("bag.tick 0 0");
    Run("bag.do getback 2");
    EXPECT_EQ(GamePropsController::BagCount("goods_bathpack"), 3);
    EXPECT_TRUE(GamePropsController::FindProps("goods_bathpack", "Home_Small_Wardrobe").empty());
}

}  // namespace
}  // namespace itemtest
