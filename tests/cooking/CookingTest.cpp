// Cooking as a player meets it: the dish rows and their ingredient lines, the cook button, the
// behaviour confirmed before anything is used, the units closest to spoiling used first, an
// ingredient spoiling while the dish cooks, and the authored dishes and recipes.
#include <functional>

#include "behaviours/Behavior.h"
#include "behaviours/BehaviourCatalog.h"
#include "cooking/CookFoodForCanvas.h"
#include "cooking/CookPlace.h"
#include "engine/Console.h"
#include "items/ItemTestSupport.h"

namespace itemtest {
namespace {

namespace fs = std::filesystem;
using lifesim::Behavior;
using lifesim::CookFoodForCanvas;
using lifesim::DishToCook;
using lifesim::GamePropsBase;
using lifesim::GamePropsController;
using lifesim::GamePropsCookDishData;

class CookingTest : public ItemTest {
protected:
    // The base comes first, as it sets up the game and the bag. The loop then takes the front
    // record's whole count away until none is left; it ends because a record that reaches 0 leaves
    // Owned().
    void SetUp() override {
        ItemTest::SetUp();
        // Nothing in the bag but what a case puts there.
        while (!Owned().empty()) Owned().front()->SetCount(-Owned().front()->Count());
    }

    // Units of a kind added one by one, with these hours left each.
    std::vector<std::shared_ptr<GamePropsBase>> Add(const char* id, std::vector<int> hours) {
        // Units are added one at a time so that each can be given its own hours. The new record is
        // taken from the back of Owned() straight after adding, which relies on additions going to
        // the end. The result is in the order bought, and the tests use its indices.
        std::vector<std::shared_ptr<GamePropsBase>> out;
        for (int h : hours) {
            GamePropsController::AddItem(Kind(id), 1, &Bag());
            auto rec = Owned().back();
            rec->saveData->qualityPeriodValue = h;
            out.push_back(rec);
        }
        return out;
    }
    void AddFresh(const char* id, int n) { GamePropsController::AddItem(Kind(id), n, &Bag()); }
    // FindProps leaves out spoiled units, so an empty answer does not prove that the bag holds
    // none; a test that cares has to look through Owned().
    std::vector<std::shared_ptr<GamePropsBase>> InBag(const char* id) {
        return GamePropsController::FindProps(id, "Bag");
    }

    // Opens the panel and runs a frame, so the rows read afterwards reflect what is in the bag
    // now.
    CookFoodForCanvas& Panel() {
        CookFoodForCanvas& c = CookFoodForCanvas::Create(*engine_);
        c.Open();
        Frames(1);
        return c;
    }
    // Takes a dish's ID or its shown name. A test may hold one row while asking for another, so
    // rows must survive the panel being opened again.
    DishToCook& Row(const char* dish) {
        DishToCook* r = Panel().FindRow(dish);
        EXPECT_TRUE(r) << dish;
        return *r;
    }
    // The row's line texts, "鸡蛋 2/2".
    static std::vector<std::string> Lines(const DishToCook& r) {
        // Name and numbers are joined into one text per line, so a single comparison covers which
        // ingredients are listed, their order and their counts.
        std::vector<std::string> out;
        for (auto* l : r.lines) out.push_back(l->nameT->Text() + " " + l->valT->Text());
        return out;
    }
    // Taps the row's cook button and waits for the behaviour panel's content.
    void TapCook(DishToCook& r) {
        Click(r.cookBtn->Id());
        Frames(2);
    }
    // True means that the behaviour was accepted, not that a dish was made: an ingredient may
    // spoil during the cooking. The frames afterwards let the outcome, its message and the
    // refreshed rows arrive. A test that needs the exact minute calls Behavior's own Confirm
    // instead.
    bool Confirm() {
        EXPECT_TRUE(Behavior::ins && Behavior::ins->IsOpen() && Behavior::ins->Ready());
        const bool ok = Behavior::ins->Confirm();
        Frames(30);
        return ok;
    }
    // Gives an empty text when nothing has been said yet, so a comparison fails instead of reading
    // the back of an empty list.
    std::string LastMessage() {
        auto recent = lifesim::WarningController::Recent();
        return recent.empty() ? std::string() : recent.back().text;
    }
    int Minutes() { return lifesim::GameTime::TimeForTheGame->AllMinute; }
};

TEST_F(CookingTest, TheUnitsClosestToSpoilingAreUsedFirstTiesByAcquisition) {
    struct Case {
        const char* name;
        std::vector<int> eggs;          // hours left, in the order bought
        std::vector<std::size_t> kept;  // which of them stay
    };
    // The recipe takes two eggs. From 5, 2 and 9 hours the 2 and the 5 go, leaving index 2. From
    // 9, 5 and 5 both fives go, leaving index 0. From 0, 30, 0 and 40 just the 30 and 40 can be
    // used, so the two spoiled ones at 0 and 2 remain.
    const std::vector<Case> cases{
        {"5, 2 and 9 hours: the 2 and the 5 go", {5, 2, 9}, {2}},
        {"two alike: the first bought goes first", {9, 5, 5}, {0}},
        {"spoiled ones are neither counted nor used", {0, 30, 0, 40}, {0, 2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        while (!Owned().empty()) Owned().front()->SetCount(-Owned().front()->Count());
        auto eggs = Add("ing_egg", c.eggs);
        Add("ing_tomato", {50, 50});
        DishToCook& row = Row("dish_tomato_egg");
        // Counts eggs with time left, the same rule the row's line must follow: 0, 30, 0 and 40
        // hours make 2 usable of 4.
        int usable = 0;
        for (int h : c.eggs) usable += h > 0;
        EXPECT_EQ(Lines(row)[0], "鸡蛋 " + std::to_string(usable) + "/2");
        ASSERT_TRUE(row.cookBtn->Interactable());
        TapCook(row);
        // The dish carries two behaviours, eating and cooking; the cook button has to open the
        // cooking one.
        ASSERT_EQ(Behavior::ins->data, row.data->cookData);
        ASSERT_TRUE(Confirm());

        auto left = InBag("ing_egg");
        // FindProps lists the unspoiled ones only; the spoiled stay in the bag untouched.
        std::vector<std::shared_ptr<GamePropsBase>> all;
        // Collected from Owned() and not through InBag, because the third case expects spoiled
        // eggs to be left, and those InBag would hide.
        for (const auto& r : Owned())
            if (r->data->ID == "ing_egg") all.push_back(r);
        ASSERT_EQ(all.size(), c.kept.size());
        // Records are compared by pointer, so this shows which eggs stayed and not merely how
        // many.
        for (std::size_t i = 0; i < c.kept.size(); ++i) EXPECT_EQ(all[i], eggs[c.kept[i]]);
        EXPECT_TRUE(InBag("ing_tomato").empty());
        auto dish = InBag("dish_tomato_egg");
        ASSERT_EQ(dish.size(), 1u);
        // The dish starts with its own full keeping time; the few hours its eggs had left are not
        // passed on.
        EXPECT_EQ(dish[0]->saveData->qualityPeriodValue, dish[0]->data->qualityPeriodInitialValue);
        EXPECT_EQ(LastMessage(), "已制作1个西红柿炒蛋，自动放入背包。");
        // The row is still the one found before cooking, so it must have been refreshed without
        // reopening the panel. With three usable eggs the line now reads 1/2.
        EXPECT_EQ(Lines(row), (std::vector<std::string>{"鸡蛋 " + std::to_string(usable - 2) + "/2",
                                                        "西红柿 0/2"}));
        EXPECT_FALSE(row.cookBtn->Interactable());
    }
}

TEST_F(CookingTest, LinesShowUsableAgainstNeedAndTheButtonNeedsEveryEntry) {
    struct Case {
        const char* name;
        // A function, since the cases mix fresh units with units of set hours; it runs after the
        // bag has been emptied.
        std::function<void()> setUp;
        std::vector<std::string> lines;
        bool ready;
    };
    const std::vector<Case> cases{
        {"an ingredient the bag lacks entirely shows 0",
         [&] { AddFresh("ing_egg", 3); },
         {"鸡蛋 3/2", "西红柿 0/2"},
         false},
        {"one short",
         [&] { AddFresh("ing_egg", 2), AddFresh("ing_tomato", 1); },
         {"鸡蛋 2/2", "西红柿 1/2"},
         false},
        {"a spoiled unit does not count",
         [&] {
             // Two tomatoes are in the bag, but the one with 0 hours is spoiled, so the line says
             // 1/2 and the button stays locked.
             AddFresh("ing_egg", 2), Add("ing_tomato", {3, 0});
         },
         {"鸡蛋 2/2", "西红柿 1/2"},
         false},
        {"exactly enough",
         [&] { AddFresh("ing_egg", 2), AddFresh("ing_tomato", 2); },
         {"鸡蛋 2/2", "西红柿 2/2"},
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        while (!Owned().empty()) Owned().front()->SetCount(-Owned().front()->Count());
        c.setUp();
        // Found by its shown name here, where the other tests use the ID; both must lead to the
        // same row.
        DishToCook& row = Row("西红柿炒蛋");
        EXPECT_EQ(Lines(row), c.lines);
        EXPECT_EQ(row.cookBtn->Interactable(), c.ready);
        const auto& enough = row.lines.front()->enoughColor;
        const auto& short_ = row.lines.front()->noEnoughColor;
        // The colour has to follow the line's own state, so a row that is one tomato short shows
        // its egg line as enough and its tomato line as not.
        for (std::size_t i = 0; i < row.lines.size(); ++i)
            EXPECT_EQ(row.lines[i]->valT->Color(), row.lines[i]->Enough() ? enough : short_);
    }
}

TEST_F(CookingTest, CookingRefreshesTheRowsOfSharedIngredients) {
    AddFresh("ing_egg", 3);
    AddFresh("ing_tomato", 2);
    AddFresh("ing_rice", 1);
    // Kept across the cooking of another dish: the point is that this row changes although its own
    // button was not touched.
    DishToCook& eggRice = Row("dish_egg_rice");
    EXPECT_EQ(Lines(eggRice), (std::vector<std::string>{"鸡蛋 3/1", "大米 1/1"}));
    TapCook(Row("dish_tomato_egg"));
    ASSERT_TRUE(Confirm());
    // Three eggs less the two cooked leave 1, which is still enough for the one this dish needs,
    // so its button stays usable.
    EXPECT_EQ(Lines(eggRice), (std::vector<std::string>{"鸡蛋 1/1", "大米 1/1"}));
    EXPECT_TRUE(eggRice.cookBtn->Interactable());
    // The rice row, sharing nothing with it, says the same as before.
    EXPECT_EQ(Lines(Row("dish_rice")), (std::vector<std::string>{"大米 1/2"}));
}

TEST_F(CookingTest, NothingIsCookedUntilTheBehaviourIsConfirmed) {
    AddFresh("ing_egg", 2);
    AddFresh("ing_tomato", 2);
    const int cook = P("Cook").finalValue;
    const int before = Minutes();
    DishToCook& row = Row("dish_tomato_egg");
    TapCook(row);
    ASSERT_TRUE(Behavior::ins->IsOpen());
    // Closing instead of confirming must leave the ingredients where they are, give no dish and
    // not spend the cooking time.
    Behavior::ins->Close();
    Frames(30);
    // The size counts records: two eggs added in one call lie in the bag as two, so that each can
    // have its own hours left.
    EXPECT_EQ(InBag("ing_egg").size(), 2u);
    EXPECT_TRUE(InBag("dish_tomato_egg").empty());
    // The frames above may move the clock a little, so the check is that less than the dish's 30
    // minutes went by, not that none did.
    EXPECT_LT(Minutes(), before + 30);

    // Opened again and confirmed: the cooking time passes and 厨艺 rises, once.
    TapCook(row);
    ASSERT_TRUE(Behavior::ins->Ready());
    // Read immediately before confirming, with no frame in between, which is why the next check
    // can ask for exactly 30 minutes.
    const int at = Minutes();
    ASSERT_TRUE(Behavior::ins->Confirm());
    EXPECT_EQ(Minutes(), at + 30);
    Frames(30);
    // The behaviour was opened twice but confirmed once, so the skill must rise by a single 3.
    EXPECT_EQ(P("Cook").finalValue, cook + 3);
    EXPECT_EQ(InBag("dish_tomato_egg").size(), 1u);
}

TEST_F(CookingTest, ACookedDishIsKeptWithTheGameAndEatenFromTheFoodTab) {
    AddFresh("ing_egg", 2);
    AddFresh("ing_tomato", 2);
    TapCook(Row("dish_tomato_egg"));
    ASSERT_TRUE(Confirm());
    SaveAndRestart();
    auto dish = InBag("dish_tomato_egg");
    ASSERT_EQ(dish.size(), 1u);
    // After loading, the record must point at a dish kind again and not at a plain item.
    EXPECT_TRUE(dynamic_cast<const GamePropsCookDishData*>(dish[0]->data));
    auto& console = game_->Console();
    auto bag = console.Run("bag food");
    ASSERT_TRUE(bag.error.empty()) << bag.error;
    // The bag's listing decides the row number, so it is looked up by name; -1 remains if the dish
    // is not there.
    int row = -1;
    for (const auto& r : (*bag.answer)["bag"]["rows"])
        if (r["name"] == "西红柿炒蛋") row = r["row"];
    ASSERT_GE(row, 0) << bag.answer->dump();
    // Lowered first so that there is room for the meal to raise it; hungry is read after that, as
    // the value to beat.
    P("Action").SetBasicValue(-60);
    const int hungry = P("Action").finalValue;
    // The console takes the same steps as a player: tick the dish, choose to use it, confirm the
    // eating. The order matters, since each command acts on what the one before has set up.
    for (const std::string& line : {"bag.tick " + std::to_string(row) + " 0",
                                    std::string("bag.do use"), std::string("confirm")}) {
        auto r = console.Run(line);
        ASSERT_TRUE(r.error.empty()) << line << ": " << r.error;
    }
    Frames(30);
    EXPECT_TRUE(InBag("dish_tomato_egg").empty());
    EXPECT_GT(P("Action").finalValue, hungry);
}

TEST_F(CookingTest, ABagTooHeavyForTheDishWarnsBeforeAnyTimePasses) {
    AddFresh("ing_egg", 2);
    AddFresh("ing_tomato", 2);
    // One short of what the dish needs. The room is measured with the ingredients still in the
    // bag.
    Bag().storageLimit = Bag().currentStorage + 39;  // the dish weighs 40
    const int before = Minutes();
    DishToCook& row = Row("dish_tomato_egg");
    TapCook(row);
    EXPECT_EQ(LastMessage(), "物品重量：40太重了！你已经拿不住了！");
    // The warning comes at the tap, before the behaviour opens. The pointer is checked first
    // because the behaviour panel may not exist yet.
    EXPECT_FALSE(Behavior::ins && Behavior::ins->IsOpen());
    EXPECT_LT(Minutes(), before + 30);
    EXPECT_EQ(InBag("ing_egg").size(), 2u);
}

TEST_F(CookingTest, AnIngredientSpoilingWhileTheDishCooksUsesNothing) {
    // 土豆炖肉 cooks for an hour, so the pork with one hour left is spoiled when it is done.
    auto pork = Add("ing_pork", {1});
    AddFresh("ing_potato", 2);
    DishToCook& row = Row("dish_pork_potato");
    ASSERT_TRUE(row.cookBtn->Interactable());
    TapCook(row);
    // The confirmation itself succeeds and the hour is spent; it is the dish that fails.
    ASSERT_TRUE(Confirm());
    EXPECT_EQ(pork[0]->saveData->qualityPeriodValue, 0);
    // Nothing may be half used: the potatoes, which were still good, stay too, and so does the
    // spoiled pork.
    EXPECT_EQ(InBag("ing_potato").size(), 2u);
    EXPECT_EQ(pork[0]->Count(), 1);
    EXPECT_TRUE(InBag("dish_pork_potato").empty());
    EXPECT_EQ(LastMessage(), "做土豆炖肉的时候猪肉变质了，食材不够，这道菜没做成。");
    EXPECT_EQ(Lines(row), (std::vector<std::string>{"猪肉 0/1", "土豆 2/2"}));
    EXPECT_FALSE(row.cookBtn->Interactable());
}

TEST_F(CookingTest, TheInformationButtonsShowEatingAndCookingWithoutConfirm) {
    DishToCook& row = Row("dish_tomato_egg");
    // With an empty bag the dish cannot be cooked, which shows that the information buttons work
    // regardless of the ingredients.
    EXPECT_FALSE(row.cookBtn->Interactable());
    for (auto [btn, want] : {std::pair{row.eatInfoBtn, row.data->behaviorData},
                             std::pair{row.cookInfoBtn, row.data->cookData}}) {
        Click(btn->Id());
        Frames(2);
        ASSERT_TRUE(Behavior::ins->IsOpen());
        EXPECT_EQ(Behavior::ins->data, want);
        // With the confirm button hidden, looking at a behaviour cannot start it, and so cannot
        // get round the ingredient check.
        EXPECT_FALSE(Behavior::ins->confirmBtn->gameObject().ActiveInHierarchy());
        // Closed and given time before the next button, so that its check does not find the panel
        // still open from this one.
        Behavior::ins->Close();
        Frames(30);
    }
}

TEST_F(CookingTest, ConsoleListsTheDishesAndOpensTheCookingBehaviour) {
    AddFresh("ing_egg", 2);
    AddFresh("ing_tomato", 2);
    auto& console = game_->Console();
    auto r = console.Run("cook");
    ASSERT_TRUE(r.error.empty()) << r.error;
    const auto& dishes = (*r.answer)["dishes"];
    ASSERT_EQ(dishes.size(), 8u);
    EXPECT_EQ(dishes[0]["ID"], "dish_tomato_egg");
    EXPECT_EQ(dishes[0]["name"], "西红柿炒蛋");
    EXPECT_EQ(dishes[0]["ready"], true);
    // The whole entry is compared, so the console has to report the same counts as the panel's
    // line, "西红柿 2/2".
    EXPECT_EQ(dishes[0]["needs"][1],
              engine::Json::parse(R"({"name":"西红柿","have":2,"need":2,"enough":true})"));
    EXPECT_EQ(dishes[1]["ready"], false);

    // A known dish without its ingredients says so, as the bag has no rice, whereas the dish on
    // the next line is not among the recipes and needs merely some error.
    EXPECT_NE(console.Run("cook.make dish_rice").error.find("not enough ingredients"),
              std::string::npos);
    EXPECT_FALSE(console.Run("cook.make 红烧肉").error.empty());
    r = console.Run("cook.make 西红柿炒蛋");
    ASSERT_TRUE(r.error.empty()) << r.error;
    // The command opens the cooking behaviour and names it; as with the button, nothing is used
    // until the separate confirm.
    EXPECT_EQ(*r.answer, engine::Json::parse(
                             R"({"dish":"dish_tomato_egg","behaviour":"beh_cook_tomato_egg"})"));
    r = console.Run("confirm");
    ASSERT_TRUE(r.error.empty()) << r.error;
    EXPECT_EQ((*r.answer)["confirmed"], true);
    Frames(30);
    EXPECT_EQ(InBag("dish_tomato_egg").size(), 1u);
}

// Every home has a gas ring; standing by it, its tip opens the cooking panel, tapped from afar it
// says to come closer, and leaving the scene closes the panel.
class CookPlaceTest : public CookingTest {};

TEST_F(CookPlaceTest, EveryHomeHasAGasRingThatOpensTheCookingPanel) {
    for (const char* home :
         {"Home_Small", "Home_OldHouse", "Home_Apartment", "Home_Riverside", "Home_Villa"}) {
        SCOPED_TRACE(home);
        ASSERT_TRUE(engine_->scenes().Load(home));
        Frames(3);
        engine::GameObject* ring = engine_->FindByName("GasRing");
        ASSERT_TRUE(ring);
        EXPECT_EQ(ring->Label(), "煤气灶");
        ASSERT_TRUE(ring->GetComponent<lifesim::CookPlace>());
        // The panel opened in the home before closed when that scene was left.
        EXPECT_FALSE(CookFoodForCanvas::ins && CookFoodForCanvas::ins->IsOpen());

        // From the alley room's door the ring is out of reach: a tap on it only says why.
        if (std::string(home) == "Home_Small") {
            ASSERT_FALSE(ring->GetComponent<lifesim::GOWithTip>()->Usable());
            // Both components on the ring are clicked. Out of reach, neither may open the panel,
            // and the last message must say why.
            ring->GetComponent<lifesim::CookPlace>()->OnPointerClick();
            ring->GetComponent<lifesim::GOWithTip>()->OnPointerClick();
            Frames(1);
            EXPECT_EQ(LastMessage(), "走近煤气灶才能做饭。");
            EXPECT_FALSE(CookFoodForCanvas::ins->IsOpen());
        }

        auto& console = game_->Console();
        // The player is moved next to the ring first, because the tap opens the panel only within
        // reach.
        auto r = console.Run("near GasRing");
        ASSERT_TRUE(r.error.empty()) << r.error;
        r = console.Run("tap GasRing");
        ASSERT_TRUE(r.error.empty()) << r.error;
        EXPECT_EQ((*r.answer)["text"], "做饭");
        ASSERT_TRUE(CookFoodForCanvas::ins->IsOpen());
        EXPECT_EQ(CookFoodForCanvas::ins->allDishToCook.size(), 8u);
    }
}

// The restaurant's eat-in meals are taken at its table like any action: the signature set costs
// 38 at lunchtime and is refused before the kitchen opens.
TEST_F(CookPlaceTest, TheRestaurantTableServesTheSignatureSetForItsPrice) {
    ASSERT_TRUE(engine_->scenes().Load("Restaurant"));
    Frames(3);
    auto& console = game_->Console();
    // Reports a failing command by its text and then goes on with an empty answer.
    auto run = [&](const std::string& line) {
        auto r = console.Run(line);
        EXPECT_TRUE(r.error.empty()) << line << ": " << r.error;
        return r.answer.value_or(engine::Json());
    };
    const int hour = run("time")["hour"];
    // The refusal below depends on arriving before the meal is served, and the restaurant's meals
    // start at 10 at the earliest. It also keeps the minutes added later positive.
    ASSERT_LT(hour, 10);  // a new game starts in the morning
    run("near Table");
    EXPECT_EQ(run("tap Table 0")["text"], "招牌套餐");
    EXPECT_EQ(run("behaviour")["ID"], "beh_eat_signature_set");
    auto early = run("confirm");
    EXPECT_EQ(early["confirmed"], false);
    EXPECT_EQ(early["warning"], "未在时间范围内或在本次行为使用后超过时间范围！");
    // The refused behaviour stays open, so it is closed before the table is tapped again at noon.
    Behavior::ins->Close();
    Frames(30);

    // Moves the clock into the twelfth hour: from 8 o'clock it adds (12 - 8) * 60 = 240 minutes,
    // and the minutes past the hour carry over.
    run("time.add " + std::to_string((12 - hour) * 60));
    // Read after the clock was moved, so that the difference below is the price of the meal and
    // nothing that happened on the way.
    const int money = P("Money").finalValue;
    run("tap Table 0");
    EXPECT_EQ(run("confirm")["confirmed"], true);
    EXPECT_EQ(P("Money").finalValue, money - 38);
}

// The authored dishes: eight, from the ingredient kinds, each with its eating and cooking.
TEST(CookingDataTest, TheDishesAreCompleteWithTheirRecipes) {
    EnsureData();
    const auto& d = *lifesim::ItemGlobalData::ins;
    ASSERT_EQ(d.allDishCanCookData.size(), 8u);
    for (const GamePropsCookDishData* dish : d.allDishCanCookData) {
        SCOPED_TRACE(dish->ID);
        EXPECT_EQ(dish->type, lifesim::PropType::food);
        ASSERT_TRUE(dish->behaviorData);
        EXPECT_EQ(dish->behaviorData->behaviorType, lifesim::BehaviorDataType::食物);
        // Eating and cooking are separate behaviours, and a dish lacks something without either:
        // one is used from the bag, the other from the panel.
        ASSERT_TRUE(dish->cookData);
        EXPECT_FALSE(dish->cookData->time.empty());
        EXPECT_FALSE(dish->Ingredients.empty());
        for (const auto& ing : dish->Ingredients) {
            ASSERT_TRUE(ing.ingredient);
            EXPECT_EQ(ing.ingredient->type, lifesim::PropType::ingredient);
            // The count of usable units rests on their hours left, so an ingredient without a
            // quality period could not be counted.
            EXPECT_TRUE(ing.ingredient->ifHaveQualityPeriod);
        }
    }
    const GamePropsCookDishData* te = d.FindDish("dish_tomato_egg");
    ASSERT_TRUE(te);
    EXPECT_EQ(te->propName, "西红柿炒蛋");
    ASSERT_EQ(te->Ingredients.size(), 2u);
    EXPECT_EQ(te->Ingredients[0].ingredientID, "ing_egg");
    EXPECT_EQ(te->Ingredients[0].ingredientCount, 2);
    EXPECT_EQ(te->Ingredients[1].ingredientID, "ing_tomato");
    EXPECT_EQ(te->Ingredients[1].ingredientCount, 2);
    EXPECT_EQ(te->behaviorData->ID, "beh_eat_tomato_egg");
    // The 30 are minutes, as ifHourUnit is false; the cooking tests see the clock move by the same
    // amount.
    EXPECT_EQ(te->cookData->time, std::vector<int>{30});
    EXPECT_FALSE(te->cookData->ifHourUnit);
    ASSERT_EQ(te->cookData->allP.front().propertyId, "Cook");
    EXPECT_EQ(te->cookData->allP.front().values, std::vector<int>{3});
}

TEST(CookingDataTest, TheRestaurantMealsCostTheirPriceWithinItsHours) {
    EnsureData();
    const auto* cat = lifesim::BehaviourCatalog::ins;
    struct Meal {
        const char* id;
        const char* name;
        int price;
    };
    for (const Meal& m :
         {Meal{"beh_eat_signature_set", "招牌套餐", 38},
          Meal{"beh_eat_home_stirfry", "家常小炒", 28},
          Meal{"beh_eat_rice_noodle", "老榕树米粉", 18}, Meal{"beh_drink_plum", "冰镇酸梅汤", 6}}) {
        SCOPED_TRACE(m.id);
        const lifesim::BehaviorData* b = cat->Find(m.id);
        ASSERT_TRUE(b);
        EXPECT_EQ(b->behName, m.name);
        // The price appears twice in a meal: as a negative change of money and as the value of its
        // single condition. Both have to be altered together, or a player could be turned away at
        // a different sum from the one charged.
        EXPECT_EQ(b->allP.front().propertyId, "Money");
        EXPECT_EQ(b->allP.front().values, std::vector<int>{-m.price});
        ASSERT_EQ(b->allC.size(), 1u);
        EXPECT_EQ(b->allC.front().values, std::vector<int>{m.price});
        EXPECT_GE(b->startTime, 10);
        EXPECT_LE(b->endTime, 23);
    }
}

class DishDataErrorsTest : public ::testing::Test {
protected:
    // The item and clothing data are copied to a temporary folder, so that a test can replace the
    // dishes without touching the real ones while the rest still resolves.
    void SetUp() override {
        EnsureData();
        for (const char* dir : {"items", "clothes"})
            fs::copy(fs::path(kDataDir) / dir, tmp_.path / dir, fs::copy_options::recursive);
    }
    std::vector<std::string> Load(const std::string& dishes) {
        // The stream is a temporary and closes at the end of this statement, so the text is on
        // disk before Read opens the file.
        std::ofstream(tmp_.path / "items/dishes.json", std::ios::trunc) << dishes;
        engine::DataErrors errors;
        auto d = lifesim::ItemGlobalData::Read(tmp_.path.string(), errors);
        // Read must return null exactly when it has logged something: no data with errors in it,
        // and no failure without a reason.
        EXPECT_EQ(d == nullptr, !errors.Empty());
        return errors.Lines();
    }
    TempDir tmp_;
};

TEST_F(DishDataErrorsTest, BrokenRecipesAreRefusedWithWhereAndWhy) {
    // Deliberately left open after the last comma. The fields of a case have to close the dish,
    // the list and the document, which lets some cases add allDishCanCookData behind the list.
    const std::string head =
        R"({"dishes":[{"ID":"dish_x","propName":"试菜","type":"food","weight":10,)"
        R"("ifHaveQualityPeriod":true,"qualityPeriodInitialValue":24,"price":1,"soldPrice":0,)"
        R"("behaviorData":"beh_eat_tomato_egg",)";
    struct Case {
        const char* fields;
        const char* line;
    };
    // Apart from its one fault a case is a valid dish, and the expected line gives the file, the
    // path to the field and the reason. An index in the path counts from 0, so the dish listed
    // twice is reported at [1].
    const std::vector<Case> cases{
        {R"("cookData":"beh_cook_rice","Ingredients":[{"ingredient":"ing_caviar","ingredientCount":1}]}]})",
         "data/items/dishes.json: dish_x.Ingredients[0].ingredient: item \"ing_caviar\" is not "
         "defined"},
        {R"("cookData":"beh_cook_rice","Ingredients":[{"ingredient":"med_throat","ingredientCount":1}]}]})",
         "data/items/dishes.json: dish_x.Ingredients[0].ingredient: item \"med_throat\" has no "
         "quality period, so its units cannot be counted"},
        {R"("cookData":"beh_cook_rice","Ingredients":[{"ingredient":"ing_egg","ingredientCount":0}]}]})",
         "data/items/dishes.json: dish_x.Ingredients[0].ingredientCount: must be at least 1"},
        {R"("cookData":"beh_cook_rice","Ingredients":[]}]})",
         "data/items/dishes.json: dish_x.Ingredients: expected a list of at least one "
         "ingredient"},
        {R"("Ingredients":[{"ingredient":"ing_egg","ingredientCount":1}]}]})",
         "data/items/dishes.json: dish_x.cookData: a dish needs the behaviour of cooking it"},
        {R"("cookData":"beh_cook_caviar","Ingredients":[{"ingredient":"ing_egg","ingredientCount":1}]}]})",
         "data/items/dishes.json: dish_x.cookData: behaviour \"beh_cook_caviar\" is not defined"},
        {R"("cookData":"beh_cook_rice","Ingredients":[{"ingredient":"ing_egg","ingredientCount":1}]}],"allDishCanCookData":["dish_y"]})",
         "data/items/dishes.json: allDishCanCookData[0]: dish \"dish_y\" is not defined"},
        {R"("cookData":"beh_cook_rice","Ingredients":[{"ingredient":"ing_egg","ingredientCount":1}]}],"allDishCanCookData":["dish_x","dish_x"]})",
         "data/items/dishes.json: allDishCanCookData[1]: dish \"dish_x\" is listed already"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        auto lines = Load(head + c.fields);
        // The whole line has to match, but others may stand beside it; when it is missing, the
        // lines actually logged are printed.
        EXPECT_NE(std::find(lines.begin(), lines.end(), c.line), lines.end())
            << ::testing::PrintToString(lines);
    }
    // A dish eaten from another tab than food.
    std::string wrongType =
        head +
        R"("cookData":"beh_cook_rice","Ingredients":[{"ingredient":"ing_egg","ingredientCount":1}]}]})";
    // The search includes the quotes, so it finds the value of type, the first "food" in the text,
    // and the 6 characters replaced are the word with both quotes.
    wrongType.replace(wrongType.find("\"food\""), 6, "\"other\"");
    auto lines = Load(wrongType);
    EXPECT_NE(std::find(lines.begin(), lines.end(),
                        "data/items/dishes.json: dish_x.type: a dish's type is food"),
              lines.end());
}

}  // namespace
}  // namespace itemtest
