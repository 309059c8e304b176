// The confirmation dialog, confirm-first buttons and the rule that open panels freeze the avatar.
#include <gtest/gtest.h>

#include "engine/Scenes.h"
#include "ui/GlobalConfirmCanvas.h"
#include "ui/OneTimeClickBtn.h"
#include "ui/UiTestSupport.h"
#include "ui/WarningController.h"

namespace lifesim::test {
namespace {

// Drives the shared confirmation dialog with simulated taps and Escape presses, then checks what
// is visible, which layer it is drawn on and how often the stored action ran. In the dialog tests
// Open stores an action and shows the panel, and Confirm, Cancel, Escape or a scene change ends
// it; a local counter tells whether the action ran. Later tests add an avatar and watch the
// joystick flag, which goes off while a panel carrying UIStopPlayer is open. The dialog is one
// global object, so a test that opens it twice must close it in between.
constexpr std::string_view kDialog = UiKitIds::Confirm;

class ConfirmDialogTest : public UiTest {
protected:
    // Reads the global instance afresh at each call and dereferences it without a check, so call
    // it only while the kit exists.
    GlobalConfirmCanvas& Dialog() { return *GlobalConfirmCanvas::ins; }
};

TEST_F(ConfirmDialogTest, OpenShowsTheQuestionAndTheCaptions) {
    EXPECT_FALSE(Shown(kDialog)) << "hidden until asked";
    struct Case {
        std::string str, content, shownContent, cancel, confirm;
    };
    // An empty content falls back to the default question, and str is appended to both captions:
    // "取消" + "购买" gives "取消购买". With an empty str the bare captions remain.
    const Case cases[] = {
        {"购买", "", "确认执行操作", "取消购买", "确认购买"},
        {"", "确定要退租吗？", "确定要退租吗？", "取消", "确认"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shownContent);
        Dialog().Open([] {}, c.str, c.content);
        EXPECT_TRUE(Shown(kDialog));
        EXPECT_EQ(W(UiKitIds::ConfirmContent).Text(), c.shownContent);
        EXPECT_EQ(W(UiKitIds::CancelBtn).Text(), c.cancel);
        EXPECT_EQ(W(UiKitIds::ConfirmBtn).Text(), c.confirm);
        // Hides the dialog again so that the next case's Shown check proves its own Open, not the
        // one before.
        Dialog().Close();
    }
}

TEST_F(ConfirmDialogTest, ConfirmRunsTheActionOnceAndClosingRunsNothing) {
    int runs = 0;
    // The action captures runs by reference, so the counter has to outlive whatever the dialog
    // still stores.
    Dialog().Open([&] { ++runs; }, "购买", "买下这张床？");
    Click(UiKitIds::ConfirmBtn);
    EXPECT_EQ(runs, 1);
    EXPECT_FALSE(Shown(kDialog));
    Click(UiKitIds::ConfirmBtn);  // hidden now: the tap is ignored
    Dialog().Confirm();           // nothing is stored any more
    EXPECT_EQ(runs, 1);

    // The count carries on from 1, so a cancelled action that ran after all would show up as 2.
    Dialog().Open([&] { ++runs; }, "", "");
    Click(UiKitIds::CancelBtn);
    EXPECT_FALSE(Shown(kDialog));
    // Calling Confirm directly bypasses the hidden button. This shows that Cancel dropped the
    // stored action and did not merely hide the way to reach it.
    Dialog().Confirm();
    EXPECT_EQ(runs, 1) << "a cancelled action never runs";
    Dialog().Confirm();  // with nothing stored, confirming is harmless
}

TEST_F(ConfirmDialogTest, AnActionMayAskAgain) {
    int second = 0;
    // The outer action calls Open while the dialog is still handling Confirm. Closing after the
    // first question must therefore not wipe the action and text stored by the nested Open, or the
    // second tap would leave second at 0.
    Dialog().Open([&] { Dialog().Open([&] { ++second; }, "", "真的吗？"); }, "", "第一次");
    Click(UiKitIds::ConfirmBtn);
    EXPECT_TRUE(Shown(kDialog));
    EXPECT_EQ(W(UiKitIds::ConfirmContent).Text(), "真的吗？");
    Click(UiKitIds::ConfirmBtn);
    EXPECT_EQ(second, 1);
    EXPECT_FALSE(Shown(kDialog));
}

TEST_F(ConfirmDialogTest, AConfirmFirstButtonAsksOnlyWhenItHasNoHandlerOfItsOwn) {
    auto& panel = MakePanel("Shop");
    auto& plain = MakeButton(panel, "Buy");
    auto& wired = MakeButton(panel, "Sell");
    int sold = 0;
    // Sell is wired before GlobalConfirmController is added below, so the component finds a
    // handler already there.
    engine::Subscription own = wired.onClick.Add([&] { ++sold; });
    int bought = 0;
    // Both buttons get the same component and settings, which leaves Sell's own handler as the one
    // difference between them.
    for (engine::Button* b : {&plain, &wired}) {
        auto& c = b->gameObject().AddComponent<GlobalConfirmController>();
        c.thisEvent = [&] { ++bought; };
        c.str = "购买";
        c.contentStr = "确定购买吗？";
    }
    // No frame has passed: a tap before the buttons' start is not lost.
    Click("TestCanvas/Shop/Sell");
    EXPECT_EQ(sold, 1);
    EXPECT_FALSE(Shown(kDialog)) << "a button with its own handler is left alone";

    Click("TestCanvas/Shop/Buy");
    EXPECT_TRUE(Shown(kDialog));
    EXPECT_EQ(W(UiKitIds::ConfirmContent).Text(), "确定购买吗？");
    EXPECT_EQ(W(UiKitIds::ConfirmBtn).Text(), "确认购买");
    // Both buttons share this counter, so 0 also proves that the tap on Sell did not run
    // thisEvent.
    EXPECT_EQ(bought, 0) << "nothing runs before the confirmation";
    Click(UiKitIds::ConfirmBtn);
    EXPECT_EQ(bought, 1);
}

TEST_F(ConfirmDialogTest, ASingleUseConfirmButtonStillAsks) {
    auto& panel = MakePanel("Shop");
    auto& buy = MakeButton(panel, "Buy");
    buy.gameObject().AddComponent<OneTimeClickBtn>();
    int bought = 0;
    buy.gameObject().AddComponent<GlobalConfirmController>().thisEvent = [&] { ++bought; };
    // A frame of zero length lets both components start without moving any timer.
    engine->Step(0.0f);
    Click("TestCanvas/Shop/Buy");
    EXPECT_TRUE(Shown(kDialog));
    // One tap has two effects here: it uses up the button and opens the question. Disabling the
    // button must not swallow the question.
    EXPECT_FALSE(buy.Interactable());
    Click(UiKitIds::ConfirmBtn);
    EXPECT_EQ(bought, 1);
}

TEST_F(ConfirmDialogTest, EscClosesTheTopPanelOnlyEachPress) {
    // A bag whose own close runs on Esc, and a plain card that Esc just hides.
    auto& bag = MakePanel("Bag");
    int bagCloses = 0;
    // A panel that sets close takes over its own hiding; without the SetActive call here the bag
    // would stay open after Escape.
    bag.AddComponent<UIStopPlayer>().close = [&] {
        ++bagCloses;
        bag.SetActive(false);
    };
    auto& card = MakePanel("Card");
    // Hidden before UIStopPlayer is added, so that the card enters the stack when it is shown
    // below and not when the component is attached.
    card.SetActive(false);
    card.AddComponent<UIStopPlayer>();
    card.SetActive(true);  // opened from the bag: on top of it
    int runs = 0;
    Dialog().Open([&] { ++runs; }, "", "");
    // The key is queued first and handled during the following frame, so each press needs its own
    // Step.
    auto press = [&] {
        engine::InputEvent e;
        e.type = engine::InputEvent::Type::Key;
        e.text = "Escape";
        engine->Inputs().Push(e);
        engine->Step(0.0f);
    };
    // From bottom to top the stack is now bag, card, dialog, and the presses take it down in
    // reverse.
    press();
    EXPECT_FALSE(Shown(kDialog));
    EXPECT_TRUE(card.ActiveSelf()) << "one press closes one panel";
    EXPECT_EQ(runs, 0) << "Esc is no confirmation";
    press();
    // The card set no close of its own, so Escape falls back to deactivating it.
    EXPECT_FALSE(card.ActiveSelf());
    EXPECT_TRUE(bag.ActiveSelf());
    press();
    EXPECT_FALSE(bag.ActiveSelf());
    EXPECT_EQ(bagCloses, 1) << "a panel closes its own way";
    press();  // nothing left: harmless
    EXPECT_EQ(bagCloses, 1);
}

TEST_F(ConfirmDialogTest, WhatOpensLastIsDrawnOnTopAndMessagesAboveEverything) {
    // Looks the layer up on every call, because opening and closing panels changes it.
    auto layer = [&](std::string_view id) { return W(id).Layer(); };
    auto& status = MakePanel("Status");
    status.SetActive(false);
    status.AddComponent<UIStopPlayer>();
    auto& info = MakePanel("Info");
    // Both panels are hidden before they get the component, so the order of opening decides the
    // layers, not the order of creation.
    info.SetActive(false);
    info.AddComponent<UIStopPlayer>();

    // The info card opens over the status screen, though it was made before nothing else.
    status.SetActive(true);
    info.SetActive(true);
    EXPECT_GT(layer("TestCanvas/Info"), layer("TestCanvas/Status"));
    Dialog().Open([] {}, "", "");
    EXPECT_GT(layer(kDialog), layer("TestCanvas/Info"));
    EXPECT_GT(layer(UiKitIds::Messages), layer(kDialog)) << "a refusal shows above the dialog";

    // Closed and opened again, the status screen comes to the top.
    Dialog().Close();
    info.SetActive(false);
    status.SetActive(false);
    // Info is now opened first and status second, the reverse of the first round, so the expected
    // order flips.
    info.SetActive(true);
    status.SetActive(true);
    EXPECT_GT(layer("TestCanvas/Status"), layer("TestCanvas/Info"));
    // A closed panel reports 0, so comparing layers means something only while both panels are
    // open.
    EXPECT_EQ(layer(kDialog), 0) << "a closed panel is out of the stack";
    EXPECT_GT(layer(UiKitIds::Messages), layer("TestCanvas/Status"));
}

TEST_F(ConfirmDialogTest, LeavingTheSceneClosesTheDialogRunningNothing) {
    TempDir content;
    content.Write("scenes/A.json", R"({"name": "A", "objects": []})");
    content.Write("scenes/B.json", R"({"name": "B", "objects": []})");
    engine->scenes().SetContentDir(content.Path().string());
    ASSERT_TRUE(engine->scenes().Load("A"));
    engine->Step(0.0f);
    int runs = 0;
    Dialog().Open([&] { ++runs; }, "出售", "卖掉这里的家具？");
    // The scene changes while the question is still open and its action still stored.
    ASSERT_TRUE(engine->scenes().Load("B"));
    engine->Step(0.0f);
    EXPECT_FALSE(Shown(kDialog));
    Click(UiKitIds::ConfirmBtn);
    // The direct call reaches past the hidden button, so runs staying 0 means the action itself
    // was discarded.
    Dialog().Confirm();
    EXPECT_EQ(runs, 0) << "the pending action never runs against the new scene";
}

TEST_F(ConfirmDialogTest, AnAuthoredButtonRunsANamedOperationOnConfirm) {
    engine::DataErrors errs;
    engine::Json ui = engine::Json::parse(R"({
        "name": "Panel", "type": "canvas", "children": [
            {"name": "Ask", "type": "button", "text": "确认一下", "components": [
                {"type": "GlobalConfirmController", "thisEvent": {"op": "info", "args": "已确认"},
                 "str": "", "contentStr": ""}
            ]}
        ]})");
    // Registered before Build, which has to resolve the "GlobalConfirmController" type named in
    // the JSON.
    RegisterUiComponents(engine->scenes().Registry());
    engine->scenes().Build(ui, engine->SceneRoot(), "test.json", "ui[0]", errs, true);
    ASSERT_TRUE(errs.Empty()) << errs.Lines().front();
    engine->Step(0.0f);
    Click("Panel/Ask");
    ASSERT_TRUE(Shown(kDialog));
    EXPECT_EQ(W(UiKitIds::ConfirmContent).Text(), "确认执行操作");
    // Still empty at this point, so the "info" operation waited for the confirmation.
    EXPECT_TRUE(WarningController::OnScreen().empty());
    Click(UiKitIds::ConfirmBtn);
    auto shown = WarningController::OnScreen();
    // Ends the test on a wrong size, since the lines below index the first entry.
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].style, MessageStyle::Info);
    EXPECT_EQ(shown[0].text, "已确认");
}

class StopPlayerTest : public UiTest {
protected:
    // The base SetUp has to come first, because the engine is used right after it.
    void SetUp() override {
        UiTest::SetUp();
        avatar = &engine->Create("Avatar");
        engine->SetAvatar(avatar);
    }
    bool JoystickOn() { return engine->InputNow().joystickEnabled; }
    // Points to an object created through the engine. The last test destroys it and must not use
    // the pointer afterwards.
    engine::GameObject* avatar = nullptr;
};

TEST_F(StopPlayerTest, NestedPanelsKeepTheAvatarFrozenUntilTheLastCloses) {
    auto& bag = MakePanel("Bag");
    auto& shop = MakePanel("Shop");
    bag.SetActive(false);
    shop.SetActive(false);
    bag.AddComponent<UIStopPlayer>();
    shop.AddComponent<UIStopPlayer>();
    // Taken while both panels are hidden, so the checks below measure the difference and do not
    // assume a count of zero.
    int base = UIStopPlayer::stopCount;
    ASSERT_TRUE(JoystickOn());

    bag.SetActive(true);
    EXPECT_FALSE(JoystickOn());
    shop.SetActive(true);
    EXPECT_EQ(UIStopPlayer::stopCount, base + 2);
    EXPECT_EQ(UIStopPlayer::TopPanel(), &shop);
    // The lower panel closes first. The count falls from base + 2 to base + 1, yet shop stays on
    // top, so removal must work from the middle of the stack too.
    bag.SetActive(false);
    EXPECT_FALSE(JoystickOn()) << "one panel still open";
    EXPECT_EQ(UIStopPlayer::TopPanel(), &shop);
    shop.SetActive(false);
    EXPECT_TRUE(JoystickOn());
    EXPECT_EQ(UIStopPlayer::stopCount, base);
    EXPECT_EQ(UIStopPlayer::TopPanel(), nullptr);
}

TEST_F(StopPlayerTest, TheConfirmationDialogFreezesTooAndHidingAParentCounts) {
    auto& outer = MakePanel("Outer");
    auto& inner = outer.CreateChild("Inner");
    inner.AddComponent<engine::Panel>();
    inner.AddComponent<UIStopPlayer>();
    // The inner panel was active when the component was added, so it counts at once.
    EXPECT_FALSE(JoystickOn());
    GlobalConfirmCanvas::ins->Open([] {}, "", "");
    outer.SetActive(false);  // the inner panel is hidden with it
    EXPECT_FALSE(JoystickOn()) << "the dialog is still open";
    Click(UiKitIds::CancelBtn);
    // Had hiding the outer panel not released the inner one, a stop would remain and the joystick
    // would still be off.
    EXPECT_TRUE(JoystickOn());
}

TEST_F(StopPlayerTest, WithoutAnAvatarTheJoystickIsLeftAlone) {
    // Cleared before the object is destroyed, so the engine is not left pointing at it.
    engine->SetAvatar(nullptr);
    avatar->Destroy();
    engine->Step(0.0f);
    auto& p = MakePanel("Settings");
    p.AddComponent<UIStopPlayer>();
    EXPECT_TRUE(JoystickOn());
    // The panel is counted even though there is no avatar to freeze; counting and switching the
    // joystick are separate.
    EXPECT_GT(UIStopPlayer::stopCount, 0);
    p.SetActive(false);
    EXPECT_TRUE(JoystickOn());
}

}  // namespace
}  // namespace lifesim::test
