// The stall's console commands as a script plays them: opening walks to the stall on the square,
// buying and shelving tap the panel, and waiting for guests goes on after a haggling guest was
// answered.
#include "support/GameTestSupport.h"

namespace gametest {
namespace {

class StallConsoleTest : public ScriptFixture {
protected:
    StallConsoleTest() : ScriptFixture("Village1", 11) {}
};

TEST_F(StallConsoleTest, AStallSessionOfBuyingShelvingAndHaggling) {
    // Priced above every tolerance: guests refuse or haggle, and every haggler is agreed with.
    std::string lines =
        "game.new\nprop.add Money 1000\ntime.add 540\nstall.open\n"
        "stall.buy 01 1\nstall.buy 02 1\nstall.buy 03 1\n"
        "stall.shelf 01 3 7\nstall.shelf 02 3 12\nstall.shelf 03 3 30\n";
    // Enough guests that a haggler comes whatever else drew from the game's random source.
    for (int i = 0; i < 30; ++i) lines += "stall.guest\n";
    int status = 0;
    auto out = Run(lines, &status);
    ASSERT_EQ(out.size(), 40u);
    EXPECT_EQ(out[3]["open"], true);
    EXPECT_EQ(out[4]["stock"][0]["count"], 10);
    EXPECT_EQ(out[9]["shelved"], 9);
    int haggled = 0;
    std::string script;
    for (std::size_t i = 10; i < out.size(); ++i) {
        ASSERT_FALSE(out[i].contains("error")) << out[i].dump();
        const auto& g = out[i]["guest"];
        EXPECT_EQ(g["bubble"].get<std::string>().rfind("客人购买了", 0), std::string::npos);
        if (!g["haggling"].get<bool>()) continue;
        ++haggled;
        // Answered, the wait for the next guest goes on at once.
        auto answer = Run("stall.haggle 1\nstall.guest\n");
        ASSERT_EQ(answer.size(), 2u);
        EXPECT_NE(answer[0]["question"].get<std::string>().find("是否同意？"), std::string::npos);
        EXPECT_FALSE(answer[1].contains("error")) << answer[1].dump();
        break;
    }
    EXPECT_GT(haggled, 0);
    auto bad = Run("stall.shelf 09 1 5\nstall.buy 01 0\nstall.haggle 3\n", &status);
    EXPECT_EQ(status, 1);
    for (const auto& a : bad) EXPECT_TRUE(a.contains("error")) << a.dump();
    auto closed = Run("stall.close\nstall.hawk\n", &status);
    EXPECT_EQ(closed[0]["open"], false);
    EXPECT_TRUE(closed[1].contains("error"));
}

}  // namespace
}  // namespace gametest
