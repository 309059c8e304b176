// Character creation: the point rows' costs, colours and button rules both ways, the gender
// toggles re-dressing the shown model, the turntable, the difficulty choice, the confirmation in
// its order with nothing written before it, and the `create` command.
#include <cmath>
#include <filesystem>
#include <set>

#include "clothing/PlayerCloth.h"
#include "clothing/PlayerClothSO.h"
#include "core/GameTime.h"
#include "core/Property.h"
#include "core/PropertyController.h"
#include "engine/Scenes.h"
#include "engine/Ui.h"
#include "items/GamePropsBase.h"
#include "items/GamePropsData.h"
#include "scenes/TheScene.h"
#include "start/ChooseGenderCanvas.h"
#include "start/InitialCharacter.h"
#include "start/InitialCharacterData.h"
#include "start/InitialCharacterDiff.h"
#include "support/GameTestSupport.h"
#include "world/PlayerAvatar.h"

namespace {

using lifesim::ChooseGenderCanvas;
using lifesim::CreationSo;
using lifesim::InitialPropertySetting;
using lifesim::PlayerCloth;
using lifesim::PlayerGender;

// The creation screen open in a fresh slot's game, with `points` to spend.
class CreationTest : public gametest::GameFixture {
protected:
    CreationTest() : GameFixture("130000000000000001") {}

    void SetUp() override {
        // `Open` writes its points into the shared values, so they are kept before anything else
        // runs and put back after the game is gone.
        saved_ = CreationSo::Global();
        GameFixture::SetUp();
    }
    void TearDown() override {
        GameFixture::TearDown();
        CreationSo::Global() = saved_;
    }

    ChooseGenderCanvas& Open(int points = 60) {
        // Set before the scene loads, because the screen takes its pool from here when it is
        // built.
        CreationSo::Global().propertyInitialPoint = points;
        EXPECT_TRUE(engine_->scenes().Load(ChooseGenderCanvas::SceneName));
        // The rows are not there at once after the load; these frames let them be built, and the
        // check below confirms it.
        Frames(3);
        EXPECT_NE(ChooseGenderCanvas::ins, nullptr);
        EXPECT_TRUE(ChooseGenderCanvas::ins->RowsReady());
        return *ChooseGenderCanvas::ins;
    }
    InitialPropertySetting& Row(const char* field) {
        // The row belongs to the open screen, so the reference must not be used after another
        // scene was loaded.
        InitialPropertySetting* r = ChooseGenderCanvas::ins->Row(field);
        EXPECT_NE(r, nullptr) << field;
        return *r;
    }
    std::string RowId(const char* field, const char* part) {
        return std::string(lifesim::CreationIds::Rows) + "/" + field + "/" + part;
    }
    int Final(const char* field) {
        // Reads the game's real property, not the row's preview, which is how the tests show that
        // nothing is applied before the confirmation.
        return lifesim::PropertyController::GetPropertyByField(field)->finalValue;
    }
    bool SlotWritten() const {
        // The error code keeps a missing directory from throwing. A directory that is missing or
        // empty both count as not written.
        std::error_code ec;
        auto dir = SlotFile("").parent_path();
        return std::filesystem::exists(dir, ec) && !std::filesystem::is_empty(dir, ec);
    }
    // Runs frames until the new game's first scene is up.
    std::string RunToFirstScene() {
        // Gives up after 600 frames, ten seconds, and returns an empty name, so a start that never
        // finishes fails the caller's comparison and does not hang.
        for (int i = 0; i < 60 * 10; ++i) {
            Frames(1);
            // An idle loader alone is not enough: the scene object must exist and have started. It
            // is tested for null before it is asked.
            if (!lifesim::MySceneLoader::Busy() && lifesim::TheScene::ins &&
                lifesim::TheScene::ins->Started())
                return engine_->scenes().CurrentName();
        }
        return {};
    }

    CreationSo saved_;
};

TEST_F(CreationTest, RowsAreTheOfferedPropertiesInOrderWithCostsAndColours) {
    auto& c = Open();
    std::vector<std::string> fields;
    for (auto* r : c.allP) fields.push_back(r->p->ID());
    EXPECT_EQ(fields, (std::vector<std::string>{"MaxAction", "Cook", "Talk", "Strength", "Voice",
                                                "Music", "Game", "VideoClip", "BrainTalent",
                                                "BodyTalent", "Develop", "Charm", "immunity"}));
    const auto& so = CreationSo::Global();
    struct Case {
        const char* field;
        int cost;
        std::string color;
        const char* name;
    };
    // One row for each cost that occurs, plus the row where lower is better. The colour goes by
    // the cost, and the number in brackets is the property's present value, while `valueT` starts
    // at 0.
    for (const Case& k :
         {Case{"BrainTalent", 5, so.Color_5, "脑力天赋(10)"},
          Case{"MaxAction", 3, so.Color_3, "体力上限(100)"}, Case{"Cook", 1, so.Color_1, "厨艺(0)"},
          Case{"immunity", 1, so.Color_1, "免疫力低(30)"}}) {
        SCOPED_TRACE(k.field);
        auto& r = Row(k.field);
        EXPECT_EQ(r.Cost(), k.cost);
        EXPECT_EQ(r.NeedPointBG->Color(), k.color);
        EXPECT_EQ(r.nameT->Text(), k.name);
        EXPECT_EQ(r.valueT->Text(), "0");
        EXPECT_EQ(r.IntroT->Text(), r.p->Record().intro);
    }
    EXPECT_EQ(c.propertyPoint, 60);
    EXPECT_EQ(c.restPointP->Text(), "剩余点数：60");
}

TEST_F(CreationTest, TheScreenHoldsTheClockTheViewAndTheAvatarUntilItIsLeft) {
    // Read before the screen opens, since the clock must stand still for as long as it is shown.
    const int minute = lifesim::GameTime::AllMinute;
    auto& c = Open();
    auto* avatar = lifesim::PlayerMove::PlayerIns;
    ASSERT_NE(avatar, nullptr);
    auto* follow = avatar->gameObject().GetComponent<lifesim::FollowCamera>();
    ASSERT_NE(follow, nullptr);
    Frames(180);
    EXPECT_EQ(lifesim::GameTime::AllMinute, minute);  // three seconds, no game minute
    EXPECT_FALSE(follow->Enabled());
    // The avatar is hidden by a scale of 0 and not removed, so its camera component can still be
    // asked.
    EXPECT_EQ(avatar->gameObject().LocalScale().x, 0.0f);
    EXPECT_EQ(engine_->Camera().pos, c.cameraPos);
    EXPECT_EQ(engine_->Camera().look, c.cameraLook);

    // Loading another scene is the only thing done to leave: the screen has to give back the
    // clock, the camera and the avatar by itself. `c` must not be used from here on.
    ASSERT_TRUE(engine_->scenes().Load("Home_Small"));
    Frames(2);
    EXPECT_TRUE(follow->Enabled());
    Frames(120);
    EXPECT_GT(lifesim::GameTime::AllMinute, minute);
}

TEST_F(CreationTest, TenPointsBuyThreeStepsOfCostThreeAndTheFourthAddIsDisabled) {
    auto& c = Open(10);
    auto& r = Row("MaxAction");
    EXPECT_FALSE(r.minusBtn->Interactable());  // nothing to take back yet
    // The pool goes 10, 7, 4, 1; the next step would need 3.
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_TRUE(r.addBtn->Interactable());
        Click(RowId("MaxAction", "Steps/Add"));
    }
    EXPECT_EQ(c.propertyPoint, 1);
    EXPECT_EQ(c.restPointP->Text(), "剩余点数：1");
    EXPECT_EQ(r.clickVal, 3);
    // `value` is the points spent, 3 steps at 3 each. The property itself rises by 1 a step, from
    // 100 to 103.
    EXPECT_EQ(r.value, 9);
    EXPECT_EQ(r.GetCurrentVal(), 103);
    EXPECT_EQ(r.nameT->Text(), "体力上限(103)");
    EXPECT_FALSE(r.addBtn->Interactable());
    EXPECT_TRUE(r.minusBtn->Interactable());
    // Every row's buttons follow the pool: cost 1 still fits, cost 5 no longer does.
    EXPECT_TRUE(Row("Cook").addBtn->Interactable());
    EXPECT_FALSE(Row("BrainTalent").addBtn->Interactable());

    // A fourth tap, and a direct call past the disabled button, change nothing.
    Click(RowId("MaxAction", "Steps/Add"));
    // The method checks the pool itself; a disabled button is not its only guard.
    r.AddP();
    EXPECT_EQ(c.propertyPoint, 1);
    EXPECT_EQ(r.clickVal, 3);

    Click(RowId("MaxAction", "Steps/Minus"));
    // The step is refunded at its full cost, 1 + 3 = 4, which is enough for another one and
    // enables the add button again.
    EXPECT_EQ(c.propertyPoint, 4);
    EXPECT_EQ(r.clickVal, 2);
    EXPECT_EQ(r.value, 6);
    EXPECT_TRUE(r.addBtn->Interactable());
}

// For such a row the two buttons change roles: minus spends points and add gives them back. Add is
// therefore disabled at the initial value, where nothing was spent yet.
TEST_F(CreationTest, ALowerIsBetterRowOnlyGoesDownAndBackWhilePointsLast) {
    auto& c = Open(40);
    auto& r = Row("immunity");
    // At its initial value it cannot be raised; lowering costs points.
    EXPECT_FALSE(r.addBtn->Interactable());
    EXPECT_TRUE(r.minusBtn->Interactable());
    r.AddP();
    EXPECT_EQ(r.GetCurrentVal(), 30);
    EXPECT_EQ(c.propertyPoint, 40);

    for (int i = 0; i < 5; ++i) Click(RowId("immunity", "Steps/Minus"));
    EXPECT_EQ(r.GetCurrentVal(), 25);
    EXPECT_EQ(r.clickVal, 5);
    // The spent points stay positive although the property goes down: 30 to 25 costs 5, and the
    // pool falls from 40 to 35.
    EXPECT_EQ(r.value, 5);
    EXPECT_EQ(c.propertyPoint, 35);
    EXPECT_EQ(r.nameT->Text(), "免疫力低(25)");
    EXPECT_TRUE(r.addBtn->Interactable());

    // Raising it again refunds a step.
    Click(RowId("immunity", "Steps/Add"));
    EXPECT_EQ(r.GetCurrentVal(), 26);
    EXPECT_EQ(r.clickVal, 4);
    EXPECT_EQ(r.value, 4);
    EXPECT_EQ(c.propertyPoint, 36);

    // Down to its minimum: the minus button stops there though points remain.
    for (int i = 0; i < 26; ++i) r.MinusP();
    EXPECT_EQ(r.GetCurrentVal(), 0);
    // 26 steps down from 26 take the pool from 36 to 10, so it is the property's minimum that
    // stops the row and not a lack of points.
    EXPECT_EQ(c.propertyPoint, 10);
    EXPECT_FALSE(r.minusBtn->Interactable());
    r.MinusP();
    EXPECT_EQ(r.GetCurrentVal(), 0);
    EXPECT_EQ(c.propertyPoint, 10);
}

TEST_F(CreationTest, ALowerIsBetterRowCannotBeLoweredWithoutPoints) {
    auto& c = Open(3);
    auto& brain = Row("BrainTalent");
    auto& imm = Row("immunity");
    EXPECT_FALSE(brain.addBtn->Interactable());  // 5 > 3
    // Called directly, past the button. Three steps at 1 use up the pool, and a fourth call must
    // leave 27 as it is.
    for (int i = 0; i < 3; ++i) imm.MinusP();
    EXPECT_EQ(c.propertyPoint, 0);
    EXPECT_FALSE(imm.minusBtn->Interactable());
    EXPECT_TRUE(imm.addBtn->Interactable());
    imm.MinusP();
    EXPECT_EQ(imm.GetCurrentVal(), 27);
    // The pool never leaves 0..given.
    EXPECT_FALSE(c.SetPointP(-1));
    // 4 would be within reach of the pool of another test, but only 3 were given here.
    EXPECT_FALSE(c.SetPointP(4));
    EXPECT_EQ(c.propertyPoint, 0);
}

TEST_F(CreationTest, AGenderChangeReDressesTheModelAndReplacesItsMaterials) {
    auto& c = Open();
    ASSERT_NE(c.player, nullptr);
    const auto* so = PlayerCloth::Catalogue();
    ASSERT_NE(so, nullptr);
    // The boy is shown at first.
    ASSERT_TRUE(PlayerCloth::clothSave.has_value());
    // The choice is kept in `clothSave` as soon as it is shown, before any confirmation.
    EXPECT_EQ(PlayerCloth::clothSave->gender, PlayerGender::boy);
    EXPECT_TRUE(c.boyToggle->IsOn());
    EXPECT_TRUE(c.player->BoyModel->ActiveSelf());
    EXPECT_EQ(c.player->Boy->Main_HairPos->Shapes().size(),
              so->Boy_initial.HairGo->go.shapes.size());

    Click(std::string(lifesim::CreationIds::Girl));
    EXPECT_TRUE(c.girlToggle->IsOn());
    EXPECT_FALSE(c.boyToggle->IsOn());
    EXPECT_EQ(PlayerCloth::clothSave->gender, PlayerGender::girl);
    // The save holds positions in the catalogue's lists, not the materials. Skin is looked up
    // among the skin materials, eyes among the cloth materials, and the two must not be mixed.
    EXPECT_EQ(PlayerCloth::clothSave->SkinMatID,
              lifesim::PlayerClothSO::FindMatID(so->AllSkinMats, so->Girl_initial.mat_Skin));
    EXPECT_EQ(PlayerCloth::clothSave->EyeMatID,
              lifesim::PlayerClothSO::FindMatID(so->AllClothMats, so->Girl_initial.mat_Eye));
    EXPECT_TRUE(c.player->GirlModel->ActiveSelf());
    EXPECT_FALSE(c.player->BoyModel->ActiveSelf());
    EXPECT_EQ(c.player->Girl->Main_HairPos->Shapes().size(),
              so->Girl_initial.HairGo->go.shapes.size());
    EXPECT_EQ(c.player->Girl->bodyMats[0], so->Girl_initial.mat_Skin);

    Click(std::string(lifesim::CreationIds::Boy));
    // Going back has to replace the ids again, or the boy would be saved with the girl's skin.
    EXPECT_EQ(PlayerCloth::clothSave->gender, PlayerGender::boy);
    EXPECT_EQ(PlayerCloth::clothSave->SkinMatID,
              lifesim::PlayerClothSO::FindMatID(so->AllSkinMats, so->Boy_initial.mat_Skin));
    EXPECT_TRUE(c.player->BoyModel->ActiveSelf());
    // Choosing owns and wears nothing yet.
    EXPECT_EQ(PlayerCloth::MakeUpedHair, nullptr);
    // Still the initial 10: the charm of the outfit is added only when the creation is confirmed.
    EXPECT_EQ(Final("Charm"), 10);
}

TEST_F(CreationTest, TheModelTurnsAndSpinsOnceMoreWhenDressed) {
    auto& c = Open();
    const auto& so = CreationSo::Global();
    // Let the first dressing turn finish, then watch the idle turn.
    Frames(static_cast<int>(std::ceil(so.dressTurnSeconds * 60)) + 2);
    // `Turned()` adds up the degrees and does not wrap, so a whole extra turn can be told from
    // none.
    float before = c.Turned();
    Frames(60);
    // 60 frames are one second, so the difference is the speed in degrees per second.
    EXPECT_NEAR(c.Turned() - before, so.turnDegreesPerSecond, 0.5f);
    EXPECT_NEAR(c.model->LocalRotation().y, c.Yaw(), 0.01f);

    // Dressing adds one whole turn within its time, and plays the chosen pose.
    before = c.Turned();
    // A copy of the resting position, to compare with during the hop and after it.
    const glm::vec3 base = c.model->LocalPosition();
    Click(std::string(lifesim::CreationIds::Girl));
    EXPECT_EQ(c.model->Anim(), so.choosedSo);
    EXPECT_TRUE(c.PosePlaying());
    Frames(14);
    EXPECT_GT(c.model->LocalPosition().y, base.y + 0.05f);  // mid-hop
    Frames(45);
    // 14 + 45 frames are about a second: the idle turn of that second goes on underneath and is
    // added to the dressing turn.
    EXPECT_NEAR(c.Turned() - before, so.dressTurnDegrees + so.turnDegreesPerSecond, 0.5f);
    Frames(static_cast<int>(so.choosedSeconds * 60) + 2);
    EXPECT_FALSE(c.PosePlaying());
    // The pose ends by itself after its time and leaves no animation name set.
    EXPECT_EQ(c.model->Anim(), "");
    EXPECT_NEAR(c.model->LocalPosition().y, base.y, 1e-4f);
}

TEST_F(CreationTest, DifficultyFollowsItsTogglesAndIsEasyWhenNoneIsOn) {
    auto& c = Open();
    ASSERT_EQ(c.diffToggles.size(), 2u);
    // No difficulty is marked at first, and that state counts as 0, the same as the first toggle.
    for (auto* t : c.diffToggles) EXPECT_FALSE(t->IsOn());
    EXPECT_EQ(lifesim::creation::ChosenDiff(), 0);
    Click(std::string(lifesim::CreationIds::Diffs) + "/Diff1");
    EXPECT_TRUE(c.diffToggles[1]->IsOn());
    EXPECT_EQ(lifesim::creation::ChosenDiff(), 1);
    Click(std::string(lifesim::CreationIds::Diffs) + "/Diff0");
    // Turning one on turns the other off, so at most one is lit.
    EXPECT_FALSE(c.diffToggles[1]->IsOn());
    EXPECT_EQ(lifesim::creation::ChosenDiff(), 0);
    // The one on stays on: what is shown is always what was chosen.
    Click(std::string(lifesim::CreationIds::Diffs) + "/Diff0");
    EXPECT_TRUE(c.diffToggles[0]->IsOn());
    EXPECT_EQ(lifesim::creation::ChosenDiff(), 0);
}

TEST_F(CreationTest, ConfirmDressesThenAppliesThePointsAndWritesNothingBefore) {
    auto& c = Open();
    Click(std::string(lifesim::CreationIds::Girl));
    for (int i = 0; i < 5; ++i) Click(RowId("Strength", "Steps/Add"));
    for (int i = 0; i < 3; ++i) Click(RowId("immunity", "Steps/Minus"));
    Click(RowId("Charm", "Steps/Add"));
    Click(RowId("BodyTalent", "Steps/Add"));
    // Five steps of strength at 1, three of immunity at 1, one of charm at 3 and one of body
    // talent at 5 leave 44.
    EXPECT_EQ(c.propertyPoint, 60 - 5 - 3 - 3 - 5);
    // Nothing moves before the confirmation, and the page going to the background writes
    // nothing of a character still being made.
    EXPECT_EQ(Final("Strength"), 10);
    EXPECT_EQ(Final("Charm"), 10);
    // A save asked for during the creation reports success but writes nothing; the slot check
    // below covers both this call and the pause after it.
    EXPECT_TRUE(game_->SaveGame());
    engine_->AppPaused().Raise();
    EXPECT_FALSE(SlotWritten());

    // The tap itself, without a frame: the screen goes with the next one.
    ASSERT_TRUE(c.confirmBtn->Click());
    EXPECT_TRUE(c.Confirmed());
    const auto* so = PlayerCloth::Catalogue();
    // The girl's outfit is owned and worn: its charm comes before the charm row's step.
    ASSERT_NE(PlayerCloth::MakeUpedHair, nullptr);
    // The worn hair must be the catalogue's own entry, which is why the pointers are compared.
    EXPECT_EQ(PlayerCloth::MakeUpedHair->data, so->Girl_initial.HairGo);
    ASSERT_NE(PlayerCloth::MakeUpedShoe, nullptr);
    EXPECT_TRUE(PlayerCloth::MakeUpedTop->GetIfMakeUp());
    // 10 at the start, 4 from the outfit and 1 from the row's step.
    EXPECT_EQ(Final("Charm"), 10 + 4 + 1);
    EXPECT_EQ(Final("Strength"), 15);
    // The row where lower is better is applied downwards: 30 - 3.
    EXPECT_EQ(Final("immunity"), 27);
    EXPECT_EQ(Final("BodyTalent"), 11);
    EXPECT_EQ(Final("Cook"), 0);  // untouched rows are skipped
    // The avatar takes the girl's body.
    ASSERT_NE(PlayerCloth::Avatar(), nullptr);
    EXPECT_TRUE(PlayerCloth::Avatar()->GirlModel->ActiveSelf());
    // A second confirmation does nothing.
    EXPECT_FALSE(c.Confirm());
    // Applying the five steps twice would give 20.
    EXPECT_EQ(Final("Strength"), 15);

    // From here the creation screen is gone, and `c` with it.
    EXPECT_EQ(RunToFirstScene(), "Home_Small");
    EXPECT_TRUE(SlotWritten());  // the loading scene saved the new game
    ASSERT_NE(lifesim::PlayerMove::PlayerIns, nullptr);
    EXPECT_GT(lifesim::PlayerMove::PlayerIns->gameObject().LocalScale().x, 0.0f);
    // The game remembers it all.
    SaveAndRestart();
    EXPECT_EQ(Final("Strength"), 15);
    // Still 15 after loading: the 4 from the outfit must not be added to the saved value once
    // more, which would make 19.
    EXPECT_EQ(Final("Charm"), 15);
    EXPECT_EQ(PlayerCloth::clothSave->gender, PlayerGender::girl);
}

TEST_F(CreationTest, TheFirstRunHintWaitsForTheFirstScene) {
    // The hint tells the player to walk to the furniture: there is none on the creation screen.
    const std::string hint = "BehaviourCanvas/Tips/FirstRunHint";
    auto shown = [&] {
        // Searched anew at each call, as the scene changes in between. A missing widget and an
        // inactive one both count as not shown.
        engine::Widget* w = engine_->FindWidget(hint);
        return w && w->gameObject().ActiveInHierarchy();
    };
    auto& c = Open();
    Frames(5);
    EXPECT_FALSE(shown());
    ASSERT_TRUE(c.Confirm());
    EXPECT_EQ(RunToFirstScene(), "Home_Small");
    Frames(2);
    EXPECT_TRUE(shown());
}

// The `create` command, from wherever the program stands.
class CreationConsoleTest : public gametest::ScriptFixture {
protected:
    CreationConsoleTest() : ScriptFixture("Start", 7) {}
};

TEST_F(CreationConsoleTest, CreateDrivesTheScreenAndConfirms) {
    // The numbers are steps and not points, and a minus sign presses the minus button:
    // `immunity=-2` takes 30 to 28.
    auto a = Run("create girl 1 Strength=3 immunity=-2 Charm=1\n");
    ASSERT_EQ(a.size(), 1u);
    EXPECT_EQ(a[0]["scene"], "Home_Small");
    EXPECT_EQ(a[0]["slot"], lifesim::KvsOperation::CurrentSaveKey);
    EXPECT_EQ(lifesim::PropertyController::GetPropertyByField("Strength")->finalValue, 13);
    EXPECT_EQ(lifesim::PropertyController::GetPropertyByField("immunity")->finalValue, 28);
    // 10 + 4 + 1, the same sum as through the screen, so the command also dresses the character.
    EXPECT_EQ(lifesim::PropertyController::GetPropertyByField("Charm")->finalValue, 15);
    EXPECT_EQ(PlayerCloth::clothSave->gender, PlayerGender::girl);
    EXPECT_EQ(lifesim::creation::ChosenDiff(), 1);
}

TEST_F(CreationConsoleTest, TheChosenDifficultyIsSavedAndAgesFromTheFirstDay) {
    struct Case {
        const char* line;
        int type;
        int strengthAfterADay;
    };
    // Strength 60 loses ceil(0.6) = 1 a day on hard, nothing on easy.
    for (const Case& k :
         {Case{"create boy 1 Strength=50", 1, 59}, Case{"create girl 0 Strength=50", 0, 60}}) {
        SCOPED_TRACE(k.line);
        auto a = Run(std::string(k.line) + "\n");
        ASSERT_EQ(a.size(), 1u);
        // The command picks the slot, so its name is taken from the answer to find the saved file.
        const std::string slot = a[0]["slot"];
        auto file =
            gametest::ReadJsonFile(gametest::SlotFile(root_.path, slot.c_str(), "Diffculty.kvs"));
        EXPECT_EQ(file["save"]["currenttype"], k.type);
        // Fetched after the command, so that it is the property of the game just created.
        auto* strength = lifesim::PropertyController::GetPropertyByField("Strength");
        EXPECT_EQ(strength->finalValue, 60);
        // 1440 minutes are one day, 24 × 60.
        lifesim::GameTime::TimeForTheGame->SetTime(1440);
        EXPECT_EQ(strength->finalValue, k.strengthAfterADay);
    }
}

TEST_F(CreationConsoleTest, BackToStartAndLoadPutsTheAvatarWhereItStood) {
    // The stick is released and a second passes before the position is read, so the avatar is at
    // rest. Only `create` and `scene` give an answer, which makes two.
    auto a = Run("create boy 1\njoystick 0 1\nseconds 1\njoystick 0 0\nseconds 1\nscene\n");
    ASSERT_EQ(a.size(), 2u) << engine::Json(a).dump();
    const std::string slot = a[0]["slot"];
    // Copied, because `a` is overwritten by the second script.
    const engine::Json stood = a[1]["avatar"];
    ASSERT_TRUE(stood.is_array());
    a = Run("start\nagree\nsave.load " + slot + "\nseconds 1\nscene\n");
    // `seconds` gives no answer, so the four are `start`, `agree`, `save.load` and `scene`, and
    // the loaded slot is found at index 2.
    ASSERT_EQ(a.size(), 4u) << engine::Json(a).dump();
    EXPECT_EQ(a[2]["slot"], slot);
    const engine::Json now = a[3]["avatar"];
    ASSERT_TRUE(now.is_array());
    for (int i = 0; i < 3; ++i)
        EXPECT_NEAR(now[i].get<double>(), stood[i].get<double>(), 0.05) << "axis " << i;
}

TEST_F(CreationConsoleTest, RefusedCreationsSayWhy) {
    struct Case {
        const char* line;
        const char* error;
    };
    // The last two ask for steps the buttons do not allow. Twelve steps of `BrainTalent` at 5 use
    // 60 points, so the 13th is refused; `immunity` starts at its highest allowed value, so the
    // first step up already fails.
    for (const Case& k : {
             Case{"create", "usage"},
             Case{"create cat 0", "boy or girl"},
             Case{"create boy x", "toggle's index"},
             Case{"create boy 0 Strength", "NAME=STEPS"},
             Case{"create boy 0 Strength=lots", "NAME=STEPS"},
             Case{"create boy 2", "DIFFICULTY is 0 to 1"},
             Case{"create boy 0 Money=5", "no point row \"Money\""},
             Case{"create boy 0 BrainTalent=13", "BrainTalent: the + button is disabled after 12"},
             Case{"create boy 0 immunity=1", "immunity: the + button is disabled after 0"},
         }) {
        SCOPED_TRACE(k.line);
        int status = 0;
        auto a = Run(std::string(k.line) + "\n", &status);
        EXPECT_NE(status, 0);
        ASSERT_EQ(a.size(), 1u);
        // Without an error key this gives an empty text, so the check fails and shows the answer
        // where a plain lookup could break off the test.
        EXPECT_NE(a[0].value("error", "").find(k.error), std::string::npos) << a[0].dump();
    }
}

}  // namespace
