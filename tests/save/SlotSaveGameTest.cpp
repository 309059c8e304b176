// The whole game against damaged and interrupted saves: a damaged file comes back from its
// backup, timers read with the checked reads, and a slot killed mid-save loads as one save.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <random>

#include "clothing/PlayerCloth.h"
#include "core/CoreTestSupport.h"
#include "items/GamePropsController.h"

namespace {
using coretest::CoreTest;
using coretest::CoreUnstartedTest;
using lifesim::GamePropsController;
using lifesim::KvsOperation;
namespace fs = std::filesystem;

using SlotDamageTest = CoreTest;

TEST_F(SlotDamageTest, APropertyFileOfTheWrongShapeComesBackFromItsBackup) {
    ExpectErrorLine("Property.kvs: (top): holds none of the properties; kept as");
    P("Money").SetBasicValue(1234 - P("Money").basicValue);
    ASSERT_TRUE(game_->SaveGame());
    game_->EndGame();
    WriteSlotFile("Property.kvs", "{}");
    ASSERT_TRUE(game_->StartGame(slot_, false));
    EXPECT_EQ(P("Money").basicValue, 1234);
    EXPECT_EQ(log_.Lines().size(), 1u);
    // The next save keeps the player's money in the backup, not the defaults.
    ASSERT_TRUE(game_->SaveGame());
    EXPECT_EQ(gametest::ReadJsonFile(SlotFile("Property.kvs.bak"))["Money"], 1234);
    EXPECT_EQ(gametest::ReadJsonFile(SlotFile("Property.kvs.broken")), engine::Json::object());
}

TEST_F(SlotDamageTest, EveryGameFileOfTheWrongShapeComesBackWhole) {
    struct Case {
        const char* file;
        const char* damaged;
    };
    const Case cases[] = {
        {"Property.kvs", R"({"Money": [500]})"},
        {"Time.kvs", "{}"},
        {"Time.kvs", R"({"时间": 2.5})"},
        {"Player.kvs", R"({"clothSave": 3})"},
        {"Buff.kvs", R"({"buff": {"ID": "buff_cold"}})"},
        {"PropsController.kvs", R"({"prop": "lots"})"},
    };
    GamePropsController::GiveNewGameProps(lifesim::PlayerGender::girl);
    P("Money").SetBasicValue(321);
    Clock().SetTime(95);
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.file) + " " + c.damaged);
        ExpectErrorLine(std::string(c.file) + ": ");
        ASSERT_TRUE(game_->SaveGame());
        const engine::Json saved = ReadSlotJson(c.file);
        game_->EndGame();
        WriteSlotFile(c.file, c.damaged);
        const std::size_t before = log_.Lines().size();
        ASSERT_TRUE(game_->StartGame(slot_, false));
        EXPECT_EQ(log_.Lines().size(), before + 1);
        // What the game saves again is what it had saved before the damage.
        ASSERT_TRUE(game_->SaveGame());
        EXPECT_EQ(ReadSlotJson(c.file), saved);
    }
}

TEST_F(SlotDamageTest, OneWrongTypedItemValueLosesNoItem) {
    ExpectErrorLine("PropsController.kvs: prop[2]: ");
    GamePropsController::GiveNewGameProps(lifesim::PlayerGender::boy);
    const std::size_t owned = GamePropsController::ins->allOwnedProps.size();
    ASSERT_GE(owned, 3u);
    ASSERT_TRUE(game_->SaveGame());
    game_->EndGame();
    engine::Json file = ReadSlotJson("PropsController.kvs");
    file["prop"][2]["count"] = "7";
    WriteSlotFile("PropsController.kvs", file.dump());
    ASSERT_TRUE(game_->StartGame(slot_, false));
    EXPECT_EQ(GamePropsController::ins->allOwnedProps.size(), owned);
    EXPECT_EQ(log_.Lines().size(), 1u);
}

using BuffTimerTest = CoreUnstartedTest;

TEST_F(BuffTimerTest, TimersThatAreNoIntGiveAnErrorLineAndTheDefault) {
    ExpectErrorLine("Buff.kvs");
    WriteSlotFile("Buff.kvs", R"({"buff": [
        {"ID": "buff_coffee", "durationTimer": 1e30, "intervalTimer": 1},
        {"ID": "buff_hot_spring", "durationTimer": 5, "intervalTimer": 2.7},
        {"ID": "buff_cold", "durationTimer": 3000000000, "intervalTimer": 4}]})");
    Start();
    for (const char* line : {"Buff.kvs: buff[0].durationTimer: expected a whole number",
                             "Buff.kvs: buff[1].intervalTimer: expected a whole number",
                             "Buff.kvs: buff[2].durationTimer: whole number out of range"})
        EXPECT_TRUE(Logged(line)) << line;
    EXPECT_EQ(log_.Lines().size(), 3u);
    std::map<std::string, std::pair<int, int>> timers;
    for (const auto& s : Buffs().AllBuffSave) timers[s->ID] = {s->durationTimer, s->intervalTimer};
    EXPECT_EQ(timers["buff_coffee"], std::make_pair(0, 1));
    EXPECT_EQ(timers["buff_hot_spring"], std::make_pair(5, 0));
    EXPECT_EQ(timers["buff_cold"], std::make_pair(0, 4));
}

// ---- killed while saving ----

// The state of save number n: money, clock and one item's count all move together, the way a
// purchase moves money and the bag at once.
constexpr int kMoneyAtZero = 100000;
constexpr int kMinuteAtZero = 5000;
const char* const kItem = "goods_match";

void SetSaveNumber(int n) {
    auto* money = lifesim::PropertyController::GetPropertyByField("Money");
    money->SetBasicValue(kMoneyAtZero - n - money->basicValue);
    lifesim::GameTime::AllMinute = kMinuteAtZero + n;
    for (const auto& rec : GamePropsController::ins->allOwnedProps)
        if (rec->data->ID == kItem) {
            rec->saveData->count = n;
            return;
        }
    GamePropsController::AddItem(GamePropsController::FindPropData(kItem), n,
                                 GamePropsController::defaultPlayerBag.get());
}

// The save number the loaded game holds, or -1 when its files come from different saves.
int LoadedSaveNumber() {
    int money = lifesim::PropertyController::GetPropertyByField("Money")->basicValue;
    int minute = lifesim::GameTime::AllMinute;
    int count = -1;
    for (const auto& rec : GamePropsController::ins->allOwnedProps)
        if (rec->data->ID == kItem) count = rec->saveData->count;
    if (kMoneyAtZero - money != minute - kMinuteAtZero || count != minute - kMinuteAtZero)
        return -1;
    return count;
}

std::size_t StartingItems() {
    std::size_t n = 0;
    for (const auto& rec : GamePropsController::ins->allOwnedProps)
        if (rec->data->ID != kItem) ++n;
    return n;
}

class SlotKillTest : public CoreUnstartedTest {
protected:
    // Forks a game that saves over and over, reporting each finished save with one byte, and
    // kills it at a random instant after `minSaves` reports. Answers the saves reported.
    int RunAndKill(const std::string& key, bool newGame, int firstNumber, std::mt19937& rng) {
        int fds[2];
        EXPECT_EQ(::pipe(fds), 0);
        pid_t pid = ::fork();
        if (pid == 0) {
            ::close(fds[0]);
            if (!game_->StartGame(key, false)) ::_exit(3);
            if (newGame) GamePropsController::GiveNewGameProps(lifesim::PlayerGender::boy);
            for (int n = firstNumber;; ++n) {
                SetSaveNumber(n);
                if (!game_->SaveGame()) ::_exit(4);
                char b = 1;
                if (::write(fds[1], &b, 1) != 1) ::_exit(5);
            }
        }
        ::close(fds[1]);
        // A few saves go through; the kill then lands anywhere in the next one or two.
        const int before = static_cast<int>(rng() % 3);
        int reported = 0;
        auto last = std::chrono::steady_clock::now();
        std::chrono::nanoseconds oneSave{0};
        char b;
        while (reported <= before && ::read(fds[0], &b, 1) == 1) {
            auto now = std::chrono::steady_clock::now();
            oneSave = now - last;
            last = now;
            ++reported;
        }
        const auto until =
            std::chrono::steady_clock::now() +
            std::chrono::nanoseconds(static_cast<long long>(rng() % 1000) * oneSave.count() / 500);
        while (std::chrono::steady_clock::now() < until) {
        }
        ::kill(pid, SIGKILL);
        int status = 0;
        ::waitpid(pid, &status, 0);
        EXPECT_TRUE(WIFSIGNALED(status)) << "the saving game stopped by itself: " << status;
        while (::read(fds[0], &b, 1) == 1) ++reported;
        ::close(fds[0]);
        return reported;
    }
};

TEST_F(SlotKillTest, EverySlotKilledMidSaveLoadsAsOneCompleteSave) {
    // Rounds in the suite; LIFESIM_KILL_ROUNDS runs more for a closer look.
    int rounds = 20;
    if (const char* env = std::getenv("LIFESIM_KILL_ROUNDS")) rounds = std::atoi(env);
    ExpectErrorLine("a save was cut short");
    std::mt19937 rng(20261224);
    std::size_t startingItems = 0;
    int kills = 0, complete = 0, cutShort = 0, newSlots = 0;
    int number = 1;
    std::string key = slot_;
    for (int round = 0; round < rounds; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        // Every tenth round is a new game killed during its first saves.
        const bool newGame = round % 10 == 0;
        if (newGame) {
            key = KvsOperation::NewSaveKey();
            number = 1;
            ++newSlots;
        }
        KvsOperation::CurrentSaveKey = key;
        const fs::path slot = root_.path / KvsOperation::KvsSavePostion();
        const int reported = RunAndKill(key, newGame, number, rng);
        ++kills;
        if (fs::exists(slot / ".saving") || fs::exists(root_.path / ".saving-stage")) ++cutShort;

        if (!fs::exists(slot)) {
            // Only a new game that never finished a save may be missing.
            EXPECT_TRUE(newGame && reported == 0);
            if (newGame && reported == 0) ++complete;
            continue;
        }
        ASSERT_TRUE(game_->StartGame(key, false));
        const int loaded = LoadedSaveNumber();
        const int lastReported = number + reported - 1;
        // The last save reported, or the one after it when the kill came before its report.
        EXPECT_TRUE(loaded == lastReported || loaded == lastReported + 1)
            << "loaded save " << loaded << ", last reported " << lastReported;
        if (newGame && round == 0) startingItems = StartingItems();
        const bool itemsWhole = StartingItems() == startingItems && startingItems > 0;
        EXPECT_TRUE(itemsWhole) << StartingItems() << " starting items, not " << startingItems;
        if (loaded >= 0 && (loaded == lastReported || loaded == lastReported + 1) && itemsWhole)
            ++complete;
        number = (loaded >= 0 ? loaded : lastReported) + 1;
        game_->EndGame();
    }
    std::cout << "[ kill test ] kills: " << kills << " (" << newSlots
              << " in new games), interrupted saves found: " << cutShort
              << ", slots that loaded as a complete save: " << complete << "\n";
    EXPECT_EQ(complete, kills);
}

}  // namespace
