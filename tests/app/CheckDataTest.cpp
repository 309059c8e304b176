// What --check-data runs: every catalogue is read, resolved and checked before start-up stops, so
// a broken record in one catalogue never hides the broken records of the next.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "app/Game.h"
#include "behaviours/BehaviourCatalog.h"
#include "core/GlobalData.h"
#include "items/ItemData.h"

namespace {

namespace fs = std::filesystem;
using engine::Json;

class CheckDataTest : public ::testing::Test {
protected:
    void SetUp() override {
        root_ = fs::temp_directory_path() / ("lifesim-checkdata-" + std::to_string(::getpid()));
        fs::remove_all(root_);
        fs::create_directories(root_);
        fs::copy(fs::path(LIFESIM_SOURCE_DIR) / "data", root_ / "data",
                 fs::copy_options::recursive);
    }
    void TearDown() override { fs::remove_all(root_); }

    // Changes one authored file of the copy.
    template <class F>
    void Edit(const std::string& rel, F change) {
        const fs::path p = root_ / "data" / rel;
        Json j;
        {
            std::ifstream in(p);
            j = Json::parse(in);
        }
        change(j);
        std::ofstream(p, std::ios::trunc) << j.dump(2);
    }

    std::vector<std::string> Check() {
        lifesim::GameOptions o;
        o.contentDir = (root_ / "data").string();
        o.dataDir = (root_ / "save").string();
        lifesim::Game game(o);
        engine::DataErrors errors;
        EXPECT_FALSE(game.LoadContent(errors));
        return errors.Lines();
    }

    fs::path root_;
};

struct GlobalDataPointers {
    const lifesim::GlobalData* properties;
    const lifesim::BehaviourCatalog* behaviours;
    const lifesim::ItemGlobalData* items;
};

std::string Joined(const std::vector<std::string>& lines) {
    std::string all;
    for (const auto& l : lines) all += l + "\n";
    return all;
}

TEST_F(CheckDataTest, ABrokenRecordInEachCatalogueIsReportedWithEveryOther) {
    // One problem per catalogue, found in each of the three phases: the property's initial
    // value in the checks, the behaviour's property in the resolving, the rest while reading.
    Edit("ui/kit.json", [](Json& j) { j["numberColors"]["up"] = "green"; });
    Edit("properties/properties.json", [](Json& j) {
        for (auto& p : j["properties"])
            if (p["ID"] == "Mood") p["initialValue"] = 170;
    });
    Edit("behaviours/home.json",
         [](Json& j) { j["behaviours"][0]["allP"][0]["property"] = "Luck"; });
    Edit("items/food.json", [](Json& j) { j["props"][0]["weight"] = "heavy"; });
    Edit("clothes/boy.json", [](Json& j) { j["clothes"][0]["cType"] = "hat"; });

    const GlobalDataPointers before{lifesim::GlobalData::ins, lifesim::BehaviourCatalog::ins,
                                    lifesim::ItemGlobalData::ins};
    const auto lines = Check();
    const char* wanted[] = {
        "data/ui/kit.json: numberColors.up: expected a colour",
        "properties/properties.json: Mood.initialValue: is outside minValue..maxValue",
        "data/behaviours/home.json: beh_sleep.allP[0].property: property \"Luck\" is not defined",
        "data/items/food.json: food_mantou.weight: expected a whole number",
        "data/clothes/boy.json: cloth_hair_buzz.cType: expected head, cloth, pant, shoe, eye, "
        "mouse or ear",
    };
    for (const char* w : wanted) {
        bool found = false;
        for (const auto& l : lines) found = found || l.find(w) != std::string::npos;
        EXPECT_TRUE(found) << "wanted: " << w << "\ngot:\n" << Joined(lines);
    }
    // A refused load leaves the running data as it was.
    EXPECT_EQ(lifesim::GlobalData::ins, before.properties);
    EXPECT_EQ(lifesim::BehaviourCatalog::ins, before.behaviours);
    EXPECT_EQ(lifesim::ItemGlobalData::ins, before.items);
}

}  // namespace
