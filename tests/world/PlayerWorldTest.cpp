// The avatar of a game: movement ways and their checks, the run speed from strength, the way
// buttons, vehicle-free scenes, animation triggers and actions, gravity, the orbit camera, the
// player record in the player file and the main interface.
#include <gtest/gtest.h>

#include <cmath>

#include "core/GameServices.h"
#include "core/PropertyController.h"
#include "engine/Kvs.h"
#include "engine/Physics.h"
#include "engine/Ui.h"
#include "items/GamePropsController.h"
#include "items/MyBag.h"
#include "support/GameTestSupport.h"
#include "world/BasicCanvas.h"
#include "world/PlayerAvatar.h"
#include "world/PlayerMoveWays.h"
#include "world/WorldData.h"

namespace {

using lifesim::PlayerMove;
using lifesim::PlayerMoveWays;
using lifesim::PlayerMoveWayType;
using lifesim::WorldData;

constexpr const char* kSlot = "133700000000000077";
// Compared letter for letter in two places, the last warning shown and the console's "refused"
// answer, so this constant and the game's text must change together.
constexpr const char* kEmptyVehicle =
    "载具按钮没有登录任何载具，请在背包中登录载具，如果没有载具请购买载具。";

// Fixture for the avatar tests. Input helpers push real events and run a frame, while property
// helpers change values directly, so a test can tell a reaction to input from a reaction to a
// value.
class PlayerWorld : public gametest::GameFixture {
protected:
    // scene_ is set in the constructor because gtest constructs the fixture before it calls SetUp,
    // so the base SetUp already finds the scene chosen.
    PlayerWorld() : GameFixture(kSlot) { scene_ = "Home_Small"; }

    void SetUp() override {
        GameFixture::SetUp();
        // A failed ASSERT inside the base SetUp returns only from that function. Without this
        // check the ways would be started on a game that did not come up.
        if (HasFatalFailure()) return;
        // The ways are tried as in a scene that allows vehicles: the home itself does not.
        PlayerMoveWays::OnSceneStart(true);
    }

    // Reads PlayerIns at each call instead of keeping a reference, and needs it to be set.
    PlayerMove& Avatar() { return *PlayerMove::PlayerIns; }
    // The lookup result is dereferenced directly, so the field must name an existing property.
    static lifesim::Property& P(const char* field) {
        return *lifesim::PropertyController::GetPropertyByField(field);
    }
    // Moves a property's final value to `target` by a delta, as every change is made.
    static void SetFinal(const char* field, int target) {
        lifesim::Property& p = P(field);
        // SetBasicValue takes a change and not a new value: with a final value of 10 and a target
        // of 1000 it is given 990.
        p.SetBasicValue(target - p.finalValue);
        // This ASSERT leaves only the helper when it fails; the calling test is marked failed but
        // its body goes on.
        ASSERT_EQ(p.finalValue, target) << field;
    }
    // No current way gives an empty string, so a comparison with an expected ID fails with a
    // readable message instead of dereferencing null.
    std::string WayID() {
        auto* w = PlayerMoveWays::Current();
        return w ? w->ID : "";
    }
    // Each call costs one frame, in which the pushed event is handled. Tests that count movement
    // steps must include that frame.
    void Stick(float x, float y) {
        engine::InputEvent e;
        e.type = engine::InputEvent::Type::Joystick;
        e.axis = {x, y};
        engine_->Inputs().Push(e);
        Frames(1);
    }
    // Presses a way button as the player would, through the input queue, so the button's wiring is
    // tested and not just PlayerMoveWays::Choose. It can only switch a toggle on.
    void Toggle(const std::string& id) {
        engine::InputEvent e;
        e.type = engine::InputEvent::Type::Toggle;
        e.id = id;
        e.on = true;
        engine_->Inputs().Push(e);
        Frames(1);
    }
    // Puts one skateboard in the default bag and registers it as the vehicle. Choosing 载具 is
    // refused until a vehicle is registered, so the riding tests call this first.
    void RegisterSkateboard() {
        auto* kind = lifesim::GamePropsController::FindPropData("veh_skateboard");
        ASSERT_NE(kind, nullptr);
        lifesim::GamePropsController::AddItem(kind, 1,
                                              lifesim::GamePropsController::defaultPlayerBag.get());
        // AddItem's result is not used here; the owned record is found again by comparing its data
        // pointer with the kind that was added.
        for (auto& rec : lifesim::GamePropsController::allOwnedProps)
            if (rec->data == kind) rec->LoadVehicle();
        ASSERT_EQ(PlayerMoveWays::registeredVehicleWay, "V_Skateboard");
    }
};

// Each case sets the strength while standing, pushes the stick and reads waySpeed. Strength 1000
// gives (0.5 + 1.2) × 4 = 6.8; strength 5000 would give 2.5, is held at 2 and so yields 12.8.
TEST_F(PlayerWorld, RunSpeedFollowsStrengthAndIsRecomputedAtEachStart) {
    // (min(力量 / 2000, 2) + runRate 1.2) × walk 4.0.
    struct Case {
        int strength;
        float speed;
    };
    const Case cases[] = {{10, (0.005f + 1.2f) * 4.0f},  // 4.82: "4.8 at 力量 10"
                          {1000, (0.5f + 1.2f) * 4.0f},
                          {2000, 8.8f},
                          {5000, (2.0f + 1.2f) * 4.0f}};  // capped at 2
    // Running is chosen once, before the loop, so the later speeds can only come from starting to
    // move and not from choosing the way again.
    ASSERT_TRUE(PlayerMoveWays::Choose(PlayerMoveWayType::跑步));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.strength);
        SetFinal("Strength", c.strength);
        Stick(0, 1);
        EXPECT_NEAR(Avatar().currentMoveWay->waySpeed, c.speed, 1e-4f);
        EXPECT_EQ(Avatar().lastAnimationTrigger, "run");
        // Letting go ends this run, which makes the next Stick(0, 1) a new start. Without it the
        // next case would continue the same movement and could keep the old speed.
        Stick(0, 0);
    }
    // The formula alone, without avatar or frames: 10 / 2000 + 1.2 = 1.205, times 4 is 4.82.
    EXPECT_FLOAT_EQ(lifesim::RunSpeed(10, 1.2f, 4.0f), 4.82f);
}

TEST_F(PlayerWorld, KneeAndStaminaRefusalsFallBackToWalking) {
    RegisterSkateboard();
    struct Case {
        const char* field;
        int value;
        PlayerMoveWayType way;
    };
    // Running needs knee below 300 and one step of its stamina cost; vehicles knee below 400.
    const Case cases[] = {{"knee", 300, PlayerMoveWayType::跑步},
                          {"knee", 400, PlayerMoveWayType::载具},
                          {"Action", 0, PlayerMoveWayType::跑步}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.field) + " " + std::to_string(c.value));
        // Both properties are put back to allowed values in each round, so only the field under
        // test can cause the refusal. Otherwise the knee value of 400 from the second case would
        // also refuse the run in the third.
        SetFinal("knee", 0);
        SetFinal("Action", 80);
        ASSERT_TRUE(PlayerMoveWays::Choose(PlayerMoveWayType::行走));
        SetFinal(c.field, c.value);
        const auto before = Warnings().size();
        EXPECT_FALSE(PlayerMoveWays::Choose(c.way));
        EXPECT_EQ(WayID(), "V_1");
        EXPECT_GT(Warnings().size(), before) << "the property warning is shown";
        // The button must show walking again as well, or the interface would disagree with the way
        // in use.
        EXPECT_TRUE(PlayerMoveWays::walkBtn->thisToggle->IsOn());
    }
    // Below the limits the ways are taken.
    SetFinal("knee", 299);
    // The last case left stamina at 0. One point is enough, since a single step of the running
    // cost takes 1.
    SetFinal("Action", 1);
    EXPECT_TRUE(PlayerMoveWays::Choose(PlayerMoveWayType::跑步));
    // Running out of stamina while running sends the runner walking.
    SetFinal("Action", 0);
    // No frame runs and Choose is not called after stamina drops to 0, so the switch to walking
    // happens within the property change itself.
    EXPECT_EQ(WayID(), "V_1");
}

// With nothing registered the vehicle choice is refused, and the way in use before, here running,
// stays. Both toggles are checked because the refused button must not remain lit.
TEST_F(PlayerWorld, AnEmptyVehicleButtonWarnsAndKeepsThePreviousWay) {
    ASSERT_TRUE(PlayerMoveWays::Choose(PlayerMoveWayType::跑步));
    EXPECT_FALSE(PlayerMoveWays::Choose(PlayerMoveWayType::载具));
    ASSERT_FALSE(Warnings().empty());
    EXPECT_EQ(Warnings().back(), kEmptyVehicle);
    EXPECT_EQ(WayID(), "V_Run");
    EXPECT_TRUE(PlayerMoveWays::runBtn->thisToggle->IsOn());
    EXPECT_FALSE(PlayerMoveWays::vehicleBtn->thisToggle->IsOn());
    // Through the console, with the warning as the answer.
    auto r = game_->Console().Run("way vehicle");
    ASSERT_TRUE(r.error.empty()) << r.error;
    // A refusal is a normal console answer: error stays empty, "way" holds the short name of the
    // way still in use rather than its ID, and "refused" holds the reason.
    EXPECT_EQ((*r.answer)["way"], "run");
    EXPECT_EQ((*r.answer)["refused"], kEmptyVehicle);
}

TEST_F(PlayerWorld, TheBagsVehicleRidesAndAVehicleFreeSceneSendsTheRiderWalking) {
    RegisterSkateboard();
    ASSERT_TRUE(PlayerMoveWays::Choose(PlayerMoveWayType::载具));
    EXPECT_EQ(WayID(), "V_Skateboard");
    EXPECT_FLOAT_EQ(Avatar().currentMoveWay->waySpeed, 7.0f);
    // An ASSERT, because the next line dereferences the vehicle.
    ASSERT_NE(Avatar().vihicle, nullptr);
    EXPECT_EQ(Avatar().vihicle->Parent()->Name(), "MyRightFootEnd");

    // The scene rule changes in the middle of a ride. The call itself must switch to walking, drop
    // the vehicle object and disable the button, as no frame runs before the checks.
    PlayerMoveWays::OnSceneStart(false);
    EXPECT_EQ(WayID(), "V_1");
    EXPECT_EQ(Avatar().vihicle, nullptr);
    EXPECT_FALSE(PlayerMoveWays::vehicleBtn->thisToggle->Interactable());
    // The disabled button is not the only guard: a direct call is refused too, which matters for
    // callers such as the console.
    EXPECT_FALSE(PlayerMoveWays::Choose(PlayerMoveWayType::载具));
    EXPECT_EQ(WayID(), "V_1");
    auto r = game_->Console().Run("way vehicle");
    ASSERT_TRUE(r.error.empty()) << r.error;
    EXPECT_EQ((*r.answer)["way"], "walk");
    // The skateboard is still registered here, so the reason must be the scene and not the text
    // for an empty vehicle button.
    EXPECT_EQ((*r.answer)["refused"], "vehicles are not allowed in this scene");

    PlayerMoveWays::OnSceneStart(true);
    EXPECT_TRUE(PlayerMoveWays::vehicleBtn->thisToggle->Interactable());
    // Succeeds without a second RegisterSkateboard, so the ban in the previous scene did not clear
    // the registration.
    EXPECT_TRUE(PlayerMoveWays::Choose(PlayerMoveWayType::载具));
    // The bag takes the vehicle back: the rider walks and the button is empty again.
    PlayerMoveWays::UnLoadVehicle();
    EXPECT_EQ(WayID(), "V_1");
    EXPECT_EQ(PlayerMoveWays::vehicleBtn->db, nullptr);
    EXPECT_EQ(PlayerMoveWays::vehicleBtn->thisToggle->Icon(), "help");
}

TEST_F(PlayerWorld, ReleasingTheStickMidRunStandsAtOnce) {
    ASSERT_TRUE(PlayerMoveWays::Choose(PlayerMoveWayType::跑步));
    int steps = 0;
    auto sub = PlayerMove::MoveEvent.Add([&] { ++steps; });
    Stick(0, 1);
    Frames(5);
    // One step comes from the frame inside Stick and five from Frames(5).
    EXPECT_EQ(steps, 6) << "MoveEvent after every movement step";
    EXPECT_GT(Avatar().Speed, 4.0f);
    EXPECT_EQ(engine_->FindById(engine_->AvatarId())->Anim(), "run");
    Stick(0, 0);  // one frame
    // Exact zero after a single frame: the avatar does not slow down gradually, and the animation
    // changes in that same frame.
    EXPECT_EQ(Avatar().Speed, 0.0f);
    EXPECT_FALSE(Avatar().IfStartMove);
    EXPECT_EQ(Avatar().lastAnimationTrigger, "idle");
    EXPECT_EQ(Avatar().gameObject().Anim(), "idle");
}

// SetTrigger is given the last trigger and returns the one now in force, which the caller passes
// back next time. An equal trigger updates the speed parameter without restarting the clip; an
// empty last trigger makes it fire.
TEST_F(PlayerWorld, TheSameTriggerTwiceDoesNotRestartIt) {
    const auto* walk = WorldData::ins->Anim("walk");
    lifesim::Animator anim;
    std::string last = lifesim::MyAnimator::SetTrigger(anim, 4.0f, walk, 1.0f, "");
    const int restarts = anim.restarts;
    last = lifesim::MyAnimator::SetTrigger(anim, 8.0f, walk, 1.0f, last);
    EXPECT_EQ(anim.restarts, restarts);
    EXPECT_EQ(last, "walk");
    // Its speed still follows the movement: the curve at 8 over (scale / BasicScale).
    EXPECT_FLOAT_EQ(anim.Float("walkSpeed"), walk->speedRelationCurve.Evaluate(8.0f));
    // The empty last trigger restarts the clip here, and scale 2 halves the speed parameter so
    // that a larger body steps more slowly.
    lifesim::MyAnimator::SetTrigger(anim, 4.0f, walk, 2.0f, "");
    EXPECT_FLOAT_EQ(anim.Float("walkSpeed"), walk->speedRelationCurve.Evaluate(4.0f) / 2.0f);
    EXPECT_EQ(lifesim::MyAnimator::SetTrigger(anim, "walk", "walk"), "walk");
    // The one extra restart belongs to the call with the empty last trigger. The call just above,
    // with "walk" as both last and new trigger, adds none.
    EXPECT_EQ(anim.restarts, restarts + 1);
}

TEST_F(PlayerWorld, AnActionAnimationHidesTheVehicleUntilItEnds) {
    RegisterSkateboard();
    ASSERT_TRUE(PlayerMoveWays::Choose(PlayerMoveWayType::载具));
    const auto& playAnim = lifesim::GameServices::Current().playAnim;
    ASSERT_TRUE(playAnim);
    playAnim("wave");  // clip 1.5 s
    EXPECT_EQ(Avatar().gameObject().Anim(), "wave");
    ASSERT_NE(Avatar().vihicle, nullptr);
    // The vehicle is only switched off, not destroyed, so the same object can be shown again when
    // the action ends.
    EXPECT_FALSE(Avatar().vihicle->ActiveSelf());
    // 60 * 3 / 2 is 90 steps of 1/60 s, exactly the 1.5 s of the clip. The action is held 0.1 s
    // longer, so it must still be playing.
    for (int i = 0; i < 60 * 3 / 2; ++i) engine_->Step(1.0f / 60.0f);
    EXPECT_EQ(Avatar().gameObject().Anim(), "wave") << "1.5 s + 0.1 s have not passed";
    Frames(12);
    EXPECT_EQ(Avatar().gameObject().Anim(), "rideIdle");
    EXPECT_TRUE(Avatar().vihicle->ActiveSelf());
    // An unknown name logs an error and leaves the current animation alone. The expected line is
    // announced before the call that causes it.
    ExpectErrorLine("no animation \"nope\"");
    playAnim("nope");
    EXPECT_EQ(Avatar().gameObject().Anim(), "rideIdle");
}

TEST_F(PlayerWorld, GravityIsAConstantFallAndSceneLeaveHidesTheAvatar) {
    auto* cc = Avatar().gameObject().GetComponent<engine::CharacterController>();
    ASSERT_NE(cc, nullptr);
    // Starts 4 m up, over the same x and z as the scene's spawn, so there is room to measure the
    // fall before the floor.
    Avatar().Teleport({1.75f, 4.0f, 1.9f}, 0.0f);
    std::vector<float> ys;
    // Takes the height after every 6 frames. Equal drops mean constant speed; with acceleration
    // each drop would be larger than the one before.
    for (int i = 0; i < 4; ++i) {
        Frames(6);
        ys.push_back(Avatar().gameObject().WorldPosition().y);
    }
    const float first = 4.0f - ys[0];
    EXPECT_GT(first, 0.1f);
    for (std::size_t i = 1; i < ys.size(); ++i)
        EXPECT_NEAR(ys[i - 1] - ys[i], first, 0.05f) << "the fall does not speed up";
    Frames(120);
    EXPECT_NEAR(Avatar().gameObject().WorldPosition().y, 0.0f, 0.02f);

    Avatar().SetHidden(true);
    // Hiding works by scaling to zero, so code that looks for a hidden avatar must not rely on its
    // active state.
    EXPECT_EQ(Avatar().gameObject().LocalScale(), glm::vec3(0.0f));
    EXPECT_FALSE(Avatar().GravityOn());
    // Teleport still works while hidden. The avatar is placed in mid-air to show that it stays at
    // 2.0 instead of falling.
    Avatar().Teleport({1.75f, 2.0f, 1.9f}, 0.0f);
    Frames(30);
    EXPECT_FLOAT_EQ(Avatar().gameObject().WorldPosition().y, 2.0f) << "no gravity while hidden";
    Avatar().SetHidden(false);
    EXPECT_EQ(Avatar().gameObject().LocalScale(), glm::vec3(1.0f));
    EXPECT_TRUE(Avatar().GravityOn());
}

TEST_F(PlayerWorld, InTownAWallBehindTheAvatarHoldsTheCameraInFrontOfIt) {
    auto* cam = lifesim::FollowCamera::Find(*engine_);
    ASSERT_NE(cam, nullptr);
    lifesim::CameraMove::SetVCam(1.0f);  // the far rig: the camera stands well behind
    cam->yaw = 0.0f;                     // it looks along +Z, so it stands at lower Z
    // LateUpdate is called directly to place the camera for the new rig and yaw before its state
    // is read.
    cam->LateUpdate(1.0f / 60.0f);
    const engine::CameraState open = engine_->Camera();
    const float free = glm::distance(open.pos, open.look);
    // The free distance must exceed the wall's distance clearly, or the wall would not stand
    // between the camera and the point looked at.
    ASSERT_GT(free, 3.0f);
    // A solid wall whose near face is 1.9 m behind the point looked at.
    auto& wall = engine_->Create("CameraWall");
    wall.SetLocalPosition(open.look + glm::vec3(0.0f, 0.0f, -2.0f));
    // The centre is 2.0 m back and the wall is 0.2 m thick, so its near face is at 2.0 - 0.1 = 1.9
    // m. The other two sizes keep the camera from seeing past its edges.
    wall.AddComponent<engine::Collider>().size = glm::vec3(20.0f, 20.0f, 0.2f);
    Frames(1);
    struct Case {
        bool wallsBlock;
        bool beyondWall;
    };
    // A room fades its walls and keeps the camera where it is; a town holds it in front.
    for (const Case& c : {Case{false, true}, Case{true, false}}) {
        SCOPED_TRACE(c.wallsBlock);
        cam->wallsBlock = c.wallsBlock;
        cam->LateUpdate(1.0f / 60.0f);
        const engine::CameraState now = engine_->Camera();
        // The camera stands at lower Z, so a Z below look.z - 1.9 means it is behind the wall's
        // near face.
        EXPECT_EQ(now.pos.z < now.look.z - 1.9f, c.beyondWall);
        // Even when pushed forward the camera keeps at least 1.2 m from the point looked at; the
        // small margin allows for float rounding.
        EXPECT_GE(glm::distance(now.pos, now.look), 1.2f - 1e-3f);
    }
    wall.Destroy();
    // A frame runs after Destroy so that the wall is gone before the camera is placed again at its
    // free distance.
    Frames(1);
    cam->LateUpdate(1.0f / 60.0f);
    EXPECT_NEAR(glm::distance(engine_->Camera().pos, engine_->Camera().look), free, 0.05f);
}

TEST_F(PlayerWorld, TheCameraDistanceClampsAndOnlyTheRightHalfTurns) {
    const auto& c = WorldData::ins->camera;
    auto* cam = lifesim::FollowCamera::Find(*engine_);
    ASSERT_NE(cam, nullptr);
    struct Case {
        float value;
        float midHeight, midRadius, topRadius, bomRadius;
    };
    // Values outside 0 to 1 take the shape of the nearer end: 1.7 gives the max rigs and -0.4 the
    // min rigs. 0.5 gives the mean of both.
    const Case cases[] = {
        {1.7f, c.midRig_max.height, c.midRig_max.radius, c.topRig_max.radius, c.bomRig_max.radius},
        {-0.4f, c.midRig_min.height, c.midRig_min.radius, c.topRig_min.radius, c.bomRig_min.radius},
        {0.5f, (c.midRig_min.height + c.midRig_max.height) / 2,
         (c.midRig_min.radius + c.midRig_max.radius) / 2,
         (c.topRig_min.radius + c.topRig_max.radius) / 2,
         (c.bomRig_min.radius + c.bomRig_max.radius) / 2}};
    for (const auto& k : cases) {
        SCOPED_TRACE(k.value);
        lifesim::CameraMove::SetVCam(k.value);
        // The stored value stays as given, 1.7 or -0.4; only the rig shapes are clamped. Code that
        // reads it must expect numbers outside 0 to 1.
        EXPECT_FLOAT_EQ(lifesim::CameraMove::currentVCamLerpVal, k.value);
        EXPECT_FLOAT_EQ(cam->midRig.height, k.midHeight);
        EXPECT_FLOAT_EQ(cam->midRig.radius, k.midRadius);
        EXPECT_FLOAT_EQ(cam->topRig.radius, k.topRadius);
        EXPECT_FLOAT_EQ(cam->bomRig.radius, k.bomRadius);
    }
    const float yaw = cam->yaw;
    // The first argument decides the side of the screen: 0.2 is refused and 0.8 accepted, and the
    // result tells which.
    EXPECT_FALSE(lifesim::CameraMove::Drag(0.2f, 80.0f, 0.0f));
    Frames(1);
    EXPECT_FLOAT_EQ(cam->yaw, yaw) << "a drag on the left half never turns the camera";
    EXPECT_TRUE(lifesim::CameraMove::Drag(0.8f, 80.0f, 0.0f));
    cam->LateUpdate(1.0f / 60.0f);
    EXPECT_NE(cam->yaw, yaw);
    lifesim::CameraMove::StopMove();
    const float stopped = cam->yaw;
    lifesim::CameraMove::Drag(0.8f, 80.0f, 0.0f);
    cam->LateUpdate(1.0f / 60.0f);
    EXPECT_FLOAT_EQ(cam->yaw, stopped) << "placing furniture stops the rotation";
    // Undoes StopMove. The switch belongs to the class and not to an object of this test, so
    // leaving it off could affect later tests.
    lifesim::CameraMove::StartMove();
}

TEST_F(PlayerWorld, WayTimersAreSavedUnderTheirKeysAndMissingKeysGiveZero) {
    auto* run = WorldData::ins->RunWay();
    ASSERT_NE(run, nullptr);
    // 25 s is short of the shortest period, 30 s, so no change comes due and all four timers
    // simply hold 25.
    run->PropertyChange(25.0f);  // stamina every 30 s, fatigue 60, strength 120, knee 600
    engine::KvsFile file("x/Player.kvs", engine::Json::object());
    run->Save(file);
    struct Case {
        const char* key;
        float timer;
    };
    // A key is the way's ID, an underscore and the property field. The default of -1 tells a
    // missing key from a timer saved as 0.
    for (const Case& k : {Case{"V_Run_Action", 25.0f}, Case{"V_Run_Tire", 25.0f},
                          Case{"V_Run_Strength", 25.0f}, Case{"V_Run_knee", 25.0f}})
        EXPECT_FLOAT_EQ(file.Load<float>(k.key, -1.0f), k.timer) << k.key;
    // The stamina change comes due at 30 s and its timer restarts.
    const int action = P("Action").finalValue;
    // 25 + 5 reaches the 30 s of the stamina entry, so one point is taken and that timer returns
    // to 0, while the others go on to 30.
    run->PropertyChange(5.0f);
    EXPECT_EQ(P("Action").finalValue, action - 1);
    EXPECT_FLOAT_EQ(run->allPropertyChangeForTime[0].timer, 0.0f);
    file.DeleteKey("V_Run_Tire");
    run->Load(file);
    // Load replaces the running timer: it was 0 after the stamina step and returns to the saved
    // 25.
    EXPECT_FLOAT_EQ(run->allPropertyChangeForTime[0].timer, 25.0f);
    // This timer stood at 30 before Load, so 0 shows that a missing key resets it rather than
    // leaving the old value.
    EXPECT_FLOAT_EQ(run->allPropertyChangeForTime[1].timer, 0.0f) << "missing key: 0";

    // Through the whole-game save and a restart.
    run->allPropertyChangeForTime[2].timer = 77.0f;
    SaveAndRestart();
    // The way is fetched from WorldData again after the restart instead of through the older run
    // pointer.
    EXPECT_FLOAT_EQ(WorldData::ins->RunWay()->allPropertyChangeForTime[2].timer, 77.0f);
    EXPECT_EQ(ReadSlotJson("Player.kvs")["V_Run_Strength"], 77.0f);
}

TEST_F(PlayerWorld, ANewGameStartsWithTheDefaultRecordAtTheScenesSpawn) {
    const auto& k = lifesim::PlayerController::kvs;
    EXPECT_EQ(k.PlayerPostion, glm::vec3(29.75f, 1.26f, 7.4f));
    EXPECT_EQ(k.playerMoveWayDBID, "V_1");
    // Tells these defaults apart from a loaded record that happens to hold the same values.
    EXPECT_FALSE(lifesim::PlayerController::hasRecord);
    EXPECT_EQ(WayID(), "V_1");
    // The default position is the town's; Home_Small puts the avatar at its spawn.
    glm::vec3 p = Avatar().gameObject().WorldPosition();
    EXPECT_NEAR(p.x, 1.75f, 1e-3f);
    EXPECT_NEAR(p.z, 1.9f, 1e-3f);
    // The avatar hangs under the persistent root and not under the scene, so it is not part of
    // what a scene load brings in.
    EXPECT_EQ(Avatar().gameObject().Parent(), &engine_->PersistentRoot());
    EXPECT_EQ(engine_->SceneRoot().FindDeep("Player"), nullptr) << "no avatar in the scene file";
}

TEST_F(PlayerWorld, ThePositionIsSavedOnlyWhereTheSceneKeepsIt) {
    ASSERT_TRUE(PlayerMoveWays::Choose(PlayerMoveWayType::跑步));
    Avatar().Teleport({0.5f, 0.0f, 1.0f}, 90.0f);
    Frames(1);
    // The scene does not keep it: the way is saved, the position is not.
    lifesim::GameServices::Current().saveScenePosition = [] { return false; };
    ASSERT_TRUE(game_->SaveGame());
    engine::Json rec = ReadSlotJson("Player.kvs")["PlayerController"];
    EXPECT_EQ(rec["playerMoveWayDBID"], "V_Run");
    // The avatar stands at x 0.5, yet the record still holds the default position: a save without
    // permission leaves the old one in place.
    EXPECT_EQ(rec["PlayerPostion"], engine::Json::array({29.75f, 1.26f, 7.4f}));
    ASSERT_TRUE(ReadSlotJson("Player.kvs").contains("clothSave")) << "one file, both records";

    lifesim::GameServices::Current().saveScenePosition = [] { return true; };
    ASSERT_TRUE(game_->SaveGame());
    rec = ReadSlotJson("Player.kvs")["PlayerController"];
    EXPECT_EQ(rec["scene"], "Home_Small");
    EXPECT_NEAR(rec["PlayerPostion"][0].get<float>(), 0.5f, 1e-3f);
    // A loaded game opens there at the saved place with the saved way.
    Restart();
    // The restart alone does not settle the scene for this check, so Home_Small is loaded
    // explicitly and two frames run before the avatar is read.
    ASSERT_TRUE(engine_->scenes().Load("Home_Small"));
    Frames(2);
    EXPECT_EQ(WayID(), "V_Run");
    EXPECT_NEAR(PlayerMove::PlayerIns->gameObject().WorldPosition().x, 0.5f, 1e-3f);
    EXPECT_NEAR(PlayerMove::PlayerIns->gameObject().WorldPosition().z, 1.0f, 1e-3f);
}

TEST_F(PlayerWorld, ADamagedRecordGivesItsDefaultsAndLogs) {
    // The file is valid JSON with two bad values: a text where a position belongs and a way that
    // does not exist. Each falls back on its own, to the default position and to walking.
    WriteSlotFile(
        "Player.kvs",
        R"({"PlayerController": {"PlayerPostion": "far away", "playerMoveWayDBID": "V_Jet"}})");
    // Announced before Restart, because the record is read, and the errors logged, during it.
    ExpectErrorLine("PlayerPostion");
    ExpectErrorLine("V_Jet");
    Restart();
    EXPECT_EQ(lifesim::PlayerController::kvs.PlayerPostion, glm::vec3(29.75f, 1.26f, 7.4f));
    EXPECT_EQ(WayID(), "V_1");
    EXPECT_TRUE(Logged("V_Jet"));
}

TEST_F(PlayerWorld, TheMainInterfaceOpensClosesAndSaves) {
    using lifesim::BasicCanvas;
    ASSERT_NE(BasicCanvas::Go, nullptr);
    // A missing widget and a hidden one both give false, so a check for hidden means something
    // only for an id that is shown or used elsewhere in the test.
    auto shown = [&](const char* id) {
        engine::Widget* w = engine_->FindWidget(id);
        return w && w->gameObject().ActiveInHierarchy();
    };
    BasicCanvas::Open("栖梧镇");
    EXPECT_TRUE(shown("HudCanvas/SceneName"));
    EXPECT_EQ(engine_->FindWidget("HudCanvas/SceneName")->Text(), "栖梧镇");
    EXPECT_TRUE(shown("HudCanvas/Hud/Clock"));
    BasicCanvas::Open("");
    EXPECT_FALSE(shown("HudCanvas/SceneName")) << "no title without a name";
    BasicCanvas::Close();
    EXPECT_FALSE(shown("HudCanvas/Hud/Clock"));
    EXPECT_FALSE(shown("HudCanvas/Ways/Walk"));
    BasicCanvas::Open();

    // The map button only in a city with a minimap; the map comes back on with the city.
    bool mapOn = false;
    // The callback holds mapOn by reference, so it must be cleared before this test ends;
    // otherwise a later call would write to a dead variable.
    BasicCanvas::setMiniMapOn = [&](bool on) { mapOn = on; };
    EXPECT_FALSE(shown("HudCanvas/LowerRight/Map"));
    BasicCanvas::SetMapAvailable(true);
    Click("HudCanvas/LowerRight/Map");
    EXPECT_TRUE(mapOn);
    // Leaving the city hides both button and minimap but not the player's choice: the map was on,
    // so it returns with the next city.
    BasicCanvas::SetMapAvailable(false);
    EXPECT_FALSE(mapOn);
    EXPECT_FALSE(shown("HudCanvas/LowerRight/Map"));
    BasicCanvas::SetMapAvailable(true);
    EXPECT_TRUE(mapOn) << "back in a city the minimap shows without a tap";
    BasicCanvas::setMiniMapOn = nullptr;

    // Here false hides the save button and true brings it back.
    BasicCanvas::InDecorate(false);
    EXPECT_FALSE(shown("HudCanvas/LowerRight/Save"));
    BasicCanvas::InDecorate(true);
    Click("HudCanvas/LowerRight/Save");
    ASSERT_FALSE(Warnings().empty());
    EXPECT_EQ(Warnings().back(), "手动保存成功");
    EXPECT_TRUE(std::filesystem::exists(SlotFile("Player.kvs")));

    Toggle("HudCanvas/Ways/Run");
    EXPECT_EQ(WayID(), "V_Run");
    Toggle("HudCanvas/Ways/Walk");
    EXPECT_EQ(WayID(), "V_1");
}

}  // namespace

namespace {

// Authored ways that would break the game are refused at start-up with file: path: problem.
TEST(WorldData, BrokenWaysAreRefusedAtStartUp) {
    // The real data must be loaded first, so that WorldData::ins points to a running catalogue
    // that a failed load could wrongly replace.
    gametest::EnsureRealData();
    // Only "idle" and "walk" exist here, which is why "sprint" in a case below cannot be resolved.
    const std::string anims = R"({"anims": [{"paramStr": "idle"}, {"paramStr": "walk"}]})";
    const std::string camera = R"({"topRig_min": [1, 1], "midRig_min": [1, 1], "bomRig_min": [1, 1],
        "topRig_max": [2, 2], "midRig_max": [2, 2], "bomRig_max": [2, 2]})";
    // A correct walking way joins every case, so the running ways have a valid V_1 to refer to.
    const std::string walk =
        R"({"ID": "V_1", "name": "步行", "type": "行走", "waySpeed": 4, "moveAnimation": "walk", "stopAnimation": "idle"})";
    struct Case {
        std::string way;
        std::string line;
    };
    const Case cases[] = {
        {R"({"ID": "V_Run", "name": "跑", "type": "跑步", "walkWay": "V_1", "runRate": 0.5, "moveAnimation": "walk", "stopAnimation": "idle"})",
         "data/world/ways.json: V_Run.runRate: must be at least 1"},
        {R"({"ID": "V_Run", "name": "跑", "type": "跑步", "walkWay": "V_Car", "moveAnimation": "walk", "stopAnimation": "idle"})",
         "data/world/ways.json: V_Run.walkWay: \"V_Car\" is not a walking way"},
        {R"({"ID": "V_Run", "name": "跑", "type": "跑步", "walkWay": "V_1", "moveAnimation": "sprint", "stopAnimation": "idle"})",
         "data/world/ways.json: V_Run.moveAnimation: no animation \"sprint\""},
        {R"({"ID": "V_Run", "name": "跑", "type": "跑步", "walkWay": "V_1", "moveAnimation": "walk", "stopAnimation": "idle",
             "allPropertyChangeForTime": [{"time": 0, "property": "Stamina", "PropertyValue": -1, "ifSave": true}]})",
         "V_Run.allPropertyChangeForTime[0].property: \"Stamina\" is not a property field"},
        {R"({"ID": "V_Car", "name": "车", "type": "载具", "moveAnimation": "walk", "stopAnimation": "idle",
             "veihicle": {"vName": "车", "vSpeed": 9, "model": "no_such_prefab"}})",
         "data/world/ways.json: V_Car.veihicle.model: prefab \"no_such_prefab\" is not defined"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        // A new directory for each case, so no file from the previous one is read.
        gametest::TempDir dir;
        dir.Write("world/anims.json", anims);
        dir.Write("world/camera.json", camera);
        dir.Write("world/ways.json", R"({"ways": [)" + walk + ", " + c.way + "]}");
        engine::DataErrors errors;
        const WorldData* before = WorldData::ins;
        EXPECT_FALSE(
            engine::LoadCatalogues({&lifesim::WorldCatalogue()}, dir.path.string(), errors));
        // Searches for the expected text within all the errors joined, so further messages do not
        // matter and a case may leave out the file path.
        EXPECT_NE(gametest::Joined(errors).find(c.line), std::string::npos)
            << gametest::Joined(errors);
        // The pointer must be unchanged: a refused load may not swap in a partly read catalogue.
        EXPECT_EQ(WorldData::ins, before) << "the running data stays";
    }
}

}  // namespace
