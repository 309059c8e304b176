// Fixture for items and clothing: a fresh game on a temporary save root with the real authored
// data, the interface kit (so warnings can be read back), the game's controllers and an avatar
// that can be dressed. A test fails when an error line is logged that it did not announce.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "core/GameControllers.h"
#include "core/GameTime.h"
#include "core/GlobalData.h"
#include "core/PropertyController.h"
#include "engine/Engine.h"
#include "engine/Kvs.h"
#include "items/GamePropsController.h"
#include "items/ItemData.h"
#include "save/KvsOperation.h"
#include "support/GameTestSupport.h"
#include "ui/UiKit.h"
#include "ui/WarningController.h"
#include "world/PlayerAvatar.h"
#include "clothing/PlayerCloth.h"
#include "clothing/PlayerClothSO.h"

namespace itemtest {

using gametest::Joined;
using gametest::kDataDir;
using gametest::TempDir;
inline constexpr const char* kSlot = "133700000000000042";

inline void EnsureData() {
    gametest::EnsureRealData();
}

class ItemTest : public ::testing::Test {
protected:
    void SetUp() override {
        EnsureData();
        ASSERT_FALSE(root_.path.empty());
        engine_ = gametest::StartSession(root_, log_);
        lifesim::CreateUiKit(*engine_);
        lifesim::KvsOperation::CurrentSaveKey = kSlot;
        if (startGame_) Start();
    }

    void TearDown() override { gametest::EndSession(engine_, log_); }

    void Start() { ASSERT_TRUE(lifesim::CreateGameControllers(*engine_)); }

    // An avatar in the scene: it walks, and it wears what the player wears.
    lifesim::PlayerCloth& MakeAvatar() {
        auto& obj = engine_->Create("Player");
        obj.AddComponent<lifesim::PlayerMove>();
        auto& cloth = obj.AddComponent<lifesim::PlayerCloth>();
        cloth.MyStart();
        return cloth;
    }

    // Announces an error line (by a part of its text) that the test provokes on purpose.
    void ExpectErrorLine(std::string part) { log_.Expect(std::move(part)); }
    bool Logged(const std::string& part) const { return log_.Logged(part); }

    static const lifesim::GamePropsDataBase* Kind(const char* id) {
        return lifesim::GamePropsController::FindPropData(id);
    }
    static const lifesim::GamePropsClothDataBase* Garment(const char* id) {
        return static_cast<const lifesim::GamePropsClothDataBase*>(Kind(id));
    }
    static const lifesim::PlayerClothSO& Catalogue() {
        return lifesim::ItemGlobalData::ins->playerClothSO;
    }
    static const lifesim::ClothMaterial* Mat(const char* id) {
        return lifesim::PlayerClothSO::FindMat(Catalogue().AllClothMats, id);
    }
    static lifesim::MyPlayerBag& Bag() { return *lifesim::GamePropsController::defaultPlayerBag; }
    static lifesim::GamePropsController& Items() { return *lifesim::GamePropsController::ins; }
    static std::vector<std::shared_ptr<lifesim::GamePropsBase>>& Owned() {
        return lifesim::GamePropsController::allOwnedProps;
    }
    static lifesim::Property& P(const char* field) {
        return *lifesim::PropertyController::GetPropertyByField(field);
    }
    static int Charm() { return P("Charm").finalValue; }

    // Advances the game clock by whole minutes (raising its events once, with the total).
    static void Advance(int minutes) { lifesim::GameTime::TimeForTheGame->SetTime(minutes); }

    void Restart() {
        lifesim::DestroyGameControllers(*engine_);
        Start();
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
    TempDir root_;
    std::unique_ptr<engine::Engine> engine_;
    gametest::ErrorLog log_;
};

// A fixture whose game starts only when the test says so (after writing save files).
class ItemUnstartedTest : public ItemTest {
protected:
    ItemUnstartedTest() { startGame_ = false; }
};

}  // namespace itemtest
