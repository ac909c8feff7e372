// Look, camera, walking cycle and pain flash, on a small player built in code.
// The walker and the input component are present but switched off, so each
// test drives their fields directly.
#include <cmath>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/world.hpp"
#include "engine/render/camera.hpp"
#include "engine/render/overlay_image.hpp"
#include "game/player/CameraControl.hpp"
#include "game/player/FPSPlayer.hpp"
#include "game/player/FPSRigidBodyWalker.hpp"
#include "game/player/Footsteps.hpp"
#include "game/player/HorizontalBob.hpp"
#include "game/player/InputControl.hpp"
#include "game/player/PainFade.hpp"
#include "game/player/SmoothMouseLook.hpp"
#include "game/player/VerticalBob.hpp"
#include "game/player/VisibleBody.hpp"
#include "game/module.hpp"
#include "game/profile/PlayerPref.hpp"
#include "game/weapons/WeaponBehavior.hpp"
#include "game/weapons/Ironsights.hpp"
#include "player_rig.hpp"
#include "support/test_world.hpp"

namespace game {
namespace {

constexpr double kFrame = 1.0 / 60;

// One NaN or infinite component fails the whole vector. The sprint test checks this before any
// distance, so a bad position is reported as such.
bool finite(mf::Vec3 v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

// gtest makes a new fixture object for each TEST_F, so each test starts from its own build(). The
// raw pointers below belong to world_ and go stale as soon as build() runs again. A test that
// rebuilds must use the reassigned members, not copies taken earlier.
class LookCameraTest : public ::testing::Test {
protected:
    LookCameraTest() { build(); }
    // PlayerPref is static and outlives the fixture. Without this reset, a zoom or slider value
    // set in one test would carry over into the next. The body runs before the members are
    // destroyed, so world_ still exists at this point.
    ~LookCameraTest() override { PlayerPref::reset_for_tests(); }

    // A fresh world with the player, the look pivot and the main camera.
    void build() {
        // The old world is destroyed first. With the assignment below alone, the new TestWorld
        // would be constructed while the old one was still alive.
        world_.reset();
        PlayerPref::reset_for_tests();
        module().register_all_types();
        world_ = std::make_unique<mf::test::TestWorld>(MF_CONTENT_DIR);
        player_ = &world_->create_object("FPS Player");
        input_ = player_->add_component<InputControl>();
        input_->set_enabled(false);
        walker_ = player_->add_component<FPSRigidBodyWalker>();
        walker_->set_enabled(false);
        walker_->grounded = true;
        vbob_ = player_->add_component<VerticalBob>();
        hbob_ = player_->add_component<HorizontalBob>();
        pivot_ = &world_->create_object("FPS Camera");
        look_ = pivot_->add_component<SmoothMouseLook>();
        // The camera is a child of the pivot, so it inherits the pivot's turn and position.
        // CameraControl sits on the child and SmoothMouseLook on the parent.
        camera_ = &world_->create_object("Main Camera", pivot_);
        camera_->add_component<mf::Camera>();
        cam_ = camera_->add_component<CameraControl>();
        cam_->playerObj = player_->handle();
    }
    // Counts whole frames and passes dt in seconds to each one. The tests on smoothed values
    // depend on both numbers, as 60 default frames are one second.
    void step(int frames = 1, double dt = kFrame) {
        for (int i = 0; i < frames; ++i) world_->step_frame(dt);
    }
    // The toggle as the input component reports a one-frame tap.
    void tap_toggle() {
        // Both fields are up for exactly one frame and dropped after it. Dropping only
        // toggleCameraDown would describe a button still held, which is what the sprint test does
        // on purpose.
        input_->toggleCameraDown = input_->toggleCameraHold = true;
        step();
        input_->toggleCameraDown = input_->toggleCameraHold = false;
    }
    // Read from the pivot's world rotation, in degrees. The camera child is left out, so what
    // CameraControl does to its own object cannot disturb the reading.
    float view_yaw() const { return mf::euler_from_quat(pivot_->transform().rotation()).y; }

    std::unique_ptr<mf::test::TestWorld> world_;
    mf::SceneObject* player_ = nullptr;
    mf::SceneObject* pivot_ = nullptr;
    mf::SceneObject* camera_ = nullptr;
    InputControl* input_ = nullptr;
    FPSRigidBodyWalker* walker_ = nullptr;
    VerticalBob* vbob_ = nullptr;
    HorizontalBob* hbob_ = nullptr;
    SmoothMouseLook* look_ = nullptr;
    CameraControl* cam_ = nullptr;
};

// ---- Look ------------------------------------------------------------------

TEST(LookSensitivity, ZoomLadderByFieldOfView) {
    struct Case {
        int fov;
        float expected;
    };
    // The rows hold both ends of the wider steps, so a threshold that is off by one shows up: 5
    // and 8 both give 0.2, while 9 already gives 0.3. From 26 on, the second argument comes back
    // unchanged.
    const Case cases[] = {{1, 0.1f},  {4, 0.1f},  {5, 0.2f},  {8, 0.2f},  {9, 0.3f},  {10, 0.3f}, {13, 0.3f},
                          {14, 0.4f}, {15, 0.5f}, {16, 0.6f}, {17, 0.7f}, {18, 0.7f}, {19, 0.8f}, {21, 0.8f},
                          {22, 0.9f}, {24, 0.9f}, {25, 1.0f}, {26, 7.5f}, {60, 7.5f}};
    // The base of 7.5 is not a value on the ladder, so a result of 7.5 can only be the base passed
    // through.
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(SmoothMouseLook::zoom_sensitivity(c.fov, 7.5f), c.expected) << "fov " << c.fov;
}

// The three steps share one sensitivityAmt, which keeps its value from frame to frame. The last
// check relies on that: still 0.3 at a field of view of 26, where reading the slider again would
// give 7.
TEST_F(LookCameraTest, SensitivityFollowsTheSliderUnzoomedAndTheLadderZoomed) {
    look_->setrotation(0);
    PlayerPref::Sensitivity = 3;
    step();
    EXPECT_FLOAT_EQ(look_->sensitivityAmt, 7.f);  // 4 + slider
    PlayerPref::IsZoom = true;
    PlayerPref::Fov = 10;
    step();
    EXPECT_FLOAT_EQ(look_->sensitivityAmt, 0.3f);
    PlayerPref::Fov = 26;  // above the ladder: unchanged
    step();
    EXPECT_FLOAT_EQ(look_->sensitivityAmt, 0.3f);
}

// setrotation() is what switches the look on. Until it is called, input is not even saved up:
// after 20 frames of it, both angles are still 0.
TEST_F(LookCameraTest, NoLookBeforeTheLevelSetsTheStartAngle) {
    input_->lookX = 5;
    input_->lookY = 3;
    step(20);
    EXPECT_FLOAT_EQ(look_->rotationX, 0.f);
    EXPECT_FLOAT_EQ(look_->rotationY, 0.f);
    EXPECT_NEAR(view_yaw(), 0.f, 1e-3f);

    // Input is cleared before the start angle is set. Otherwise the 60 frames below would add to
    // the 90 degrees and the final yaw would say nothing about setrotation().
    input_->lookX = input_->lookY = 0;
    look_->setrotation(90);
    // The view is smoothed towards its target, so it gets a second to come within 0.01 degrees.
    step(60);
    EXPECT_TRUE(look_->setangle);
    EXPECT_NEAR(view_yaw(), 90.f, 0.01f);
}

// The limit of 85 degrees applies to the pitch plus the recoil still pending, not to rotationY
// alone. With recoil 5, rotationY stops at 80 looking up and at -90 looking down, and the sum is
// 85 or -85.
TEST_F(LookCameraTest, PitchStaysWithinLimitsMinusPendingRecoil) {
    struct Case {
        float look_y;
        float recoil_y;
        float limit;  // where rotationY ends up
    };
    const Case cases[] = {{1, 0, 85}, {-1, 0, -85}, {1, 5, 80}, {-1, 5, -90}};
    for (const Case& c : cases) {
        look_->setrotation(0);
        // The cases share one world, so the pitch left at the limit by the previous case is
        // cleared here. Otherwise a case could start outside its own range.
        look_->rotationY = 0;
        look_->recoilY = c.recoil_y;
        input_->lookY = c.look_y;
        // The limits are checked on every frame and not just at the end, so an overshoot that is
        // later pulled back still fails. 60 frames are enough to run into the limit.
        for (int i = 0; i < 60; ++i) {
            step();
            ASSERT_LE(look_->rotationY, 85.f - c.recoil_y + 1e-4f);
            ASSERT_GE(look_->rotationY, -85.f - c.recoil_y - 1e-4f);
        }
        EXPECT_FLOAT_EQ(look_->rotationY, c.limit) << "look " << c.look_y << " recoil " << c.recoil_y;
        // inputY is the sum the limit applies to. For the second recoil row that is -90 + 5 = -85.
        EXPECT_FLOAT_EQ(look_->inputY, c.limit + c.recoil_y);
    }
}

// Fixes the signs of both axes. At 40 degrees for an input of 10, as in the wrap test, an input of
// 2 turns 8 degrees a frame, so five frames give a yaw of about 40.
TEST_F(LookCameraTest, PositiveInputLooksRightAndUp) {
    look_->setrotation(0);
    input_->lookX = 2;
    input_->lookY = 2;
    step(5);
    input_->lookX = input_->lookY = 0;
    // With the input back at 0, the smoothed rotation catches up with its target before the
    // direction is read.
    step(60);
    const mf::Vec3 fwd = pivot_->transform().forward();
    EXPECT_GT(fwd.x, 0.3f);
    EXPECT_GT(fwd.y, 0.3f);
    // Yaw and pitch are applied together here, and combining them in the wrong order would tilt
    // the horizon. That is why roll is checked after a diagonal look and not after a plain turn.
    EXPECT_NEAR(mf::euler_from_quat(pivot_->transform().rotation()).z, 0.f, 1e-3f) << "no roll";
}

TEST_F(LookCameraTest, YawWrapsAroundAndReportsTheTurn) {
    look_->setrotation(0);
    input_->lookX = 10;  // 40 degrees a frame at the default sensitivity
    // 30 frames of 40 degrees make 1200, so the angle passes 360 three times. On a wrapping frame,
    // subtracting the stored angles would give 40 - 360 = -320, yet horizontalDelta must still be
    // 40.
    for (int i = 0; i < 30; ++i) {
        step();
        ASSERT_GE(look_->rotationX, -360.f);
        ASSERT_LE(look_->rotationX, 360.f);
        ASSERT_NEAR(look_->horizontalDelta, 40.f, 1e-3f);
    }
}

TEST(LookClampAngle, RemainderThenClamp) {
    struct Case {
        float angle, min, max, expected;
    };
    // The remainder by 360 keeps the sign and comes before the clamp. The last row shows the
    // order: -365 becomes -5, which is inside the limits, while clamping first would give -85.
    const Case cases[] = {{370, -360, 360, 10},  {-370, -360, 360, -10}, {720, -360, 360, 0},
                          {-725, -360, 360, -5}, {45, -360, 360, 45},    {100, -85, 85, 85},
                          {-100, -85, 85, -85},  {445, -85, 85, 85},     {-365, -85, 85, -5}};
    for (const Case& c : cases) {
        EXPECT_FLOAT_EQ(SmoothMouseLook::ClampAngle(c.angle, c.min, c.max), c.expected) << c.angle;
        // CameraControl has a ClampAngle of its own, so the same rows run through both to keep
        // them in agreement.
        EXPECT_FLOAT_EQ(CameraControl::ClampAngle(c.angle, c.min, c.max), c.expected) << c.angle;
    }
}

// ---- Camera ----------------------------------------------------------------

TEST_F(LookCameraTest, ClipRatesAreZeroWhileNoCameraClipPlays) {
    look_->setrotation(0);
    step();
    // The 5 stands in for a rate left over from a clip. One frame must bring all three to exactly
    // 0, so the rates are set afresh and do not fade out or persist.
    cam_->CameraYawAmt = cam_->CameraPitchAmt = cam_->CameraRollAmt = 5;
    step();
    EXPECT_EQ(cam_->CameraYawAmt, 0.f);
    EXPECT_EQ(cam_->CameraPitchAmt, 0.f);
    EXPECT_EQ(cam_->CameraRollAmt, 0.f);
}

// The player is moved after the build, so the camera starts away from its goal and has to follow.
// 120 frames give the smoothing two seconds to close the gap to within a centimetre.
TEST_F(LookCameraTest, FirstPersonCameraSitsAtTheSmoothedEyeHeight) {
    look_->setrotation(0);
    player_->transform().set_position({3, 1, -2});
    step(120);
    // The eye is midPos above the player's origin. The walker is switched off, so the test reads
    // the value as it stands on the component.
    const mf::Vec3 eye{3, 1 + walker_->midPos, -2};
    EXPECT_LT(mf::distance(camera_->transform().position(), eye), 0.01f);
    // In first person the pivot and its child share one spot. An offset left on the camera would
    // separate them.
    EXPECT_LT(mf::distance(pivot_->transform().position(), eye), 0.01f);
}

// Follows the whole round trip: tap, settle in third person, tap again, zoom in, first person.
// thirdPersonActive stays true during the zoom back and tpSwitching marks that phase, so both
// flags are needed to tell the states apart.
TEST_F(LookCameraTest, ThirdPersonTapInAndTapBackThroughTheZoomIn) {
    look_->setrotation(0);
    step(5);
    tap_toggle();
    EXPECT_TRUE(cam_->thirdPersonActive);
    step(60);
    EXPECT_TRUE(cam_->thirdPersonActive) << "the entering press must not count as the tap back";
    EXPECT_FALSE(cam_->tpSwitching);
    EXPECT_TRUE(look_->thirdPerson);
    EXPECT_GT(mf::distance(camera_->transform().position(), player_->transform().position()), 2.f);

    tap_toggle();
    step();
    EXPECT_TRUE(cam_->tpSwitching);
    int switching_frames = 0;
    // The cap of 600 frames, ten seconds, ends the loop if the zoom never completes. The
    // expectation below it then fails instead of the test hanging.
    for (int i = 0; i < 600 && cam_->thirdPersonActive; ++i) {
        step();
        switching_frames += cam_->tpSwitching ? 1 : 0;
    }
    EXPECT_FALSE(cam_->thirdPersonActive);
    EXPECT_FALSE(cam_->tpSwitching);
    EXPECT_GT(switching_frames, 3) << "the way back zooms in over several frames";
    // Both distances must end at exactly 0, not merely close to it. A remainder would hold the
    // first-person camera off the eye.
    EXPECT_EQ(cam_->smoothedDistance, 0.f);
    EXPECT_EQ(cam_->currentDistance, 0.f);
    // One more frame is allowed before look_->thirdPerson is checked, since the look component
    // learns of the change from the camera and may run before it in a frame.
    step();
    EXPECT_FALSE(look_->thirdPerson);
    EXPECT_LT(mf::distance(camera_->transform().position(), player_->transform().position()), 1.5f);
}

TEST(CameraDivisor, KeepsSignAndStaysAwayFromZero) {
    struct Case {
        float s, expected;
    };
    // Values closer to 0 than 0.05 are pushed out to 0.05 on their own side: 0.01 becomes 0.05 and
    // -0.01 becomes -0.05. Exactly 0 counts as positive, and larger values pass unchanged.
    const Case cases[] = {{-0.55f, -0.55f}, {0, 0.05f}, {0.01f, 0.05f}, {-0.01f, -0.05f}, {5, 5}};
    for (const Case& c : cases) EXPECT_FLOAT_EQ(CameraControl::safe_divisor(c.s), c.expected) << c.s;
}

// Entering while sprinting starts the orbit distance below 0, so it passes
// through 0 on its way out; frame times are picked so one frame lands on it.
TEST_F(LookCameraTest, ThirdPersonEntryWhileSprintingKeepsTheCameraNearThePlayer) {
    const float s0 = cam_->tpModeSwitchZoomDist - 1.2f;
    const float zoom = cam_->maxZoom / 2;
    // For an approach that covers 9 x dt of the remaining way each frame, the second dt lands the
    // first step on 1e-5 and the third on 0. With s0 = -1 and zoom = 3, the third gives 1 - 3/4 =
    // 0.25 of a way of 4, and -1 + 1 = 0. The normal frame time is there for comparison.
    const double dts[] = {kFrame, (1.0 - (zoom - 1e-5) / (zoom - s0)) / 9.0, (1.0 - zoom / (zoom - s0)) / 9.0};
    for (const double dt : dts) {
        // A new world for each frame time, so each entry starts from s0 again. s0 and zoom are
        // plain floats copied earlier and survive the rebuild.
        build();
        look_->setrotation(0);
        walker_->sprintActive = true;
        cam_->offsetAmt = cam_->offset;  // leftover shoulder offset from an earlier visit
        step(5, dt);
        input_->toggleCameraDown = input_->toggleCameraHold = true;
        for (int i = 0; i < 120; ++i) {
            step(1, dt);
            // The press lasts one frame while toggleCameraHold stays up for the whole run, so this
            // is a held button and not a tap.
            input_->toggleCameraDown = false;
            const mf::Vec3 p = camera_->transform().position();
            ASSERT_TRUE(finite(p)) << "dt " << dt << " frame " << i;
            ASSERT_TRUE(finite(cam_->direction)) << "dt " << dt << " frame " << i;
            // The bound is generous on purpose. It catches a camera thrown far away by a division
            // close to 0, not small differences in the orbit.
            ASSERT_LT(mf::distance(p, player_->transform().position()), cam_->maxZoom + 3.f)
                << "dt " << dt << " frame " << i;
        }
        input_->toggleCameraHold = false;
    }
}

struct DipCase {
    const char* name;
    bool jump;
    float fall;
    bool dips;
};

// A jump dips whatever the distance, hence its fall of 0. Without a jump the fall decides, with
// the threshold somewhere between 1.0 and 1.3.
TEST_F(LookCameraTest, OneLandingDipAfterAJumpOrALongEnoughFall) {
    const DipCase cases[] = {{"jump", true, 0, true}, {"fall 1.3", false, 1.3f, true}, {"fall 1.0", false, 1.0f, false}};
    look_->setrotation(0);
    step(5);
    for (const DipCase& c : cases) {
        walker_->grounded = false;
        walker_->jumping = c.jump;
        walker_->fallingDistance = c.fall;
        step(30);
        // jumping and fallingDistance are cleared together with the landing, before the next frame
        // runs. The camera therefore has to remember them from the airborne frames, as on landing
        // they already read as nothing.
        walker_->grounded = true;
        walker_->jumping = false;
        walker_->fallingDistance = 0;
        int dip_frames = 0, dips = 0;
        bool in_dip = false;
        float deepest = 0;
        for (int i = 0; i < 120; ++i) {
            step();
            const bool now_dipping = cam_->landValue < 0;
            // Counts the moments landValue goes below 0, not the frames it stays there, so a
            // second bounce within the two seconds shows up as a second dip.
            if (now_dipping && !in_dip) ++dips;
            in_dip = now_dipping;
            dip_frames += now_dipping ? 1 : 0;
            deepest = std::min(deepest, cam_->landValue);
            EXPECT_FLOAT_EQ(cam_->gunDown, cam_->landValue / 96.f);
        }
        EXPECT_EQ(dips, c.dips ? 1 : 0) << c.name;
        if (!c.dips) continue;
        EXPECT_NEAR(dip_frames * kFrame, cam_->landTime, 2.5 * kFrame) << c.name;
        // The depth equals a descent at landAmt per second for half of landTime, the other half
        // being the way back. With 10 and 0.4 that would be -2. The tolerance allows for the
        // lowest point falling between two frames.
        EXPECT_NEAR(deepest, -cam_->landAmt * cam_->landTime / 2, 0.5f) << c.name;
        EXPECT_EQ(cam_->landValue, 0.f);
    }
}

// ---- Walking cycle -----------------------------------------------------------

TEST_F(LookCameraTest, HorizontalSwayHoldsStillWhilePaused) {
    look_->setrotation(0);
    walker_->moving = true;
    walker_->inputY = 1;
    step(25);
    const float org = hbob_->dampOrg, to = hbob_->dampTo, timer = hbob_->timer;
    // The sway must be in motion before the pause. If dampTo were still 0, holding still would
    // prove nothing.
    ASSERT_NE(to, 0.f);
    // Frames go on running with a time step of 0. A speed worked out by dividing by that step
    // would become NaN or infinite and stay in the damped values after the pause.
    world_->set_time_scale(0);
    step(30);
    EXPECT_TRUE(std::isfinite(hbob_->dampOrg));
    EXPECT_TRUE(std::isfinite(hbob_->dampTo));
    // Compared exactly, since no game time passes: even a tiny drift would add up over a long
    // pause.
    EXPECT_EQ(hbob_->dampOrg, org);
    EXPECT_EQ(hbob_->dampTo, to);
    EXPECT_EQ(hbob_->timer, timer);
    world_->set_time_scale(1);
    step(3);
    EXPECT_TRUE(std::isfinite(hbob_->dampOrg));
}

struct StepCase {
    const char* name;
    bool moving;
    bool climbing;
    bool silent_climb;
    int expected;  // steps in 5 s at 10 rad/s: one per 2 pi of the timer
};

// At 10 rad/s, five seconds cover 50 rad, and 50 / 6.283 is 7.96, so seven cycles are complete and
// the eighth is not. The silent ladder moves just like the other one, and only its noClimbingSfx
// differs.
TEST_F(LookCameraTest, OneFootstepPerWalkingCycleAndNoneStandingOrClimbingSilently) {
    const StepCase cases[] = {{"walking", true, false, false, 7},
                               {"standing", false, false, false, 0},
                               {"ladder", true, true, false, 7},
                               {"silent ladder", true, true, true, 0}};
    for (const StepCase& c : cases) {
        build();
        // Has to come after build(), which resets PlayerPref.
        PlayerPref::IsSoundOn = true;
        Footsteps* steps = player_->add_component<Footsteps>();
        steps->defaultSteps = {mf::AssetRef{"step_test"}};
        steps->climbSounds = {mf::AssetRef{"climb_test"}};
        // Puts the last landing ten seconds before time 0, so no step in this run comes shortly
        // after a landing.
        walker_->landStartTime = -10;
        walker_->moving = c.moving;
        walker_->noClimbingSfx = c.silent_climb;
        walker_->climbing = c.climbing;
        walker_->inputY = c.moving ? 1.f : 0.f;
        vbob_->bobbingSpeed = 10;
        int wraps = 0;
        float last_timer = 0;
        for (int i = 0; i < 300; ++i) {
            step();
            // The timer only falls when it wraps past a full cycle, so each drop marks one cycle.
            // This gives a count independent of stepsPlayed.
            if (vbob_->timer < last_timer) ++wraps;
            last_timer = vbob_->timer;
        }
        EXPECT_EQ(steps->stepsPlayed, c.expected) << c.name;
        // The silent ladder is left out because its timer may wrap as usual while no step is
        // played.
        if (!c.silent_climb) {
            EXPECT_EQ(steps->stepsPlayed, wraps) << c.name;
        }
    }
}

// ---- Pain flash --------------------------------------------------------------

TEST(PainFadeAlpha, ClampedAndLinearToZero) {
    struct Case {
        float start, elapsed, length, expected;
    };
    // The strength is held to 0..1 and falls in a straight line: 1 at half of 0.75 s gives 0.5.
    // Past the end it stays at 0 and does not turn negative, and a length of 0 gives 0 where a
    // division would have no result.
    const Case cases[] = {{3, 0, 0.75f, 1},     {0.4f, 0, 0.75f, 0.4f}, {-1, 0, 0.75f, 0},   {1, 0.375f, 0.75f, 0.5f},
                          {2, 0.75f, 0.75f, 0}, {1, 2, 0.75f, 0},       {1, 0.1f, 0, 0}};
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(PainFade::faded_alpha(c.start, c.elapsed, c.length), c.expected)
            << c.start << " at " << c.elapsed << "/" << c.length;
}

TEST(PainFadeFlash, AStrongHitPaintsTheEdgesFadesToNothingThenGoes) {
    module().register_all_types();
    mf::test::TestWorld world{MF_CONTENT_DIR};
    mf::SceneObject& flash = world.create_object("PainFade");
    PainFade* fade = flash.add_component<PainFade>();
    // The flash object removes itself, after which flash and fade refer to nothing. The handle
    // turns false at that moment and is the only one of the three that can still be asked.
    const mf::Handle<mf::SceneObject> handle = flash.handle();
    mf::TexturePtr texture;
    fade->FadeIn(mf::Color{0.8f, 0, 0, 10}, {}, 0.75f);  // 20 damage x 0.5
    EXPECT_EQ(flash.layer(), mf::OverlayImage::overlay_layer);
    ASSERT_NE(flash.get<mf::OverlayImage>(), nullptr);
    texture = fade->texture();
    ASSERT_TRUE(texture);
    // A vignette: full in the corners, part-way at the middle of an edge, clear in the middle.
    const int n = PainFade::vignette_size;
    EXPECT_FLOAT_EQ(texture->get_pixel(0, 0).a, 1.f);
    EXPECT_FLOAT_EQ(texture->get_pixel(0, 0).r, 0.8f);
    EXPECT_GT(texture->get_pixel(0, n / 2).a, 0.5f);
    EXPECT_LT(texture->get_pixel(0, n / 2).a, 1.f);
    EXPECT_EQ(texture->get_pixel(n / 2, n / 2).a, 0.f);
    EXPECT_FLOAT_EQ(flash.get<mf::OverlayImage>()->color.a, 1.f);  // strength, clamped

    float last = fade->current_alpha();
    int frames = 0;
    while (handle && frames < 200) {
        world.step_frame(kFrame);
        ++frames;
        // The frame just run may have destroyed the object, so this comes before any further use
        // of fade.
        if (!handle) break;
        EXPECT_LE(fade->current_alpha(), last);
        last = fade->current_alpha();
    }
    EXPECT_FALSE(handle) << "the fade object is destroyed at the end";
    // The last alpha seen alive belongs to the frame before the end. 0.75 s are 45 frames, so one
    // frame before the end it is about 1/45, or 0.022.
    EXPECT_LT(last, 0.05f);
    EXPECT_NEAR(frames * kFrame, 0.75, 3 * kFrame);
}

}  // namespace
}  // namespace game

// ---- The whole player on the flat fixture ------------------------------------

namespace game {
namespace {

// Here the walker and input run for real, driven by named buttons. rig_.step() takes seconds and
// rig_.frames() takes frames, unlike step() in the small fixture above.
class LookCameraRigTest : public ::testing::Test {
protected:
    test::PlayerRig rig_{"fixture_flat"};
    CameraControl& cam() { return *mf::find("Main Camera")->get<CameraControl>(); }
    mf::Vec3 camera_position() { return mf::find("Main Camera")->transform().position(); }
};

TEST_F(LookCameraRigTest, StandingViewSitsAtTheWalkersCameraHeight) {
    rig_.step(1.0);
    const float above = camera_position().y - rig_.position().y;
    EXPECT_NEAR(above, rig_.walker().standingCamHeight, 0.05f);
}

TEST_F(LookCameraRigTest, AJumpGivesOneLandingDip) {
    rig_.tap("Jump");
    int dips = 0;
    bool in_dip = false;
    float deepest_jump_amt = 0;
    for (int i = 0; i < 180; ++i) {
        rig_.frames(1);
        const bool dipping = cam().landValue < 0;
        if (dipping && !in_dip) ++dips;
        in_dip = dipping;
        // The weapon's drop is over by the end of the loop, so its lowest value is collected frame
        // by frame. Checking jumpAmt afterwards would miss it.
        deepest_jump_amt = std::min(deepest_jump_amt, rig_.player().get<Ironsights>()->jumpAmt);
    }
    EXPECT_EQ(dips, 1);
    EXPECT_LT(deepest_jump_amt, 0.f) << "the dip lowers the weapon";
}

TEST_F(LookCameraRigTest, WalkingPlaysFootstepsOncePerCycle) {
    const VerticalBob& bob = *rig_.player().get<VerticalBob>();
    Footsteps& steps = *rig_.player().get<Footsteps>();
    // All eight surface lists get the same clip, so a step can be played whichever of these
    // surfaces the floor counts as.
    for (Footsteps::ClipList* list : {&steps.defaultSteps, &steps.stoneSteps, &steps.dirtSteps, &steps.metalSteps,
                                      &steps.woodSteps, &steps.grassSteps, &steps.gravelSteps, &steps.sandSteps})
        *list = {mf::AssetRef{"step_test"}};
    rig_.press("Forward", 3.0);
    int wraps = 0;
    float last = bob.timer;
    for (int i = 0; i < 180; ++i) {
        rig_.frames(1);
        // A drop to exactly 0 is a reset, not a completed cycle, so only a drop to a value above 0
        // counts.
        if (bob.timer < last && bob.timer > 0) ++wraps;
        last = bob.timer;
    }
    EXPECT_GT(wraps, 1);
    EXPECT_LE(steps.stepsPlayed, wraps);
    EXPECT_GE(steps.stepsPlayed, wraps - 1) << "only the step right after starting may be quiet";
}

TEST_F(LookCameraRigTest, ToggleCameraTapsThereAndBack) {
    rig_.tap("Toggle Camera");
    EXPECT_TRUE(cam().thirdPersonActive);
    rig_.step(1.0);
    EXPECT_TRUE(cam().thirdPersonActive);
    EXPECT_GT(mf::distance(camera_position(), rig_.position()), 2.f);
    rig_.tap("Toggle Camera");
    rig_.step(3.0);
    EXPECT_FALSE(cam().thirdPersonActive);
    EXPECT_FALSE(cam().tpSwitching);
    EXPECT_LT(mf::distance(camera_position(), rig_.position()), 1.5f);
}

TEST(VisibleBodyTest, ThirdPersonDrawsTheBodyWithTheWeaponInHand) {
    test::PlayerRig rig(test::PlayerRig::Options{"fixture_flat", true, true});
    mf::SceneObject* body_obj = mf::find("Visible Body");
    ASSERT_NE(body_obj, nullptr) << "the player template has a visible body";
    const VisibleBody& body = *body_obj->get<VisibleBody>();
    const CameraControl& cam = *mf::find("Main Camera")->get<CameraControl>();
    const FPSPlayer& vitals = rig.vitals();
    ASSERT_TRUE(vitals.WeaponBehaviorComponent);
    const std::string held = vitals.WeaponBehaviorComponent->object().name();
    const mf::SceneObject* hand = body.weaponMesh.get();
    ASSERT_NE(hand, nullptr);
    const auto drawn = [&](const mf::SceneObject& o) { return o.active_in_hierarchy(); };
    // Joins the names of all visible models, so one comparison covers three mistakes: the wrong
    // weapon, two at once ("a,b") and none ("").
    const auto weapon_drawn = [&]() {
        std::string shown;
        for (const mf::SceneObject* model : hand->children())
            if (drawn(*model)) shown += (shown.empty() ? "" : ",") + model->name();
        return shown;
    };
    struct Phase {
        const char* what;
        bool third_person;
    } phases[] = {{"first person at start", false}, {"third person", true}, {"back in first person", false}};
    for (const Phase& p : phases) {
        SCOPED_TRACE(p.what);
        // Compares addresses to skip the tap in the first phase, which works only because p is a
        // reference into phases. A copy would have an address of its own and tap at once.
        if (&p != &phases[0]) rig.tap("Toggle Camera");
        rig.step(3.0);
        ASSERT_EQ(cam.thirdPersonActive, p.third_person);
        EXPECT_EQ(body.shown(), p.third_person);
        for (const mf::SceneObject* part : body_obj->children()) EXPECT_EQ(drawn(*part), p.third_person) << part->name();
        EXPECT_EQ(weapon_drawn(), p.third_person ? held : "");
        // The body stands where the capsule stands.
        EXPECT_NEAR(body_obj->transform().position().x, rig.position().x, 1e-3f);
        // Height is measured at the feet, as the body's origin is on the ground while the player's
        // position is higher up in the capsule.
        EXPECT_NEAR(body_obj->transform().position().y, rig.feet(), 1e-3f);
    }
}

}  // namespace
}  // namespace game
