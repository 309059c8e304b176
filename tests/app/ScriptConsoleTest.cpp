// The script console drives the demo the way a player would: through the input queue.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>

#include "support/GameTestSupport.h"

namespace {

// Run gives back one element for each query or failing line, in script order. Clicks, waits and
// stick moves that succeed add nothing, so the indices below count only those answers.
struct ConsoleFixture : gametest::ScriptFixture {
    ConsoleFixture() : ScriptFixture("Demo", 7, true) {}
};

TEST_F(ConsoleFixture, WarningButtonShowsAMessageThatLeavesByItself) {
    auto a = Run(
        "click DemoCanvas/Panel/WarnBtn\n"
        "messages\n"
        "seconds 4\n"
        "messages\n");
    ASSERT_EQ(a.size(), 2u);
    ASSERT_EQ(a[0]["messages"].size(), 1u);
    EXPECT_EQ(a[0]["messages"][0]["style"], "warn");
    EXPECT_EQ(a[0]["messages"][0]["text"], "金钱不足！");
    EXPECT_TRUE(a[1]["messages"].empty());
}

// The panel is opened twice and answered both ways, so the empty message list after Cancel and the
// purchase after Confirm come from the same action.
TEST_F(ConsoleFixture, ConfirmationRunsItsActionOnlyOnConfirm) {
    auto a = Run(
        "click DemoCanvas/Panel/ConfirmBtn\n"
        "ui GlobalCanvas/Confirm\n"
        "click GlobalCanvas/Confirm/Buttons/CancelBtn\n"
        "messages\n"
        "click DemoCanvas/Panel/ConfirmBtn\n"
        "click GlobalCanvas/Confirm/Buttons/ConfirmBtn\n"
        "messages\n"
        "ui GlobalCanvas/Confirm\n");
    ASSERT_EQ(a.size(), 4u);
    EXPECT_TRUE(a[0]["shown"]);
    EXPECT_TRUE(a[1]["messages"].empty());
    ASSERT_EQ(a[2]["messages"].size(), 1u);
    EXPECT_EQ(a[2]["messages"][0]["text"], "已购买：咖啡");
    EXPECT_FALSE(a[3]["shown"]);
}

TEST_F(ConsoleFixture, JoystickWalksTheAvatarUntilAWallStopsIt) {
    auto a = Run(
        "scene\n"
        "joystick 0 1\n"
        "seconds 0.5\n"
        "scene\n"
        "seconds 5\n"
        "scene\n");
    ASSERT_EQ(a.size(), 3u);
    // Pushing the stick up lowers z here: half a second must take off more than 0.5, and five more
    // seconds must still not reach -3.0.
    double z0 = a[0]["avatar"][2], z1 = a[1]["avatar"][2], z2 = a[2]["avatar"][2];
    EXPECT_LT(z1, z0 - 0.5);  // walked into the room
    EXPECT_GT(z2, -3.0);      // the back wall holds
}

// The stick is pushed while the panel is up and never released. The avatar keeps its place for a
// second, then moves after Cancel without another joystick line.
TEST_F(ConsoleFixture, OpenPanelFreezesTheJoystick) {
    auto a = Run(
        "click DemoCanvas/Panel/ConfirmBtn\n"
        "scene\n"
        "joystick 0 1\n"
        "seconds 1\n"
        "scene\n"
        "click GlobalCanvas/Confirm/Buttons/CancelBtn\n"
        "seconds 1\n"
        "scene\n");
    ASSERT_EQ(a.size(), 3u);
    EXPECT_EQ(a[0]["avatar"], a[1]["avatar"]);
    EXPECT_NE(a[1]["avatar"], a[2]["avatar"]);
}

TEST_F(ConsoleFixture, SliderAndTypedTextGoThroughTheirWidgets) {
    auto a = Run(
        "slider DemoCanvas/Panel/Volume 35\n"
        "ui DemoCanvas/Panel/VolumeLabel\n"
        "text DemoCanvas/Panel/NameInput \"<b>阿明</b>\"\n"
        "messages\n");
    ASSERT_EQ(a.size(), 2u);
    EXPECT_EQ(a[0]["text"], "音乐音量：35%");
    ASSERT_EQ(a[1]["messages"].size(), 1u);
    // The typed markup stays literal.
    EXPECT_EQ(a[1]["messages"][0]["text"], "你好，<lt>b>阿明<lt>/b>！");
}

// Five faulty lines give five error answers, the # line gives none and scene gives the sixth, so a
// bad line fails the run without ending it.
TEST_F(ConsoleFixture, BadCommandsReportErrorsAndFailTheRun) {
    int status = 0;
    auto a = Run(
        "nonsense\n"
        "click No/Such/Widget\n"
        "frames -3\n"
        "joystick 2 0\n"
        "text \"unclosed\n"
        "# a comment\n"
        "scene\n",
        &status);
    EXPECT_EQ(status, 1);
    ASSERT_EQ(a.size(), 6u);
    for (int i = 0; i < 5; ++i) EXPECT_TRUE(a[i].contains("error")) << a[i].dump();
    EXPECT_EQ(a[5]["scene"], "Demo");
}

TEST_F(ConsoleFixture, RayTapsNameWhatTheyHit) {
    // Each ray is a start point and a direction; the second starts at height 50 and points up, so
    // it hits nothing and answers null.
    auto a = Run("ray 0 1 0.5 0 0 -1\nray 0 50 0 0 1 0\n");
    ASSERT_EQ(a.size(), 2u);
    EXPECT_EQ(a[0]["ray"], "Room");
    EXPECT_TRUE(a[1]["ray"].is_null());
}

TEST_F(ConsoleFixture, AppQuitEndsTheRun) {
    // The scene line would answer if it ran, so the empty array shows that quit stops the script
    // there.
    auto a = Run("app pause\napp resume\napp quit\nscene\n");
    EXPECT_TRUE(a.empty());
    EXPECT_TRUE(game->Engine().QuitRequested());
}

}  // namespace
