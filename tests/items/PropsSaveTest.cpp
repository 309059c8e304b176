// "/PropsController.kvs": a saved game comes back as it was (clothes as clothes, worn where they
// were, charm counted once), and damaged saves lose only what is damaged, with a log line.
#include "items/ItemTestSupport.h"

namespace itemtest {
namespace {

using lifesim::GamePropsController;
using lifesim::PlayerCloth;

using PropsSaveTest = ItemTest;
using PropsLoadTest = ItemUnstartedTest;

// Writes "/PropsController.kvs", either by saving a running game or by hand, then loads it and
// checks what the controller, the bag and the worn slots hold. Restarting builds the records anew,
// so the checks go through Owned() and not through pointers taken before. What is not stored as
// such, like the bag's load, the clock listening and the interval length, has to be right again
// after loading. The damaged files are written before the game starts, and each expected log line
// is announced before the load that produces it.
TEST_F(PropsSaveTest, SaveAndLoadRoundTrip) {
    GamePropsController::AddItem(Kind("food_mantou"), 2, &Bag());
    Owned().back()->saveData->qualityPeriodValue = 5;
    GamePropsController::AddItem(Kind("goods_leaflet"), 20, &Bag());
    GamePropsController::AddItem(Kind("veh_ebike"), 1, &Bag());
    Owned().back()->LoadVehicle();
    auto dress = GamePropsController::AddItem(Kind("cloth_top_floraldress"), &Bag(),
                                              {"mat_sakura", "mat_cream"});
    auto spare =
        GamePropsController::AddItem(Kind("cloth_top_cardigan"), &Bag(), {"mat_khaki", "mat_ink"});
    int charm = Charm();
    PlayerCloth::Wear(dress);
    EXPECT_EQ(Charm(), charm + 10);
    Items().AddUseIntervalProp(Kind("med_throat"));
    Advance(7);
    int load = Bag().currentStorage;

    SaveAndRestart();

    std::vector<std::string> ids;
    for (const auto& r : Owned()) ids.push_back(r->data->ID);
    EXPECT_EQ(ids,
              (std::vector<std::string>{"food_mantou", "food_mantou", "goods_leaflet", "veh_ebike",
                                        "cloth_top_floraldress", "cloth_top_cardigan"}));
    EXPECT_EQ(Owned()[1]->saveData->qualityPeriodValue, 5);
    EXPECT_TRUE(Owned()[1]->ListensQualityPeriod());
    EXPECT_EQ(Owned()[2]->Count(), 20);
    EXPECT_EQ(Items().LoadedVehicle, Owned()[3]);
    auto worn = Owned()[4];
    ASSERT_NE(worn->ClothSave(), nullptr);
    EXPECT_EQ(worn->ClothSave()->mats, (std::vector<std::string>{"mat_sakura", "mat_cream"}));
    EXPECT_EQ(worn->ClothSave()->GetMaterials()[1], Mat("mat_cream"));
    EXPECT_TRUE(worn->GetIfMakeUp());
    EXPECT_EQ(PlayerCloth::MakeUpedTop, worn);
    ASSERT_NE(Owned()[5]->ClothSave(), nullptr);
    EXPECT_FALSE(Owned()[5]->GetIfMakeUp());
    EXPECT_EQ(Charm(), charm + 10);  // the stored charm already counts the dress
    EXPECT_EQ(Bag().currentStorage, load);
    auto* e = GamePropsController::FindIntervalProp("med_throat");
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->timer, 7);
    EXPECT_EQ(e->basicUseInterval, 120);
    (void)spare;
}

// An empty object is a valid save: both lists come out empty and no error line is expected.
TEST_F(PropsLoadTest, MissingKeysGiveEmptyLists) {
    WriteSlotFile("PropsController.kvs", "{}");
    Start();
    EXPECT_TRUE(Owned().empty());
    EXPECT_TRUE(Items().allUseIntervalProp.empty());
    EXPECT_EQ(Bag().currentStorage, 0);
}

// Each file holds one damaged record followed by one good one, so the load has to go on past the
// damage instead of giving up on the list.
TEST_F(PropsLoadTest, DamagedRecordsAreDroppedWithALogLine) {
    struct Case {
        const char* record;  // one stored record
        const char* logged;  // the line that names it
    };
    // Types are not converted: a count stored as the text "7" drops the record instead of being
    // read as 7. A count of 0 is dropped as well, since a record always holds at least one unit.
    const Case cases[] = {
        {R"({"ID":"food_unicorn","qualityPeriodValue":4,"qualityPeriodTimer":0,"count":1,
             "storage":"Bag","ifVehicleLoaded":false,"IntervalTimer":-1})",
         "item kind \"food_unicorn\" is not defined"},
        {R"({"ID":"cloth_top_shirt","qualityPeriodValue":0,"qualityPeriodTimer":0,"count":1,
             "storage":"Bag","ifVehicleLoaded":false,"IntervalTimer":-1})",
         "clothes kind \"cloth_top_shirt\" was stored as a plain record"},
        {R"({"ID":"goods_match","qualityPeriodValue":0,"qualityPeriodTimer":0,"count":"7",
             "storage":"Bag"})",
         "\"count\" is not a whole number"},
        {R"({"ID":"goods_match","qualityPeriodValue":0,"qualityPeriodTimer":0,"count":0,
             "storage":"Bag"})",
         "count 0 holds nothing"},
        {R"({"ID":"cloth_top_shirt","qualityPeriodValue":0,"qualityPeriodTimer":0,"count":1,
             "storage":"Bag","saveType":"cloth","mats":"mat_sky"})",
         "\"mats\" is missing or not a list"},
        {R"(["goods_match", 3])", "not an object"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.logged);
        // Announced before the restart, because the line is logged while the save is being read.
        ExpectErrorLine(c.logged);
        std::string file = std::string(R"({"prop":[)") + c.record +
                           R"(,{"ID":"goods_match","qualityPeriodValue":0,"qualityPeriodTimer":0,
                              "count":3,"storage":"Bag","ifVehicleLoaded":false,
                              "IntervalTimer":-1}]})";
        WriteSlotFile("PropsController.kvs", file);
        // The file has to be in place by now, since the records are read during the restart.
        Restart();
        EXPECT_TRUE(Logged(c.logged));
        ASSERT_EQ(Owned().size(), 1u);  // the good record survives
        EXPECT_EQ(Owned()[0]->data->ID, "goods_match");
        EXPECT_EQ(Owned()[0]->Count(), 3);
        // Three matches weigh 3, so the load is built from the surviving record and nothing of the
        // dropped one is charged.
        EXPECT_EQ(Bag().currentStorage, 3);
    }
}

// The two lists are read independently: "prop" is an object where a list is expected and gives no
// records, yet the use intervals after it are still loaded.
TEST_F(PropsLoadTest, DamagedListsAndConflictsAreRepairedWithALogLine) {
    ExpectErrorLine("\"prop\" is not a list");
    ExpectErrorLine("intevals[0]: not a use interval");
    WriteSlotFile("PropsController.kvs",
                  R"({"prop":{"ID":"goods_match"},"intevals":[{"propID":3},
                      {"propID":"med_throat","timer":12},{"propID":"gone_kind","timer":1}]})");
    Start();
    EXPECT_TRUE(Owned().empty());
    // Three entries were stored and only the one whose propID is a number is dropped. An entry
    // with an unknown kind is kept at first.
    ASSERT_EQ(Items().allUseIntervalProp.size(), 2u);
    // The stored entry gives no length, so the 120 comes from the kind's own data.
    EXPECT_EQ(Items().allUseIntervalProp[0].basicUseInterval, 120);
    EXPECT_EQ(Items().allUseIntervalProp[1].basicUseInterval, 0);  // unknown kind: keeps 0
    // One minute is enough to tell them apart: the unknown kind's timer of 2 is past its interval
    // of 0 and the entry goes, while the pills move from 12 to 13 of 120.
    Advance(1);
    ASSERT_EQ(Items().allUseIntervalProp.size(), 1u);  // and goes at the next minute
    EXPECT_EQ(Items().allUseIntervalProp[0].timer, 13);
}

// Conflicts are settled by order in the file. The later record loses only its flag and stays
// owned, so the player keeps the item.
TEST_F(PropsLoadTest, TwoWornTopsOrTwoRegisteredVehiclesKeepTheFirst) {
    ExpectErrorLine("a second garment is worn in slot cloth");
    ExpectErrorLine("\"veh_skateboard\" cannot be the registered vehicle");
    // Builds one stored record; the second argument is raw JSON for the fields that differ, so it
    // must not end in a comma.
    auto rec = [](const char* id, const char* extra) {
        return std::string(R"({"ID":")") + id +
               R"(","qualityPeriodValue":0,"qualityPeriodTimer":0,"count":1,"storage":"Bag",)" +
               extra + "}";
    };
    std::string file =
        R"({"prop":[)" +
        rec("cloth_top_shirt", R"("saveType":"cloth","mats":["mat_sky"],"ifMakeUp":true)") + "," +
        rec("cloth_top_hoodie", R"("saveType":"cloth","mats":["mat_ink"],"ifMakeUp":true)") + "," +
        rec("veh_ebike", R"("ifVehicleLoaded":true)") + "," +
        rec("veh_skateboard", R"("ifVehicleLoaded":true)") + "]}";
    WriteSlotFile("PropsController.kvs", file);
    Start();
    int charm = Charm();
    // All four records survive, and the indexes used below follow the order in the file.
    ASSERT_EQ(Owned().size(), 4u);
    EXPECT_EQ(PlayerCloth::MakeUpedTop, Owned()[0]);
    EXPECT_FALSE(Owned()[1]->GetIfMakeUp());
    EXPECT_EQ(Items().LoadedVehicle, Owned()[2]);
    EXPECT_FALSE(Owned()[3]->GetIfVehicleLoaded());
    // With no property file the charm is its initial 10; taking the hoodie off removed its 1.
    EXPECT_EQ(charm, 10 - 1);
}

// The girl's outfit and the starting items arrive as ordinary records in the player's bag and
// follow the usual stacking rules: three buns are three records, while 20 leaflets are one.
TEST_F(PropsSaveTest, ANewGameOwnsItsOutfitAndStartingItems) {
    GamePropsController::GiveNewGameProps(lifesim::PlayerGender::girl);
    struct Want {
        const char* id;
        std::size_t records;
        int units;
    };
    const Want wants[] = {{"cloth_hair_ponytail", 1, 1}, {"cloth_top_stripetee", 1, 1},
                          {"cloth_pant_jeans", 1, 1},    {"cloth_shoe_canvas", 1, 1},
                          {"food_mantou", 3, 3},         {"food_water", 2, 2},
                          {"goods_bathpack", 1, 3},      {"goods_leaflet", 1, 20}};
    std::size_t total = 0;
    for (const auto& w : wants) {
        SCOPED_TRACE(w.id);
        auto recs = GamePropsController::FindProps(w.id, "Bag");
        EXPECT_EQ(recs.size(), w.records);
        int units = 0;
        for (const auto& r : recs) units += r->Count();
        EXPECT_EQ(units, w.units);
        total += recs.size();
    }
    // The table adds up to 11 records. Comparing that with everything owned shows that nothing
    // beyond the listed kinds was given.
    EXPECT_EQ(Owned().size(), total);
    EXPECT_EQ(PlayerCloth::MakeUpedTop->ClothSave()->mats,
              (std::vector<std::string>{"mat_cream", "mat_navy"}));
    // The outfit has no ear piece, and an unused slot is a null pointer, so code that reads the
    // slots must check for it.
    EXPECT_EQ(PlayerCloth::MakeUpedEar, nullptr);
    // Unlike loading a save, giving the outfit does raise the charm: the initial 10 plus 4 from
    // the garments.
    EXPECT_EQ(Charm(), 14);
    ASSERT_TRUE(PlayerCloth::clothSave.has_value());
    EXPECT_EQ(PlayerCloth::clothSave->gender, lifesim::PlayerGender::girl);
}

}  // namespace
}  // namespace itemtest
