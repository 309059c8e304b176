// Pop-up messages: styles, stacking, removal at the end of the animation, the single service.
#include <gtest/gtest.h>

#include <set>

#include "engine/Scenes.h"
#include "ui/UiTestSupport.h"
#include "ui/WarningController.h"

namespace lifesim::test {
namespace {

// Sends messages through the static functions of WarningController and follows them into the
// widget tree, the sound list and the on-screen and recent lists. Time moves only when a test
// calls Advance, so expiry can be checked around the exact moment. The later tests cover the
// service's lifetime: a second kit or component must not replace it, a scene change must not
// remove it, and calls made after the engine is gone must do nothing.
class MessagesTest : public UiTest {};

TEST_F(MessagesTest, EachStyleGoesToItsContainerWithItsLookAndSound) {
    struct Case {
        void (*show)(std::string_view);
        const char* container;
        // Serves as both the expected style class and the expected sound id.
        const char* cls;
    };
    const Case cases[] = {
        {&WarningController::Warn, "GlobalCanvas/Messages/Warn", "warn"},
        {&WarningController::Info, "GlobalCanvas/Messages/Info", "info"},
        {&WarningController::Tip, "GlobalCanvas/Messages/Tip", "tip"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.cls);
        // Discards changes collected so far, so the sounds read below belong to this message.
        engine->TakeChanges();
        c.show(WarningController::NotEnoughMoney);
        auto& box = W(c.container).gameObject();
        // One child in every round, because each style fills a container of its own.
        ASSERT_EQ(box.Children().size(), 1u);
        auto* label = box.Children()[0]->GetComponent<engine::Text>();
        ASSERT_NE(label, nullptr);
        EXPECT_EQ(label->Text(), "金钱不足！");
        EXPECT_EQ(label->StyleClass(), c.cls);
        EXPECT_FALSE(label->CurrentMotion().name.empty());
        auto sounds = engine->TakeChanges().sounds;
        ASSERT_EQ(sounds.size(), 1u);
        EXPECT_EQ(sounds[0].id, c.cls);
    }
}

TEST_F(MessagesTest, MessagesStackWithoutDeduplicationOrLimit) {
    for (int i = 0; i < 30; ++i) WarningController::Warn("属性不足！");
    WarningController::Info("已售出！");
    auto shown = WarningController::OnScreen();
    ASSERT_EQ(shown.size(), 31u);
    std::set<std::string> ids;
    for (auto& m : shown) ids.insert(m.id);
    // A set drops duplicates, so 30 equal warnings plus one info reach 31 only if all ids differ.
    EXPECT_EQ(ids.size(), 31u) << "every message is its own widget";
    EXPECT_EQ(shown.back().style, MessageStyle::Info);
    for (auto& m : shown) EXPECT_NE(engine->FindWidget(m.id), nullptr);
}

TEST_F(MessagesTest, AMessageRemovesItselfWhenItsAnimationEnds) {
    const UiKitData& look = UiKitData::Global();
    // Computed from the look data, so the test keeps working when the durations are changed.
    float life = look.messageAppearSeconds + look.messageHoldSeconds;
    WarningController::Tip("小心脚下");
    std::string id = WarningController::OnScreen().at(0).id;
    Advance(life - 0.3f);
    EXPECT_NE(engine->FindWidget(id), nullptr) << "still on screen before its animation ends";
    WarningController::Warn("后来的");  // a later message keeps its own timing
    // The first message is now 0.2 seconds past its end, while the second is just 0.5 seconds old.
    Advance(0.5f);
    EXPECT_EQ(engine->FindWidget(id), nullptr);
    auto shown = WarningController::OnScreen();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].text, "后来的");
    Advance(life);
    EXPECT_TRUE(WarningController::OnScreen().empty());
    // Gone from the screen, still in the recent list that tests and the console read.
    auto recent = WarningController::Recent();
    ASSERT_EQ(recent.size(), 2u);
    EXPECT_EQ(recent[0].text, "小心脚下");
}

TEST_F(MessagesTest, TheFirstKitStaysTheOnlyOne) {
    WarningController* first = WarningController::ins;
    ASSERT_NE(first, nullptr);
    // Asking for a kit again must return the existing one, so the addresses are compared.
    EXPECT_EQ(&CreateUiKit(*engine), kit);
    // A copy met later does not take over.
    auto& copy = engine->Create("AnotherCanvas");
    copy.AddComponent<WarningController>();
    EXPECT_EQ(WarningController::ins, first);
    WarningController::Warn("x");
    // The message landed in the first kit's container, so the copy did not divert it.
    EXPECT_EQ(W("GlobalCanvas/Messages/Warn").gameObject().Children().size(), 1u);
}

TEST_F(MessagesTest, TheKitSurvivesSceneChanges) {
    TempDir content;
    content.Write("scenes/A.json", R"({"name": "A", "objects": [{"name": "Chair"}]})");
    content.Write("scenes/B.json", R"({"name": "B", "objects": []})");
    engine->scenes().SetContentDir(content.Path().string());
    ASSERT_TRUE(engine->scenes().Load("A"));
    WarningController::Info("进入A");
    ASSERT_TRUE(engine->scenes().Load("B"));
    // Chair belongs to scene A. Its absence proves that the scene really changed and that the
    // kit's survival means something.
    EXPECT_EQ(engine->FindByName("Chair"), nullptr);
    ASSERT_NE(WarningController::ins, nullptr);
    EXPECT_EQ(WarningController::OnScreen().size(), 1u);
    EXPECT_NE(engine->FindWidget("GlobalCanvas/Confirm"), nullptr);
}

TEST_F(MessagesTest, WithoutTheServiceAMessageIsDroppedQuietly) {
    // Destroys the engine and the kit with it. The static pointer has to be cleared then, or the
    // calls below would follow a dangling one.
    engine.reset();
    EXPECT_EQ(WarningController::ins, nullptr);
    WarningController::Warn("没有服务");
    EXPECT_TRUE(WarningController::OnScreen().empty());
}

}  // namespace
}  // namespace lifesim::test
