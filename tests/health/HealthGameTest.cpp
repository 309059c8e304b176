// Illness and the hospital in a running game: the records beside their properties, saving with
// the whole game, damaged records, the department panel, and passing out into the emergency bed.
#include <gtest/gtest.h>

#include "behaviours/Behavior.h"
#include "behaviours/BehaviourDialog.h"
#include "core/GameTime.h"
#include "core/PropertyController.h"
#include "engine/Scenes.h"
#include "health/HealthData.h"
#include "health/Hospital.h"
#include "health/IllNess.h"
#include "scenes/TheScene.h"
#include "support/GameTestSupport.h"

namespace {

using lifesim::GameTime;
using lifesim::HospitalSectionCanvas;
using lifesim::IllLevel;
using lifesim::IllNessController;
using lifesim::PropertyController;

class HealthGame : public gametest::GameFixture {
protected:
    HealthGame() : GameFixture("133700000000001500") {}

    static lifesim::IllNess& Ill(const char* field) {
        auto* i = IllNessController::ins->Find(field);
        EXPECT_NE(i, nullptr) << field;
        return *i;
    }
    static lifesim::Property& Prop(const char* field) {
        return *PropertyController::GetPropertyByField(field);
    }
    // Runs frames until the scene `name` has started (or gives up).
    bool ArriveIn(const std::string& name) {
        for (int i = 0; i < 1200; ++i) {
            Frames(1);
            if (!lifesim::MySceneLoader::Busy() && lifesim::TheScene::ins &&
                lifesim::TheScene::ins->Started() && engine_->scenes().CurrentName() == name)
                return true;
        }
        return false;
    }
};

TEST_F(HealthGame, TheTenStartFromTheirInitialValuesInTheirOrder) {
    auto* c = IllNessController::ins;
    ASSERT_NE(c, nullptr);
    ASSERT_EQ(c->AllIll.size(), 10u);
    for (std::size_t i = 0; i < 10; ++i)
        EXPECT_EQ(c->AllIll[i]->Data().propertyId, lifesim::HealthData::kIllFields[i]);
    EXPECT_EQ(c->immunity->ill.value, 30);
    EXPECT_EQ(c->skin->ill.value, 0);
    // A record that is none of the ten falls back to skin.
    lifesim::IllDataBase stranger;
    EXPECT_EQ(c->GetIll(&stranger), c->skin);
    // Missing records went into the file at once; the whole-game save writes them out.
    ASSERT_TRUE(game_->SaveGame());
    const auto saved = ReadSlotJson("IllNess.kvs");
    EXPECT_EQ(saved["ill_immunity"]["value"], 30);
    EXPECT_EQ(saved["ill_lumbar"]["illTimerInIll"], 0);
}

TEST_F(HealthGame, RecordsFollowTheirPropertyAndWorsenItToo) {
    Prop("knee").SetBasicValue(250);
    EXPECT_EQ(Ill("knee").ill.value, 250);
    EXPECT_EQ(Ill("knee").level, IllLevel::中期);
    GameTime::TimeForTheGame->SetTime(150);
    EXPECT_EQ(Ill("knee").ill.value, 254);
    EXPECT_EQ(Ill("knee").ill.illTimerInIll, 30);
    // The worsening reaches the property once, not twice through the record's own listener.
    EXPECT_EQ(Prop("knee").finalValue, 254);
    Prop("knee").SetBasicValue(-200);
    EXPECT_EQ(Ill("knee").ill.value, 54);
    EXPECT_EQ(Ill("knee").level, IllLevel::无);
    EXPECT_EQ(Ill("knee").ill.illTimerInIll, 0);
}

TEST_F(HealthGame, ProgressIsSavedWithTheWholeGame) {
    Prop("throat").SetBasicValue(250);
    GameTime::TimeForTheGame->SetTime(150);
    ASSERT_EQ(Ill("throat").ill.value, 254);
    SaveAndRestart();
    EXPECT_EQ(Ill("throat").ill.value, 254);
    EXPECT_EQ(Ill("throat").ill.illTimerInIll, 30);
    EXPECT_TRUE(Ill("throat").Listening());
    // The gathered half hour counts toward the next worsening.
    GameTime::TimeForTheGame->SetTime(30);
    EXPECT_EQ(Ill("throat").ill.value, 256);
}

TEST_F(HealthGame, ADamagedRecordStartsAgainFromItsInitialValue) {
    ASSERT_TRUE(game_->SaveGame());
    WriteSlotFile("IllNess.kvs",
                  R"({"ill_knee":"bad","ill_immunity":{"value":400,"illTimerInIll":5},)"
                  R"("ill_skin":{"value":2000,"illTimerInIll":0},)"
                  R"("ill_memory":{"value":120}})");
    ExpectErrorLine("ill_knee");
    ExpectErrorLine("ill_skin");
    ExpectErrorLine("ill_memory");
    Restart();
    EXPECT_EQ(Ill("knee").ill.value, 0);
    EXPECT_EQ(Ill("skin").ill.value, 0);
    EXPECT_EQ(Ill("memory").ill.value, 0);
    EXPECT_EQ(Ill("immunity").ill.value, 400);
    EXPECT_EQ(Ill("immunity").level, IllLevel::重症);
    EXPECT_TRUE(Logged("starts again from its initial value"));
}

class HospitalGame : public HealthGame {
protected:
    HospitalGame() { scene_ = "Hospital"; }
};

TEST_F(HospitalGame, DoctorsOffDutyAreGreyedButListTheirHours) {
    // A new game starts on Monday at 08:00: the orthopaedist sees patients, the psychologist not.
    ASSERT_EQ(GameTime::hour, 8);
    HospitalSectionCanvas::Open(*engine_, lifesim::HospitalData::SectionType::psychology);
    Frames(1);
    auto* c = HospitalSectionCanvas::ins;
    ASSERT_NE(c, nullptr);
    ASSERT_EQ(c->rows.size(), 1u);
    EXPECT_EQ(c->nameText->Text(), "心理科");
    EXPECT_FALSE(c->rows[0]->OnDuty());
    EXPECT_FALSE(c->rows[0]->cureBtn->Interactable());
    EXPECT_EQ(c->rows[0]->infoText->Text(),
              "温医生出诊时间：\n星期一14:00~20:00\n星期三14:00~20:00\n星期五14:00~20:00\n"
              "星期六9:00~12:00");
    EXPECT_FALSE(c->Cure(0));
    EXPECT_FALSE(lifesim::Behavior::ins && lifesim::Behavior::ins->IsOpen());

    HospitalSectionCanvas::Open(*engine_, lifesim::HospitalData::SectionType::bone);
    Frames(1);
    ASSERT_EQ(c->rows.size(), 1u);
    EXPECT_EQ(c->nameText->Text(), "骨科");
    EXPECT_TRUE(c->rows[0]->OnDuty());
    EXPECT_TRUE(c->rows[0]->cureBtn->Interactable());
}

TEST_F(HospitalGame, ATreatmentLowersTheIllnessAndClosesTheDepartment) {
    Prop("Money").SetBasicValue(1000);
    Prop("knee").SetBasicValue(300);
    HospitalSectionCanvas::Open(*engine_, lifesim::HospitalData::SectionType::bone);
    Frames(1);
    auto* c = HospitalSectionCanvas::ins;
    ASSERT_TRUE(c->Cure(0));
    Frames(3);
    auto* panel = lifesim::Behavior::ins;
    ASSERT_TRUE(panel && panel->Ready());
    EXPECT_EQ(panel->data->ID, "beh_treat_ortho");
    const int money = Prop("Money").finalValue;
    ASSERT_TRUE(panel->Confirm());
    EXPECT_EQ(Prop("Money").finalValue, money - 380);
    // 300, +3 in the treatment's first hour, then −150.
    EXPECT_EQ(Ill("knee").ill.value, 153);
    Frames(30);
    EXPECT_FALSE(c->IsOpen());
}

TEST_F(HealthGame, FatigueAboveFiveHundredPassesOutOnce) {
    struct Case {
        int to;
        bool passes;
    };
    for (const Case c : {Case{500, false}, Case{501, true}}) {
        Restart();
        auto& tire = Prop("Tire");
        tire.SetBasicValue(c.to - tire.finalValue);
        EXPECT_EQ(lifesim::PassOut::Count(), c.passes ? 1 : 0) << c.to;
        EXPECT_EQ(PropertyController::ifPassOut, c.passes) << c.to;
    }
    // Rises while the pass-out is under way do nothing.
    const int money = Prop("Money").finalValue;
    Prop("Tire").SetBasicValue(400);
    EXPECT_EQ(lifesim::PassOut::Count(), 1);
    EXPECT_EQ(Prop("Money").finalValue, money);
    ASSERT_TRUE(ArriveIn("Hospital"));
    EXPECT_EQ(lifesim::PostionForEntrance::postionStrGlobal, "Bed_ER");
    EXPECT_FALSE(PropertyController::ifPassOut);
    ASSERT_NE(lifesim::BehaviourDialog::ins, nullptr);
    EXPECT_TRUE(lifesim::BehaviourDialog::ins->IsOpen());
}

TEST_F(HealthGame, PassingOutAppliesTheBehaviourAndCanHappenAgain) {
    const int money = Prop("Money").finalValue;
    const int minute = GameTime::AllMinute;
    Prop("Tire").SetBasicValue(501);
    EXPECT_EQ(GameTime::AllMinute, minute + 8 * 60);
    EXPECT_EQ(Prop("Money").finalValue, money - 300);
    EXPECT_EQ(Prop("Tire").finalValue, 251);
    // +20, and the fatigue buff's hourly rises over the eight hours.
    EXPECT_GE(Ill("immunity").ill.value, 50);
    EXPECT_EQ(Ill("immunity").ill.value, Prop("immunity").finalValue);
    ASSERT_TRUE(ArriveIn("Hospital"));
    EXPECT_FALSE(PropertyController::ifPassOut);
    Prop("Tire").SetBasicValue(300);
    EXPECT_EQ(lifesim::PassOut::Count(), 2);
    // Already in the hospital: received where the character lies.
    EXPECT_FALSE(PropertyController::ifPassOut);
}

TEST_F(HealthGame, APassOutDuringAnotherSceneChangeStillEndsInTheHospital) {
    ASSERT_TRUE(engine_->scenes().Load("Village1"));
    Frames(2);
    // A door's change is under way when the character collapses.
    ASSERT_TRUE(lifesim::ChangeScene::Go(*engine_, "Home_Small", "Transition", true));
    ASSERT_TRUE(lifesim::MySceneLoader::Busy());
    Prop("Tire").SetBasicValue(600);
    ASSERT_TRUE(PropertyController::ifPassOut);
    // The door's change lands first, and the character is taken on from there.
    ASSERT_TRUE(ArriveIn("Hospital"));
    EXPECT_EQ(lifesim::PostionForEntrance::postionStrGlobal, "Bed_ER");
    EXPECT_FALSE(PropertyController::ifPassOut);
}

}  // namespace
