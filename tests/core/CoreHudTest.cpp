// The character's screens: the HUD clock, the status screen with its 33 rows, caution colours,
// the info card, and the clock standing still while the status screen is open.
#include <gtest/gtest.h>

#include "CoreTestSupport.h"
#include "engine/Ui.h"

namespace {

using coretest::CoreTest;

class CoreHud : public CoreTest {
protected:
    engine::Widget& W(const std::string& id) {
        engine::Widget* w = engine_->FindWidget(id);
        if (!w) ADD_FAILURE() << "no widget " << id;
        static engine::Text none;
        return w ? *w : none;
    }
    void Click(const std::string& id) {
        engine::InputEvent e;
        e.type = engine::InputEvent::Type::Click;
        e.id = id;
        engine_->Inputs().Push(e);
        engine_->Step(0.0f);
    }
    bool Shown(const std::string& id) {
        engine::Widget* w = engine_->FindWidget(id);
        return w && w->gameObject().ActiveInHierarchy();
    }
};

TEST_F(CoreHud, ClockFollowsTheGame) {
    EXPECT_EQ(W("HudCanvas/Hud/Clock").Text(), "08:00");
    EXPECT_EQ(W("HudCanvas/Hud/Date").Text(), "1年 1月 1日 星期一");
    Clock().SetTime(65);
    EXPECT_EQ(W("HudCanvas/Hud/Clock").Text(), "09:05");
    EXPECT_EQ(W("HudCanvas/Hud/Money/Value").Text(), "500");
    lifesim::PropertyController::SetMoney(-20);
    EXPECT_EQ(W("HudCanvas/Hud/Money/Value").Text(), "480");
    // Both places always take two digits, past midnight too.
    Clock().SetTime(15 * 60 + 2);
    EXPECT_EQ(W("HudCanvas/Hud/Clock").Text(), "00:07");
}

TEST_F(CoreHud, StatusScreenListsEveryValueAndStopsTheClock) {
    EXPECT_FALSE(Shown("HudCanvas/Status"));
    Click("HudCanvas/Hud/StatusBtn");
    ASSERT_TRUE(Shown("HudCanvas/Status"));
    int rows = 0;
    for (auto& p : PC().AllProperty) {
        std::string group =
            p->Record().pType == lifesim::PropertyTypeEnum::疾病 ? "Body/Ills/" : "Body/Props/";
        std::string row = "HudCanvas/Status/" + group + p->ID();
        EXPECT_EQ(W(row + "/Name").Text(), p->Record().dataName);
        EXPECT_EQ(W(row + "/Value").Text(), std::to_string(p->finalValue));
        EXPECT_EQ(W(row + "/Icon").Icon(), p->Record().icon);
        ++rows;
    }
    EXPECT_EQ(rows, 33);

    RunSeconds(5);
    EXPECT_EQ(lifesim::GameTime::AllMinute, 480);  // a full-screen panel stops the clock

    // Caution colour follows the value while shown.
    const std::string clean = "HudCanvas/Status/Body/Props/Clean/Value";
    EXPECT_EQ(W(clean).Color(), lifesim::GlobalData::ins->normalTextColor);
    P("Clean").SetBasicValue(-60);
    EXPECT_EQ(W(clean).Text(), "20");
    EXPECT_EQ(W(clean).Color(), lifesim::GlobalData::ins->cautionTextColor);

    // A tap on a row shows its name and description.
    Click("HudCanvas/Status/Body/Ills/depression");
    ASSERT_TRUE(Shown("HudCanvas/PropertyInfo"));
    EXPECT_EQ(W("HudCanvas/PropertyInfo/Title").Text(), "抑郁");
    EXPECT_EQ(W("HudCanvas/PropertyInfo/Body").Text(), Rec("depression")->intro);
    engine_->KeyPressed().Raise("Escape");
    EXPECT_FALSE(Shown("HudCanvas/PropertyInfo"));
    EXPECT_TRUE(Shown("HudCanvas/Status"));

    Click("HudCanvas/Status/Header/Close");
    EXPECT_FALSE(Shown("HudCanvas/Status"));
    RunSeconds(2);
    EXPECT_EQ(lifesim::GameTime::AllMinute, 482);
}

}  // namespace
