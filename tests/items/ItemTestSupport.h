// Fixture for items and clothing: the shared game fixture (a game booted through lifesim::Game on
// a temporary save root with a fixed seed and the real authored data), with an avatar that can be
// dressed and helpers for the bag and the catalogue.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "clothing/PlayerCloth.h"
#include "clothing/PlayerClothSO.h"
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

namespace itemtest {

using gametest::EnsureRealData;
using gametest::Joined;
using gametest::kDataDir;
using gametest::TempDir;
inline void EnsureData() {
    EnsureRealData();
}
inline constexpr const char* kSlot = "133700000000000042";

class ItemTest : public gametest::GameFixture {
protected:
    ItemTest() : GameFixture(kSlot) {}

    // The game's avatar (or, with no game, one made here): it walks, and it wears what the
    // player wears.
    lifesim::PlayerCloth& MakeAvatar() {
        if (auto* p = lifesim::PlayerMove::PlayerIns)
            if (auto* cloth = p->gameObject().GetComponent<lifesim::PlayerCloth>()) {
                cloth->MyStart();
                return *cloth;
            }
        auto& obj = engine_->Create("Player");
        obj.AddComponent<lifesim::PlayerMove>();
        auto& cloth = obj.AddComponent<lifesim::PlayerCloth>();
        cloth.MyStart();
        return cloth;
    }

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
};

// A fixture whose game starts only when the test says so (after writing save files).
class ItemUnstartedTest : public ItemTest {
protected:
    ItemUnstartedTest() { startGame_ = false; }
};

}  // namespace itemtest
