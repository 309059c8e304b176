// Fixture for the character core: a fresh game on a temporary save root with a fixed seed, the
// real authored data, the interface kit (so warnings can be read back) and the game's
// controllers. A test fails when an error line is logged that it did not announce.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "core/BuffController.h"
#include "core/GameControllers.h"
#include "core/GameTime.h"
#include "core/GlobalData.h"
#include "core/PropertyController.h"
#include "engine/Engine.h"
#include "engine/Kvs.h"
#include "save/KvsOperation.h"
#include "support/GameTestSupport.h"
#include "ui/UiKit.h"
#include "ui/WarningController.h"

namespace coretest {

using gametest::kDataDir;
using TempRoot = gametest::TempDir;
inline constexpr const char* kSlot = "133700000000000000";

class CoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        gametest::EnsureRealData();
        ASSERT_FALSE(root_.path.empty());
        engine_ = gametest::StartSession(root_, log_);
        lifesim::CreateUiKit(*engine_);
        lifesim::KvsOperation::CurrentSaveKey = kSlot;
        if (startGame_) {
            ASSERT_TRUE(lifesim::CreateGameControllers(*engine_));
        }
    }

    void TearDown() override { gametest::EndSession(engine_, log_); }

    // Announces an error line (by a part of its text) that the test provokes on purpose.
    void ExpectErrorLine(std::string part) { log_.Expect(std::move(part)); }
    bool Logged(const std::string& part) const { return log_.Logged(part); }

    lifesim::PropertyController& PC() { return *lifesim::PropertyController::Property; }
    lifesim::Property& P(const char* field) {
        return *lifesim::PropertyController::GetPropertyByField(field);
    }
    lifesim::GameTime& Clock() { return *lifesim::GameTime::TimeForTheGame; }
    lifesim::BuffController& Buffs() { return *lifesim::BuffController::ins; }
    const lifesim::PropertyDataBase* Rec(const char* id) {
        return lifesim::GlobalData::ins->FindProperty(id);
    }

    // Real seconds of frames, one second each (each advances the clock by a minute).
    void RunSeconds(int seconds) {
        for (int i = 0; i < seconds; ++i) engine_->Step(1.0f);
    }

    // Drops the game without saving and starts it again from the same slot.
    void Restart() {
        lifesim::DestroyGameControllers(*engine_);
        ASSERT_TRUE(lifesim::CreateGameControllers(*engine_));
    }
    void SaveAndRestart() {
        ASSERT_TRUE(lifesim::SaveGameControllers());
        Restart();
    }

    std::vector<std::string> Warnings() const { return gametest::WarningTexts(); }

    std::filesystem::path SlotFile(const std::string& name) const {
        return gametest::SlotFile(root_.path, kSlot, name);
    }
    void WriteSlotFile(const std::string& name, const std::string& text) const {
        gametest::WriteFile(SlotFile(name), text);
    }
    engine::Json ReadSlotJson(const std::string& name) const {
        return gametest::ReadJsonFile(SlotFile(name));
    }

    bool startGame_ = true;
    TempRoot root_;
    std::unique_ptr<engine::Engine> engine_;
    gametest::ErrorLog log_;
};

// A fixture whose game starts only when the test says so (after writing save files).
class CoreUnstartedTest : public CoreTest {
protected:
    CoreUnstartedTest() { startGame_ = false; }
    void Start() { ASSERT_TRUE(lifesim::CreateGameControllers(*engine_)); }
};

}  // namespace coretest
