// The guild commands of the script console, as the browser tests use them.
#include "guild/GuildController.h"
#include "support/GameTestSupport.h"

namespace gametest {
namespace {

class GuildConsoleTest : public ScriptFixture {
protected:
    GuildConsoleTest() : ScriptFixture("Village1", 7) {}
};

// Runs the whole script first and then reads the answers by position, so inserting or removing a
// command shifts the indexes below.
TEST_F(GuildConsoleTest, JoinSeeTheWeekWithdrawAndLeave) {
    auto a =
        Run("game.new\nframes 3\nguild.join guild_xinghuo\nprop.add Popularity 150\nguild.open\n"
            "guild.join 星火传媒\nguild.join guild_jinli\nguild.withdraw 0\nguild.detail\nguilds\n"
            "guild.quit\nguilds\n");
    // The first two commands account for a[0] alone, which puts the answer of the first join at
    // a[1].
    ASSERT_EQ(a.size(), 11u);
    EXPECT_EQ(a[1]["refused"], "需要人气：100\n当前值：0");
    EXPECT_EQ(a[3]["list"], engine::Json::parse(R"(["星火传媒","锦鲤文化","九霄互娱"])"));
    // The guild was named by its display name here, and the answer carries its ID.
    EXPECT_EQ(a[4], engine::Json::parse(
                        R"({"joined":"guild_xinghuo","gname":"星火传媒","popRate":0.12})"));
    EXPECT_TRUE(a[5].contains("refused"));
    EXPECT_EQ(a[6]["refused"], "需要收入大于1000");
    const auto& d = a[7]["detail"];
    EXPECT_EQ(d["day"], "第1天");
    EXPECT_EQ(d["hours"], "0/6时");
    EXPECT_EQ(d["extraHours"], "0/14时");
    EXPECT_EQ(d["low"], "0/3次");
    EXPECT_EQ(a[8]["joined"], "guild_xinghuo");
    EXPECT_EQ(a[8]["guilds"][0]["joined"], true);
    // Leaving on the first day is early, but nothing was earned, so nothing is paid.
    EXPECT_EQ(a[9], engine::Json::parse(R"({"quit":"guild_xinghuo","early":true,"paid":0})"));
    EXPECT_TRUE(a[10]["joined"].is_null());
}

}  // namespace
}  // namespace gametest
