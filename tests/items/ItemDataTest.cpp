// The authored item and clothes data: the real catalogue is complete, and broken records are
// refused at start-up with "file: path: problem".
#include <algorithm>
#include <map>
#include <set>

#include "behaviours/BehaviorData.h"
#include "items/ItemTestSupport.h"

namespace itemtest {
namespace {

namespace fs = std::filesystem;
using lifesim::ItemGlobalData;
using lifesim::PropType;
using CT = lifesim::PlayerCloth::ClothType;

// Checks the authored item and clothes data, first as it stands and then with faults written into
// a temporary copy. The first test walks the loaded catalogue for coverage: enough kinds of each
// type, a garment in each slot for both genders, and no perishable kind that stacks. The later
// tests restore the copy, change one or more files, and read it with ItemGlobalData::Read, which
// gives either a catalogue or a list of errors. Messages are compared whole, so a change of
// wording has to be made here too.
TEST(ItemDataTest, TheCatalogueCoversEveryTypeSlotAndGender) {
    EnsureData();
    const ItemGlobalData& d = *ItemGlobalData::ins;
    std::map<PropType, int> types;
    std::set<std::pair<int, int>> slots;  // (slot, gender) with "both" counted for each
    for (const auto& k : d.allInitialProps) {
        ++types[k->type];
        if (const auto* c = dynamic_cast<const lifesim::GamePropsClothDataBase*>(k.get())) {
            for (int g : {0, 1})
                if (static_cast<int>(c->gender) == g || c->gender == lifesim::PlayerGender::both)
                    slots.insert({static_cast<int>(c->cType), g});
        }
        if (k->ifHaveQualityPeriod) {
            EXPECT_FALSE(k->ifCanOverlap) << k->ID;
        }
    }
    for (PropType t : {PropType::ingredient, PropType::food, PropType::medicine, PropType::other,
                       PropType::cloth})
        EXPECT_GE(types[t], 5) << lifesim::PropTypeName(t);
    EXPECT_GE(types[PropType::vehicle], 2);
    EXPECT_EQ(slots.size(), 14u);  // seven slots for each gender
    EXPECT_NE(d.Find("food_mantou")->behaviorData, nullptr);
    EXPECT_EQ(d.Find("food_mantou")->behaviorData->behName, "吃馒头");
    EXPECT_GT(d.Find("med_throat")->useInterval, 0);
    EXPECT_EQ(d.startingProps.size(), 4u);
    EXPECT_EQ(d.playerBagSo.basicStorageLimit, 1500);
    ASSERT_NE(d.FindStorageBag("fridge"), nullptr);
    EXPECT_EQ(d.FindStorageBag("fridge")->QualityPeriodRate, 3);
    EXPECT_EQ(d.FindStorageBag("wardrobe_old")->basicStorageLimit, 3000);
}

// Works on a private copy of the data, so faults can be written into it without touching the real
// files or the catalogue loaded for other tests.
class ItemDataErrorsTest : public ::testing::Test {
protected:
    void SetUp() override {
        EnsureData();
        Fresh();
    }
    // A fresh copy of the real item and clothes data.
    void Fresh() {
        for (const char* dir : {"items", "clothes"}) {
            // The old folder is deleted first, because copying over it would leave an earlier
            // case's x.json in place and its errors would show up in the next case.
            fs::remove_all(tmp_.path / dir);
            fs::copy(fs::path(kDataDir) / dir, tmp_.path / dir, fs::copy_options::recursive);
        }
    }
    void Write(const std::string& rel, const std::string& text) {
        // Truncating replaces the whole file, so a case that writes bag.json must supply the parts
        // it needs, while x.json is simply added beside the real files. Binary mode keeps the
        // bytes as written on every platform.
        std::ofstream out(tmp_.path / rel, std::ios::binary | std::ios::trunc);
        out << text;
    }
    std::vector<std::string> Load() {
        engine::DataErrors errors;
        auto d = ItemGlobalData::Read(tmp_.path.string(), errors);
        // Read gives no catalogue exactly when it has recorded an error. Checked here, the rule is
        // tested on each call of Load.
        EXPECT_EQ(d == nullptr, !errors.Empty());
        return errors.Lines();
    }
    TempDir tmp_;
};

TEST_F(ItemDataErrorsTest, BrokenRecordsAreRefusedWithWhereAndWhy) {
    struct Case {
        const char* file;
        const char* text;
        const char* line;
    };
    // The expected paths begin with "data/" although the files are read from a temporary folder,
    // so the messages do not depend on where the data lies. In the "values" case, "time":[5] makes
    // one step, so an empty list is 0 amounts where 1 is needed.
    const Case cases[] = {
        {"items/x.json", R"({"props":[{"ID":"x_rock","propName":"石头","type":"stone",
            "weight":1,"price":1,"soldPrice":0}]})",
         "data/items/x.json: x_rock.type: unknown item type \"stone\" (expected none, "
         "ingredient, food, medicine, other, vehicle or cloth)"},
        {"items/x.json", R"({"props":[{"ID":"x_milk","propName":"牛奶","type":"food",
            "weight":1,"price":1,"soldPrice":0,"ifHaveQualityPeriod":true,
            "qualityPeriodInitialValue":24,"ifCanOverlap":true}]})",
         "data/items/x.json: x_milk.ifCanOverlap: a perishable kind cannot be stackable"},
        {"items/x.json", R"({"props":[{"ID":"x_tea","propName":"茶","type":"food","weight":1,
            "price":1,"soldPrice":0,"behaviorData":{"behName":"喝茶","time":[5],
            "allP":[{"property":"Happiness","values":[3]}]}}]})",
         "data/items/x.json: x_tea.behaviorData.allP[0].property: property \"Happiness\" is not "
         "defined"},
        {"items/x.json", R"({"props":[{"ID":"x_tea","propName":"茶","type":"food","weight":1,
            "price":1,"soldPrice":0,"behaviorData":{"behName":"喝茶","time":[5],
            "allP":[{"property":"Mood","values":[]}]}}]})",
         "data/items/x.json: x_tea.behaviorData.allP[0].values: has 0 amounts but the behaviour "
         "has 1 step"},
        {"items/x.json", R"({"props":[{"ID":"x_tea","propName":"茶","type":"food","weight":1,
            "price":1,"soldPrice":0,"behaviorData":{"behName":"喝茶","time":[5],
            "SceneFlashGO":"red"}}]})",
         "data/items/x.json: x_tea.behaviorData.SceneFlashGO: expected a colour \"#rrggbb\""},
        {"items/x.json", R"({"props":[{"ID":"x_tea","propName":"茶","type":"food","weight":1,
            "price":1,"soldPrice":0,"behaviorData":{"behName":"喝茶","time":[5],
            "incidents":[{"Incident":"","rate":-1}]}}]})",
         "data/items/x.json: x_tea.behaviorData.incidents[0].rate: must be 0 or more"},
        {"items/x.json", R"({"props":[{"ID":"x_gum","propName":"口香糖","type":"other",
            "weight":1,"price":1,"soldPrice":0,"tiem":3}]})",
         "data/items/x.json: x_gum.tiem: unknown key"},
        {"items/x.json", R"({"props":[{"ID":"x_car","propName":"小车","type":"vehicle",
            "weight":5,"price":1,"soldPrice":0}]})",
         "data/items/x.json: x_car.PlayerMoveWayDB: a vehicle names the movement way it gives"},
        {"items/bag.json", R"({"playerBag":{"basicStorageLimit":1500},
            "startingProps":[{"ID":"food_caviar","count":1}]})",
         "data/items/bag.json: startingProps[0].ID: item \"food_caviar\" is not defined"},
        {"items/bag.json", R"({"playerBag":{"basicStorageLimit":1500},
            "storages":{"fridge":{"basicStorageLimit":3000,"QualityPeriodRate":0}}})",
         "data/items/bag.json: storages.fridge.QualityPeriodRate: must be a whole number of at "
         "least 1"},
        {"items/bag.json", R"({"playerBag":{"basicStorageLimit":1500},"storages":[3000]})",
         "data/items/bag.json: storages: expected an object of storage records by name"},
        {"clothes/x.json", R"({"clothes":[{"ID":"x_hat","propName":"帽子","cType":"hat",
            "gender":"boy","CharmVal":1,"weight":1,"price":1,"soldPrice":0,
            "go":{"shapes":[{"kind":"box","mat":0}]}}]})",
         "data/clothes/x.json: x_hat.cType: expected head, cloth, pant, shoe, eye, mouse or ear"},
        {"clothes/x.json", R"({"clothes":[{"ID":"x_scarf","propName":"围巾","cType":"cloth",
            "gender":"girl","CharmVal":1,"weight":1,"price":1,"soldPrice":0,
            "go":{"shapes":[{"kind":"box","color":"#ffffff"}]}}]})",
         "data/clothes/x.json: x_scarf.go: a garment needs at least one shape with a colour slot "
         "(\"mat\")"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        // Each case starts again from the real data, or the faults of the cases before it would
        // still be there.
        Fresh();
        Write(c.file, c.text);
        auto lines = Load();
        // Looks for the exact line among all that were reported, so further errors caused by the
        // same fault do not fail the case.
        EXPECT_NE(std::find(lines.begin(), lines.end(), c.line), lines.end())
            << "got:\n"
            << [&] {
                   // gtest evaluates the streamed message only when the check fails, so the lines
                   // are not joined for a passing case.
                   std::string all;
                   for (const auto& l : lines) all += l + "\n";
                   return all;
               }();
    }
}

// The behaviour is written inside the item and has no ID of its own; it gets one made from the
// item's, "use_" followed by "x_tea".
TEST_F(ItemDataErrorsTest, AnItemsOwnBehaviourKeepsItsIncidentsAndFlash) {
    Write("items/x.json", R"({"props":[{"ID":"x_tea","propName":"茶","type":"food","weight":1,
        "price":1,"soldPrice":0,"behaviorData":{"behName":"喝茶","time":[5],
        "SceneFlashGO":"#112233","incidents":[{"Incident":"","rate":0.5}]}}]})");
    engine::DataErrors errors;
    // Read is called directly instead of through Load, which returns only the error lines. The
    // catalogue must stay in scope while the behaviour pointer below is used.
    auto d = ItemGlobalData::Read(tmp_.path.string(), errors);
    ASSERT_NE(d, nullptr) << Joined(errors);
    const lifesim::BehaviorData* b = d->Find("x_tea")->behaviorData;
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->ID, "use_x_tea");
    EXPECT_EQ(b->SceneFlashGO, "#112233");
    // Stops the test if the incident was lost, since the next check reads element 0.
    ASSERT_EQ(b->incidents.size(), 1u);
    EXPECT_FLOAT_EQ(b->incidents[0].rate, 0.5f);
}

// Edits the real catalogue instead of writing a small one, so that everything else in it is valid
// and each reported line comes from one of the four edits.
TEST_F(ItemDataErrorsTest, TheCatalogueMustFitItsGarments) {
    std::ifstream in(tmp_.path / "clothes/catalogue.json");
    engine::Json doc = engine::Json::parse(in);
    auto& cat = doc["catalogue"];
    // A trousers kind is put where a top belongs; the ID exists, so only the check of the
    // garment's slot can catch it.
    cat["Boy_initial"]["TopGo"] = "cloth_pant_cargo";
    // One colour is given for a top that has two colour slots.
    cat["Girl_initial"]["mat_top"] = {"mat_cream"};
    // Appended behind the three entries already there, which is why the message names index 3.
    // Adding hair to the authored list would move that index.
    cat["GirlAIRandomAll"]["allCloth_Hair"].push_back("cloth_hair_buzz");
    cat["AllAiEyeMats"].push_back("mat_gold");
    Write("clothes/catalogue.json", doc.dump());
    auto lines = Load();
    const std::string f = "data/clothes/catalogue.json: ";
    for (const std::string& want :
         {f + "catalogue.Boy_initial.TopGo: \"cloth_pant_cargo\" is worn on pant, not on cloth",
          f + "catalogue.Girl_initial.mat_top: gives 1 colours; \"cloth_top_stripetee\" has 2 "
              "colour slots",
          f + "catalogue.GirlAIRandomAll.allCloth_Hair[3]: \"cloth_hair_buzz\" is not made for a "
              "girl",
          f + "catalogue.AllAiEyeMats[3]: colour \"mat_gold\" is not in AllClothMats"})
        EXPECT_NE(std::find(lines.begin(), lines.end(), want), lines.end()) << want;
    // An exact count here, unlike the search in the table test: one bad entry must not set off
    // further errors elsewhere.
    EXPECT_EQ(lines.size(), 4u);
}

}  // namespace
}  // namespace itemtest
