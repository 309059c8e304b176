// The running game: one object creates, saves and tears down every subsystem's controllers, and
// a game started after another finds nothing of it.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "app/GameContext.h"
#include "app/Subsystems.h"
#include "behaviours/Behavior.h"
#include "behaviours/BehaviourConsole.h"
#include "behaviours/Computer.h"
#include "core/BuffController.h"
#include "core/GameServices.h"
#include "core/GameTime.h"
#include "core/GlobalData.h"
#include "core/PropertyController.h"
#include "core/TickOrder.h"
#include "core/TimeStopIcon.h"
#include "engine/Input.h"
#include "engine/Scenes.h"
#include "items/GamePropsController.h"
#include "support/GameTestSupport.h"
#include "ui/GlobalConfirmCanvas.h"
#include "clothing/PlayerCloth.h"

namespace {

using namespace lifesim;

constexpr const char* kFirst = "133700000000000101";
constexpr const char* kSecond = "133700000000000102";

class RestartTest : public gametest::GameFixture {
protected:
    RestartTest() : GameFixture(kFirst) { scene_ = "Home_Small"; }


    // What one game leaves in statics, counts, flags, listener lists and widgets.
    struct Trace {
        int allMinute, money, buffs, owned, stopIcons, stopPlayers, hudCanvases;
        bool passOut, clothSave, runs;
        std::size_t clockListeners, tickListeners;
        bool services;
        std::string slot;
        bool operator==(const Trace&) const = default;
    };
    Trace Now() {
        Trace t{};
        t.allMinute = GameTime::AllMinute;
        t.money =
            PropertyController::Property ? PropertyController::Property->Money->finalValue : -1;
        t.buffs = BuffController::ins ? static_cast<int>(BuffController::ins->AllBuff.size()) : -1;
        t.owned = static_cast<int>(GamePropsController::allOwnedProps.size());
        t.stopIcons = TimeStopIcon::exsitCount;
        t.stopPlayers = UIStopPlayer::stopCount;
        t.hudCanvases = 0;
        for (const auto& o : engine_->PersistentRoot().Children())
            if (o->Name() == "HudCanvas") ++t.hudCanvases;
        t.passOut = PropertyController::ifPassOut;
        t.clothSave = PlayerCloth::clothSave.has_value();
        t.runs = GameTime::TimeForTheGame && GameTime::TimeForTheGame->ifRunTime;
        t.clockListeners = GameTime::Event1.Count() + GameTime::Event2.Count() +
                           GameTime::Event1For60m.Count() + GameTime::Event3For60m.Count() +
                           GameTime::EventForPerDay.Count() + GameTime::SleepTimerEvent.Count();
        t.tickListeners = 0;
        for (std::size_t i = 0; i < kMinuteOrder.size(); ++i)
            t.tickListeners += TickOrder::Minute(static_cast<MinuteWork>(i)).Count();
        for (std::size_t i = 0; i < kHourlyOrder.size(); ++i)
            t.tickListeners += TickOrder::Hourly(static_cast<HourlyWork>(i)).Count();
        for (std::size_t i = 0; i < kDailyOrder.size(); ++i)
            t.tickListeners += TickOrder::Daily(static_cast<DailyWork>(i)).Count();
        const GameServices& s = GameServices::Current();
        t.services = s.nextDayWeather || s.isRainToday || s.playAnim || s.achieve ||
                     s.stockMarket || s.cleanCurrentRoom || s.currentRoomCleanValue;
        t.slot = KvsOperation::CurrentSaveKey;
        return t;
    }
};

TEST_F(RestartTest, ASecondGameFindsNothingOfTheFirst) {
    const Trace fresh = Now();
    ASSERT_EQ(fresh.hudCanvases, 1);
    ASSERT_TRUE(fresh.runs);

    // Play: a buff, items, money, time, a pass-out, a service, and two screens left open that
    // stop the clock and freeze the avatar.
    BuffController::ins->NewBuff(GlobalData::ins->FindBuffData("buff_cold"));
    GamePropsController::AddItem(GamePropsController::FindPropData("food_bento"), 2,
                                 GamePropsController::defaultPlayerBag.get());
    PropertyController::SetMoney(-120);
    GameTime::TimeForTheGame->SetTime(2000);
    PropertyController::ifPassOut = true;
    GameServices::Current().playAnim = [](const std::string&) {};
    Click("HudCanvas/Hud/StatusBtn");
    std::string problem = PutAvatarNear(*engine_, "Computer");
    ASSERT_TRUE(problem.empty()) << problem;
    std::string tip = TipButtonId(*engine_, "Computer", 0, problem);
    ASSERT_FALSE(tip.empty()) << problem;
    Click(tip);
    Frames(1);
    ASSERT_TRUE(Computer::ins && Computer::ins->IsOpen());
    int answered = 0;
    GlobalConfirmCanvas::ins->Open([&] { ++answered; }, "", "");
    const Trace played = Now();
    EXPECT_GT(played.stopIcons, 0);
    EXPECT_FALSE(played.runs);

    // Return (the start page's scene replaces the room), then start another slot.
    game_->EndGame();
    // What was shown of the first game is closed, and the question it asked never runs.
    EXPECT_FALSE(Computer::ins && Computer::ins->IsOpen());
    EXPECT_FALSE(GlobalConfirmCanvas::ins->IsOpen());
    EXPECT_EQ(answered, 0);
    const Trace between = Now();
    EXPECT_EQ(between.stopIcons, 0);
    EXPECT_EQ(between.stopPlayers, 0);
    EXPECT_FALSE(between.passOut);
    EXPECT_FALSE(between.clothSave);
    EXPECT_EQ(between.hudCanvases, 0);
    EXPECT_EQ(between.clockListeners, 0u);
    EXPECT_EQ(between.tickListeners, 0u);
    EXPECT_FALSE(between.services);
    EXPECT_EQ(between.owned, 0);
    EXPECT_EQ(between.slot, "");
    EXPECT_EQ(GameTime::TimeForTheGame, nullptr);
    EXPECT_EQ(PropertyController::Property, nullptr);
    EXPECT_EQ(BuffController::ins, nullptr);
    EXPECT_EQ(GamePropsController::ins, nullptr);
    EXPECT_EQ(GameContext::Running(), nullptr);

    ASSERT_TRUE(engine_->scenes().Load("Demo"));
    Frames(2);
    slot_ = kSecond;
    Start();
    ASSERT_TRUE(engine_->scenes().Load("Home_Small"));
    Frames(2);
    Trace second = Now();
    EXPECT_EQ(second.slot, kSecond);
    second.slot = fresh.slot;
    EXPECT_EQ(second, fresh);
    Frames(61);  // the clock runs again: one real second is one game minute
    EXPECT_EQ(GameTime::AllMinute, fresh.allMinute + 1);
}

// Every controller has its place in the creation order, and every one that saves in the save
// order: a controller left out would be placed by accident.
TEST(GameOrders, EveryControllerIsPlaced) {
    for (const auto* s : GameSubsystems())
        for (const auto& c : s->controllers) {
            SCOPED_TRACE(s->name + "/" + c.name);
            EXPECT_NE(std::find(kCreationOrder.begin(), kCreationOrder.end(), c.name),
                      kCreationOrder.end());
            if (c.save) {
                EXPECT_NE(std::find(kSaveOrder.begin(), kSaveOrder.end(), c.name),
                          kSaveOrder.end());
            }
        }
}

}  // namespace
