// Owned records: adding and stacking, counts, spoilage, moves between bags of different rates,
// finding, use intervals, vehicle registration and the player's bag account.
#include "items/ItemTestSupport.h"

namespace itemtest {
namespace {

using lifesim::BagSo;
using lifesim::GamePropsBase;
using lifesim::GamePropsController;
using lifesim::GamePropsDataBase;
using lifesim::MyBag;
using lifesim::PropType;

using GamePropsTest = ItemTest;

// Adds, changes and moves owned records through the static GamePropsController calls, then checks
// the records and the bag's currentStorage together, since a change to one must show in the other.
// A record is looked up by kind and storage name, or taken from the end of Owned() right after it
// was added. Spoilage and use intervals move only when a test advances the clock. CountOf sums
// units rather than records, because a kind that does not stack spreads its units over several
// records.
int CountOf(const std::string& id, const std::string& storage = "Bag") {
    int n = 0;
    for (const auto& r : GamePropsController::FindProps(id, storage)) n += r->Count();
    return n;
}

// The cases share one game and one bag, so the load checked at the end is the sum over the whole
// table, not of the last case.
TEST_F(GamePropsTest, AddingFollowsStackingRules) {
    struct Case {
        const char* id;
        std::vector<int> adds;  // successive AddItem counts into the player's bag
        std::size_t records;
        int firstCount;
    };
    const Case cases[] = {
        {"goods_raincoat", {3}, 3, 1},      // not stackable: one record per unit
        {"food_mantou", {2, 1}, 3, 1},      // perishable: never more than one unit a record
        {"goods_leaflet", {20, 5}, 1, 25},  // stackable: merged into the bag's record
        {"med_throat", {1, 1, 1}, 1, 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        // Successive adds show whether a later one merges: leaflets 20 then 5 end as one record of
        // 25, while buns 2 then 1 end as three records of 1.
        for (int n : c.adds) GamePropsController::AddItem(Kind(c.id), n, &Bag());
        auto recs = GamePropsController::FindProps(c.id, "Bag");
        // This has to stop the test on a mismatch, because front() on an empty list is undefined.
        ASSERT_EQ(recs.size(), c.records);
        EXPECT_EQ(recs.front()->Count(), c.firstCount);
        for (const auto& r : recs) EXPECT_GE(r->Count(), 1);
    }
    // Every unit weighs on the bag.
    int load = 3 * 30 + 3 * 10 + 25 * 1 + 3 * 2;
    // 90 + 30 + 25 + 6 = 151. Weight is charged per unit, so the single record of 25 leaflets
    // counts 25 times.
    EXPECT_EQ(Bag().currentStorage, load);
}

// A stack merges only within its own storage: the matches in the cupboard are the same kind as
// those in the player's bag but form a record of their own.
TEST_F(GamePropsTest, StackingKeepsTheExistingRecordAndBagsStaySeparate) {
    BagSo shelf{800, 1};
    MyBag cupboard("Home_Small_1", 800, &shelf);
    GamePropsController::AddItem(Kind("goods_match"), 4, &Bag());
    auto first = GamePropsController::FindPropInPlayerBag(Kind("goods_match"));
    first->saveData->qualityPeriodTimer = 17;  // something only the first record has
    GamePropsController::AddItem(Kind("goods_match"), 6, &Bag());
    GamePropsController::AddItem(Kind("goods_match"), 2, &cupboard);
    auto inBag = GamePropsController::FindProps("goods_match", "Bag");
    ASSERT_EQ(inBag.size(), 1u);
    // The pointers are compared, not just the counts, so a merge that replaced the old record by a
    // new one holding 10 would fail here. Code that keeps a record pointer relies on this.
    EXPECT_EQ(inBag[0], first);
    EXPECT_EQ(first->Count(), 10);
    EXPECT_EQ(first->saveData->qualityPeriodTimer, 17);
    EXPECT_EQ(CountOf("goods_match", "Home_Small_1"), 2);
    // Only the two matches put into the cupboard weigh on it, at 1 each; the ten in the player's
    // bag are charged there.
    EXPECT_EQ(cupboard.currentStorage, 2);
}

TEST_F(GamePropsTest, CountChangesAndEmptying) {
    GamePropsController::AddItem(Kind("food_bento"), 1, &Bag());
    auto bento = GamePropsController::FindPropInPlayerBag(Kind("food_bento"));
    int changes = 0, zeros = 0;
    std::vector<int> weights;
    auto s1 = bento->CountValueChangeEvent.Add([&] { ++changes; });
    auto s2 = bento->CountValueZeroEvent.Add([&] { ++zeros; });
    auto s3 = bento->WeightChangeEvent.Add([&](int w) { weights.push_back(w); });

    // SetCount takes a change, not a new total. The refused +1 must also stay silent, or listeners
    // would add weight for a unit that does not exist.
    bento->SetCount(+1);  // a perishable record never holds two
    EXPECT_EQ(bento->Count(), 1);
    EXPECT_EQ(changes, 0);
    EXPECT_TRUE(weights.empty());

    // The load is read after the refused +1, so the later checks measure only what the emptying
    // itself takes off.
    int load = Bag().currentStorage;
    // The local shared_ptr keeps the record alive after it leaves the owned list, which is why its
    // count and its listening state can still be asked for below.
    bento->SetCount(-1);
    EXPECT_EQ(zeros, 1);
    EXPECT_EQ(changes, 1);
    // The event carries a signed change for the units lost, here one bento of 40, not the record's
    // new weight.
    EXPECT_EQ(weights, std::vector<int>{-40});
    EXPECT_EQ(Bag().currentStorage, load - 40);
    EXPECT_TRUE(GamePropsController::FindProps("food_bento", "Bag").empty());
    EXPECT_FALSE(bento->ListensQualityPeriod());

    // A stack that loses more than it holds is gone too.
    GamePropsController::AddItem(Kind("goods_leaflet"), 5, &Bag());
    GamePropsController::FindPropInPlayerBag(Kind("goods_leaflet"))->SetCount(-9);
    EXPECT_EQ(CountOf("goods_leaflet"), 0);
    // Five leaflets of weight 1 went in and only those five come off again. Charging the full 9
    // would leave the load 4 too low.
    EXPECT_EQ(Bag().currentStorage, load - 40);
}

// The remaining value and the hour counter are separate: the value stops at 0, while the counter
// still takes in the whole advance. With 2 hours left, 180 minutes give value 0 and counter 3.
TEST_F(GamePropsTest, SpoilageCountsDownOnTheHourlyTick) {
    struct Case {
        int left;                  // hours left before the ticks
        std::vector<int> minutes;  // clock advances
        int after;
        // Whole hours counted for this record, modulo 60. An advance of 70 hours takes 100 down to
        // 30 and leaves 70 - 60 = 10 here.
        int timer;
        bool listening;
    };
    const Case cases[] = {
        {2, {180}, 0, 3, false},  // spoiled at 0, never below
        {10, {60, 60, 60}, 7, 3, true},
        {48, {59, 1}, 47, 1, true},      // minutes gather into one hour
        {100, {70 * 60}, 30, 10, true},  // the hour counter keeps the remainder modulo 60
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.left);
        GamePropsController::AddItem(Kind("food_mantou"), 1, &Bag());
        auto rec = Owned().back();
        // Set after the add, so the record already listens to the clock and only its remaining
        // hours differ from a fresh bun.
        rec->saveData->qualityPeriodValue = c.left;
        int raised = 0;
        auto sub = rec->QualityPeriodChangeEvent.Add([&] { ++raised; });
        for (int m : c.minutes) Advance(m);
        EXPECT_EQ(rec->saveData->qualityPeriodValue, c.after);
        EXPECT_EQ(rec->saveData->qualityPeriodTimer, c.timer);
        EXPECT_EQ(rec->ListensQualityPeriod(), c.listening);
        // Only a lower bound is checked, because one long advance reaches the record as a single
        // clock event with the total, however many hours it spans.
        EXPECT_GE(raised, 1);
        // Empties the record, so the next case starts without a bun left over from this one.
        rec->SetCount(-1);
    }
}

// A quality value of 0 has two meanings: a perishable unit that has spoiled, or a kind that never
// spoils and is kept at 0. Lookups that skip 0 therefore leave out both, and code that wants a
// kind that keeps must use FindProp or search by storage name.
TEST_F(GamePropsTest, SpoiledUnitsStayAndKindsThatKeepNeverChange) {
    GamePropsController::AddItem(Kind("food_mantou"), 1, &Bag());
    GamePropsController::AddItem(Kind("med_throat"), 2, &Bag());
    auto bun = GamePropsController::FindPropInPlayerBag(Kind("food_mantou"));
    auto pills = GamePropsController::FindPropInPlayerBag(Kind("med_throat"));
    int pillValue = pills->saveData->qualityPeriodValue;
    // 49 hours is longer than a fresh bun lasts, so it spoils from its own initial value, without
    // the test setting one.
    Advance(49 * 60);
    EXPECT_TRUE(bun->Spoiled());
    EXPECT_EQ(CountOf("food_mantou"), 1);  // still there until dropped or sold
    EXPECT_EQ(pills->saveData->qualityPeriodValue, pillValue);
    EXPECT_FALSE(pills->ListensQualityPeriod());
    // FindProps skips spoiled units, FindProp does not; a kind kept at 0 is never "usable".
    EXPECT_TRUE(GamePropsController::FindPropsInPlayerBag(Kind("food_mantou")).empty());
    EXPECT_EQ(GamePropsController::FindPropInPlayerBag(Kind("food_mantou")), bun);
    EXPECT_EQ(pillValue, 0);
    EXPECT_TRUE(GamePropsController::FindPropsInPlayerBag(Kind("med_throat")).empty());
}

// Of the values 30, 5, 0, 5, 12 the spoiled 0 is left out and the rest come back as 5, 5, 12, 30.
// The repeated 5 is there to test how ties are ordered.
TEST_F(GamePropsTest, FindPropsListsTheUnitClosestToSpoilingFirst) {
    for (int left : {30, 5, 0, 5, 12}) {
        GamePropsController::AddItem(Kind("ing_egg"), 1, &Bag());
        Owned().back()->saveData->qualityPeriodValue = left;
    }
    GamePropsController::AddItem(Kind("ing_egg"), 1, nullptr);  // no account: lies in "Bag" too
    // The search goes by storage name, so renaming it is enough to take this egg out of the
    // player's bag. If it were still found, the list would hold a fifth value.
    Owned().back()->saveData->storage = "Fridge_1";
    auto found = GamePropsController::FindPropsInPlayerBag(Kind("ing_egg"));
    std::vector<int> values;
    for (const auto& r : found) values.push_back(r->saveData->qualityPeriodValue);
    EXPECT_EQ(values, (std::vector<int>{5, 5, 12, 30}));
    // Equal values keep their order of creation.
    EXPECT_LT(found[0]->serial, found[1]->serial);
}

// The remaining hours are multiplied by the target's rate and divided by the source's: 10 × 3/1 =
// 30 into the fridge, and 30 × 1/3 = 10 back out.
TEST_F(GamePropsTest, MovesScaleQualityByTheBagsRates) {
    // The second number is the quality rate. The rate records are declared before the bags that
    // are given their addresses, so they outlive them.
    BagSo rate1{3000, 1}, rate2{3000, 2}, rate3{3000, 3};
    MyBag bagA("A", 3000, &rate1), fridge("Fridge", 3000, &rate3), cellar("Cellar", 3000, &rate2);
    struct Case {
        int left;
        MyBag* from;
        MyBag* to;
        int expected;
    };
    const Case cases[] = {
        {10, &bagA, &fridge, 30},
        {30, &fridge, &bagA, 10},
        {7, &fridge, &cellar, 4},  // 7 × 2/3 is 4.67, truncated
        {1, &bagA, &cellar, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.left) + " " + c.from->ThisBagNameForStoragePos + " -> " +
                     c.to->ThisBagNameForStoragePos);
        GamePropsController::AddItem(Kind("ing_pork"), 1, c.from);
        auto rec = Owned().back();
        rec->saveData->qualityPeriodValue = c.left;
        // The hour counter is carried over as it is; only the remaining value is scaled.
        rec->saveData->qualityPeriodTimer = 9;
        int fromLoad = c.from->currentStorage, toLoad = c.to->currentStorage;
        GamePropsController::MoveItem(rec, 1, *c.from, *c.to);
        // A move empties the old record and makes a new one at the end of the owned list. A
        // pointer held from before the move is spent, so the caller has to look the unit up again.
        EXPECT_EQ(rec->Count(), 0);
        auto moved = Owned().back();
        EXPECT_NE(moved, rec);
        EXPECT_EQ(moved->saveData->storage, c.to->ThisBagNameForStoragePos);
        EXPECT_EQ(moved->saveData->qualityPeriodValue, c.expected);
        EXPECT_EQ(moved->saveData->qualityPeriodTimer, 9);
        // One pork weighs 30, and it has to leave one bag and enter the other by the same amount,
        // whatever the rates do to its quality.
        EXPECT_EQ(c.from->currentStorage, fromLoad - 30);
        EXPECT_EQ(c.to->currentStorage, toLoad + 30);
        // Removes the moved unit, so that the bags start the next case without it.
        moved->SetCount(-1);
    }
}

// Ten in the bag and two on the shelf: moving 4 gives 6 and 6, and asking for 50 then moves just
// the 6 that are left, giving 0 and 12.
TEST_F(GamePropsTest, MovingAStackMergesAndNeverMovesMoreThanItHolds) {
    BagSo shelfSo{800, 1};
    MyBag shelf("Shelf", 800, &shelfSo);
    GamePropsController::AddItem(Kind("goods_eyebrow"), 10, &Bag());
    GamePropsController::AddItem(Kind("goods_eyebrow"), 2, &shelf);
    auto src = GamePropsController::FindPropInPlayerBag(Kind("goods_eyebrow"));
    GamePropsController::MoveItem(src, 4, Bag(), shelf);
    EXPECT_EQ(CountOf("goods_eyebrow"), 6);
    EXPECT_EQ(CountOf("goods_eyebrow", "Shelf"), 6);
    // The moved units join the record already on the shelf, which a check of the total alone would
    // not show.
    EXPECT_EQ(GamePropsController::FindProps("goods_eyebrow", "Shelf").size(), 1u);
    GamePropsController::MoveItem(src, 50, Bag(), shelf);
    EXPECT_EQ(CountOf("goods_eyebrow"), 0);
    EXPECT_EQ(CountOf("goods_eyebrow", "Shelf"), 12);
    EXPECT_EQ(shelf.currentStorage, 12);
}

// A moved garment is a new record, so its clothes data must be copied to it, or the colours chosen
// when it was added would be lost.
TEST_F(GamePropsTest, MovingAGarmentKeepsItsColoursButNotItsWear) {
    BagSo wardrobeSo{3000, 1};
    MyBag wardrobe("Wardrobe", 3000, &wardrobeSo);
    auto shirt = GamePropsController::AddItem(Kind("cloth_top_shirt"), &Bag(), {"mat_sky"});
    GamePropsController::MoveItem(shirt, 1, Bag(), wardrobe);
    auto moved = GamePropsController::FindProps("cloth_top_shirt", "Wardrobe");
    ASSERT_EQ(moved.size(), 1u);
    ASSERT_NE(moved[0]->ClothSave(), nullptr);
    EXPECT_EQ(moved[0]->ClothSave()->mats, std::vector<std::string>{"mat_sky"});
    // Compares pointers: the colour name must resolve to the catalogue's own material, not to an
    // equal copy.
    EXPECT_EQ(moved[0]->ClothSave()->GetMaterials()[0], Mat("mat_sky"));
    EXPECT_FALSE(moved[0]->GetIfMakeUp());
    // A worn garment stays where it is.
    lifesim::PlayerCloth::Wear(moved[0]);
    // The move is refused without an error. The garment keeps its count of 1 and nothing appears
    // in the player's bag.
    GamePropsController::MoveItem(moved[0], 1, wardrobe, Bag());
    EXPECT_EQ(moved[0]->Count(), 1);
    EXPECT_TRUE(GamePropsController::FindProps("cloth_top_shirt", "Bag").empty());
}

// The timer counts minutes up from the last use, and the entry is dropped on reaching the
// interval: 25 + 5 = 30 removes it, while 10 + 19 = 29 does not.
TEST_F(GamePropsTest, UseIntervalsBlockAKindUntilEnoughMinutesPass) {
    GamePropsDataBase pills;
    pills.ID = "test_pills";
    pills.useInterval = 30;
    struct Step {
        int minutes;   // clock advance (0: use the kind again)
        bool present;  // the interval entry after the step
        int timer;
    };
    const Step steps[] = {{10, true, 10}, {19, true, 29}, {0, true, 0},  // a new use restarts it
                          {25, true, 25}, {5, false, 0},                 // 30 reached: gone
                          {0, true, 0},   {45, false, 0}};               // one long advance
    // The first use happens before the loop, so the first step's 10 minutes count from 0.
    Items().AddUseIntervalProp(&pills);
    for (std::size_t i = 0; i < std::size(steps); ++i) {
        SCOPED_TRACE(i);
        if (steps[i].minutes == 0)
            Items().AddUseIntervalProp(&pills);
        else
            Advance(steps[i].minutes);
        auto* e = GamePropsController::FindIntervalProp("test_pills");
        ASSERT_EQ(e != nullptr, steps[i].present);
        if (e) {
            EXPECT_EQ(e->timer, steps[i].timer);
        }
    }
}

// UsedAfterBehavior does two things at once: it takes one unit off the record and, for a kind with
// an interval, starts the entry that blocks the next use.
TEST_F(GamePropsTest, UsingAUnitUsesItUpAndStartsTheInterval) {
    GamePropsController::AddItem(Kind("med_throat"), 2, &Bag());
    GamePropsController::AddItem(Kind("food_water"), 1, &Bag());
    auto pills = GamePropsController::FindPropInPlayerBag(Kind("med_throat"));
    pills->UsedAfterBehavior();
    EXPECT_EQ(pills->Count(), 1);
    auto* e = GamePropsController::FindIntervalProp("med_throat");
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->basicUseInterval, 120);
    GamePropsController::FindPropInPlayerBag(Kind("food_water"))->UsedAfterBehavior();
    EXPECT_EQ(CountOf("food_water"), 0);
    EXPECT_EQ(GamePropsController::FindIntervalProp("food_water"), nullptr);  // no interval
}

// Registration lives in two places, the controller's LoadedVehicle and the record's own flag, so
// the checks read both to see that they change together.
TEST_F(GamePropsTest, OneRegisteredVehicleAtATime) {
    GamePropsController::AddItem(Kind("veh_skateboard"), 1, &Bag());
    GamePropsController::AddItem(Kind("veh_ebike"), 1, &Bag());
    auto board = GamePropsController::FindPropInPlayerBag(Kind("veh_skateboard"));
    auto bike = GamePropsController::FindPropInPlayerBag(Kind("veh_ebike"));
    std::vector<bool> boardEvents;
    auto s1 = board->UnLoadVehicleEvent.Add([&](bool v) { boardEvents.push_back(v); });
    board->LoadVehicle();
    EXPECT_EQ(Items().LoadedVehicle, board);
    bike->LoadVehicle();
    EXPECT_EQ(Items().LoadedVehicle, bike);
    EXPECT_FALSE(board->GetIfVehicleLoaded());
    // One entry shows that registering the board raised nothing on this event; it fired once, when
    // the bike took its place.
    EXPECT_EQ(boardEvents, std::vector<bool>{false});
    bike->SetCount(-1);  // sold: unregistered
    EXPECT_EQ(Items().LoadedVehicle, nullptr);
    EXPECT_FALSE(bike->GetIfVehicleLoaded());
    // A displaced vehicle can be registered again. This also sets up the second way out,
    // RemoveLoadedVehicle, which leaves the record owned.
    board->LoadVehicle();
    Items().RemoveLoadedVehicle();
    EXPECT_EQ(Items().LoadedVehicle, nullptr);
    EXPECT_FALSE(board->GetIfVehicleLoaded());
}

// The limit itself still fits: 45 + 5 = 50 is accepted and 45 + 6 = 51 is refused.
TEST_F(GamePropsTest, TheBagRefusesWhatWouldBeTooHeavy) {
    BagSo small{50, 1};
    MyBag bag("Small", 50, &small);
    GamePropsController::AddItem(Kind("goods_wetwipes"), 5, &bag);  // 5 × 8 = 40
    GamePropsController::AddItem(Kind("goods_leaflet"), 5, &bag);   // 45
    EXPECT_EQ(bag.currentStorage, 45);
    EXPECT_TRUE(bag.JudgeBagSpace(5));
    // The question has a side effect only when the answer is no, so this has to be checked before
    // the refused call.
    EXPECT_TRUE(Warnings().empty());
    EXPECT_FALSE(bag.JudgeBagSpace(6));
    // The message names the weight asked about, 6, not the total of 51 it would lead to.
    EXPECT_EQ(Warnings(), std::vector<std::string>{"物品重量：6太重了！你已经拿不住了！"});
}

// The limit is 1500 plus 10 for each point of Strength. It must follow the property without a
// reload, and the load must not change with it.
TEST_F(GamePropsTest, StrengthRaisesThePlayersLimitAtOnce) {
    int limit = Bag().storageLimit;
    EXPECT_EQ(limit, 1500 + 10 * P("Strength").finalValue);
    P("Strength").SetBasicValue(1);
    EXPECT_EQ(Bag().storageLimit, limit + 10);
    EXPECT_EQ(Bag().currentStorage, 0);
}

}  // namespace
}  // namespace itemtest
