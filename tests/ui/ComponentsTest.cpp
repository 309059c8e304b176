// The small interface components: single-use buttons, toggle helpers, delayed operations, panel
// motions, layout formulas, links, and the helpers for lists, events and singletons.
#include <gtest/gtest.h>

#include "engine/Physics.h"
#include "engine/Tween.h"
#include "ui/BehaviorHooks.h"
#include "ui/DelegateController.h"
#include "ui/MyToggle.h"
#include "ui/MyTool.h"
#include "ui/OneTimeClickBtn.h"
#include "ui/PanelLayout.h"
#include "ui/PanelMotion.h"
#include "ui/Singleton.h"
#include "ui/SmallComponents.h"
#include "ui/UiTestSupport.h"
#include "ui/WarningController.h"

namespace lifesim::test {
namespace {

// Adds nothing to UiTest; it only gives these tests their own suite name. Tests that need no
// scene, such as the formula and delegate ones, use plain TEST instead.
class ComponentsTest : public UiTest {};

TEST_F(ComponentsTest, AOneTimeButtonWorksOnceUntilItsPanelHides) {
    auto& panel = MakePanel("Gift");
    auto& btn = MakeButton(panel, "Take");
    int taken = 0;
    engine::Subscription s = btn.onClick.Add([&] { ++taken; });
    btn.gameObject().AddComponent<OneTimeClickBtn>();
    Click("TestCanvas/Gift/Take");
    // This second click must not reach the handler, so the count stays at 1 and the button reads
    // as not interactable.
    Click("TestCanvas/Gift/Take");
    EXPECT_EQ(taken, 1);
    EXPECT_FALSE(btn.Interactable());
    // Hiding the parent panel, not the button itself, is what re-arms the button; showing it again
    // makes the next click count.
    panel.SetActive(false);
    panel.SetActive(true);
    EXPECT_TRUE(btn.Interactable());
    Click("TestCanvas/Gift/Take");
    EXPECT_EQ(taken, 2);
}

class MyToggleTest : public UiTest {
protected:
    // The named parts are created before MyToggle is added, because Authored refers to them by
    // object name. The strings here must match the names given to CreateChild and MakeButton.
    void SetUp() override {
        UiTest::SetUp();
        panel = &MakePanel("Opts");
        auto& t = panel->CreateChild("Auto");
        toggle = &t.AddComponent<engine::Toggle>();
        on = &panel->CreateChild("OnPart");
        off = &panel->CreateChild("OffPart");
        btn = &MakeButton(*panel, "Go");
        overlay = &MakeButton(*panel, "Why");
        MyToggle::Authored a;
        a.activeGOs = {"OnPart"};
        a.inactiveGOs = {"OffPart"};
        a.btns = {"Go"};
        a.InteractWarnBtn = "Why";
        a.WarnStr = "需要先解锁";
        my = &t.AddComponent<MyToggle>(a);
    }
    // Plain pointers to objects made in SetUp, not owned here. GoogleTest builds a new fixture for
    // each test, so they never carry over from one test to the next.
    engine::GameObject* panel = nullptr;
    engine::Toggle* toggle = nullptr;
    engine::GameObject *on = nullptr, *off = nullptr;
    engine::Button *btn = nullptr, *overlay = nullptr;
    MyToggle* my = nullptr;
};

TEST_F(MyToggleTest, TheToggleSwitchesItsObjectsAndButtons) {
    toggle->SetIsOn(true);
    EXPECT_TRUE(on->ActiveSelf());
    EXPECT_FALSE(off->ActiveSelf());
    // Buttons listed in btns follow the opposite of the toggle: on blocks them, off frees them.
    EXPECT_FALSE(btn->Interactable());
    toggle->SetIsOn(false);
    EXPECT_FALSE(on->ActiveSelf());
    EXPECT_TRUE(off->ActiveSelf());
    EXPECT_TRUE(btn->Interactable());
}

TEST_F(MyToggleTest, ADisabledToggleExplainsItselfThroughItsOverlay) {
    my->SetInteractive(false);
    EXPECT_FALSE(toggle->Interactable());
    EXPECT_TRUE(overlay->gameObject().ActiveSelf());
    Click("TestCanvas/Opts/Why");
    auto shown = WarningController::OnScreen();
    // ASSERT rather than EXPECT, because shown[0] is read next and an empty list must stop the
    // test first.
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].text, "需要先解锁");
    EXPECT_EQ(shown[0].style, MessageStyle::Warn);

    my->SetInteractive(true);
    EXPECT_TRUE(toggle->Interactable());
    EXPECT_FALSE(overlay->gameObject().ActiveSelf());

    my->WarnStr.clear();
    my->ShowWarn();
    // The one message left is from the click on the overlay. No time is advanced in between, so a
    // second warning would make the count 2.
    EXPECT_EQ(WarningController::OnScreen().size(), 1u) << "an empty text shows nothing";
}

TEST_F(ComponentsTest, NormalOperationNowLaterAndAfterTheNextBehaviour) {
    auto& a = engine->Create("A");
    auto& opA = a.AddComponent<NormalOperation>();
    opA.SetActiveNow(false);
    opA.SetActiveAfter(true, 1.0f);  // runs although the object is hidden
    // 0.9 s and then 0.2 s put the checks on either side of the 1 s delay.
    Advance(0.9f);
    EXPECT_FALSE(a.ActiveSelf());
    Advance(0.2f);
    EXPECT_TRUE(a.ActiveSelf());

    auto& b = engine->Create("B");
    // The three authored cases use one trigger each: B has a 0.5 s delay, C the first flag for
    // removal at once, D the last flag for the behaviour event. A value of -1 leaves a delay off,
    // which is why D outlives the 5.6 s advanced below.
    b.AddComponent<NormalOperation>(NormalOperation::Authored{false, 0.5f, -1.0f, false});
    auto& c = engine->Create("C");
    c.AddComponent<NormalOperation>(NormalOperation::Authored{true, -1.0f, -1.0f, false});
    auto& d = engine->Create("D");
    d.AddComponent<NormalOperation>(NormalOperation::Authored{false, -1.0f, -1.0f, true});
    // A step of zero length lets pending starts and destructions take effect without moving any
    // delay forward.
    engine->Step(0.0f);
    EXPECT_EQ(engine->FindByName("C"), nullptr) << "removed as soon as it was created";
    Advance(0.6f);
    EXPECT_EQ(engine->FindByName("B"), nullptr);
    Advance(5.0f);
    EXPECT_NE(engine->FindByName("D"), nullptr) << "waits for a behaviour, not for time";
    BehaviorHooks::EventAfterBehavior().Raise();
    engine->Step(0.0f);
    EXPECT_EQ(engine->FindByName("D"), nullptr);
    // The handler has to leave the event together with D, or a later raise would call into a
    // destroyed object.
    EXPECT_EQ(BehaviorHooks::EventAfterBehavior().Count(), 0u);

    // The behaviour panel's own hook, once provided, is the one listened to.
    engine::Event<> panelHook;
    BehaviorHooks::Provide(&panelHook);
    auto& e = engine->Create("E");
    e.AddComponent<NormalOperation>().DestroyAfterBehavior();
    EXPECT_EQ(panelHook.Count(), 1u);
    panelHook.Raise();
    engine->Step(0.0f);
    // panelHook is a local variable, so the hook is reset before it goes out of scope. The checks
    // above are EXPECTs, which do not return early, so this line is reached even when one fails.
    BehaviorHooks::Provide(nullptr);
    EXPECT_EQ(engine->FindByName("E"), nullptr);
}

TEST_F(ComponentsTest, SmallSceneComponents) {
    auto& parent = engine->Create("List");
    parent.CreateChild("Row1");
    parent.CreateChild("Row2");
    parent.AddComponent<DestroyAllChildWhenDisable>();
    parent.SetActive(false);
    engine->Step(0.0f);
    EXPECT_TRUE(parent.Children().empty());

    auto& hint = engine->Create("Hint");
    // StartActive is set after the component is added and still counts, because it is applied on
    // the first step; until then the object stays visible.
    hint.AddComponent<GoActiveOnStart>().StartActive = false;
    EXPECT_TRUE(hint.ActiveSelf());
    engine->Step(0.0f);
    EXPECT_FALSE(hint.ActiveSelf());

    auto& target = engine->Create("Target");
    auto& follower = engine->Create("Follower");
    follower.SetLocalPosition({1, 2, 0});
    follower.AddComponent<TwoGoDistance>().target = &target;
    // This step fixes the offset between the two objects, so it must come before the target moves.
    // The follower stands at (1, 2, 0) from the target, and with the target at (5, 0, 5) it lands
    // on (6, 2, 5).
    engine->Step(0.0f);
    target.SetLocalPosition({5, 0, 5});
    engine->Step(0.1f);
    EXPECT_EQ(follower.WorldPosition(), glm::vec3(6, 2, 5));

    auto& fan = engine->Create("Fan");
    auto& spin = fan.AddComponent<SelfRotate>();
    spin.axis = {0, 1, 0};
    spin.speed = 90;
    engine->Step(0.0f);
    Advance(1.0f);
    // 90 degrees per second for 1 s; the tolerance allows for the time being added up in steps.
    EXPECT_NEAR(fan.LocalRotation().y, 90.0f, 0.5f);
}

TEST_F(ComponentsTest, PanelMotionsKeepTheirTiming) {
    auto& panel = MakePanel("Card");
    auto& m = panel.AddComponent<PanelMotion>();
    m.duration = 0.5f;
    m.MoveIntoScreenExtraX = 40;
    auto* w = panel.GetComponent<engine::Widget>();

    m.MoveIntoScreenLeftX();
    EXPECT_EQ(w->CurrentMotion().name, "slideInLeft");
    EXPECT_EQ(m.RestOffsetX(), 40.0f);
    m.MoveOutScreenBottomY();
    EXPECT_EQ(w->CurrentMotion().name, "slideOutBottom");

    m.ImageAlphaToZeroAndClose();
    Advance(0.6f);
    EXPECT_FALSE(panel.ActiveSelf()) << "hidden when the fade ends";

    // The finished fade above hid the panel, so it is shown again before the interrupted case.
    panel.SetActive(true);
    m.ImageAlphaToZeroAndClose();
    Advance(0.2f);
    m.ImageAlphaToOne();  // a new motion cancels the close of the old one
    // Runs well past the 0.5 s mark at which the first fade would have hidden the panel.
    Advance(1.0f);
    EXPECT_TRUE(panel.ActiveSelf());

    // The change to fadeOut falls between 1.0 s and 1.6 s, which fits a fade in of 0.5 s followed
    // by a hold of 1 s.
    m.ImageFadeInThenOut(1.0f);
    Advance(1.0f);
    EXPECT_EQ(w->CurrentMotion().name, "fadeIn");
    Advance(0.6f);
    EXPECT_EQ(w->CurrentMotion().name, "fadeOut");

    m.motion = "slideInRight";
    m.PlayBackward();
    EXPECT_EQ(w->CurrentMotion().name, "slideOutRight");
    m.ShakePosition();
    EXPECT_EQ(w->CurrentMotion().name, "shake");
    // The shake takes its length from shakeFormet, not from the panel's general duration.
    EXPECT_EQ(w->CurrentMotion().duration, m.shakeFormet.duration);
}

TEST(MotionNamesTest, ReverseSwapsInAndOut) {
    struct Case {
        const char* forward;
        const char* backward;
    };
    // In and Out trade places in either direction, while names with neither, such as shake and
    // blink, come back unchanged.
    const Case cases[] = {{"slideInLeft", "slideOutLeft"},
                          {"slideOutTop", "slideInTop"},
                          {"fadeIn", "fadeOut"},
                          {"scaleOut", "scaleIn"},
                          {"shake", "shake"},
                          {"blink", "blink"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.forward);
        EXPECT_EQ(ReverseMotion(c.forward), c.backward);
        EXPECT_TRUE(IsKnownMotion(ReverseMotion(c.forward)));
    }
}

TEST(LayoutFormulasTest, CellsFillTheViewAndGridsGrowByLines) {
    // (600 − 10 × 3 − 20 − 30) / 4
    EXPECT_FLOAT_EQ(MyScrollView::FitCell(600, 10, 20, 30, 4), 130.0f);
    // Zero columns would otherwise divide by zero; as one column there are no gaps, so the cell
    // takes the full 300.
    EXPECT_FLOAT_EQ(MyScrollView::FitCell(300, 10, 0, 0, 0), 300.0f) << "no columns counts as one";
    struct Case {
        int n, perLine;
        float expected;
    };
    // (cell 80 + spacing 10) × (n / perLine + 1) + top 5: a full line still adds one more.
    const Case cases[] = {{0, 3, 95}, {2, 3, 95}, {3, 3, 185}, {7, 3, 275}, {4, 0, 455}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.n) + "/" + std::to_string(c.perLine));
        EXPECT_FLOAT_EQ(GridSizeOnStart::Extent(c.n, 80, 10, c.perLine, 5), c.expected);
    }
}

TEST_F(ComponentsTest, LayoutComponentsComputeOnStart) {
    auto& grid = MakePanel("Grid");
    for (int i = 0; i < 5; ++i) grid.CreateChild("Cell" + std::to_string(i));
    auto& size = grid.AddComponent<GridSizeOnStart>();
    size.cellSize = {50, 80};
    size.spacing = {4, 10};
    size.padding.top = 5;
    size.ColumnCount = 2;
    auto& view = grid.AddComponent<MyScrollView>();
    view.cols = 4;
    view.ifChangeCol = true;
    view.viewSize = {600, 400};
    view.spacing = {10, 10};
    view.padding = {20, 30, 0, 0};
    engine->Step(0.0f);
    EXPECT_FLOAT_EQ(size.size, 275.0f);  // (80 + 10) × (5 / 2 + 1) + 5
    // Same formula as FitCell: (600 − 10 × 3 − 20 − 30) / 4, with the first two padding values as
    // the horizontal ones.
    EXPECT_FLOAT_EQ(view.cellSize.x, 130.0f);
    EXPECT_FLOAT_EQ(view.cellSize.y, 100.0f) << "rows left alone without their flag";
    EXPECT_EQ(grid.GetComponent<engine::Widget>()->LayoutHint(), "grid 4");
    // Zero is a real count here, not a sign for "unset": it replaces the five children and gives
    // 90 × 1 + 5 = 95.
    size.count = 0;
    EXPECT_FLOAT_EQ(size.Apply(), 95.0f) << "a given count instead of the children";
}

TEST_F(ComponentsTest, LinksOpenOnlyWebAddressesAndQuitClosesTheGame) {
    std::vector<std::string> opened;
    engine::Subscription s =
        MyButton::UrlRequests().Add([&](const std::string& u) { opened.push_back(u); });
    EXPECT_TRUE(MyButton::OpenURL("https://example.com/a?b=1"));
    // The scheme is matched without regard to case, and the address is passed on exactly as
    // written.
    EXPECT_TRUE(MyButton::OpenURL("HTTP://example.com"));
    // Refused are other schemes, an address with nothing after the scheme, one containing a space,
    // and the empty string. Each refusal logs exactly one error and raises no request.
    for (const char* bad :
         {"file:///etc/passwd", "javascript:alert(1)", "https://", "http://a b", "ftp://x", ""}) {
        SCOPED_TRACE(bad);
        EXPECT_FALSE(MyButton::OpenURL(bad));
        EXPECT_EQ(TakeErrors().size(), 1u);
    }
    EXPECT_EQ(opened,
              (std::vector<std::string>{"https://example.com/a?b=1", "HTTP://example.com"}));

    bool quitting = false;
    engine::Subscription q = engine->AppQuitting().Add([&] { quitting = true; });
    MyButton::QuitGame();
    EXPECT_TRUE(quitting) << "the quit notification lets the game save";
    EXPECT_TRUE(engine->QuitRequested());
}

TEST_F(ComponentsTest, MyToolHelpers) {
    auto& a = engine->Create("A");
    std::vector<ObjRef> refs{&a, nullptr, &engine->Create("B")};
    // Covers both kinds of dead entry: a reference that was null from the start and one whose
    // object was destroyed later. The step completes the destruction before the list is filtered.
    refs[2].Get()->Destroy();
    engine->Step(0.0f);
    auto kept = MyTool::RemoveListNull(refs);
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_EQ(kept[0].Get(), &a);

    // The first argument is a layer index, not a mask: layer 3 is tested against bit 3.
    EXPECT_TRUE(MyTool::CheckLayerMask(3, 1u << 3));
    EXPECT_FALSE(MyTool::CheckLayerMask(3, ~(1u << 3)));

    // With no colliders the result is the zero vector, not the query point.
    EXPECT_EQ(MyTool::GetColsClosestPos({}, {1, 2, 3}), glm::vec3(0.0f));
    auto& near = engine->Create("Near");
    near.SetLocalPosition({3, 0, 0});
    auto& far = engine->Create("Far");
    far.SetLocalPosition({10, 0, 0});
    auto& c1 = far.AddComponent<engine::Collider>();
    auto& c2 = near.AddComponent<engine::Collider>();  // a 1 m box around x = 3
    // The farther collider comes first and a null sits between, so the search has to skip nulls
    // and compare distances. The near box spans 2.5 to 3.5 on x, and its face toward the origin is
    // at 2.5.
    glm::vec3 p = MyTool::GetColsClosestPos({&c1, nullptr, &c2}, {0, 0, 0});
    EXPECT_NEAR(p.x, 2.5f, 1e-4f);
}

TEST(DelegateControllerTest, AllHandlersGoAndNullStaysNull) {
    engine::Event<int> one;
    engine::Event<int, float, std::string, bool> four;
    int calls = 0;
    one.AddForever([&](int) { ++calls; });
    one.AddForever([&](int) { ++calls; });
    four.AddForever([&](int, float, std::string, bool) { ++calls; });
    EXPECT_EQ(DelegateController::DeleteAllMethodForDelegate1(&one), &one);
    EXPECT_EQ(DelegateController::DeleteAllMethodForDelegate4(&four), &four);
    one.Raise(1);
    four.Raise(1, 2.0f, "x", true);
    EXPECT_EQ(calls, 0);
    // A typed null pointer, since a bare nullptr would not tell the compiler the event's argument
    // types.
    engine::Event<int, int>* none = nullptr;
    EXPECT_EQ(DelegateController::DeleteAllMethodForDelegate2(none), nullptr);
}

class Jukebox : public engine::Component {};

TEST_F(ComponentsTest, SingletonFindsOrCreatesTheOneInstance) {
    Jukebox& first = Singleton<Jukebox>::Instance();
    EXPECT_EQ(first.gameObject().Name(), "Singleton of Jukebox");
    EXPECT_EQ(&Singleton<Jukebox>::Instance(), &first);
    // Once the created instance is gone, Instance must not return the old reference. It finds the
    // new component by type, so the object's name, Radio, plays no part.
    first.gameObject().Destroy();
    engine->Step(0.0f);
    auto& placed = engine->Create("Radio").AddComponent<Jukebox>();
    EXPECT_EQ(&Singleton<Jukebox>::Instance(), &placed) << "one already in the scene is used";
}

}  // namespace
}  // namespace lifesim::test
