// The program as a player meets it: the splash page, the start page's loading scene with the
// program-wide services one a frame, the start page's agreement and save list, a game made by
// the initialiser one step a frame, and the way back that saves before it tears down.
#include <filesystem>

#include "apps/SensitiveCheck.h"
#include "core/GameTime.h"
#include "core/PropertyController.h"
#include "engine/Scenes.h"
#include "save/KvsOperation.h"
#include "scenes/SceneController.h"
#include "scenes/TheScene.h"
#include "settings/SettingPanel.h"
#include "start/StartFlow.h"
#include "start/StartPage.h"
#include "support/GameTestSupport.h"
#include "ui/GlobalConfirmCanvas.h"
#include "weather/WeatherController.h"
#include "world/PlayerAvatar.h"

namespace gametest {
namespace {

namespace fs = std::filesystem;
using lifesim::StartIds;
using lifesim::StartPage;

// A program booted as main() boots it for a player: nothing but the splash page.
class StartFlowTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_FALSE(root_.path.empty());
        StartSession(root_, log_, game_, 11, false);
        engine_ = &game_->Engine();
    }
    void TearDown() override { EndSession(game_, log_); }

    void Frames(int n) {
        for (int i = 0; i < n; ++i) engine_->Step(1.0f / 60.0f);
    }
    void FramesUntil(const std::function<bool()>& done, int max = 60 * 20) {
        for (int i = 0; i < max && !done(); ++i) Frames(1);
        ASSERT_TRUE(done());
    }
    void Click(const std::string& id) {
        engine::InputEvent e;
        e.type = engine::InputEvent::Type::Click;
        e.id = id;
        engine_->Inputs().Push(e);
        Frames(1);
    }
    void Tick(bool on) {
        engine::InputEvent e;
        e.type = engine::InputEvent::Type::Toggle;
        e.id = std::string(StartIds::Tick);
        e.on = on;
        engine_->Inputs().Push(e);
        Frames(1);
    }
    std::string Scene() { return engine_->scenes().CurrentName(); }
    void ExpectErrorLine(std::string part) { log_.Expect(std::move(part)); }
    // Boots and waits for the start page with its list built.
    void OpenStartPage() {
        ASSERT_TRUE(game_->BootStartFlow());
        FramesUntil([&] { return StartPage::ins && StartPage::ins->ifShowSave; });
    }
    std::string Text(const std::string& id) {
        engine::Widget* w = engine_->FindWidget(id);
        return w ? w->Text() : "<none>";
    }
    std::string Entry(const std::string& key, std::string_view part) {
        return std::string(StartIds::List) + "/" + key + std::string(part);
    }
    fs::path Slot(const std::string& key) { return root_.path / "rootSave" / key; }
    void WriteSlot(const std::string& key, const std::string& file, const std::string& text) {
        WriteFile(Slot(key) / file, text);
    }
    engine::Json Run(const std::string& line, std::string* error = nullptr) {
        auto r = game_->Console().Run(line);
        if (error)
            *error = r.error;
        else
            EXPECT_TRUE(r.error.empty()) << line << ": " << r.error;
        return r.answer ? *r.answer : engine::Json();
    }

    TempDir root_;
    ErrorLog log_;
    std::unique_ptr<lifesim::Game> game_;
    engine::Engine* engine_ = nullptr;
};

TEST_F(StartFlowTest, TheSplashLeadsToTheStartPageAndTheServicesComeUpOneAFrame) {
    engine_->SetTargetFrameRate(20);
    ASSERT_TRUE(game_->BootStartFlow());
    Frames(1);
    EXPECT_EQ(Scene(), "Splash");
    EXPECT_EQ(engine_->TargetFrameRate(), 60);
    // Nothing of the program-wide services is there on the splash page.
    EXPECT_FALSE(lifesim::Setting::ins);
    EXPECT_FALSE(game_->Booted());
    FramesUntil([&] { return Scene() == "TransitionForStart"; });
    // One service a frame: the confirmation dialog (the interface kit) comes before the
    // settings, which come last.
    FramesUntil([&] { return lifesim::GlobalConfirmCanvas::ins != nullptr; });
    EXPECT_FALSE(lifesim::Setting::ins);
    FramesUntil([&] { return game_->Booted(); });
    EXPECT_TRUE(lifesim::Setting::ins);
    EXPECT_EQ(Scene(), "TransitionForStart");
    FramesUntil([&] { return Scene() == "Start"; });
    EXPECT_TRUE(lifesim::TransitionForStart::ifSetting);
    EXPECT_FALSE(game_->GameRunning());
    EXPECT_EQ(Text(std::string(StartIds::Version)), "版本 0.7.0");
    FramesUntil([&] { return StartPage::ins && StartPage::ins->ifShowSave; });
    EXPECT_TRUE(
        engine_->FindWidget(std::string(StartIds::Empty))->gameObject().ActiveInHierarchy());
}

TEST_F(StartFlowTest, NothingStartsBeforeTheAgreementIsTickedAndTheTickIsRemembered) {
    OpenStartPage();
    Click(std::string(StartIds::NewGame));
    EXPECT_EQ(WarningTexts().back(), "请阅读并勾选页面下方协议。");
    Frames(5);
    EXPECT_EQ(Scene(), "Start");
    EXPECT_FALSE(game_->GameRunning());
    EXPECT_FALSE(lifesim::MySceneLoader::Busy());

    // The agreement can be read, and closed again.
    Click(std::string(StartIds::OpenAgreement));
    EXPECT_TRUE(engine_->FindWidget(std::string(StartIds::AgreementPanel))
                    ->gameObject()
                    .ActiveInHierarchy());
    Click(std::string(StartIds::CloseAgreement));
    EXPECT_FALSE(engine_->FindWidget(std::string(StartIds::AgreementPanel))
                     ->gameObject()
                     .ActiveInHierarchy());

    // The tick lives in its own file beside the slots, not in any slot.
    Tick(true);
    EXPECT_TRUE(StartPage::AgreementTicked());
    EXPECT_EQ(ReadJsonFile(root_.path / "Privacy.kvs")["IfCheckedYinSi"], true);
    EXPECT_FALSE(fs::exists(root_.path / "rootSave"));
    Tick(false);
    EXPECT_FALSE(StartPage::AgreementTicked());
    Tick(true);
    // A later start page shows it ticked.
    EXPECT_EQ(Run("start")["scene"], "Start");
    auto* tick = dynamic_cast<engine::Toggle*>(engine_->FindWidget(std::string(StartIds::Tick)));
    ASSERT_TRUE(tick);
    EXPECT_TRUE(tick->IsOn());
}

TEST_F(StartFlowTest, TheSaveListShowsEachSlotWithDefaultsForWhatIsMissingOrDamaged) {
    // A played slot, a slot with nothing but a folder, and one whose files are damaged (its
    // time survives in the backup).
    WriteSlot("133800000000000001", "SaveInfo.kvs", R"({"name": {"saveName": "小李的日子"}})");
    WriteSlot("133800000000000001", "Time.kvs", R"({"时间": 3000})");
    WriteSlot("133800000000000001", "Property.kvs", R"({"Money": 8765})");
    WriteSlot("133800000000000001", "Scene.kvs", R"({"SceneWhenLeave": "Gym"})");
    WriteSlot("133800000000000001", "Diffculty.kvs", R"({"save": {"currenttype": 1}})");
    fs::create_directories(Slot("133800000000000002"));
    WriteSlot("133800000000000003", "Time.kvs", "{not json");
    WriteSlot("133800000000000003", "Time.kvs.bak", R"({"时间": 2000})");
    WriteSlot("133800000000000003", "Property.kvs", R"({"Money": "lots"})");
    WriteSlot("133800000000000003", "Scene.kvs", "[1, 2");
    ExpectErrorLine("Time.kvs");
    ExpectErrorLine("Scene.kvs");
    ExpectErrorLine("Property.kvs");
    OpenStartPage();

    auto saves = Run("saves")["saves"];
    ASSERT_EQ(saves.size(), 3u);
    struct Row {
        const char* key;
        const char* name;
        int minutes;
        int money;
        const char* scene;
        int difficulty;
    };
    const Row rows[] = {
        {"133800000000000001", "小李的日子", 3000, 8765, "Gym", 1},
        {"133800000000000002", "默认存档名", 480, 500, "Village1", 0},
        {"133800000000000003", "默认存档名", 2000, 500, "Village1", 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.key);
        const engine::Json* found = nullptr;
        for (const auto& s : saves)
            if (s["key"] == row.key) found = &s;
        ASSERT_TRUE(found);
        EXPECT_EQ((*found)["name"], row.name);
        EXPECT_EQ((*found)["money"], row.money);
        EXPECT_EQ((*found)["scene"], row.scene);
        EXPECT_EQ((*found)["difficulty"], row.difficulty);
        const std::string date = lifesim::GameTime::CalculateTimeReturnDateFormat2(row.minutes);
        EXPECT_EQ((*found)["date"], date);
        EXPECT_EQ(Text(Entry(row.key, StartIds::EntryName)), row.name);
        EXPECT_EQ(Text(Entry(row.key, StartIds::EntryDate)), date);
        EXPECT_EQ(Text(Entry(row.key, StartIds::EntryMoney)), "存款：" + std::to_string(row.money));
        EXPECT_FALSE(
            engine_->FindWidget(Entry(row.key, StartIds::EntryDifficulty))->Color().empty());
        // Every slot has its name on file after it was listed.
        EXPECT_EQ(ReadJsonFile(Slot(row.key) / "SaveInfo.kvs")["name"]["saveName"], row.name);
    }
}

TEST_F(StartFlowTest, TheListIsBuiltOneEntryAFrame) {
    for (const char* key : {"133800000000000011", "133800000000000012", "133800000000000013"})
        fs::create_directories(Slot(key));
    ASSERT_TRUE(game_->BootStartFlow());
    FramesUntil([&] { return StartPage::ins != nullptr; });
    std::size_t seen = StartPage::ins->entries.size();
    while (!StartPage::ins->ifShowSave) {
        Frames(1);
        const std::size_t now = StartPage::ins->entries.size();
        EXPECT_LE(now, seen + 1);
        seen = now;
    }
    EXPECT_EQ(seen, 3u);
}

TEST_F(StartFlowTest, RenameAndDeleteChangeOnlyListedSlotsAndRefuseEveryOtherKey) {
    const std::string key = "133800000000000021";
    WriteSlot(key, "Time.kvs", R"({"时间": 900})");
    // Beside the save root: a folder a careless delete could reach.
    fs::create_directories(root_.path / "rootSave" / ".." / "keep");
    fs::create_directories(root_.path / "elsewhere" / "x");
    OpenStartPage();

    // Rename through the entry's input.
    auto list = Run("save.rename " + key + " 周末慢生活");
    EXPECT_EQ(list["saves"][0]["name"], "周末慢生活");
    EXPECT_EQ(Text(Entry(key, StartIds::EntryName)), "周末慢生活");
    EXPECT_EQ(ReadJsonFile(Slot(key) / "SaveInfo.kvs")["name"]["saveName"], "周末慢生活");

    // A name the word filter refuses: the filter's warning, the old name stays everywhere.
    lifesim::SensitiveCheck::AllSensitiveStr = std::vector<std::string>{"赌博", "诈骗"};
    std::string refused;
    Run("save.rename " + key + " 网上赌博大赢家", &refused);
    lifesim::SensitiveCheck::Reset();
    EXPECT_EQ(refused, "名字中含有不合规内容，请更改");
    EXPECT_EQ(WarningTexts().back(), "名字中含有不合规内容，请更改");
    EXPECT_EQ(Text(Entry(key, StartIds::EntryName)), "周末慢生活");
    EXPECT_EQ(Text(Entry(key, StartIds::EntryInput)), "周末慢生活");
    EXPECT_EQ(ReadJsonFile(Slot(key) / "SaveInfo.kvs")["name"]["saveName"], "周末慢生活");

    // Keys that are not listed slot folders: refused, logged, nothing changes.
    for (const std::string bad :
         {"\"\"", ".", "..", "../x", "a/b", "133800000000000099", "../elsewhere"}) {
        SCOPED_TRACE(bad);
        ExpectErrorLine("not a save slot");
        std::string error;
        Run("save.delete " + bad, &error);
        EXPECT_NE(error.find("no save slot"), std::string::npos) << error;
        Run("save.rename " + bad + " 名字", &error);
        EXPECT_NE(error.find("no save slot"), std::string::npos) << error;
        Run("save.load " + bad, &error);
        EXPECT_NE(error.find("no save slot"), std::string::npos) << error;
    }
    EXPECT_TRUE(fs::exists(Slot(key) / "Time.kvs"));
    EXPECT_TRUE(fs::exists(root_.path / "keep"));
    EXPECT_TRUE(fs::exists(root_.path / "elsewhere" / "x"));

    // Delete asks first; cancelling keeps the slot.
    Click(Entry(key, StartIds::EntryDelete));
    ASSERT_TRUE(lifesim::GlobalConfirmCanvas::ins->IsOpen());
    lifesim::GlobalConfirmCanvas::ins->Close();
    EXPECT_TRUE(fs::exists(Slot(key)));
    list = Run("save.delete " + key);
    EXPECT_TRUE(list["saves"].empty());
    EXPECT_FALSE(fs::exists(Slot(key)));
    EXPECT_EQ(WarningTexts().back(), "已删除该存档！");
    Frames(1);
    EXPECT_FALSE(engine_->FindWidget(Entry(key, StartIds::EntryName)));
    EXPECT_TRUE(
        engine_->FindWidget(std::string(StartIds::Empty))->gameObject().ActiveInHierarchy());
}

TEST_F(StartFlowTest, LoadingASlotMakesTheGameOneStepAFrameBeforeTheSceneOpens) {
    const std::string key = "133800000000000031";
    WriteSlot(key, "Time.kvs", R"({"时间": 1500})");
    WriteSlot(key, "Property.kvs", R"({"Money": 4321})");
    WriteSlot(key, "Scene.kvs", R"({"SceneWhenLeave": "Home_Small"})");
    OpenStartPage();
    Run("agree");
    Click(Entry(key, StartIds::EntryLoad));
    FramesUntil([&] { return Scene() == "Transition"; });
    // The steps, a frame apart: the clock, then the others, then the save service last.
    EXPECT_FALSE(lifesim::GameTime::TimeForTheGame);
    Frames(1);
    ASSERT_TRUE(lifesim::GameTime::TimeForTheGame);
    EXPECT_TRUE(lifesim::WeatherController::ins);
    EXPECT_FALSE(lifesim::PropertyController::Property);
    Frames(1);
    EXPECT_TRUE(lifesim::PropertyController::Property);
    EXPECT_FALSE(lifesim::SceneController::ins);
    Frames(2);
    EXPECT_TRUE(lifesim::SceneController::ins);
    EXPECT_FALSE(lifesim::Initial::IfInitaled);
    // The clock stands still while the bar is shown.
    EXPECT_FALSE(lifesim::GameTime::TimeForTheGame->ifRunTime);
    FramesUntil([&] { return Scene() == "Home_Small" && !lifesim::MySceneLoader::Busy(); });
    EXPECT_TRUE(lifesim::Initial::IfInitaled);
    EXPECT_TRUE(lifesim::GameTime::TimeForTheGame->ifRunTime);
    EXPECT_EQ(lifesim::KvsOperation::CurrentSaveKey, key);
    EXPECT_EQ(lifesim::PropertyController::Property->Money->finalValue, 4321);
    EXPECT_EQ(lifesim::GameTime::AllMinute, 1500);
    EXPECT_TRUE(lifesim::PlayerMove::PlayerIns);

    // A later loading scene makes nothing new and holds the clock while it is shown.
    auto* clock = lifesim::GameTime::TimeForTheGame;
    ASSERT_TRUE(lifesim::ChangeScene::Go(*engine_, "Village1", "Transition", true));
    FramesUntil([&] { return Scene() == "Transition"; });
    Frames(2);
    EXPECT_EQ(lifesim::GameTime::TimeForTheGame, clock);
    EXPECT_FALSE(clock->ifRunTime);
    FramesUntil([&] { return Scene() == "Village1" && !lifesim::MySceneLoader::Busy(); });
    EXPECT_TRUE(clock->ifRunTime);
}

TEST_F(StartFlowTest, TheLoaderWaitsForTheInitialiserHoweverFastTheSceneLoads) {
    OpenStartPage();
    Run("agree");
    Click(std::string(StartIds::NewGame));
    FramesUntil([&] { return Scene() == "Transition"; });
    // Big frames fill the bar at once; the destination still waits for every step.
    lifesim::MySceneLoader::Hold();
    for (int i = 0; i < 10; ++i) engine_->Step(0.25f);
    EXPECT_EQ(Scene(), "Transition");
    EXPECT_TRUE(lifesim::SceneController::ins);
    lifesim::MySceneLoader::Release();
    FramesUntil([&] { return Scene() != "Transition" && !lifesim::MySceneLoader::Busy(); });
}

TEST_F(StartFlowTest, ANewGameGetsAFileTimeKeyAndTheWayBackSavesBeforeItTearsDown) {
    OpenStartPage();
    Run("agree");
    // Windows file time now: 100 ns steps since 1601, about 1.34e17 in this century.
    const auto before = lifesim::KvsOperation::NewSaveKey();
    auto answer = Run("newgame");
    const std::string key = answer["slot"];
    EXPECT_EQ(key.size(), before.size());
    EXPECT_GE(key, before);
    EXPECT_EQ(answer["scene"], "InitialCharacter");
    ASSERT_TRUE(game_->GameRunning());
    answer = Run("create boy 0");
    EXPECT_EQ(answer["slot"], key);
    EXPECT_EQ(answer["scene"], Scene());
    lifesim::PropertyController::SetMoney(777);
    const int money = lifesim::PropertyController::Property->Money->finalValue;

    // Back to the start page: saved on the loading scene's first frame, torn down after.
    ASSERT_TRUE(lifesim::Setting::ins);
    lifesim::Setting::ins->BackToStart();
    Frames(1);
    ASSERT_EQ(Scene(), "TransitionForStart");
    EXPECT_EQ(ReadJsonFile(Slot(key) / "Property.kvs")["Money"], money);
    EXPECT_TRUE(game_->GameRunning());
    Frames(2);
    EXPECT_FALSE(game_->GameRunning());
    EXPECT_FALSE(lifesim::PropertyController::Property);
    EXPECT_FALSE(lifesim::PlayerMove::PlayerIns);
    EXPECT_FALSE(lifesim::Initial::IfInitaled);
    FramesUntil([&] { return StartPage::ins && StartPage::ins->ifShowSave; });
    auto saves = Run("saves")["saves"];
    ASSERT_EQ(saves.size(), 1u);
    EXPECT_EQ(saves[0]["key"], key);
    EXPECT_EQ(saves[0]["money"], money);

    // Loading it again finds its own values, nothing of a stale controller.
    answer = Run("save.load " + key);
    EXPECT_EQ(answer["slot"], key);
    EXPECT_EQ(lifesim::PropertyController::Property->Money->finalValue, money);
}

// The same steps run at once (game.new, the tests) or one a call (the initialiser); a new game
// made step by step writes nothing until its character is confirmed.
TEST_F(StartFlowTest, ANewGameMadeStepByStepWritesNothingUntilItsHooksRan) {
    game_->BootServices();
    const std::string key = "133800000000000041";
    ASSERT_TRUE(game_->BeginGame(key, true));
    EXPECT_TRUE(game_->Creating());
    EXPECT_TRUE(game_->SaveGame());
    int steps = 1;
    while (!game_->StepCreation()) ++steps;
    EXPECT_EQ(steps, 4);
    EXPECT_FALSE(game_->Creating());
    // Going to the background before creation is confirmed keeps the slot unwritten.
    engine_->NotifyApp("pause");
    engine_->NotifyApp("resume");
    EXPECT_TRUE(game_->SaveGame());
    EXPECT_FALSE(fs::exists(Slot(key)));
    game_->NewGameHooks();
    ASSERT_TRUE(game_->SaveGame());
    EXPECT_TRUE(fs::exists(Slot(key) / "Time.kvs"));
    EXPECT_EQ(lifesim::GameTime::AllMinute, lifesim::GameTime::NewGameMinute);
}

TEST_F(StartFlowTest, QuitClosesTheProgramAndTellsTheClient) {
    OpenStartPage();
    Click(std::string(StartIds::Quit));
    EXPECT_TRUE(engine_->QuitRequested());
    ASSERT_TRUE(engine_->Channels().count("closed"));
    EXPECT_EQ(engine_->Channels().at("closed"), true);
}

}  // namespace
}  // namespace gametest
