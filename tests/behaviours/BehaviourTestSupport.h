// Fixture for the behaviours: the shared game fixture (a game booted through lifesim::Game on a
// temporary save root with a fixed seed and the real authored data, with the behaviour canvas),
// optionally in the alley room. Helpers stand the avatar by an object, tap its tip, move the
// duration bar and confirm through the input queue as a player would. An error line the test did
// not announce fails it.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "behaviours/Behavior.h"
#include "behaviours/BehaviourCatalog.h"
#include "behaviours/BehaviourComponents.h"
#include "behaviours/BehaviourConsole.h"
#include "behaviours/BehaviourDialog.h"
#include "behaviours/BehaviourUi.h"
#include "core/GameTime.h"
#include "core/GlobalData.h"
#include "core/PropertyController.h"
#include "engine/Console.h"
#include "engine/Engine.h"
#include "engine/Input.h"
#include "engine/Kvs.h"
#include "engine/Scenes.h"
#include "items/ItemData.h"
#include "save/KvsOperation.h"
#include "support/GameTestSupport.h"
#include "ui/UiKit.h"
#include "ui/WarningController.h"
#include "world/PlayerAvatar.h"

namespace behtest {

using gametest::EnsureRealData;
using gametest::Joined;
using gametest::kDataDir;
using gametest::TempDir;
inline void EnsureData() {
    EnsureRealData();
}
inline constexpr const char* kSlot = "133700000000000077";

class BehaviourTest : public gametest::GameFixture {
protected:
    BehaviourTest() : GameFixture(kSlot) {}

    lifesim::Property& P(const char* field) {
        return *lifesim::PropertyController::GetPropertyByField(field);
    }
    int Val(const char* field) { return P(field).finalValue; }
    // Moves the stored part so that the final value becomes `target` (no modifiers in play).
    void SetVal(const char* field, int target) {
        lifesim::Property& p = P(field);
        p.SetBasicValue(target - p.basicValue);
    }
    lifesim::GameTime& Clock() { return *lifesim::GameTime::TimeForTheGame; }
    // Advances the clock to the next hh:mm (at least one minute on).
    void ClockTo(int hour, int minute) {
        int now = lifesim::GameTime::AllMinute % 1440;
        int target = hour * 60 + minute;
        int d = (target - now + 1440) % 1440;
        if (d == 0) d = 1440;
        Clock().SetTime(d);
    }
    lifesim::Behavior& Panel() { return *lifesim::Behavior::ins; }
    const lifesim::BehaviorData* Rec(const char* id) {
        return lifesim::BehaviourCatalog::ins->Find(id);
    }
    // Opens the panel on a record as a world entry does and lets it build its content.
    void Open(const lifesim::BehaviorData* d, bool confirm = true,
              const std::vector<lifesim::BehaviorExtraProperty>* extra = nullptr) {
        Panel().RenewBehaviorDataAndUI(d, confirm, extra);
        Frames(1);
        ASSERT_TRUE(Panel().Ready());
    }
    // Taps the confirm button; true when the panel closed (the behaviour was applied).
    bool ConfirmByTap() {
        Click(Panel().confirmBtn->Id());
        return !Panel().IsOpen();
    }
    void Near(const std::string& name) {
        std::string problem = lifesim::PutAvatarNear(*engine_, name);
        ASSERT_TRUE(problem.empty()) << problem;
    }
    void Tap(const std::string& name, std::size_t index = 0) {
        std::string problem;
        std::string id = lifesim::TipButtonId(*engine_, name, index, problem);
        ASSERT_FALSE(id.empty()) << problem;
        Click(id);
        Frames(1);
    }
    engine::Json Console(const std::string& line) {
        auto r = game_->Console().Run(line);
        EXPECT_TRUE(r.error.empty()) << line << ": " << r.error;
        return r.answer.value_or(engine::Json());
    }
};

// The same fixture in the alley room.
class HomeTest : public BehaviourTest {
protected:
    void SetUp() override {
        scene_ = "Home_Small";
        BehaviourTest::SetUp();
    }
};

// A record made in a test, with its property links resolved.
inline std::unique_ptr<lifesim::BehaviorData> MakeRecord(const std::string& json) {
    auto rec = std::make_unique<lifesim::BehaviorData>();
    engine::DataErrors errors;
    bool ok = lifesim::ReadBehaviourRecord(engine::Json::parse(json), "test", "rec", errors, *rec);
    lifesim::ResolveBehaviourRecord(*lifesim::GlobalData::ins, *rec, "test", "rec", errors);
    lifesim::CheckBehaviourRecord(lifesim::BehaviourCatalog::ins->panel.barSteps, *rec, "test",
                                  "rec", errors);
    EXPECT_TRUE(ok && errors.Empty()) << Joined(errors);
    return rec;
}

}  // namespace behtest
