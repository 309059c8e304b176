// Fixture for the character core: the shared game fixture (a game booted through lifesim::Game
// on a temporary save root with a fixed seed and the real authored data), with helpers for
// properties, the clock and buffs.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "core/BuffController.h"
#include "core/GameTime.h"
#include "core/GlobalData.h"
#include "core/PropertyController.h"
#include "engine/Engine.h"
#include "save/KvsOperation.h"
#include "support/GameTestSupport.h"

namespace coretest {

using gametest::kDataDir;
using TempRoot = gametest::TempDir;
inline constexpr const char* kSlot = "133700000000000000";

class CoreTest : public gametest::GameFixture {
protected:
    CoreTest() : GameFixture(kSlot) {}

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
};

// A fixture whose game starts only when the test says so (after writing save files).
class CoreUnstartedTest : public CoreTest {
protected:
    CoreUnstartedTest() { startGame_ = false; }
};

}  // namespace coretest
