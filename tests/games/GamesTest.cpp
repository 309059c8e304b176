// The game library: its data and its refusals, proficiency with its bottlenecks and the gaming
// property, eggs, buying, breaking through and playing through the computer, the daily drift, the
// slot file and the console.
#include <cmath>

#include "behaviours/BehaviourTestSupport.h"
#include "behaviours/Computer.h"
#include "games/BuildInGameController.h"
#include "games/GameData.h"
#include "games/GamePanels.h"

namespace behtest {
namespace {

using namespace lifesim;

// Reads a games file written by the test against the real behaviours; installs nothing.
std::vector<std::string> GameLoadErrors(const std::string& json) {
    // The file's play action is resolved against the known behaviours, so the data has to be
    // loaded before anything is read.
    EnsureData();
    TempDir dir;
    dir.Write("games/games.json", json);
    engine::DataErrors errors;
    // The stages run in this order on one shared error list, so a single call returns the problems
    // of reading, resolving and checking together. finish gets false here, and the end of the
    // first test confirms that the running library still has its six games.
    GamesCatalogue().read(dir.path.string(), errors);
    GamesCatalogue().resolve(errors);
    GamesCatalogue().check(errors);
    GamesCatalogue().finish(false);
    return errors.Lines();
}

// Wraps the given record text in a complete file. Several records can be passed at once if they
// are joined with a comma, as the duplicate ID case does, and play can name a behaviour that does
// not exist.
std::string GameFile(const std::string& game, const char* play = "beh_play_game") {
    return std::string(R"({"playBehaviour": ")") + play +
           R"(", "eggFormat": "e", "priceFormat": "p", "buyFormat": "b", "games": [)" + game + "]}";
}

// The baseline that must load without errors. The refusal cases are made by replacing pieces of
// this exact text, so a change to its spacing or numbers has to be matched in the cases below.
const char* kGoodGame = R"({"ID": "g", "gName": "《测》", "needComputer": ["初级电脑"],
    "initialHot": 10, "maxEgg": 1, "eggScore": 1, "eggRate": 0.5,
    "proficiencyNeckVal": [[100, 20], [400, 120]], "maxProficiencyNeck": 1000})";

// First checks the loaded library, then proves that the baseline record is accepted, and only then
// damages it one place at a time. Without the accepted baseline, a refusal could come from
// something other than the damage under test.
TEST(GameData, TheSixGamesLoadAndBadRecordsAreRefusedWithTheirPlace) {
    EnsureData();
    ASSERT_NE(GameLibraryData::ins, nullptr);
    const auto& lib = *GameLibraryData::ins;
    ASSERT_EQ(lib.games.size(), 6u);
    EXPECT_EQ(lib.games[0]->gName, "《糖果方阵》");
    EXPECT_EQ(lib.games[5]->gName, "《天穹竞技场》");
    EXPECT_EQ(lib.games[5]->needComputer, 4);
    EXPECT_EQ(lib.Find("game_harbour")->maxEgg, 8);
    ASSERT_NE(lib.playGameData, nullptr);

    EXPECT_TRUE(GameLoadErrors(GameFile(kGoodGame)).empty());
    // The error is matched as part of a line, so some cases spell out the path and the message
    // while others give just the telling piece.
    struct Case {
        const char* what;
        std::string file;
        const char* error;
    };
    // Replaces the first occurrence of from in the baseline. The text must be present: find would
    // otherwise return npos, and replace would throw std::out_of_range.
    auto with = [](const std::string& from, const std::string& to) {
        std::string g = kGoodGame;
        g.replace(g.find(from), from.size(), to);
        return GameFile(g);
    };
    // Bottlenecks must rise strictly, so 100 after 400 and 100 after 100 are both refused. The
    // ceiling is compared with the last bottleneck: 300 fails because the table reaches 400.
    const Case cases[] = {
        {"bottleneck keys out of order", with("[[100, 20], [400, 120]]", "[[400, 20], [100, 120]]"),
         "data/games/games.json: g.proficiencyNeckVal[1]: bottleneck 100 does not lie above the "
         "one before"},
        {"a repeated bottleneck", with("[[100, 20], [400, 120]]", "[[100, 20], [100, 120]]"),
         "g.proficiencyNeckVal[1]: bottleneck 100 does not lie above"},
        {"a pair that is not a pair", with("[400, 120]", "[400]"),
         "g.proficiencyNeckVal[1]: expected [proficiency, price]"},
        {"a ceiling under the last bottleneck", with("1000", "300"),
         "g.maxProficiencyNeck: the ceiling lies below the last bottleneck"},
        {"no computer", with(R"(["初级电脑"])", "[]"), "g.needComputer"},
        {"an egg chance over 1", with("0.5", "1.5"), "g.eggRate: a chance from 0 to 1"},
        {"an unknown play action", GameFile(kGoodGame, "beh_nowhere"),
         "data/games/games.json: playBehaviour: behaviour \"beh_nowhere\" is not defined"},
        {"a duplicate ID", GameFile(std::string(kGoodGame) + "," + kGoodGame),
         "ID: duplicate ID \"g\""},
    };
    // One damaged file may report several lines, so all of them are searched. The lambda that
    // joins the lines runs only when the expectation fails, and then shows what was reported
    // instead.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto lines = GameLoadErrors(c.file);
        bool found = false;
        for (const auto& l : lines) found = found || l.find(c.error) != std::string::npos;
        EXPECT_TRUE(found) << [&] {
            std::string all;
            for (const auto& l : lines) all += l + "\n";
            return all;
        }();
    }
    // A refused file leaves the running library as it was.
    EXPECT_EQ(GameLibraryData::ins->games.size(), 6u);
}

// Drives the library through the same buttons a player taps and reads results from the card and
// from the game object. The card and the controller are single shared instances, so state set on
// one is visible through the other within a test.
class GamesTest : public BehaviourTest {
protected:
    BuildInGameController& C() { return *BuildInGameController::ins; }
    // The result of Find is dereferenced directly, so id must name a loaded game.
    BuildInGame& G(const char* id) { return *C().Find(id); }
    // Opens the home computer's library and a game's card, as the player taps them.
    void OpenCard(const char* id, ComputerType type = ComputerType::初级电脑) {
        // A computer that is already open is kept, so type matters only when it is closed. To
        // change the type within a test, close the computer first.
        auto& pc = Computer::Ensure(*engine_);
        if (!pc.IsOpen()) pc.Open(type);
        // The icon is tapped only while the library is closed. The ASSERT lines here leave this
        // helper but not the calling test, so a later failure in the test may have its cause here.
        if (!GameListPanel::ins->IsOpen()) Click("BehaviourCanvas/Computer/Desktop/sw_games");
        ASSERT_TRUE(GameListPanel::ins->IsOpen());
        engine::GameObject* row = GameListPanel::ins->Row(id);
        ASSERT_NE(row, nullptr);
        Click(row->GetComponent<engine::Button>()->Id());
        ASSERT_TRUE(GameInfoPanel::ins->IsOpen());
        ASSERT_EQ(GameInfoPanel::ins->game, &G(id));
    }
    GameInfoPanel& Card() { return *GameInfoPanel::ins; }
};

// Each list holds the total gain for one to five hours of play, so the third number is what a
// three hour session brings.
TEST_F(GamesTest, GainsFollowTheGamingPropertyTheBottleneckAndTheStream) {
    struct Case {
        int gaming;
        int proficiency;  // of 《糖果方阵》, first bottleneck at 100
        bool live;
        std::vector<int> gains;
    };
    // Gaming 2000 doubles the base gains and 5000 gives no more. At 1000 the factor is 1.5 with
    // the fraction dropped: 5 becomes 7, 23 becomes 34 and 31 becomes 46. Either streaming or
    // standing at the bottleneck cuts the gain to one per hour at gaming 0, and both together
    // leave nothing. Proficiency 99 still counts as below the bottleneck, so the last row gains
    // two per hour.
    const Case cases[] = {
        {0, 0, false, {5, 10, 16, 23, 31}},     {2000, 0, false, {10, 20, 32, 46, 62}},
        {5000, 0, false, {10, 20, 32, 46, 62}}, {1000, 0, false, {7, 15, 24, 34, 46}},
        {0, 0, true, {1, 2, 3, 4, 5}},          {0, 100, false, {1, 2, 3, 4, 5}},
        {0, 150, false, {1, 2, 3, 4, 5}},       {0, 100, true, {0, 0, 0, 0, 0}},
        {2000, 99, true, {2, 4, 6, 8, 10}},
    };
    BuildInGame& g = G("game_candy");
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.gaming << " " << c.proficiency << " " << c.live);
        SetVal("Game", c.gaming);
        // Written straight to the field so that a value past the bottleneck, such as 150, can be
        // set up without the game's own rules acting on it.
        g.proficiency = c.proficiency;
        Card().game = &g;
        Card().ifLive = c.live;
        EXPECT_EQ(Card().Gains(), c.gains);
    }
}

// Follows one game from an unreached bottleneck through a paid breakthrough, a refused one and the
// end of the table, comparing the game's index with what the card shows at each stage.
TEST_F(GamesTest, BottlenecksRunThroughTheTableToTheCeiling) {
    BuildInGame& g = G("game_candy");
    SetVal("Money", 10000);
    g.ifBuy = true;
    OpenCard("game_candy");
    EXPECT_EQ(Card().proficiencyText->Text(), "0/100");
    EXPECT_EQ(Card().priceText->Text(), "未到熟练度瓶颈！无法突破！");
    EXPECT_FALSE(Card().chargeBtn->Interactable());
    EXPECT_FALSE(Card().neckTip->gameObject().ActiveSelf());
    // SetProficiency takes an amount to add, not a new value. The card follows without being
    // reopened.
    g.SetProficiency(100);
    EXPECT_EQ(Card().proficiencyText->Text(), "100/100");
    EXPECT_TRUE(Card().neckTip->gameObject().ActiveSelf());
    EXPECT_EQ(Card().priceText->Text(), "突破瓶颈需要：20元");
    ASSERT_TRUE(Card().chargeBtn->Interactable());
    Click(Card().chargeBtn->Id());
    // The first breakthrough costs 20, so 10000 becomes 9980. Proficiency stays at 100 and only
    // the index moves on, which is why the bar now stands at 100 of 400, or 0.25, and the button
    // is disabled again.
    EXPECT_EQ(Val("Money"), 9980);
    EXPECT_EQ(g.proficiencyNeckIndex, 1);
    EXPECT_EQ(Card().proficiencyText->Text(), "100/400");
    EXPECT_FLOAT_EQ(Card().proficiencyBar->Value(), 0.25f);
    EXPECT_FALSE(Card().chargeBtn->Interactable());

    // Too little money: the warning, and nothing changes.
    g.SetProficiency(300);
    SetVal("Money", 119);
    Click(Card().chargeBtn->Id());
    EXPECT_EQ(g.proficiencyNeckIndex, 1);
    EXPECT_EQ(Val("Money"), 119);
    ASSERT_FALSE(Warnings().empty());

    // Past the last pair the bar is measured against the ceiling and nothing more is sold.
    g.proficiencyNeckIndex = 4;
    g.proficiency = 1500;
    // Adding nothing leaves 1500 as it is but makes the card pick up the two fields written
    // directly above.
    g.SetProficiency(0);
    EXPECT_EQ(g.GetCurrentProficiencyNeckVal(), 3000);
    EXPECT_EQ(g.GetCurrentProficiencyNeckPrice(), 0);
    EXPECT_EQ(Card().proficiencyText->Text(), "1500/3000");
    EXPECT_FLOAT_EQ(Card().proficiencyBar->Value(), 0.5f);
    EXPECT_EQ(Card().priceText->Text(), "没有更多的充值点了！");
    EXPECT_FALSE(Card().chargeBtn->Interactable());
}

// Finding eggs has two entrances: SetEgg grants a number of eggs, while GetEgg takes hours and
// depends on the egg chance. Both must respect the count already found.
TEST_F(GamesTest, EggsStopAtTheGamesCountAndAddTheirScore) {
    BuildInGame& g = G("game_candy");  // 3 eggs of 20
    g.eggFindCount = 2;
    g.SetEgg(5);  // cut to the one left
    EXPECT_EQ(g.eggFindCount, 3);
    // Five eggs were asked for but one was left, so the score is 1 times 20 and not 100.
    EXPECT_EQ(g.proficiency, 20);
    g.SetEgg(1);
    g.GetEgg(5);
    EXPECT_EQ(g.eggFindCount, 3);
    EXPECT_EQ(g.proficiency, 20);

    // However long the play and however likely the egg, only the eggs left are found.
    BuildInGameData sure = *g.GetData();
    sure.eggRate = 1.0f;
    BuildInGame h;
    h.SetData(&sure);
    h.ResetToNew();
    h.eggFindCount = 2;
    int found = 0;
    h.GetEggAction.AddForever([&](int n) { found += n; });
    h.GetEgg(5);
    // With a chance of 1, five hours could give five eggs. The action must report the one egg
    // really added, since listeners would otherwise count eggs that do not exist.
    EXPECT_EQ(found, 1);
    EXPECT_EQ(h.eggFindCount, 3);
    // With a chance of 0 nothing is found, although three eggs are open again.
    sure.eggRate = 0.0f;
    h.eggFindCount = 0;
    h.GetEgg(5);
    EXPECT_EQ(h.eggFindCount, 0);
}

// Gaming is fixed at 0 so that the proficiency gained later can be computed, and 29 is one below
// the price of 30.
TEST_F(GamesTest, BuyingAndPlayingOnTheComputer) {
    SetVal("Game", 0);
    SetVal("Money", 29);
    OpenCard("game_candy");
    EXPECT_FALSE(Card().weakTip->gameObject().ActiveSelf());
    EXPECT_EQ(Card().nameText->Text(), "《糖果方阵》");
    EXPECT_EQ(Card().hotText->Text(), "热度：3000");
    EXPECT_EQ(Card().needText->Text(), "推荐配置：初级电脑");
    EXPECT_EQ(Card().eggText->Text(), "0/3\n<size=15><color=#A9A9A9>(5%、20点)</color></size>");
    EXPECT_FALSE(Card().playBtn->gameObject().ActiveSelf());
    EXPECT_EQ(Card().buyBtn->Text(), "购买（30元）");
    Click(Card().buyBtn->Id());  // one short
    EXPECT_FALSE(G("game_candy").ifBuy);
    EXPECT_EQ(Val("Money"), 29);
    SetVal("Money", 100);
    Click(Card().buyBtn->Id());
    EXPECT_TRUE(G("game_candy").ifBuy);
    EXPECT_EQ(Val("Money"), 70);
    ASSERT_TRUE(Card().playBtn->gameObject().ActiveSelf());

    // The icon tapped again while the library is open keeps the rows' hours following play.
    Click("BehaviourCanvas/Computer/Desktop/sw_games");
    ASSERT_TRUE(GameListPanel::ins->IsOpen());
    Click(Card().playBtn->Id());
    Frames(1);
    ASSERT_TRUE(Panel().Ready());
    ASSERT_EQ(Panel().data->ID, "beh_play_game");
    ASSERT_EQ(Panel().allExtraProperty.size(), 1u);
    EXPECT_EQ(Panel().allExtraProperty[0].name, "熟练度");
    // Slider positions start at zero, so position 2 means three hours, which the clock confirms as
    // 180 minutes.
    Slide(Panel().scrollbar->Id(), 2);
    const int start = GameTime::AllMinute;
    ASSERT_TRUE(ConfirmByTap());
    EXPECT_EQ(GameTime::AllMinute - start, 180);
    BuildInGame& g = G("game_candy");
    EXPECT_EQ(g.playTime, 3);
    // Eggs are random, so the expected value is built from the number found. Three hours give 16,
    // and with one egg the result is 36.
    EXPECT_EQ(g.proficiency, 16 + 20 * g.eggFindCount);
    EXPECT_EQ(Card().playTimeText->Text(), "3时");
    auto* row = GameListPanel::ins->Row("game_candy");
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->Find("PlayTime")->GetComponent<engine::Text>()->Text(), "3时");

    // On a computer below the game's needs the card says so, and the game still plays.
    Computer::ins->Close();
    OpenCard("game_skyarena", ComputerType::中级电脑);
    EXPECT_TRUE(Card().weakTip->gameObject().ActiveSelf());
    EXPECT_EQ(Card().needText->Text(), "推荐配置：高级电脑");
}

// The drift is random, so the test checks bounds and not exact values. A heat of 3000, for
// example, may become anything from 2909 to 3090 in a day; the extra one at the lower end leaves
// room for rounding.
TEST_F(GamesTest, HotDriftsDailyAndTheSlotKeepsEveryGame) {
    BuildInGame& g = G("game_dragonboat");
    const int before = g.hot;
    Clock().SetTime(1440);
    EXPECT_GE(g.hot, static_cast<int>(before * 0.97f) - 1);
    EXPECT_LE(g.hot, static_cast<int>(before * 1.03f));
    // Ten days move it, within the band each day allows.
    int day = g.hot;
    bool moved = false;
    for (int i = 0; i < 10; ++i) {
        Clock().SetTime(1440);
        EXPECT_GE(g.hot, static_cast<int>(day * 0.97f) - 1);
        EXPECT_LE(g.hot, static_cast<int>(day * 1.03f));
        // A single day may leave the heat unchanged, so movement is required just once in the ten
        // days. The band is then taken from the new value, because the drift builds on the day
        // before.
        moved = moved || g.hot != day;
        day = g.hot;
    }
    EXPECT_TRUE(moved);
    // None of these values is what a new game has, so a field that was not saved or not loaded
    // would show up.
    g.proficiency = 321;
    g.eggFindCount = 2;
    g.proficiencyNeckIndex = 1;
    g.ifBuy = true;
    g.playTime = 7;
    const int hot = g.hot;
    SaveAndRestart();
    // Looked up again after the restart, so that the comparison reads what loading produced.
    BuildInGame& back = G("game_dragonboat");
    EXPECT_EQ(back.proficiency, 321);
    EXPECT_EQ(back.hot, hot);
    EXPECT_EQ(back.eggFindCount, 2);
    EXPECT_EQ(back.proficiencyNeckIndex, 1);
    EXPECT_TRUE(back.ifBuy);
    EXPECT_EQ(back.playTime, 7);
    EXPECT_EQ(back.liveCompleteTime, "0/0/0");
    const auto saved = ReadSlotJson("BuildInGame.kvs");
    // This game was never touched in the test, yet it has a record, so saving is not limited to
    // games that changed.
    EXPECT_TRUE(saved.contains("game_candy"));
}

TEST_F(GamesTest, ADamagedGameRecordStartsNewAndTheOthersStay) {
    G("game_candy").proficiency = 50;
    G("game_angler").proficiency = 60;
    ASSERT_TRUE(game_->SaveGame());
    auto j = ReadSlotJson("BuildInGame.kvs");
    struct Case {
        const char* what;
        engine::Json record;
    };
    // Objects are laid over the good record and damage a single field, while the first case
    // replaces the whole record. The candy game has three eggs, so 9 is too many.
    const Case cases[] = {
        {"not an object", engine::Json("x")},
        {"a negative count", engine::Json{{"proficiency", -1}}},
        {"more eggs than the game has", engine::Json{{"eggFindCount", 9}}},
        {"a neck index past the table", engine::Json{{"proficiencyNeckIndex", 5}}},
        {"a text for a number", engine::Json{{"playTime", "3"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Starts from the intact save each time, so that damage from one case does not carry into
        // the next.
        auto broken = j;
        if (c.record.is_object()) {
            for (auto& [k, v] : c.record.items()) broken["game_candy"][k] = v;
        } else {
            broken["game_candy"] = c.record;
        }
        WriteSlotFile("BuildInGame.kvs", broken.dump());
        // Announced before the restart because the line is logged while the slot is being loaded.
        ExpectErrorLine("game_candy: a damaged game record; the game starts as new");
        Restart();
        // Proficiency was saved as 50 and is intact in most cases, but one bad field discards the
        // whole record. The neighbouring game keeps its 60.
        EXPECT_EQ(G("game_candy").proficiency, 0);
        EXPECT_EQ(G("game_candy").hot, 3000);
        EXPECT_EQ(G("game_angler").proficiency, 60);
    }
}

TEST_F(GamesTest, ConsoleCommandsGoThroughTheLibrary) {
    auto r = game_->Console().Run("game.buy game_candy");
    EXPECT_EQ(r.error, "no computer is open: tap a computer first");
    Computer::Ensure(*engine_).Open(ComputerType::初级电脑);
    EXPECT_EQ(game_->Console().Run("game.play game_candy 2").error, "《糖果方阵》 is not bought");
    // The game is not bought at this point either, so this answer also shows that the hours are
    // checked before ownership.
    EXPECT_EQ(game_->Console().Run("game.play game_candy 6").error, "HOURS must be from 1 to 5");
    EXPECT_EQ(game_->Console().Run("game.buy nowhere").error,
              "the library has no game \"nowhere\"");
    SetVal("Money", 500);
    SetVal("Game", 0);
    auto bought = Console("game.buy game_candy");
    EXPECT_EQ(bought["bought"], true);
    EXPECT_EQ(bought["money"], 470);
    auto played = Console("game.play game_candy 5");
    EXPECT_EQ(played["played"], true);
    EXPECT_EQ(played["playTime"], 5);
    // Five hours at gaming 0 give 31, and each egg adds 20.
    EXPECT_EQ(played["gained"].get<int>(), 31 + 20 * played["eggsFound"].get<int>());
    auto refused = Console("game.break game_candy");
    // Even with all three eggs the total is 31 + 60 = 91, which is below the first bottleneck at
    // 100, so the refusal is expected here.
    if (G("game_candy").proficiency < 100) {
        EXPECT_EQ(refused["refused"], "未到熟练度瓶颈！无法突破！");
    }
    auto list = Console("games");
    ASSERT_EQ(list["games"].size(), 6u);
    const auto& first = list["games"][0];
    for (const char* key : {"ID", "name", "bought", "proficiency", "hot", "eggs"})
        EXPECT_TRUE(first.contains(key)) << key;
    EXPECT_EQ(first["name"], "《糖果方阵》");
}

}  // namespace
}  // namespace behtest
