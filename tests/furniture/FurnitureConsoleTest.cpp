// The furniture's console commands as a script plays them: decorate mode in a room, buying where a
// piece fits and refused where it overlaps, moving, storing, and the typed numbers checked.
#include "core/GameServices.h"
#include "furniture/FurnitureController.h"
#include "support/GameTestSupport.h"

namespace gametest {
namespace {

class FurnitureConsoleTest : public ScriptFixture {
protected:
    FurnitureConsoleTest() : ScriptFixture("Home_Small", 12, true) {}
    void SetUp() override {
        ScriptFixture::SetUp();
        // The fake knows one house, Home_Small, and names it after its own scene; every other
        // scene is refused a house. This is what makes the current room count as one that can be
        // furnished.
        lifesim::GameServices::Current().houseOfScene = [](const std::string& s) {
            return s == "Home_Small" ? s : std::string();
        };
        // The room began before the fake named it one.
        lifesim::FurnitureRoom::OnSceneStarted(game->Engine());
        // Two frames pass before a test's own script, so the room is running when the first
        // command comes.
        Run("frames 2\n");
    }
};

TEST_F(FurnitureConsoleTest, ASessionOfBuyingMovingAndStoring) {
    // Each command line gives one JSON answer, so out[n] belongs to line n counted from 0: out[2]
    // is the sofa, out[3] the lamp at the same spot, out[4] the move, out[6] the plain listing.
    auto out =
        Run("prop.add Money 5000\ndecorate on\n"
            "furniture.buy fur_sofa_fabric 0 0.1 -0.6 0\n"
            "furniture.buy fur_lamp_warm 0 0.1 -0.6 0\n"
            "furniture.move 1 0.3 0.1 -0.5 90\n"
            "furniture.store 1\nfurniture\ndecorate off\n");
    ASSERT_EQ(out.size(), 8u);
    EXPECT_TRUE(out[1]["decorating"].get<bool>());
    ASSERT_EQ(out[2]["pieces"].size(), 1u) << out[2].dump();
    EXPECT_FALSE(out[2].contains("refused"));
    EXPECT_EQ(out[2]["pieces"][0]["scene"], "Home_Small");
    // The balance left after the sofa, not its price. The refused lamp must leave this same number
    // behind.
    const int paid = out[2]["money"].get<int>();
    EXPECT_EQ(out[3]["refused"], "无法放置在该地方。") << "the lamp would stand in the sofa";
    EXPECT_EQ(out[3]["money"], paid);
    EXPECT_EQ(out[3]["pieces"].size(), 1u);
    EXPECT_NEAR(out[4]["pieces"][0]["rot"].get<double>(), 90, 1e-2);
    EXPECT_NEAR(out[4]["pieces"][0]["pos"][0].get<double>(), 0.3, 1e-4);
    // A stored piece is still owned and listed; it just no longer counts as placed or in the room.
    EXPECT_FALSE(out[6]["pieces"][0]["placed"].get<bool>());
    EXPECT_EQ(out[6]["inRoom"], 0);
    EXPECT_FALSE(out[7]["decorating"].get<bool>());
}

TEST_F(FurnitureConsoleTest, BadArgumentsAreRefusedWithTheirUsage) {
    struct Case {
        const char* line;
        const char* error;
    };
    // Decorate mode is off throughout this table. The first line is well formed and meets that
    // refusal, while the malformed numbers get their own message, so arguments must be checked
    // before the mode.
    const Case cases[] = {
        {"furniture.buy fur_sofa_fabric 0 0.1 0 0", "decorate mode is off"},
        {"decorate maybe", "usage: decorate on|off"},
        {"furniture.buy fur_sofa_fabric 0 nan 0 0", "X Y Z: numbers within ±1000"},
        {"furniture.buy fur_sofa_fabric 0 0 5000 0", "X Y Z: numbers within ±1000"},
        {"furniture.buy fur_sofa_fabric 0 0 0 720", "ROT: degrees from -360 to 360"},
        {"furniture.move 0 0 0 0 0", "N: a piece number"},
        {"furniture.store x", "N: a piece number"},
        {"furniture.buy fur_sofa", "usage: furniture.buy KIND X Y Z ROT"},
    };
    for (const Case& c : cases) {
        int status = 0;
        auto out = Run(std::string(c.line) + "\n", &status);
        ASSERT_EQ(out.size(), 1u) << c.line;
        ASSERT_TRUE(out[0].contains("error")) << c.line;
        // The table holds only a part of each message, so wording around it may change.
        EXPECT_NE(out[0]["error"].get<std::string>().find(c.error), std::string::npos)
            << c.line << ": " << out[0]["error"];
    }
    // With the mode on, the "decorate mode is off" refusal can no longer hide the one for an
    // unknown kind.
    Run("decorate on\n");
    int status = 0;
    auto out = Run("furniture.buy fur_unicorn 0 0.1 0 0\n", &status);
    EXPECT_NE(out[0]["error"].get<std::string>().find("no furniture kind \"fur_unicorn\""),
              std::string::npos);
}

}  // namespace
}  // namespace gametest
