// The minimap: shown only when switched on in a scene whose file has a map; it carries the map,
// the town doors named by their signs, the avatar's place and heading; bad map blocks are
// refused with their place.
#include <gtest/gtest.h>

#include "engine/Engine.h"
#include "engine/Scenes.h"
#include "support/GameTestSupport.h"
#include "world/MiniMap.h"

namespace {

using engine::Json;
using lifesim::MiniMap;

// Small scene files in a temporary folder are loaded into a running game, and the minimap is
// judged by what it leaves in two engine channels, one for the map and one for the avatar. A
// missing channel means nothing is shown. The on/off switch is static and outlives a scene change
// and a test, so the fixture turns it off again and restores the content folder. Bad map blocks
// are not loaded but found by checking the whole folder.
constexpr const char* kTown = R"({
  "name": "MapTown",
  "map": {"size": [160, 120],
          "streets": [{"name": "栖梧大街", "rect": [0, 38, 160, 42]}],
          "water": [[124, 0, 128, 120]],
          "areas": [{"name": "中心广场", "rect": [64, 46, 92, 74]}]},
  "objects": [
    {"name": "Door_Market", "pos": [46, 0, 38]},
    {"name": "Door_Market", "label": "满仓超市", "pos": [46, 0, 36]},
    {"name": "Taxi_Stop", "pos": [78, 0, 43]},
    {"name": "TaxiStand", "label": "出租车", "pos": [80, 0, 44]},
    {"name": "Gate_Park", "pos": [60, 0, 117]},
    {"name": "Bench", "label": "长椅", "pos": [10, 0, 10]}
  ]
})";

class MiniMapTest : public gametest::GameFixture {
protected:
    MiniMapTest() : GameFixture("133700000000000930") {}

    // The base class goes first because engine_ is used right after it. Room has a door but no map
    // block, which makes it the scene where the minimap must disappear.
    void SetUp() override {
        GameFixture::SetUp();
        dir_.Write("scenes/MapTown.json", kTown);
        dir_.Write("scenes/Room.json", R"({"name": "Room", "objects": [{"name": "Door_X"}]})");
        engine_->scenes().SetContentDir(dir_.path.string());
    }
    // Without the switch-off, the next test would begin with the map on, and the check that it
    // starts off would fail. The base class is torn down last, since engine_ is still needed here.
    void TearDown() override {
        MiniMap::SetOn(false);
        engine_->scenes().SetContentDir(gametest::kDataDir);
        GameFixture::TearDown();
    }
    // Gives null when the channel is absent. The pointer leads into the engine's own channel
    // store, so the tests ask again after each change instead of keeping it.
    const Json* Map() const {
        auto it = engine_->Channels().find("minimap");
        return it == engine_->Channels().end() ? nullptr : &it->second;
    }
    const Json* Avatar() const {
        auto it = engine_->Channels().find("minimapAvatar");
        return it == engine_->Channels().end() ? nullptr : &it->second;
    }
    gametest::TempDir dir_;
};

TEST_F(MiniMapTest, ShownWhenSwitchedOnInAMappedScene) {
    ASSERT_TRUE(engine_->scenes().Load("MapTown"));
    Frames(1);
    EXPECT_EQ(Map(), nullptr);  // the map starts off
    // The channel is there as soon as the switch is thrown, with no frame in between; after a
    // scene load the tests run one frame first.
    MiniMap::SetOn(true);
    ASSERT_NE(Map(), nullptr);
    const Json& m = *Map();
    EXPECT_EQ(m["scene"], "MapTown");
    EXPECT_EQ(m["size"], Json::array({160, 120}));
    EXPECT_EQ(m["streets"][0]["name"], "栖梧大街");
    EXPECT_EQ(m["water"][0], Json::array({124, 0, 128, 120}));
    // Door_Market appears twice: the unlabelled object gives the place [46, 38], the labelled one
    // at z 36 the name. Taxi_Stop has no label and borrows that of TaxiStand, about 2.2 units
    // away. Gate_Park's nearest sign is over 75 units off, too far to borrow, so it shows its own
    // object name. Bench has a label but is no door and is left out.
    EXPECT_EQ(m["areas"][0]["name"], "中心广场");
    // Each door once, where its entrance stands, by its sign's name or the nearest sign's.
    EXPECT_EQ(m["doors"], Json::parse(R"([
        {"name": "Door_Market", "label": "满仓超市", "pos": [46, 38]},
        {"name": "Taxi_Stop", "label": "出租车", "pos": [78, 43]},
        {"name": "Gate_Park", "label": "Gate_Park", "pos": [60, 117]}])"));

    // An interior has no map: the minimap goes, and comes back in a mapped scene untouched.
    ASSERT_TRUE(engine_->scenes().Load("Room"));
    Frames(1);
    EXPECT_EQ(Map(), nullptr);
    // Leaving a mapped scene removes the channel but not the player's choice, so no second SetOn
    // is needed on return.
    EXPECT_TRUE(MiniMap::IsOn());
    ASSERT_TRUE(engine_->scenes().Load("MapTown"));
    Frames(1);
    ASSERT_NE(Map(), nullptr);
    MiniMap::SetOn(false);
    EXPECT_EQ(Map(), nullptr);
    EXPECT_EQ(Avatar(), nullptr);
}

TEST_F(MiniMapTest, TheAvatarsPlaceAndHeadingFollowItsSteps) {
    ASSERT_TRUE(engine_->scenes().Load("MapTown"));
    auto& avatar = engine_->Create("Walker", &engine_->SceneRoot());
    engine_->SetAvatar(&avatar);
    avatar.SetLocalPosition({30, 0, 7});
    avatar.SetLocalRotation({0, 90, 0});
    MiniMap::SetOn(true);
    ASSERT_NE(Avatar(), nullptr);
    // The place is x and z, with the height dropped, and the heading is the rotation about y in
    // degrees.
    EXPECT_EQ(*Avatar(), Json::parse(R"({"pos": [30, 7], "heading": 90})"));
    avatar.SetLocalPosition({30, 0, 12.5f});
    Frames(1);
    EXPECT_EQ((*Avatar())["pos"], Json::array({30, 12.5}));
    // A step too small to see on a corner map sends nothing new.
    avatar.SetLocalPosition({30.02f, 0, 12.5f});
    // The step is 0.02 along x; had it been sent, the exact comparison with 30 would fail.
    Frames(1);
    EXPECT_EQ((*Avatar())["pos"], Json::array({30, 12.5}));
}

TEST_F(MiniMapTest, BadMapBlocksAreRefusedWithTheirPlace) {
    struct Case {
        const char* map;
        const char* line;
    };
    // Each block has one fault. In the water list the first rectangle is good, so the error must
    // carry index 1, and a key the map block does not know, such as "roads", is refused rather
    // than ignored.
    const Case cases[] = {
        {R"({"size": [160]})", "data/scenes/Bad.json: map.size: expected [width, depth] above 0"},
        {R"({"size": [160, 0]})", "map.size: expected [width, depth] above 0"},
        {R"({"size": [10, 10], "streets": [{"name": "a", "rect": [0, 0, 5]}]})",
         "map.streets[0].rect: expected [x0, z0, x1, z1]"},
        {R"({"size": [10, 10], "areas": [{"name": "a", "rect": [5, 0, 1, 3]}]})",
         "map.areas[0].rect: x0 must be below x1 and z0 below z1"},
        {R"({"size": [10, 10], "water": [[0, 0, 1, 1], "river"]})",
         "map.water[1]: expected [x0, z0, x1, z1]"},
        {R"({"size": [10, 10], "roads": []})", "map.roads"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.map);
        // The same file is overwritten on each pass, so only one bad scene exists at a time.
        dir_.Write("scenes/Bad.json", std::string(R"({"name": "Bad", "map": )") + c.map + "}");
        engine::DataErrors errors;
        engine_->scenes().CheckAll(errors);
        const auto lines = errors.Lines();
        // CheckAll also covers MapTown and Room in this folder, so a single line shows that they
        // raise no error of their own.
        ASSERT_EQ(lines.size(), 1u) << ::testing::PrintToString(lines);
        EXPECT_NE(lines[0].find(c.line), std::string::npos) << lines[0];
    }
}

}  // namespace
