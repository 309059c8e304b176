// The character core's console commands, as a tester's script uses them.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "CoreTestSupport.h"
#include "core/CoreConsole.h"
#include "engine/Console.h"

namespace {

using engine::Json;

class CoreConsole : public coretest::CoreUnstartedTest {
protected:
    // An error marks the test as failed but does not stop it. A command that succeeds without an
    // answer yields a null Json, which callers can test for.
    Json Run(const std::string& line) {
        auto r = game_->Console().Run(line);
        EXPECT_TRUE(r.error.empty()) << line << ": " << r.error;
        return r.answer.value_or(Json());
    }
    // The reverse of Run: the command must report an error, whose text is returned for callers
    // that want to check it.
    std::string Fails(const std::string& line) {
        auto r = game_->Console().Run(line);
        EXPECT_FALSE(r.error.empty()) << line;
        return r.error;
    }
};

TEST_F(CoreConsole, NewGameReadAndChange) {
    Fails("prop Money");  // no game yet
    Json slot = Run("game.new");
    ASSERT_TRUE(slot["slot"].is_string());
    EXPECT_EQ(lifesim::KvsOperation::CurrentSaveKey, slot["slot"].get<std::string>());

    // Whole objects are compared, so a missing or additional field fails as well as a wrong value.
    EXPECT_EQ(Run("prop Money"),
              Json::parse(R"({"prop":"Money","final":500,"basic":500,"extra":0,"rate":100,
                             "gainRate":100,"max":999999999,"min":-99999999,"caution":false})"));
    // The answer holds the state after the change: 500 - 600 = -100.
    EXPECT_EQ(Run("prop.add Money -600")["final"], -100);
    EXPECT_EQ(Run("prop Money")["caution"], true);
    // The part to change can be given by name or by number; here 3 selects the rate, 100 + 10 =
    // 110. Without a part, the basic value changes.
    EXPECT_EQ(Run("prop.add Action 7 额外值")["extra"], 7);
    EXPECT_EQ(Run("prop.add Action 10 3")["rate"], 110);
    EXPECT_EQ(Run("prop depression")["final"], 0);
    // Three different refusals: an unknown property, an amount that is not a number, and a part
    // name that is not accepted.
    Fails("prop Stamina");
    Fails("prop.add Money lots");
    Fails("prop.add Money 5 总值");

    EXPECT_EQ(Run("time"), Json::parse(R"({"AllMinute":480,"year":1,"month":1,"day":1,"hour":8,
                                           "minute":0,"weekday":"星期一","hm":"08:00"})"));
    // 480 + 1500 = 1980 minutes, which is one day of 1440 plus 540, so the clock shows 09:00 on
    // the second day.
    Json t = Run("time.add 1500");
    EXPECT_EQ(t["hm"], "09:00");
    EXPECT_EQ(t["weekday"], "星期二");
    Fails("time.add soon");
}

TEST_F(CoreConsole, BuffsSaveAndReload) {
    Run("game.new");
    Json b = Run("buff.new buff_hot_spring");
    bool found = false;
    for (const auto& e : b["buffs"])
        if (e["ID"] == "buff_hot_spring") found = e["running"] == true && e["kind"] == "普通";
    EXPECT_TRUE(found) << b.dump();
    Fails("buff.new buff_missing");
    Run("prop.add Tire 50");
    Run("time.add 60");
    // 50 less the 5 that the hot spring takes off in its first hour.
    EXPECT_EQ(Run("prop Tire")["final"], 45);

    Run("prop.add Money 100");
    // Going back to the stored slot also undoes the hour that was added and the running buff,
    // which is why the buff is started again below.
    Run("reload");  // unsaved: dropped
    EXPECT_EQ(Run("prop Money")["final"], 500);

    Run("prop.add Money 100");
    Run("buff.new buff_hot_spring");
    Run("time.add 30");
    EXPECT_FALSE(Run("save").is_null());
    Json slot = Run("reload");
    EXPECT_EQ(Run("prop Money")["final"], 600);
    // 480 + 30: the 60 minutes added before the first reload are not in the saved time.
    EXPECT_EQ(Run("time")["AllMinute"], 510);
    bool revived = false;
    Json live = Run("buffs");
    for (const auto& e : live["buffs"])
        if (e["ID"] == "buff_hot_spring") revived = e["durationTimer"] == 30;
    EXPECT_TRUE(revived);

    // Loading the slot by its key, and refusing keys that name no saved game.
    std::string key = slot["slot"];
    EXPECT_EQ(Run("game.load " + key)["slot"], key);
    EXPECT_EQ(Run("prop Money")["final"], 600);
    // Each refusal is logged with the key that was asked for.
    ExpectErrorLine("load refused: \"../escape\"");
    ExpectErrorLine("load refused: \"1\"");
    Fails("game.load ../escape");
    Fails("game.load 1");
    EXPECT_TRUE(Logged("load refused: \"../escape\" is not a save slot"));
    EXPECT_TRUE(Logged("load refused: \"1\" is not a save slot"));
}

// A save that cannot be written must show up on both routes: SaveGame returns false and the
// console command answers with an error.
TEST_F(CoreConsole, AFailedSaveIsNeverReportedAsDone) {
    // The store's line for the slot it could not put in place, once per attempt.
    ExpectErrorLine("into place");
    ExpectErrorLine("the game could not be saved completely");
    std::string key = Run("game.new")["slot"];
    // A plain file where the slot's folder should be: the slot cannot be written.
    std::filesystem::create_directories(root_.path / "rootSave");
    // The temporary stream closes at the end of this statement, so the blocking file is on disk
    // before the save is tried.
    std::ofstream(root_.path / "rootSave" / key) << "in the way";
    Run("prop.add Money 10");
    EXPECT_FALSE(game_->SaveGame());
    Fails("save");
    // The logged path contains the key from game.new, which ties the failure to this slot.
    EXPECT_TRUE(log_.Logged("cannot move the new rootSave/" + key + " into place"));
}

}  // namespace
