// What a new player meets at home: the open panels as one stack (the status screen freezes the
// avatar, what opens last is drawn on top, Esc closes the top-most panel only), the first-run hint
// until the first action, and the labelled objects that have nothing to do yet saying so.
#include "BehaviourTestSupport.h"
#include "behaviours/FirstRunHint.h"
#include "core/PropertyInfoPanel.h"
#include "ui/GlobalConfirmCanvas.h"
#include "ui/UiKit.h"

namespace behtest {
namespace {

using namespace lifesim;

class PanelStack : public HomeTest {
protected:
    void Esc() {
        engine::InputEvent e;
        e.type = engine::InputEvent::Type::Key;
        e.text = "Escape";
        engine_->Inputs().Push(e);
        Frames(1);
    }
    void Stick(float x, float y) {
        engine::InputEvent e;
        e.type = engine::InputEvent::Type::Joystick;
        e.axis = {x, y};
        engine_->Inputs().Push(e);
        Frames(1);
    }
    glm::vec3 AvatarPos() { return engine_->FindById(engine_->AvatarId())->WorldPosition(); }
    // Walks forward for half a second and says how far the avatar went.
    float Walked() {
        glm::vec3 a = AvatarPos();
        Stick(0, 1);
        Frames(30);
        Stick(0, 0);
        return glm::length(AvatarPos() - a);
    }
    bool Shown(const std::string& id) {
        engine::Widget* w = engine_->FindWidget(id);
        return w && w->gameObject().ActiveInHierarchy();
    }
    int Layer(const std::string& id) { return engine_->FindWidget(id)->Layer(); }
};

TEST_F(PanelStack, TheStatusScreenFreezesTheAvatar) {
    ASSERT_GT(Walked(), 0.2f) << "the stick walks while nothing is open";
    Click("HudCanvas/Hud/StatusBtn");
    ASSERT_TRUE(Shown("HudCanvas/Status"));
    EXPECT_LT(Walked(), 0.001f) << "the stick and the keys must not walk behind the status screen";
    Click("HudCanvas/Status/Header/Close");
    EXPECT_GT(Walked(), 0.2f);
}

TEST_F(PanelStack, TheStatusScreensInfoCardIsOnTopAndTheFirstEscClosesIt) {
    Click("HudCanvas/Hud/StatusBtn");
    Click("HudCanvas/Status/Body/Ills/depression");
    // The status screen's rows open the card of the screen's own canvas.
    auto* info = PropertyInfoPanel::Of(engine_->FindWidget("HudCanvas/Status")->gameObject());
    ASSERT_TRUE(info && info->IsOpen());
    const std::string card = info->gameObject().Path();
    EXPECT_GT(Layer(card), Layer("HudCanvas/Status")) << "the card must be drawn above the screen";
    EXPECT_GT(Layer(std::string(UiKitIds::Messages)), Layer(card));
    Esc();
    EXPECT_FALSE(info->IsOpen());
    EXPECT_TRUE(Shown("HudCanvas/Status"));
    Esc();
    EXPECT_FALSE(Shown("HudCanvas/Status"));
}

TEST_F(PanelStack, EscClosesOnlyWhatIsShownAboveTheStatusScreen) {
    Click("HudCanvas/Hud/StatusBtn");
    int runs = 0;
    GlobalConfirmCanvas::ins->Open([&] { ++runs; }, "", "");
    Esc();
    EXPECT_FALSE(GlobalConfirmCanvas::ins->IsOpen());
    EXPECT_TRUE(Shown("HudCanvas/Status")) << "one Esc, one panel";
    EXPECT_EQ(runs, 0);
}

TEST_F(PanelStack, EscClosesTheTvsChannelMenu) {
    Near("TV");
    Tap("TV");
    ASSERT_TRUE(BehaviourDialog::ins->IsOpen());
    Esc();
    EXPECT_FALSE(BehaviourDialog::ins->IsOpen());
    EXPECT_GT(Walked(), 0.05f) << "the menu's freeze ends with it";
}

TEST_F(PanelStack, TheBehaviourPanelsRowCardClosesBeforeThePanel) {
    Near("Bed");
    Tap("Bed");
    ASSERT_TRUE(Panel().IsOpen());
    Click(Panel().PropertyContent->Find("Row0")->GetComponent<engine::Widget>()->Id());
    ASSERT_TRUE(Panel().propertyInfoPanel->IsOpen());
    EXPECT_GT(Layer(Panel().propertyInfoPanel->gameObject().Path()),
              Layer(Panel().gameObject().Path()));
    Esc();
    EXPECT_FALSE(Panel().propertyInfoPanel->IsOpen());
    EXPECT_TRUE(Panel().IsOpen());
    Esc();
    EXPECT_FALSE(Panel().IsOpen());
}

TEST_F(PanelStack, TheFirstRunHintStaysUntilTheFirstActionAndIsRememberedInTheSlot) {
    const std::string hint = "BehaviourCanvas/Tips/FirstRunHint";
    ASSERT_TRUE(Shown(hint));
    EXPECT_EQ(engine_->FindWidget(hint + "/Pill/Text")->Text(), "走到家具旁，亮起的按钮就能用");
    // Opening and cancelling is no action yet; a refused confirmation neither.
    Near("Bed");
    Tap("Bed");
    Click("BehaviourCanvas/Behavior/Buttons/Cancel");
    Frames(20);
    EXPECT_TRUE(Shown(hint));
    Near("Toilet");
    Tap("Toilet");
    SetVal("Shit", 0);
    EXPECT_FALSE(ConfirmByTap());
    EXPECT_TRUE(Shown(hint));
    Panel().Close();
    Frames(20);

    Near("Bed");
    Tap("Bed");
    ASSERT_TRUE(ConfirmByTap());
    Frames(1);
    EXPECT_FALSE(Shown(hint));
    EXPECT_EQ(
        engine::KvsStore::Load<int>(KvsOperation::KvsGameProgressFile(), FirstRunHint::DoneKey, 0),
        1);

    // The same slot played again (a fresh canvas reads the flag): no hint.
    DestroyBehaviourUi(*engine_);
    CreateBehaviourUi(*engine_);
    Frames(2);
    EXPECT_FALSE(Shown(hint));
}

TEST_F(PanelStack, LabelledObjectsTappedFromAfarSayWhy) {
    for (const char* name : {"GasRing"}) {
        SCOPED_TRACE(name);
        engine::GameObject* obj = engine_->FindByName(name);
        ASSERT_TRUE(obj);
        EXPECT_FALSE(obj->Label().empty());
        const std::size_t before = WarningController::Recent().size();
        // A tap from above, as the client sends it.
        engine::InputEvent e;
        e.type = engine::InputEvent::Type::Ray;
        e.origin = obj->WorldPosition() + glm::vec3(0, 1.6f, 0);
        e.dir = {0, -1, 0};
        engine_->Inputs().Push(e);
        Frames(1);
        auto recent = WarningController::Recent();
        ASSERT_EQ(recent.size(), before + 1) << "the tap says nothing";
        EXPECT_EQ(recent.back().style, MessageStyle::Tip);
        EXPECT_FALSE(recent.back().text.empty());
    }
}

}  // namespace
}  // namespace behtest
