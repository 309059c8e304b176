// Scenes and travel: doors refused by rain and hours, arrival at entrances, closing time, the
// loading scene's bar and save, the taxi's fares and refusals, the remembered scene, and the
// console's doors, goto and taxi. The game runs on the real records; its scenes are small
// stand-ins with the real names, doors and entrances, so the rules show without the town.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>

#include "behaviours/BehaviourConsole.h"
#include "core/GameServices.h"
#include "core/GameTime.h"
#include "core/PropertyController.h"
#include "engine/Scenes.h"
#include "scenes/PublicTransit.h"
#include "scenes/SceneController.h"
#include "scenes/SceneData.h"
#include "scenes/TheScene.h"
#include "support/GameTestSupport.h"
#include "ui/GlobalConfirmCanvas.h"
#include "ui/UiKit.h"
#include "weather/WeatherController.h"
#include "world/BasicCanvas.h"
#include "world/MiniMap.h"
#include "world/PlayerAvatar.h"
#include "world/PlayerMoveWays.h"

namespace {

namespace fs = std::filesystem;
using namespace lifesim;
using engine::Json;

// Monday 0:00 of the first game week.
constexpr int kMonday = 0;
// Minutes in a day. Day d at hour h is the clock value d * 1440 + h * 60, so Sunday (day 6) at
// 11:00 is 8640 + 660 = 9300.
constexpr int kDay = 1440;

// The box is 1 high and centred at -0.5, so its top lies at height 0, the height at which the
// doors and entrances are placed. It reaches 200 to each side of the origin.
const char* kGround =
    R"({"name": "Ground", "colliders": [{"kind": "box", "size": [400, 1, 400], "center": [0, -0.5, 0]}]})";

// Builds a door's JSON by joining text. Nothing is escaped, so the arguments must hold no quotes
// or backslashes. The trigger box is centred 1 above the ground and is 2 high, so it stands on the
// floor and reaches 1 to each side of the door's position.
std::string Door(const char* name, float x, float z, const char* scene, const char* entrance,
                 const char* tip) {
    return std::string(R"({"name": ")") + name + R"(", "pos": [)" + std::to_string(x) + ", 0, " +
           std::to_string(z) +
           R"(], "colliders": [{"kind": "box", "size": [2, 2, 2], "center": [0, 1, 0], "trigger": true}],
       "components": [{"type": "ChangeScene", "nextSceneName": ")" +
           scene + R"(", "nextScenePosStr": ")" + entrance + R"(", "tipText": ")" + tip +
           R"("}, {"type": "GOWithTip"}]})";
}

// The object's name and the entrance's name are separate: doors ask for the second one. The yaw
// becomes the rotation about the vertical axis, which the arrival gives to the avatar.
std::string Entrance(const char* obj, const char* name, float x, float z, float yaw = 0,
                     const char* type = "normal") {
    return std::string(R"({"name": ")") + obj + R"(", "pos": [)" + std::to_string(x) + ", 0, " +
           std::to_string(z) + R"(], "rot": [0, )" + std::to_string(yaw) +
           R"(, 0], "components": [{"type": "PostionForEntrance", "PostionStr": ")" + name +
           R"(", "doortype": ")" + type + R"("}]})";
}

std::string Scene(const char* record, const std::vector<std::string>& objects) {
    std::string s = R"({"name": ")" + std::string(record) + R"(", "objects": [)" +
                    std::string(kGround) +
                    R"(, {"name": "SceneControl", "components": [{"type": "TheScene", "data": ")" +
                    record + R"("}]})";
    // The ground and the control are already in the list, so a leading comma is right for the
    // first extra object too, and an empty list still gives valid JSON.
    for (const auto& o : objects) s += ", " + o;
    return s + "]}";
}

// Starts a game on the real records but points the engine at small scenes in a temporary folder.
// It wraps the save service to count saves, then opens the town at noon in sunshine. Tests move
// the clock, weather and money through the helpers and step frames to let a change run.
class ScenesTest : public gametest::GameFixture {
protected:
    ScenesTest() : GameFixture("133700000000000990") {}

    void SetUp() override {
        GameFixture::SetUp();
        // A failed ASSERT in the base SetUp leaves just that function, so without this check the
        // lines below would go on to use an engine that may not be there.
        if (HasFatalFailure()) return;
        // The files have to be on disk before the first Load below reads them from the new content
        // folder.
        WriteScenes();
        engine_->scenes().SetContentDir(content_.path.string());
        // The game made its one avatar, kept across scenes, from the "player" prefab.
        ASSERT_TRUE(PlayerMove::PlayerIns);
        auto& services = GameContextServices();
        realSave_ = services.saveGame;
        // Notes how full the loading bar is at the moment of a save, or -1 when no loading scene
        // is open, then passes the call on to the real save. With no real service it reports
        // success.
        services.saveGame = [this] {
            ++saves_;
            savedAtShown_.push_back(Loader() ? Loader()->Shown() : -1.0f);
            return realSave_ ? realSave_() : true;
        };
        // At noon without rain both town doors are open: the market runs from 7 to 23 and the park
        // from 5 to 23.
        SetClock(kMonday + 12 * 60);
        Sunny();
        ASSERT_TRUE(engine_->scenes().Load("Village1"));
        // Made above the ground at the town's default place: stood on the ground, so that what a
        // test compares is not a fall.
        PlayerMove::PlayerIns->Teleport({30, 0, 8}, 0);
        Frames(3);
    }

    static GameServices& GameContextServices() { return GameServices::Current(); }

    // The loading scene and the avatar's prefab are the real files, as the tests look at their
    // widgets and behaviour; the places themselves are written here.
    void WriteScenes() {
        fs::create_directories(content_.path / "scenes");
        fs::copy_file(fs::path(gametest::kDataDir) / "scenes/Transition.json",
                      content_.path / "scenes/Transition.json");
        fs::create_directories(content_.path / "prefabs");
        // A restarted game makes its avatar from this content.
        fs::copy_file(fs::path(gametest::kDataDir) / "prefabs/player.json",
                      content_.path / "prefabs/player.json");
        // A door object such as "Door_Market" shares its name with the entrance in front of it,
        // but that entrance sits on an object called "MarketFront". A search by object name
        // therefore finds the door, while an arrival by entrance name finds the spot outside it.
        content_.Write(
            "scenes/Village1.json",
            Scene(
                "Village1",
                {Entrance("HomeFront", "Door_HomeSmall", 30, 6, 0, "city"),
                 // Two entrances share a name: the later one is the one.
                 Entrance("OldMarketFront", "Door_Market", 20, 20, 0, "city"),
                 Entrance("MarketFront", "Door_Market", 46, 33, 180, "city"),
                 Door("Door_Market", 46, 36, "Shop_Market", "Entry", "进入满仓超市"),
                 Entrance("ParkFront", "Gate_Park", 60, 115, 0, "city"),
                 Door("Gate_Park", 60, 118, "Park_Lake", "Gate_South", "进入镜湖公园"),
                 Entrance("TaxiFront", "Taxi_Stop", 78, 45, 0, "city"),
                 R"({"name": "TaxiStand", "pos": [78, 0, 43], "colliders": [{"kind": "box", "size": [2, 2, 2], "center": [0, 1, 0], "trigger": true}],
                       "components": [{"type": "TaxiStop", "tipText": "打车"}, {"type": "GOWithTip"}]})"}));
        // The entrance lies 2 in front of the exit, whose trigger ends at z = 1, so an arriving
        // avatar's position is outside the trigger.
        content_.Write(
            "scenes/Shop_Market.json",
            Scene("Shop_Market", {Entrance("EntryPoint", "Entry", 0, 2, 0),
                                  Door("Exit", 0, 0, "Village1", "Door_Market", "离开")}));
        // The door and the entrance beside it are both called "Gate_South" here; the entrance's
        // object is "SouthGate", which keeps a search by object name clear.
        content_.Write(
            "scenes/Park_Lake.json",
            Scene("Park_Lake", {Entrance("SouthGate", "Gate_South", 50, 4),
                                Door("Gate_South", 50, 1, "Village1", "Gate_Park", "离开")}));
        // The two cities need no more than a taxi stand, the entrance a ride arrives at.
        content_.Write("scenes/City_Yungang.json",
                       Scene("City_Yungang", {Entrance("TaxiFront", "Taxi_Stop", 70, 12)}));
        content_.Write("scenes/City_Songling.json",
                       Scene("City_Songling", {Entrance("TaxiFront", "Taxi_Stop", 60, 10)}));
    }

    // Writes the clock and the values derived from it straight into the statics instead of
    // advancing through SetTime. Both parts are needed: with AllMinute alone, the hour and weekday
    // would still show the old time.
    static void SetClock(int allMinute) {
        GameTime::AllMinute = allMinute;
        int wd = 0;
        GameTime::CalculateTime(allMinute, GameTime::minute, GameTime::hour, GameTime::day,
                                GameTime::month, GameTime::year, wd);
        GameTime::dayOfWeek = GameTime::dayOfWeeks[static_cast<std::size_t>(wd)];
        // The statics can be set without a clock object, but when there is one its weekday index
        // has to agree with them.
        if (GameTime::TimeForTheGame) {
            GameTime::TimeForTheGame->dayOfWeekIndex = wd;
            // No real second gathered toward the next minute: the tests move the clock.
            GameTime::TimeForTheGame->Timer = 0;
        }
    }
    static void Rain() { WeatherController::Weather.Today = WeatherType::雨天; }
    static void Sunny() { WeatherController::Weather.Today = WeatherType::晴天; }

    // Gives null whenever the loading canvas is not open, which callers use to tell whether the
    // loading scene is there.
    static MySceneLoader* Loader() {
        auto* w = engine::Engine::Current()->FindWidget("LoadingCanvas");
        return w ? w->gameObject().GetComponent<MySceneLoader>() : nullptr;
    }

    // Runs the loading scene until the next game scene has started.
    bool FinishChange() {
        // Steps one frame at a time, up to 1200 of them, so a change that hangs ends in a failure
        // instead of an endless loop.
        for (int i = 0; i < 60 * 20; ++i) {
            Frames(1);
            // Not being busy is not enough: the new scene's control must exist and have started,
            // or the arrival would be checked before it has run. The name test rules out the
            // loading scene itself.
            if (!MySceneLoader::Busy() && TheScene::ins && TheScene::ins->Started() &&
                engine_->scenes().CurrentName() != "Transition")
                return true;
        }
        // Reports the conditions that were waited for, then answers false so that the caller's
        // ASSERT ends the test.
        ADD_FAILURE() << "busy " << MySceneLoader::Busy() << " scene "
                      << engine_->scenes().CurrentName() << " ins " << (TheScene::ins != nullptr)
                      << " loader " << (Loader() ? Loader()->Shown() : -1.0f) << " dest "
                      << MySceneLoader::destination;
        return false;
    }

    // Searches the objects of the open scene, so a door has to be looked up again after a change
    // instead of keeping the reference.
    ChangeScene& DoorNamed(const char* name) {
        engine::GameObject* o = engine_->FindByName(name);
        EXPECT_TRUE(o) << name;
        return *o->GetComponent<ChangeScene>();
    }

    glm::vec3 Avatar() const { return PlayerMove::PlayerIns->gameObject().WorldPosition(); }
    int Money() const { return PropertyController::Property->Money->finalValue; }
    // The controller takes a difference, not an amount: to hold 500 with 1234 in hand, it is given
    // -734.
    void SetMoney(int value) { PropertyController::SetMoney(value - Money()); }

    // Turns a console result into one string to compare: the error with a prefix, the answer as
    // compact JSON, or nothing when the command gives no answer.
    std::string Run(const std::string& line) {
        auto r = game_->Console().Run(line);
        if (!r.error.empty()) return "error: " + r.error;
        return r.answer ? r.answer->dump() : "";
    }

    void TearDown() override {
        // The wrapper captures this fixture, so the real service goes back before the base class
        // takes the game down.
        GameContextServices().saveGame = realSave_;
        GameFixture::TearDown();
    }

    gametest::TempDir content_;
    std::function<bool()> realSave_;
    int saves_ = 0;
    // One entry for each save, in step with saves_: the bar's fill at that moment, or -1 outside
    // the loading scene.
    std::vector<float> savedAtShown_;
};

// ---- records ----

TEST(SceneRecordsTest, EveryPlaceOpensAndClosesByItsHoursAndRain) {
    gametest::EnsureRealData();
    ASSERT_TRUE(SceneCatalogueData::ins);
    struct Case {
        const char* scene;
        int day;  // 0 Monday
        int hour;
        bool open;
    };
    // The rows sit on both sides of opening and closing hours. The opening hour counts as open and
    // the closing hour as shut: the market is shut at 6, open at 7, open at 22 and shut at 23.
    // Some places differ by weekday, as the bank at 8 on Monday and on Saturday, and the
    // restaurant shuts between two spells on Tuesday.
    const Case cases[] = {
        {"Village1", 2, 3, true},
        {"Home_Small", 6, 3, true},
        {"Shop_Market", 0, 6, false},
        {"Shop_Market", 0, 7, true},
        {"Shop_Market", 3, 22, true},
        {"Shop_Market", 3, 23, false},
        {"Shop_Cloth", 4, 9, false},
        {"Shop_Cloth", 5, 9, true},
        {"Shop_Cloth", 4, 21, false},
        {"Shop_Cloth", 6, 21, true},
        {"Restaurant", 1, 13, true},
        {"Restaurant", 1, 15, false},
        {"Restaurant", 1, 17, true},
        {"Restaurant", 2, 12, false},
        {"Hospital", 2, 3, true},
        {"Gym", 0, 5, false},
        {"Gym", 0, 6, true},
        {"Race_Track", 6, 9, true},
        {"Race_Track", 6, 11, false},
        {"Race_Track", 5, 10, false},
        {"NetCafe", 1, 4, true},
        {"Bank", 0, 8, true},
        {"Bank", 5, 8, false},
        {"Bank", 5, 16, true},
        {"Bank", 4, 20, false},
        {"RealEstate", 5, 10, true},
        {"RealEstate", 6, 10, false},
        {"MusicStudio", 1, 11, false},
        {"MusicStudio", 1, 14, true},
        {"MusicStudio", 2, 10, true},
        {"Takeout_Station", 0, 5, false},
        {"Takeout_Station", 0, 23, true},
        {"Park_Lake", 0, 4, false},
        {"Park_Lake", 0, 5, true},
        {"Park_Lake", 0, 23, false},
        {"City_Yungang", 0, 2, true},
        {"Shop_Brand", 0, 21, true},
        {"Shop_Brand", 0, 22, false},
        {"Shop_Digital", 0, 21, false},
        {"Cafe_Cloud", 0, 8, true},
        {"Cafe_Cloud", 0, 7, false},
        {"HotSpring", 0, 13, false},
        {"HotSpring", 1, 23, true},
        {"HotSpring", 1, 11, false},
        {"TeaHouse", 4, 18, false},
        {"TeaHouse", 5, 8, true},
        {"TeaHouse", 6, 19, true},
        {"City_Songling", 3, 0, true},
    };
    for (const Case& c : cases) {
        const SceneSoData* s = SceneCatalogueData::ins->Find(c.scene);
        ASSERT_TRUE(s) << c.scene;
        int wd = 0;
        // OpenNow is not given a time, so the clock's statics are filled first. Saturday 9:00 is 5
        // * 1440 + 9 * 60 = 7740.
        GameTime::CalculateTime(c.day * kDay + c.hour * 60, GameTime::minute, GameTime::hour,
                                GameTime::day, GameTime::month, GameTime::year, wd);
        GameTime::dayOfWeek = GameTime::dayOfWeeks[static_cast<std::size_t>(wd)];
        EXPECT_EQ(s->OpenNow(false), c.open) << c.scene << " day " << c.day << " " << c.hour;
    }
    // This test has no fixture to clear the clock, and the last row's time would otherwise stay in
    // the statics for whatever runs next.
    GameTime::ResetStatics();

    // The rain rule, vehicles and what is remembered.
    struct Rule {
        const char* scene;
        bool rainOpen, vehicles, remembered;
        SceneType type;
    };
    // Being a city and allowing vehicles are separate facts: the park is of the city type yet
    // takes no vehicles. Homes are indoors but remembered, while the shop and the race track are
    // not.
    const Rule rules[] = {
        {"Village1", true, true, true, SceneType::城市},
        {"Park_Lake", false, false, true, SceneType::城市},
        {"Race_Track", false, false, false, SceneType::室内},
        {"Home_Small", true, false, true, SceneType::室内},
        {"Home_Villa", true, false, true, SceneType::室内},
        {"Shop_Market", true, false, false, SceneType::室内},
        {"City_Yungang", true, true, true, SceneType::城市},
    };
    for (const Rule& r : rules) {
        const SceneSoData* s = SceneCatalogueData::ins->Find(r.scene);
        ASSERT_TRUE(s) << r.scene;
        EXPECT_EQ(s->ifRainOpen, r.rainOpen) << r.scene;
        EXPECT_EQ(s->IfcanUseVehicle, r.vehicles) << r.scene;
        EXPECT_EQ(s->IfSaveThisScene, r.remembered) << r.scene;
        EXPECT_EQ(s->type, r.type) << r.scene;
    }

    // Every route runs both ways at the same fares and minutes.
    for (const auto& s : SceneCatalogueData::ins->scenes)
        for (const auto& route : s->TaxiRoute) {
            // Looks up the way back from the route's target. It must exist before its fares are
            // read, so a one-way route ends the test here.
            const auto* back = route.targetScene->RouteTo(s->sceneName);
            ASSERT_TRUE(back) << route.targetName << " -> " << s->sceneName;
            EXPECT_EQ(back->price_Day, route.price_Day);
            EXPECT_EQ(back->price_Night, route.price_Night);
            EXPECT_EQ(back->minute, route.minute);
        }
}

// ---- doors ----

TEST_F(ScenesTest, ADoorRefusedByRainOrHoursChangesNothing) {
    struct Case {
        const char* door;
        int clock;
        bool rain;
        const char* warning;
    };
    // The park is refused once for rain and once for the hour. The market row stands exactly at
    // 23:00, which shows that the closing hour itself is already shut. The warning lists the day's
    // hours.
    const Case cases[] = {
        {"Gate_Park", kMonday + 12 * 60, true, "雨天不开放"},
        {"Gate_Park", kMonday + 23 * 60 + 30, false, "当前时间未开放！\n今日开放时间为\n5点~23点"},
        {"Door_Market", kMonday + 23 * 60, false, "当前时间未开放！\n今日开放时间为\n7点~23点"},
    };
    for (const Case& c : cases) {
        SetClock(c.clock);
        // The weather is set for both values, because rain from the row before would otherwise
        // still hold.
        if (c.rain)
            Rain();
        else
            Sunny();
        const int money = Money();
        const glm::vec3 at = Avatar();
        // The wanted entrance name is a global, so a refused door could leave its own target
        // behind in it even though no change starts.
        const std::string entrance = PostionForEntrance::postionStrGlobal;
        EXPECT_FALSE(DoorNamed(c.door).LoadTransation()) << c.door;
        // Needed before back(), which must not be called on an empty list.
        ASSERT_FALSE(Warnings().empty());
        EXPECT_EQ(Warnings().back(), c.warning) << c.door;
        // Leaves time for a change that would start late, since a refusal must hold beyond the
        // moment of the call.
        Frames(130);
        EXPECT_EQ(engine_->scenes().CurrentName(), "Village1");
        EXPECT_FALSE(MySceneLoader::Busy());
        EXPECT_EQ(Money(), money);
        EXPECT_EQ(PostionForEntrance::postionStrGlobal, entrance);
        EXPECT_EQ(Avatar(), at);
    }
    // Open again: the door goes through.
    Sunny();
    SetClock(kMonday + 12 * 60);
    // The same door works once the weather and the hour allow it, so the refusals left nothing
    // locked.
    EXPECT_TRUE(DoorNamed("Gate_Park").LoadTransation());
    ASSERT_TRUE(FinishChange());
    EXPECT_EQ(engine_->scenes().CurrentName(), "Park_Lake");
}

TEST_F(ScenesTest, ArrivalIsAtTheLastOfTwoEntrancesOfTheWantedName) {
    ASSERT_TRUE(DoorNamed("Door_Market").LoadTransation());
    ASSERT_TRUE(FinishChange());
    ASSERT_EQ(engine_->scenes().CurrentName(), "Shop_Market");
    // The shop's entrance is at (0, 2), far from where the avatar stood in town.
    EXPECT_NEAR(Avatar().x, 0.0f, 0.01f);
    EXPECT_NEAR(Avatar().z, 2.0f, 0.01f);
    EXPECT_EQ(PlayerMove::PlayerIns->gameObject().LocalScale(), glm::vec3(1.0f));

    ASSERT_TRUE(DoorNamed("Exit").LoadTransation());
    ASSERT_TRUE(FinishChange());
    ASSERT_EQ(engine_->scenes().CurrentName(), "Village1");
    // "Door_Market" is registered at (20, 20) first and at (46, 33) last.
    EXPECT_NEAR(Avatar().x, 46.0f, 0.01f);
    EXPECT_NEAR(Avatar().z, 33.0f, 0.01f);
    // The first "Door_Market" entrance has yaw 0 and the last has 180, so the turn tells them
    // apart as well as the position does.
    EXPECT_NEAR(PlayerMove::PlayerIns->gameObject().LocalRotation().y, 180.0f, 0.01f);
}

TEST_F(ScenesTest, AMissingArrivalEntranceIsLoggedAndTheAvatarStaysWhereItWas) {
    // A spot that is no entrance in either scene, so staying put cannot be mistaken for an
    // arrival.
    PlayerMove::PlayerIns->Teleport({5, 0, 5}, 0);
    Frames(2);
    const glm::vec3 at = Avatar();
    ChangeScene& door = DoorNamed("Door_Market");
    // Redirects the door in this loaded scene to a name the shop does not have. The scene change
    // itself still goes through; the arrival is what fails to find its place.
    door.nextScenePosStr = "Back_Door";
    ExpectErrorLine("没有找到这个场景需要的入口名称:Back_Door");
    ASSERT_TRUE(door.LoadTransation());
    ASSERT_TRUE(FinishChange());
    EXPECT_EQ(engine_->scenes().CurrentName(), "Shop_Market");
    EXPECT_TRUE(Logged("没有找到这个场景需要的入口名称:Back_Door"));
    // The shop's real entrance is at (0, 2) and the avatar's spot at (5, 5), so the tolerance
    // cannot hide a move to the entrance.
    EXPECT_NEAR(Avatar().x, at.x, 0.05f);
    EXPECT_NEAR(Avatar().z, at.z, 0.05f);
    // Shown again all the same.
    EXPECT_EQ(PlayerMove::PlayerIns->gameObject().LocalScale(), glm::vec3(1.0f));
}

TEST_F(ScenesTest, ClosingTimeSendsTheCharacterOutThroughTheFirstEntrance) {
    // Two minutes before closing the door still lets the character in.
    SetClock(kMonday + 22 * 60 + 58);
    ASSERT_TRUE(DoorNamed("Door_Market").LoadTransation());
    ASSERT_TRUE(FinishChange());
    ASSERT_EQ(engine_->scenes().CurrentName(), "Shop_Market");
    // Frames ran during the change, so the clock is put back to 22:58 before the minutes are
    // counted.
    SetClock(kMonday + 22 * 60 + 58);
    // Still open at 22:59.
    GameTime::TimeForTheGame->SetTime(1);
    Frames(2);
    EXPECT_FALSE(MySceneLoader::Busy());
    // 23:00: the next advance sends the character out, to the town door of the shop.
    GameTime::TimeForTheGame->SetTime(1);
    // No frame runs between the advance and this check: the change starts inside SetTime.
    EXPECT_TRUE(MySceneLoader::Busy());
    ASSERT_TRUE(FinishChange());
    EXPECT_EQ(engine_->scenes().CurrentName(), "Village1");
    // The shop's way out names the town entrance "Door_Market", whose last holder stands at (46,
    // 33).
    EXPECT_NEAR(Avatar().x, 46.0f, 0.01f);
    EXPECT_NEAR(Avatar().z, 33.0f, 0.01f);
}

// Every scene with a record is a game scene: it carries exactly one scene control naming it, or
// its start and leave (title, map, ways, arrival) never run.
TEST(SceneRecordsTest, EverySceneOfARecordCarriesItsSceneControl) {
    gametest::EnsureRealData();
    ASSERT_TRUE(SceneCatalogueData::ins);
    // A std::function, because the lambda calls itself to go down into the children; a scene
    // control may sit at any depth.
    std::function<void(const Json&, std::vector<std::string>&)> collect =
        [&](const Json& objects, std::vector<std::string>& out) {
            for (const Json& o : objects) {
                // Missing components count as an empty list and a missing type as an empty text,
                // so plain objects pass through without an exception.
                for (const Json& c : o.value("components", Json::array()))
                    if (c.value("type", "") == "TheScene") out.push_back(c.value("data", ""));
                if (o.contains("children")) collect(o["children"], out);
            }
        };
    for (const auto& rec : SceneCatalogueData::ins->scenes) {
        const fs::path file = fs::path(gametest::kDataDir) / "scenes" / (rec->sceneName + ".json");
        ASSERT_TRUE(fs::exists(file)) << file;
        std::ifstream in(file);
        const Json doc = Json::parse(in);
        std::vector<std::string> named;
        collect(doc["objects"], named);
        // Comparing with a list of one catches a missing control, a second control and a control
        // that names another scene in the same check.
        EXPECT_EQ(named, std::vector<std::string>{rec->sceneName}) << file;
    }
}

// A change hides the avatar and the main interface; the arrival shows them again with the
// place's title, its map button and minimap only in a city, and a rider walking indoors.
TEST_F(ScenesTest, ASceneChangeHidesAndBringsBackTheAvatarTitleMapAndWays) {
    // Counts a missing widget as not shown, and asks for the state in the hierarchy so that a
    // hidden parent hides it too.
    auto shown = [&](const char* id) {
        engine::Widget* w = engine_->FindWidget(id);
        return w && w->gameObject().ActiveInHierarchy();
    };
    auto title = [&] { return engine_->FindWidget("HudCanvas/SceneName")->Text(); };
    auto vehicleUsable = [&] {
        return engine_->FindWidget("HudCanvas/Ways/Vehicle")->Interactable();
    };
    PlayerMove& avatar = *PlayerMove::PlayerIns;
    ASSERT_TRUE(shown("HudCanvas/SceneName"));
    EXPECT_EQ(title(), "栖梧镇");
    ASSERT_TRUE(shown("HudCanvas/LowerRight/Map"));
    EXPECT_TRUE(vehicleUsable());
    Click("HudCanvas/LowerRight/Map");
    EXPECT_TRUE(MiniMap::IsOn()) << "the map button switches the minimap";
    // The avatar is put on a vehicle before entering the shop, so the later check for walking has
    // something to undo.
    PlayerMoveWays::LoadVehicle("V_Ebike");
    ASSERT_TRUE(PlayerMoveWays::Choose(PlayerMoveWayType::载具));

    // Empties the changes gathered so far; a door sound found in the next batch then belongs to
    // this use of the door.
    engine_->TakeChanges();
    ASSERT_TRUE(DoorNamed("Door_Market").LoadTransation());
    const auto changes = engine_->TakeChanges();
    EXPECT_TRUE(std::any_of(changes.sounds.begin(), changes.sounds.end(), [](const auto& cue) {
        return cue.id == "door";
    })) << "a door sounds as it is used";
    Frames(3);
    ASSERT_EQ(engine_->scenes().CurrentName(), "Transition");
    // Being away takes several settings together: the hidden flag, no gravity and a scale of zero.
    // The arrival has to undo all of them, which is checked again after the change.
    EXPECT_TRUE(avatar.Hidden());
    EXPECT_FALSE(avatar.GravityOn());
    EXPECT_EQ(avatar.gameObject().LocalScale(), glm::vec3(0.0f));
    EXPECT_FALSE(shown("HudCanvas/Ways/Walk"));
    EXPECT_FALSE(shown("HudCanvas/SceneName"));

    ASSERT_TRUE(FinishChange());
    ASSERT_EQ(engine_->scenes().CurrentName(), "Shop_Market");
    EXPECT_FALSE(avatar.Hidden());
    EXPECT_TRUE(avatar.GravityOn());
    EXPECT_TRUE(shown("HudCanvas/Ways/Walk"));
    EXPECT_EQ(title(), "满仓超市");
    EXPECT_FALSE(shown("HudCanvas/LowerRight/Map"));
    EXPECT_FALSE(MiniMap::IsOn());
    // The vehicle chosen in town has been put away by the arrival, and its button no longer
    // reacts.
    EXPECT_EQ(PlayerMoveWays::Current()->type, PlayerMoveWayType::行走) << "no riding indoors";
    EXPECT_FALSE(vehicleUsable());
    EXPECT_FALSE(FollowCamera::Find(*engine_)->wallsBlock) << "a room fades its walls";

    ASSERT_TRUE(DoorNamed("Exit").LoadTransation());
    ASSERT_TRUE(FinishChange());
    ASSERT_EQ(engine_->scenes().CurrentName(), "Village1");
    EXPECT_TRUE(shown("HudCanvas/LowerRight/Map"));
    // The minimap was switched off by the shop, and nothing clicks the map button on the way back.
    EXPECT_TRUE(MiniMap::IsOn()) << "back in town the minimap shows without a tap";
    EXPECT_TRUE(vehicleUsable());
    EXPECT_TRUE(FollowCamera::Find(*engine_)->wallsBlock) << "town walls hold the camera back";
}

// ---- the loading scene ----

TEST_F(ScenesTest, TheBarMovesAtMostHalfASecondPerSecondAndTheGameSavesOnceWhenItIsFull) {
    // Two frame lengths, because the bar's limit is per second of time. A limit counted per frame
    // would pass at one of them and fail at the other.
    for (float dt : {1.0f / 60.0f, 1.0f / 20.0f}) {
        // The second round runs in the same game, so the count and the notes of the first would be
        // added to it.
        saves_ = 0;
        savedAtShown_.clear();
        // The first round goes from the town into the shop. The second starts inside the shop and
        // therefore uses its exit.
        ASSERT_TRUE(
            DoorNamed(engine_->scenes().CurrentName() == "Village1" ? "Door_Market" : "Exit")
                .LoadTransation());
        float last = 0;
        double seconds = 0;
        bool sawLoader = false;
        // Runs until the change is over and a scene control exists again. The limit of 2000 steps
        // ends a hanging change: about 33 seconds at 1/60 and 100 seconds at 1/20.
        for (int i = 0; i < 2000 && (MySceneLoader::Busy() || !TheScene::ins); ++i) {
            // Steps the engine directly so that the frame length is the one under test.
            engine_->Step(dt);
            if (MySceneLoader* l = Loader()) {
                sawLoader = true;
                // A bar that needs two seconds to fill gains at most 0.5 per second, which is
                // 0.025 in a step of 1/20 and about 0.0083 in one of 1/60. The small extra covers
                // float rounding.
                EXPECT_LE(l->Shown() - last,
                          MySceneLoader::progressAnimationMultiplier * dt + 1e-5f);
                EXPECT_FALSE(l->Tip().empty());
                EXPECT_FALSE(l->Anim().empty());
                last = l->Shown();
                // Counts time while the loading scene is there, so frames before it opens or after
                // it closes do not lengthen the measured fill.
                seconds += dt;
            }
        }
        ASSERT_TRUE(sawLoader);
        Frames(3);
        EXPECT_NE(engine_->scenes().CurrentName(), "Transition");
        // The bar needs two seconds at least to fill.
        EXPECT_GE(seconds, 2.0 - 1e-3);
        EXPECT_EQ(saves_, 1) << dt;
        ASSERT_EQ(savedAtShown_.size(), 1u);
        // The value was taken inside the save call, so this shows that the bar was full when
        // saving began and not merely by the end.
        EXPECT_FLOAT_EQ(savedAtShown_[0], 1.0f);
    }
    // The saving note shows while a game runs.
    ASSERT_TRUE(DoorNamed("Door_Market").LoadTransation());
    Frames(3);
    auto* note = engine_->FindWidget("LoadingCanvas/Panel/Saving");
    ASSERT_TRUE(note);
    EXPECT_TRUE(note->gameObject().ActiveInHierarchy());
    EXPECT_FALSE(engine_->FindWidget("LoadingCanvas/Panel/Tip")->Text().empty());
    ASSERT_TRUE(FinishChange());
}

// ---- taxi ----

TEST_F(ScenesTest, TaxiFaresAreTheDayFareFromSixToBeforeTwentyTwo) {
    struct Case {
        int hour, minute;
        int fare;
    };
    // The rows stand one minute apart on each side of both switches: 5:59 still costs 54 and 6:00
    // costs 36, then 21:59 costs 36 and 22:00 costs 54.
    const Case cases[] = {{5, 59, 54}, {6, 0, 36}, {21, 59, 36}, {22, 0, 54}};
    for (const Case& c : cases) {
        SetClock(kMonday + c.hour * 60 + c.minute);
        PublicTransitController::Open();
        Frames(2);
        ASSERT_TRUE(PublicTransitCanvas::ins->IsOpen());
        const PublicTransitRow* row = PublicTransitCanvas::ins->rows.at(0);
        ASSERT_EQ(row->target->sceneName, "City_Yungang");
        EXPECT_EQ(row->GetPriceByTime(), c.fare) << c.hour << ":" << c.minute;
        // The fare follows the clock while the ride's 25 minutes stay the same by day and night.
        EXPECT_EQ(row->infoText->Text(), std::to_string(c.fare) + "元 25分钟");
        EXPECT_EQ(row->nameText->Text(), "云港新区");
        // Closed so that the next row opens the panel afresh at its own time.
        PublicTransitCanvas::ins->Close();
    }
}

TEST_F(ScenesTest, ATaxiRidePaysMovesTheClockAndArrivesAtTheStand) {
    SetClock(kMonday + 10 * 60);
    SetMoney(500);
    // The stand's tip opens the panel.
    ASSERT_EQ(PutAvatarNear(*engine_, "TaxiStand"), "");
    std::string problem;
    const std::string tip = TipButtonId(*engine_, "TaxiStand", 0, problem);
    ASSERT_EQ(problem, "");
    Click(tip);
    Frames(2);
    ASSERT_TRUE(PublicTransitCanvas::ins->IsOpen());
    // A reference to the panel's own list, used again after the arrival to check the rows in the
    // next city.
    auto& rows = PublicTransitCanvas::ins->rows;
    ASSERT_EQ(rows.size(), 2u);
    // The second row leads to City_Songling. The tap opens a question first, and the fare is taken
    // once that is confirmed.
    Click(rows[1]->button->Id());
    ASSERT_TRUE(GlobalConfirmCanvas::ins->IsOpen());
    Click(std::string(UiKitIds::ConfirmBtn));
    // The day fare of 68 leaves 432, and the 45 minutes of the ride move the clock from 10:00 to
    // 10:45. Both happen at once, before the scene changes.
    EXPECT_EQ(Money(), 500 - 68);
    EXPECT_EQ(GameTime::AllMinute, kMonday + 10 * 60 + 45);
    // No more taps while the taxi leaves; the change follows a second later.
    EXPECT_FALSE(rows[0]->button->Interactable());
    // Paid and leaving: a door cannot start another change meanwhile.
    EXPECT_FALSE(DoorNamed("Door_Market").LoadTransation());
    EXPECT_EQ(engine_->scenes().CurrentName(), "Village1");
    // One frame more than sixty, enough to get past the second the taxi waits before leaving.
    Frames(61);
    EXPECT_TRUE(MySceneLoader::Busy());
    ASSERT_TRUE(FinishChange());
    EXPECT_EQ(engine_->scenes().CurrentName(), "City_Songling");
    EXPECT_NEAR(Avatar().x, 60.0f, 0.01f);
    EXPECT_NEAR(Avatar().z, 10.0f, 0.01f);
    EXPECT_FALSE(PublicTransitCanvas::ins->IsOpen());
    // Rows are reused: the routes from here fill the same two rows.
    PublicTransitController::Open();
    Frames(2);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0]->target->sceneName, "Village1");
    EXPECT_EQ(rows[1]->target->sceneName, "City_Yungang");
    // Closing the panel while a paid taxi waits sends it off at once.
    SetMoney(500);
    // Calls the row directly and so skips the question. The first row now leads back to the town.
    ASSERT_TRUE(rows[0]->Go());
    PublicTransitCanvas::ins->Close();
    EXPECT_TRUE(MySceneLoader::Busy());
    ASSERT_TRUE(FinishChange());
    EXPECT_EQ(engine_->scenes().CurrentName(), "Village1");
    // The fare was taken when the row was used; closing the panel early neither takes it again nor
    // gives it back.
    EXPECT_EQ(Money(), 500 - 68);
}

TEST_F(ScenesTest, ARefusedTaxiRideTakesNeitherFareNorTime) {
    // The town has no taxi route to the park, so the test turns an existing row towards it to
    // reach the rain and hour rules.
    const SceneSoData* park = SceneCatalogueData::ins->Find("Park_Lake");
    const SceneSoData* yungang = SceneCatalogueData::ins->Find("City_Yungang");
    struct Case {
        const SceneSoData* target;
        bool rain;
        int clock;
        int money;
        const char* warning;
    };
    // The two park rows have money enough and fail on rain and on the hour. The last row is open
    // but 20 is less than the noon fare of 36; its null warning means that the wording is not
    // compared.
    const Case cases[] = {
        {park, true, kMonday + 12 * 60, 500, "雨天不开放"},
        {park, false, kMonday + 23 * 60 + 10, 500, "当前时间未开放！\n今日开放时间为\n5点~23点"},
        {yungang, false, kMonday + 12 * 60, 20, nullptr},
    };
    PublicTransitController::Open();
    Frames(2);
    PublicTransitRow& row = *PublicTransitCanvas::ins->rows.at(0);
    for (const Case& c : cases) {
        if (c.rain)
            Rain();
        else
            Sunny();
        SetClock(c.clock);
        SetMoney(c.money);
        // Warnings from earlier rows stay in the list, so a new one is recognised by the longer
        // count.
        const std::size_t warned = Warnings().size();
        row.target = c.target;
        // The route holds the target, its name, the day fare 36, the night fare 54 and the 25
        // minutes.
        row.route = {c.target, c.target->sceneName, 36, 54, 25};
        // The row's scene change keeps a target of its own, which has to be turned along with the
        // row's or the two would disagree.
        row.change->nextScenedata = c.target;
        EXPECT_FALSE(row.Go()) << c.target->sceneName;
        EXPECT_EQ(Money(), c.money);
        EXPECT_EQ(GameTime::AllMinute, c.clock);
        ASSERT_GT(Warnings().size(), warned);
        if (c.warning) {
            EXPECT_EQ(Warnings().back(), c.warning);
        }
        // A refused row can be tapped again, unlike the rows after a paid ride.
        EXPECT_TRUE(row.button->Interactable());
        // Longer than the second a paid taxi waits, so a change set off by mistake would show by
        // now.
        Frames(70);
        EXPECT_FALSE(MySceneLoader::Busy());
        EXPECT_EQ(engine_->scenes().CurrentName(), "Village1");
    }
}

// ---- the remembered scene ----

TEST_F(ScenesTest, OnlyARememberedSceneIsWrittenAndALoadedGameOpensInIt) {
    // Saved first in the town, so the file holds a place that the later save in the shop could
    // overwrite.
    ASSERT_TRUE(game_->SaveGame());
    EXPECT_EQ(ReadSlotJson("Scene.kvs")["SceneWhenLeave"], "Village1");
    EXPECT_TRUE(GameServices::Current().saveScenePosition());
    ASSERT_TRUE(DoorNamed("Door_Market").LoadTransation());
    ASSERT_TRUE(FinishChange());
    // The shop is not remembered: the town stays the place to go back to.
    EXPECT_FALSE(GameServices::Current().saveScenePosition());
    ASSERT_TRUE(game_->SaveGame());
    EXPECT_EQ(ReadSlotJson("Scene.kvs")["SceneWhenLeave"], "Village1");

    // Written by hand with a scene this game has not visited, so the answer after the restart can
    // come from nothing but the file.
    WriteSlotFile("Scene.kvs", R"({"SceneWhenLeave": "Park_Lake"})");
    Restart();
    EXPECT_EQ(game_->FirstScene(), "Park_Lake");
}

// A game opened straight into a scene other than the one its position was saved in (the
// program's --scene) stands at that scene's first entrance, not at the town coordinates inside
// the shop's walls; opened in the scene it was saved in, it keeps its place.
TEST_F(ScenesTest, AGameOpenedInAnotherSceneStartsAtItsFirstEntrance) {
    // This spot belongs to no entrance, so finding the avatar here again proves that the saved
    // position was used.
    PlayerMove::PlayerIns->Teleport({33, 0, 9}, 0);
    Frames(2);
    ASSERT_TRUE(game_->SaveGame());
    const struct {
        const char* scene;
        // The shop's first entrance is at (0, 2), and the town row expects the saved spot itself.
        // Height is not compared.
        glm::vec3 at;
    } cases[] = {{"Shop_Market", {0, 0, 2}}, {"Village1", {33, 0, 9}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.scene);
        // Both rows start from a loaded game, as the saved position matters for the first scene
        // opened after loading.
        Restart();
        ASSERT_TRUE(engine_->scenes().Load(c.scene));
        Frames(3);
        const glm::vec3 pos = PlayerMove::PlayerIns->gameObject().WorldPosition();
        EXPECT_NEAR(pos.x, c.at.x, 0.05f);
        EXPECT_NEAR(pos.z, c.at.z, 0.05f);
    }
}

TEST_F(ScenesTest, ANewSessionsContentLeavesNoRecordOfTheOldOne) {
    ASSERT_TRUE(DoorNamed("Door_Market").LoadTransation());
    ASSERT_TRUE(FinishChange());
    // Makes sure that the pointer was really set to a record of the first session, or the check
    // below would prove nothing.
    ASSERT_NE(TheScene::dataToSave, nullptr);
    // A second program session in this process (tests, benches) reads the content afresh and
    // frees the first one's records; the scene last started must not be read through them.
    EndSession(game_, log_);
    StartSession(root_, log_, game_);
    ASSERT_TRUE(game_);
    // The fixture's pointer still leads to the engine of the session just ended and has to be
    // moved to the new one before it is used.
    engine_ = &game_->Engine();
    // Compared, never read: the old pointer would be into freed memory.
    const SceneSoData* kept = TheScene::dataToSave;
    // The pointer may have been cleared or may belong to the new records: the shop's, or that of
    // the scene now open.
    EXPECT_TRUE(kept == nullptr || kept == FindSceneRecord("Shop_Market") ||
                kept == FindSceneRecord(engine_->scenes().CurrentName()));
    Start();
    // Saving looks at the remembered scene, so it is run once more on the new session's records.
    EXPECT_TRUE(game_->SaveGame());
}

TEST_F(ScenesTest, TheFirstSceneOfAGame) {
    // A slot that remembers nothing resumes in the town; a broken value is logged and does too.
    std::filesystem::remove(SlotFile("Scene.kvs"));
    // The slot is read when a game starts, so a change to its file shows after a restart.
    Restart();
    EXPECT_EQ(game_->FirstScene(), "Village1");
    ExpectErrorLine("SceneWhenLeave");
    WriteSlotFile("Scene.kvs", R"({"SceneWhenLeave": 12})");
    Restart();
    EXPECT_EQ(game_->FirstScene(), "Village1");
    ExpectErrorLine("does not exist");
    // Well-formed text this time, but it names no known scene; the town is the fallback here as it
    // is for a value of the wrong type.
    WriteSlotFile("Scene.kvs", R"({"SceneWhenLeave": "Atlantis"})");
    Restart();
    EXPECT_EQ(game_->FirstScene(), "Village1");
    // A new game starts at home.
    ASSERT_TRUE(game_->StartGame("133700000000000991", true));
    // The same question has another answer for a new game than for an old slot that remembers
    // nothing.
    EXPECT_EQ(game_->FirstScene(), "Home_Small");
}

// ---- console ----

TEST_F(ScenesTest, ConsoleDoorsGotoAndTaxi) {
    SetClock(kMonday + 12 * 60);
    // The expected text is parsed and dumped again, so its spaces and line breaks do not count in
    // the comparison. The taxi stand is not among the doors.
    EXPECT_EQ(Run("doors"), Json::parse(R"({"doors": [
        {"name": "Door_Market", "target": "Shop_Market", "open": true},
        {"name": "Gate_Park", "target": "Park_Lake", "open": true}]})")
                                .dump());
    // Rain closes the park but not the market, so one entry changes and the other stays.
    Rain();
    EXPECT_EQ(Run("doors"), Json::parse(R"({"doors": [
        {"name": "Door_Market", "target": "Shop_Market", "open": true},
        {"name": "Gate_Park", "target": "Park_Lake", "open": false}]})")
                                .dump());
    const glm::vec3 at = Avatar();
    EXPECT_EQ(Run("goto Gate_Park"), R"({"refused":"雨天不开放"})");
    // A goto brings the avatar to a door, but a refused one must leave it where it was.
    EXPECT_LT(glm::distance(Avatar(), at), 0.05f);
    EXPECT_EQ(engine_->scenes().CurrentName(), "Village1");
    Sunny();

    // A scene loaded by the line before has not made its tips yet; goto waits for them.
    ASSERT_TRUE(engine_->scenes().Load("Village1"));
    // The answer comes after the change is complete, so the next command already runs inside the
    // shop.
    EXPECT_EQ(Run("goto Door_Market"), R"({"entrance":"Entry","scene":"Shop_Market"})");
    // From inside, the shop's first entrance names its exit.
    EXPECT_EQ(Run("goto Entry"), R"({"entrance":"Door_Market","scene":"Village1"})");
    EXPECT_EQ(Run("goto Nowhere"), "error: no door or entrance \"Nowhere\" in this scene");
    EXPECT_EQ(Run("taxi Atlantis"), "error: no scene \"Atlantis\"");
    // Park_Lake is a real scene and gets a different error from Atlantis: what is missing is the
    // route, not the record.
    EXPECT_EQ(Run("taxi Park_Lake"), "error: no taxi route from Village1 to Park_Lake");

    SetMoney(10);
    const int clock = GameTime::AllMinute;
    // At noon the day fare of 36 applies, and 10 does not reach it. The refusal names both numbers
    // and leaves money and clock alone.
    EXPECT_EQ(Run("taxi City_Yungang"), R"({"refused":"需要金钱≥36\n当前值：10"})");
    EXPECT_EQ(Money(), 10);
    EXPECT_EQ(GameTime::AllMinute, clock);
    SetMoney(100);
    EXPECT_EQ(Run("taxi City_Yungang"), R"({"fare":36,"minutes":25,"scene":"City_Yungang"})");
    // 100 less the fare of 36.
    EXPECT_EQ(Money(), 64);
}

// ---- bad records ----

class SceneDataCheckTest : public ::testing::Test {
protected:
    // Works on a copy of the whole data folder, so a test can break single files while the rest
    // stays as it really is.
    void SetUp() override {
        fs::copy(fs::path(LIFESIM_SOURCE_DIR) / "data", root_.path / "data",
                 fs::copy_options::recursive);
    }
    template <class F>
    void Edit(const std::string& rel, F change) {
        const fs::path p = root_.path / "data" / rel;
        Json j;
        {
            // The inner block closes the reading stream before the same file is opened again and
            // emptied for writing.
            std::ifstream in(p);
            j = Json::parse(in);
        }
        change(j);
        std::ofstream(p, std::ios::trunc) << j.dump(2);
    }
    // Loads the edited copy with a game of its own and hands back the collected errors. Loading is
    // expected to fail, so this suits broken data alone.
    std::vector<std::string> Check() {
        GameOptions o;
        o.contentDir = (root_.path / "data").string();
        o.dataDir = (root_.path / "save").string();
        Game game(o);
        engine::DataErrors errors;
        EXPECT_FALSE(game.LoadContent(errors));
        return errors.Lines();
    }
    gametest::TempDir root_;
};

// Returns a reference into the document, so that assigning through it edits the document. An
// unknown name has nothing to return and throws, which fails the test with that name.
Json& Record(Json& doc, const char* name) {
    for (auto& s : doc["scenes"])
        if (s["sceneName"] == name) return s;
    throw std::runtime_error(name);
}

TEST_F(SceneDataCheckTest, BadSceneRecordsAreRefusedAtStartUp) {
    // Each statement breaks a different record in one way, so an error line can be traced to its
    // cause. The last one repeats an existing record to make a duplicate.
    Edit("world/scenes.json", [](Json& j) {
        Record(j, "Village1")["TaxiRoute"][0]["targetScene"] = "City_Atlantis";
        Record(j, "Park_Lake")["canGoScenes"] = Json::array({"Village2"});
        Record(j, "Gym")["type"] = "洞穴";
        Record(j, "Bank")["sceneOpenTime"]["Mon"]["sceneOpenHour"] = Json::array({{8, 25}});
        Record(j, "City_Songling")["TaxiRoute"][0]["minute"] = 0;
        j["scenes"].push_back(Record(j, "NetCafe"));
    });
    // A taxi stand the target's scene does not have.
    std::ofstream(root_.path / "data/scenes/City_Yungang.json")
        << R"({"name": "City_Yungang", "objects": [
              {"name": "SceneControl", "components": [{"type": "TheScene", "data": "City_Yungang"}]},
              {"name": "Stand", "components": [{"type": "PostionForEntrance", "PostionStr": "Bus_Stop"}]}]})";
    const auto lines = Check();
    // The last wanted line comes from the rewritten city file: City_Songling's second route asks
    // for "Taxi_Stop", but the stand there is now called "Bus_Stop".
    const char* wanted[] = {
        "data/world/scenes.json: Village1.TaxiRoute[0].targetScene: unknown scene "
        "\"City_Atlantis\"",
        "data/world/scenes.json: Park_Lake.canGoScenes[0]: unknown scene \"Village2\"",
        "data/world/scenes.json: Gym.type: expected 室内 or 城市",
        "data/world/scenes.json: Bank.sceneOpenTime.Mon.sceneOpenHour: expected a list of",
        "data/world/scenes.json: City_Songling.TaxiRoute[0].minute: a ride takes at least 1 minute",
        "data/world/scenes.json: NetCafe.sceneName: scene \"NetCafe\" has a record already",
        "data/world/scenes.json: City_Songling.TaxiRoute[1].targetScene: unknown entrance "
        "\"Taxi_Stop\" in data/scenes/City_Yungang.json",
    };
    for (const char* w : wanted) {
        bool found = false;
        // A wanted text may be any part of a line, and additional lines are accepted in this test.
        for (const auto& l : lines) found = found || l.find(w) != std::string::npos;
        EXPECT_TRUE(found) << "wanted: " << w << "\ngot:\n" << ::testing::PrintToString(lines);
    }
}

TEST_F(SceneDataCheckTest, DoorsAndScenesNamingUnknownScenesOrEntrancesAreRefused) {
    // The shop is cut down to one entrance, "Entry". The door asking for "Back_Door" is then
    // surely wrong and the one asking for "Entry" surely right.
    std::ofstream(root_.path / "data/scenes/Shop_Market.json")
        << R"({"name": "Shop_Market", "objects": [
              {"name": "SceneControl", "components": [{"type": "TheScene", "data": "Shop_Market"}]},
              {"name": "In", "components": [{"type": "PostionForEntrance", "PostionStr": "Entry"}]}]})";
    // This scene has no record, yet its file is expected to be checked like the others.
    std::ofstream(root_.path / "data/scenes/BadDoors.json") << R"({"name": "BadDoors", "objects": [
              {"name": "SceneControl", "components": [{"type": "TheScene", "data": "Village9"}]},
              {"name": "D1", "components": [{"type": "ChangeScene", "nextSceneName": "Moon", "nextScenePosStr": "Entry"}]},
              {"name": "D2", "components": [{"type": "ChangeScene", "nextSceneName": "Shop_Market", "nextScenePosStr": "Back_Door"}]},
              {"name": "D3", "components": [{"type": "ChangeScene", "nextSceneName": "Shop_Market", "nextScenePosStr": "Entry"}]},
              {"name": "E", "components": [{"type": "PostionForEntrance", "PostionStr": "", "doortype": "back"}]}]})";
    const auto lines = Check();
    // Objects are counted from 0: the control is 0, D1 to D3 are 1 to 3 and the entrance is 4. D3
    // has no line, and the entrance has two, for its empty name and its unknown door type.
    const char* wanted[] = {
        "data/scenes/BadDoors.json: objects[0].components[0].data: unknown scene \"Village9\"",
        "data/scenes/BadDoors.json: objects[1].components[0].nextSceneName: unknown scene \"Moon\"",
        "data/scenes/BadDoors.json: objects[2].components[0].nextScenePosStr: unknown entrance "
        "\"Back_Door\" in data/scenes/Shop_Market.json",
        "data/scenes/BadDoors.json: objects[4].components[0].PostionStr: an entrance needs a name",
        "data/scenes/BadDoors.json: objects[4].components[0].doortype: expected normal or city",
    };
    for (const char* w : wanted) {
        bool found = false;
        for (const auto& l : lines) found = found || l.find(w) != std::string::npos;
        EXPECT_TRUE(found) << "wanted: " << w << "\ngot:\n" << ::testing::PrintToString(lines);
    }
    // Only those: the good door is not refused.
    EXPECT_EQ(lines.size(), 5u) << ::testing::PrintToString(lines);
}

TEST_F(SceneDataCheckTest, LoadingTipsAreNeeded) {
    // An empty list, not a missing one: the key is there but offers nothing to show.
    Edit("world/loading.json", [](Json& j) { j["tips"] = Json::array(); });
    const auto lines = Check();
    bool found = false;
    for (const auto& l : lines)
        found = found || l.find("data/world/loading.json: tips: needs at least one tip") !=
                             std::string::npos;
    EXPECT_TRUE(found) << ::testing::PrintToString(lines);
}

}  // namespace

namespace {

// A script with no --scene opens where a new game opens, not the engine's showcase.
class FirstSceneScriptTest : public gametest::ScriptFixture {
protected:
    FirstSceneScriptTest() : ScriptFixture("", 7) {}
};

TEST_F(FirstSceneScriptTest, AScriptStartsInANewGamesFirstScene) {
    // A single command with no game started, so the answer tells which scene the program opened by
    // itself.
    const auto answers = Run("scene\n");
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_EQ(answers[0]["scene"], "Home_Small");
}

// The game a script starts meets the scene already open: the avatar at the home's spawn point
// (not where a town save would put it), the place's title shown, and the way out works.
TEST_F(FirstSceneScriptTest, AGameStartedInTheOpenHomeStandsAtItsSpawnAndWalksOut) {
    // The commands share one run and build on each other: the game starts in the scene already
    // open, and one frame passes before its title is read.
    const auto answers =
        Run("game.new\nscene\nframes 1\nui HudCanvas/SceneName\ngoto Door_Out\nscene\n");
    // Six commands give five answers, so from the ui command on an answer's index is two less than
    // the command's place in the script: ui is the fourth command and answers[2].
    ASSERT_EQ(answers.size(), 5u);  // frames answers nothing
    ASSERT_TRUE(answers[1]["avatar"].is_array());
    // Entries 0 and 2 are compared as the place on the ground; the height between them is left
    // out.
    EXPECT_NEAR(answers[1]["avatar"][0].get<float>(), 1.75f, 0.01f);
    EXPECT_NEAR(answers[1]["avatar"][2].get<float>(), 1.9f, 0.01f);
    EXPECT_EQ(answers[2]["shown"], true);
    EXPECT_EQ(answers[2]["text"], "城中村单间");
    // Compared as JSON values, so the layout of the text does not matter.
    EXPECT_EQ(answers[3], Json::parse(R"({"scene": "Village1", "entrance": "Door_HomeSmall"})"));
    EXPECT_EQ(answers[4]["scene"], "Village1");
}

}  // namespace
