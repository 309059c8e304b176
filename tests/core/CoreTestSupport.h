// Fixture for the character core: a fresh game on a temporary save root with a fixed seed, the
// real authored data, the interface kit (so warnings can be read back) and the game's
// controllers. A test fails when an error line is logged that it did not announce.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "behaviours/BehaviourCatalog.h"
#include "core/BuffController.h"
#include "core/GameControllers.h"
#include "core/GameTime.h"
#include "core/GlobalData.h"
#include "core/PropertyController.h"
#include "engine/Engine.h"
#include "engine/Kvs.h"
#include "engine/Log.h"
#include "items/ItemData.h"
#include "save/KvsOperation.h"
#include "ui/UiKit.h"
#include "ui/WarningController.h"

namespace coretest {

inline const std::string kDataDir = LIFESIM_SOURCE_DIR "/data";
inline constexpr const char* kSlot = "133700000000000000";

// The real data, loaded once for every test: the game's controllers include the items', which
// need their records (and the behaviours they refer to) as the program loads them.
inline void EnsureGlobalData() {
    engine::DataErrors errors;
    if (!lifesim::GlobalData::ins) lifesim::GlobalData::LoadAll(kDataDir, errors);
    if (!lifesim::BehaviourCatalog::ins) lifesim::LoadBehaviourData(kDataDir, errors);
    if (!lifesim::ItemGlobalData::ins) lifesim::LoadItemData(kDataDir, errors);
    std::string all;
    for (const auto& l : errors.Lines()) all += l + "\n";
    ASSERT_TRUE(errors.Empty()) << all;
}

class TempRoot {
public:
    TempRoot() {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "lifesim-core-XXXXXX").string();
        if (::mkdtemp(pattern.data())) path = pattern;
    }
    ~TempRoot() {
        std::error_code ec;
        if (!path.empty()) std::filesystem::remove_all(path, ec);
    }
    std::filesystem::path path;
};

class CoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        EnsureGlobalData();
        ASSERT_FALSE(root_.path.empty());
        engine::KvsStore::SetRoot(root_.path);
        previousSink_ = engine::Log::SetSink([this](engine::LogLevel level, std::string_view line) {
            if (level == engine::LogLevel::Error) errors_.emplace_back(line);
        });
        engine_ = std::make_unique<engine::Engine>(7);
        lifesim::CreateUiKit(*engine_);
        lifesim::KvsOperation::CurrentSaveKey = kSlot;
        if (startGame_) {
            ASSERT_TRUE(lifesim::CreateGameControllers(*engine_));
        }
    }

    void TearDown() override {
        lifesim::DestroyGameControllers(*engine_);
        engine_.reset();
        engine::Log::SetSink(std::move(previousSink_));
        engine::KvsStore::SetRoot({});
        lifesim::KvsOperation::CurrentSaveKey.clear();
        for (const auto& line : errors_) {
            bool expected = false;
            for (const auto& e : expectedErrors_)
                expected = expected || line.find(e) != std::string::npos;
            EXPECT_TRUE(expected) << "unexpected error line: " << line;
        }
    }

    // Announces an error line (by a part of its text) that the test provokes on purpose.
    void ExpectErrorLine(std::string part) { expectedErrors_.push_back(std::move(part)); }
    bool Logged(const std::string& part) const {
        for (const auto& l : errors_)
            if (l.find(part) != std::string::npos) return true;
        return false;
    }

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

    std::vector<std::string> Warnings() const {
        std::vector<std::string> out;
        for (const auto& m : lifesim::WarningController::Recent())
            if (m.style == lifesim::MessageStyle::Warn) out.push_back(m.text);
        return out;
    }

    std::filesystem::path SlotFile(const std::string& name) const {
        return root_.path / "rootSave" / kSlot / name;
    }
    void WriteSlotFile(const std::string& name, const std::string& text) const {
        std::filesystem::create_directories(SlotFile(name).parent_path());
        std::ofstream out(SlotFile(name), std::ios::binary | std::ios::trunc);
        out << text;
    }
    engine::Json ReadSlotJson(const std::string& name) const {
        std::ifstream in(SlotFile(name), std::ios::binary);
        std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        return engine::Json::parse(text, nullptr, false);
    }

    bool startGame_ = true;
    TempRoot root_;
    std::unique_ptr<engine::Engine> engine_;
    std::vector<std::string> errors_;
    std::vector<std::string> expectedErrors_;

private:
    engine::Log::Sink previousSink_;
};

// A fixture whose game starts only when the test says so (after writing save files).
class CoreUnstartedTest : public CoreTest {
protected:
    CoreUnstartedTest() { startGame_ = false; }
    void Start() { ASSERT_TRUE(lifesim::CreateGameControllers(*engine_)); }
};

}  // namespace coretest
