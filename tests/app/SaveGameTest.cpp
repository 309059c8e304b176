// The whole-game save at each moment of the game: its order, the background block and the close
// that is never lost, the save button's messages, and where a slot without a scene file resumes.
#include <gtest/gtest.h>

#include <algorithm>

#include "app/GameContext.h"
#include "core/CoreTestSupport.h"
#include "core/GameServices.h"
#include "save/SaveInFinal.h"
#include "save/SaveSlots.h"
#include "scenes/SceneController.h"
#include "ui/WarningController.h"

namespace {
using lifesim::GameContext;
using lifesim::GameServices;
using lifesim::SaveInFinal;
using lifesim::SaveOutcome;
namespace fs = std::filesystem;

class SaveGameTest : public coretest::CoreTest {
protected:
    SaveGameTest() { scene_ = "Home_Small"; }

    void SetUp() override {
        CoreTest::SetUp();
        if (HasFatalFailure()) return;
        complete_ = SaveInFinal::SaveComplete().Add([this] { ++saves_; });
    }
    void TearDown() override {
        engine::KvsStore::SetWriteFault({});
        complete_.Reset();
        CoreTest::TearDown();
    }

    void SetMoney(int money) { P("Money").SetBasicValue(money - P("Money").basicValue); }
    int SavedMoney() const { return ReadSlotJson("Property.kvs").value("Money", -1); }
    // What the loading scene calls once its bar is full.
    bool SceneChangeSave() { return GameServices::Current().saveGame(); }

    int saves_ = 0;
    engine::Subscription complete_;
};

TEST_F(SaveGameTest, FilesAreWrittenWeatherAndSceneFirstAndTheClockLast) {
    std::vector<std::string> written;
    engine::KvsStore::SetWriteFault([&](const fs::path& p) {
        const std::string name = p.filename().string();
        if (name.size() > 4 && name.ends_with(".kvs") &&
            std::find(written.begin(), written.end(), name) == written.end())
            written.push_back(name);
        return false;
    });
    ASSERT_TRUE(game_->SaveGame());
    const std::vector<std::string> order = {"Weather.kvs",         "Scene.kvs",    "Player.kvs",
                                            "PropsController.kvs", "Property.kvs", "Buff.kvs",
                                            "Diffculty.kvs",       "Time.kvs"};
    std::vector<std::string> known;
    for (const auto& n : written)
        if (std::find(order.begin(), order.end(), n) != order.end()) known.push_back(n);
    EXPECT_EQ(known, order);
}

TEST_F(SaveGameTest, TheBackgroundSavesOnceUntilThePageComesBack) {
    SetMoney(1000);
    engine_->NotifyApp("pause");
    EXPECT_EQ(saves_, 1);
    EXPECT_EQ(SavedMoney(), 1000);
    EXPECT_TRUE(SaveInFinal::ifSaved);

    // The hidden page is closed too, and the loader asks: nothing is written while away.
    SetMoney(2000);
    engine_->NotifyApp("quit");
    EXPECT_EQ(game_->Background(), SaveOutcome::Skipped);
    EXPECT_TRUE(SceneChangeSave());
    EXPECT_EQ(saves_, 1);
    EXPECT_EQ(SavedMoney(), 1000);

    // Back again: the next scene change saves.
    engine_->NotifyApp("resume");
    EXPECT_FALSE(SaveInFinal::ifSaved);
    EXPECT_TRUE(SceneChangeSave());
    EXPECT_EQ(saves_, 2);
    EXPECT_EQ(SavedMoney(), 2000);
}

TEST_F(SaveGameTest, TheCloseAfterABackgroundSaveStillSaves) {
    engine_->NotifyApp("pause");
    ASSERT_EQ(saves_, 1);
    // The minutes that pass after the page went away are not lost when the program closes.
    SetMoney(4321);
    Clock().SetTime(30);
    const int minutes = Clock().AllMinute;
    EXPECT_EQ(game_->CloseSave(), SaveOutcome::Saved);
    EXPECT_EQ(saves_, 2);
    EXPECT_EQ(SavedMoney(), 4321);
    EXPECT_EQ(ReadSlotJson("Time.kvs").value("时间", -1), minutes);
    // Shutdown is the same close.
    SetMoney(99);
    game_->Shutdown();
    EXPECT_EQ(SavedMoney(), 99);
}

TEST_F(SaveGameTest, AnotherPageStillPlayingKeepsTheGameInTheForeground) {
    bool otherPage = true;
    game_->SetWatched([&] { return otherPage; });
    engine_->NotifyApp("pause");
    EXPECT_EQ(saves_, 0);
    EXPECT_FALSE(SaveInFinal::ifSaved);
    EXPECT_TRUE(SceneChangeSave());
    EXPECT_EQ(saves_, 1);
    otherPage = false;
    EXPECT_EQ(game_->Background(), SaveOutcome::Saved);
    EXPECT_TRUE(SaveInFinal::ifSaved);
}

TEST_F(SaveGameTest, TheLastPageGoneSavesOnceAndTheFirstBackLetsSavesRun) {
    // Frame by frame, whether some page shows the game; a page may vanish without a word.
    struct Frame {
        bool watched;
        int saves;
        bool blocked;
    };
    const Frame frames[] = {
        {false, 0, false},  // no page yet: nothing was in the foreground
        {true, 0, false},   // a page shows the game
        {true, 0, false},   // and goes on showing it
        {false, 1, true},   // the last page gone: saved once
        {false, 1, true},   // still away: nothing more
        {true, 1, false},   // one back
        {false, 2, true},   // away again: saved again
    };
    for (std::size_t i = 0; i < std::size(frames); ++i) {
        SCOPED_TRACE("frame " + std::to_string(i));
        game_->FollowWatching(frames[i].watched);
        EXPECT_EQ(saves_, frames[i].saves);
        EXPECT_EQ(SaveInFinal::ifSaved, frames[i].blocked);
    }
}

TEST_F(SaveGameTest, ANewGameIsNotBlockedByTheLastOnesBackground) {
    engine_->NotifyApp("pause");
    ASSERT_TRUE(SaveInFinal::ifSaved);
    Restart();
    EXPECT_FALSE(SaveInFinal::ifSaved);
    EXPECT_TRUE(SceneChangeSave());
    EXPECT_EQ(saves_, 2);
}

TEST_F(SaveGameTest, TheSaveButtonSaysSavedOnlyWhenEveryFileWasWritten) {
    const std::string button = "HudCanvas/LowerRight/Save";
    ASSERT_TRUE(engine_->FindWidget(button));
    SetMoney(700);
    Click(button);
    EXPECT_EQ(Warnings().back(), GameContext::ManualSavedWarning);
    EXPECT_EQ(SavedMoney(), 700);

    ExpectErrorLine("Property.kvs");
    ExpectErrorLine("the game could not be saved completely");
    ExpectErrorLine("a save was cut short");
    engine::KvsStore::SetWriteFault([](const fs::path& p) { return p.filename() == "Property.kvs"; });
    SetMoney(800);
    auto savedSaid = [this] {
        const auto w = Warnings();
        return std::count(w.begin(), w.end(), GameContext::ManualSavedWarning);
    };
    const auto before = savedSaid();
    Click(button);
    const auto warned = Warnings();
    EXPECT_EQ(savedSaid(), before);
    ASSERT_FALSE(warned.empty());
    EXPECT_EQ(warned.back(), GameContext::SaveFailedWarning);
    // The slot keeps its last whole save.
    EXPECT_EQ(SavedMoney(), 700);
    EXPECT_FALSE(SaveInFinal::ifSaved);
    EXPECT_EQ(saves_, 1);
}

TEST_F(SaveGameTest, ASlotWithoutItsSceneFileResumesInTheTown) {
    ASSERT_TRUE(game_->SaveGame());
    ASSERT_EQ(ReadSlotJson("Scene.kvs").value("SceneWhenLeave", ""), "Home_Small");
    game_->EndGame();
    fs::remove(SlotFile("Scene.kvs"));
    fs::remove(SlotFile("Scene.kvs.bak"));
    EXPECT_EQ(lifesim::SaveSlots::Read(slot_, "Money").scene, "Village1");
    Start();
    EXPECT_EQ(game_->FirstScene(), "Village1");
}

}  // namespace
