// The weapon and footstep pieces the player reads: the aiming component's
// field of view and bob per posture, the weapon pivot's clips, the footsteps,
// and the weapon root following the camera.
#include <cmath>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/animation/animation.hpp"
#include "engine/animation/animation_types.hpp"
#include "engine/audio/audio_source.hpp"
#include "engine/audio/audio_system.hpp"
#include "engine/audio/audio_types.hpp"
#include "engine/base/log.hpp"
#include "engine/core/world.hpp"
#include "engine/render/camera.hpp"
#include "engine/render/render_types.hpp"
#include "game/enemies/NPCRegistry.hpp"
#include "game/player/CameraControl.hpp"
#include "game/player/FPSPlayer.hpp"
#include "game/player/FPSRigidBodyWalker.hpp"
#include "game/player/Footsteps.hpp"
#include "game/player/HorizontalBob.hpp"
#include "game/module.hpp"
#include "game/player/register.hpp"
#include "game/player/VerticalBob.hpp"
#include "game/profile/PlayerPref.hpp"
#include "game/weapons/GunSway.hpp"
#include "game/weapons/Ironsights.hpp"
#include "game/weapons/PlayerWeapons.hpp"
#include "game/weapons/WeaponBehavior.hpp"
#include "game/weapons/WeaponPivot.hpp"
#include "support/temp_dir.hpp"
#include "support/test_world.hpp"

namespace game {
namespace {

namespace fs = std::filesystem;

constexpr double kFrame = 1.0 / 60;

void register_all() {
    module().register_all_types();
}

// Adds a component that only has to be there: its own behaviour stays out of these tests.
template <class T>
T* add_idle(mf::SceneObject& obj) {
    // Disabling it at once keeps the component from updating its own fields, so it does not
    // overwrite what a test writes there.
    T* c = obj.add_component<T>();
    c->set_enabled(false);
    return c;
}

// ---- Aiming: field of view and bob per posture ----

class IronsightsTest : public ::testing::Test {
protected:
    // The world and the objects are already built by the member initialisers, so only components
    // are added here. Ironsights is the component under test; the walker and the vitals are
    // disabled inputs, and the two bobs are disabled receivers of its results. The weapon is
    // handed over directly because this world has no PlayerWeapons to take it from.
    IronsightsTest() {
        PlayerPref::reset_for_tests();
        PlayerPref::CurrentWeaponName = "AK47";
        register_all();
        walker = add_idle<FPSRigidBodyWalker>(player);
        vitals = add_idle<FPSPlayer>(player);
        vbob = add_idle<VerticalBob>(player);
        hbob = add_idle<HorizontalBob>(player);
        aim = player.add_component<Ironsights>();
        main_cam = main_obj.add_component<mf::Camera>();
        weap_cam = weap_obj.add_component<mf::Camera>();
        weapon = weapon_obj.add_component<WeaponBehavior>();
        aim->WeaponBehaviorComponent = weapon;
        // The disabled walker does not test for ground itself, and an ungrounded player would get
        // the bob for being in the air.
        walker->grounded = true;
    }
    // PlayerPref is static and outlives the fixture, so the next test must not inherit a weapon
    // name or field of view.
    ~IronsightsTest() override { PlayerPref::reset_for_tests(); }

    void step(int frames) {
        for (int i = 0; i < frames; ++i) w.step_frame(kFrame);
    }

    mf::test::TestWorld w;
    mf::SceneObject& player = w.create_object("FPS Player");
    mf::SceneObject& main_obj = w.create_object("Main Camera");
    mf::SceneObject& weap_obj = w.create_object("Weapon Camera", &main_obj);
    mf::SceneObject& weapon_obj = w.create_object("AK47");
    FPSRigidBodyWalker* walker = nullptr;
    FPSPlayer* vitals = nullptr;
    VerticalBob* vbob = nullptr;
    HorizontalBob* hbob = nullptr;
    Ironsights* aim = nullptr;
    mf::Camera* main_cam = nullptr;
    mf::Camera* weap_cam = nullptr;
    WeaponBehavior* weapon = nullptr;
};

// Drives Ironsights through one row per posture and compares the bob settings it writes once
// easing has finished. All rows share one world, so each starts from the values the previous row
// left and must reach its own from there; the inputs are therefore set again for each row.
TEST_F(IronsightsTest, PostureChoosesFieldOfViewAndBob) {
    using Bob = Ironsights::BobSet;
    const Bob walk{0.05f, 0.11f, 0.0175f, 0.01f, 0.01f, 12};
    const Bob crouch{0.075f, 0.11f, 0.025f, 0.055f, 0.055f, 8};
    const Bob prone{0.25f, 0.075f, 0.04f, 0.03f, 0.1f, 8};
    const Bob zoom{0.016f, 0.0075f, 0.001f, 0.008f, 0.008f, 8};
    const Bob sprint{0.135f, 0.16f, 0.12f, 0.075f, 0.075f, 19};
    const Bob air{0, 0, 0, 0, 0, 12};
    struct Case {
        const char* what;
        bool moving, sprinting, cancel, crouched, prone, grounded, zoomed, reloading, unarmed;
        const char* weapon_name;
        float fov;
        Bob bob;
    };
    // Some rows isolate a single condition: sprint held without moving, or cancelled, falls back
    // to the walking set, and the zoomed flag counts as aiming only while the player is neither
    // reloading nor unarmed, so those two rows keep 75.
    const std::vector<Case> cases = {
        {"standing still", false, false, false, false, false, true, false, false, false, "AK47", 75, walk},
        {"walking", true, false, false, false, false, true, false, false, false, "AK47", 75, walk},
        {"sprinting", true, true, false, false, false, true, false, false, false, "AK47", 85, sprint},
        {"sprint held while standing", false, true, false, false, false, true, false, false, false, "AK47", 75, walk},
        {"sprint cancelled", true, true, true, false, false, true, false, false, false, "AK47", 75, walk},
        {"crouched", true, false, false, true, false, true, false, false, false, "AK47", 75, crouch},
        {"prone", true, false, false, false, true, true, false, false, false, "AK47", 75, prone},
        {"in the air", true, false, false, false, false, false, false, false, false, "AK47", 75, air},
        {"aiming", false, false, false, false, false, true, true, false, false, "AK47", 55, zoom},
        {"aiming the Sniper scope", false, false, false, false, false, true, true, false, false, "Sniper", 30, zoom},
        {"zoomed while reloading", false, false, false, false, false, true, true, true, false, "AK47", 75, walk},
        {"zoomed with empty hands", false, false, false, false, false, true, true, false, true, "AK47", 75, walk},
    };
    // Read as the Sniper's aiming view, which is why that row expects 30 while the AK47 aims at
    // 55.
    PlayerPref::Fov = 30;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        walker->moving = c.moving;
        walker->sprintActive = c.sprinting;
        walker->cancelSprint = c.cancel;
        walker->crouched = c.crouched;
        walker->prone = c.prone;
        walker->grounded = c.grounded;
        walker->inputY = c.moving ? 1.f : 0.f;
        vitals->zoomed = c.zoomed;
        aim->reloading = c.reloading;
        weapon->unarmed = c.unarmed;
        PlayerPref::CurrentWeaponName = c.weapon_name;
        // 180 frames are 3 s, long enough for the eased view and bob speeds to come within the
        // tolerances below.
        step(180);

        EXPECT_NEAR(main_cam->fov(), c.fov, 0.5f);
        EXPECT_NEAR(weap_cam->fov(), main_cam->fov() - 20, 1e-3f);
        const float d = aim->deltaAmount;
        // The amounts are scaled by the frame time: 100 × 1/60 is about 1.667, so a vertical
        // setting of 0.06 would be written as 0.1.
        EXPECT_NEAR(d, 100.f * static_cast<float>(kFrame), 1e-3f);
        EXPECT_NEAR(vbob->bobbingAmount, c.bob.vertical * d, 1e-4f);
        EXPECT_NEAR(vbob->pitchingAmount, c.bob.pitch * d, 1e-4f);
        EXPECT_NEAR(vbob->rollingAmount, c.bob.roll * d, 1e-4f);
        EXPECT_NEAR(vbob->yawingAmount, c.bob.yaw * d, 1e-4f);
        EXPECT_NEAR(vbob->bobbingSpeed, c.bob.speed, 0.01f);
        EXPECT_NEAR(hbob->bobbingAmount, c.bob.horizontal * d, 1e-4f);
        EXPECT_NEAR(hbob->bobbingSpeed, c.bob.speed * 0.5f, 0.01f);
        // Aiming slows the walker; nothing else does here.
        EXPECT_EQ(walker->zoomSpeed, c.fov != 75 && c.fov != 85);
    }
}

// Two frames after sprinting starts the view must lie strictly between 75 and 85, which shows that
// it eases. The pause then has to freeze it at that part-way value.
TEST_F(IronsightsTest, FieldOfViewEasesAndHoldsWhilePaused) {
    step(10);
    ASSERT_NEAR(main_cam->fov(), 75, 0.5f);
    walker->moving = walker->sprintActive = true;
    walker->inputY = 1;
    step(2);
    const float early = main_cam->fov();
    EXPECT_GT(early, 75.f);
    EXPECT_LT(early, 85.f);  // eased, not snapped

    // Frames keep running at time scale 0 but game time does not advance. The view must be held,
    // not eased further, and the bob amount, which is scaled by frame time, must not turn into
    // NaN.
    mf::set_time_scale(0);
    step(30);
    EXPECT_FLOAT_EQ(main_cam->fov(), early);
    EXPECT_TRUE(std::isfinite(vbob->bobbingAmount));
    EXPECT_NEAR(weap_cam->fov(), early - 20, 1e-3f);
}

// The gun in hand: held in its pose, pushed back by a shot, never placed in
// the first moments of a mission or for the empty hands, and finite through
// pauses, bob-less weapons and a narrow scope.
class GunPoseTest : public IronsightsTest {
protected:
    // Runs after the base constructor, so aim, walker and the others can be wired to the sway
    // here. The weapon object serves as both gun and gunObj, so its local position is the pose
    // that gun_at reads.
    GunPoseTest() {
        // The pose reads the weapon's fields; its own firing and reloading stay out.
        weapon->set_enabled(false);
        aim->gun = aim->gunObj = weapon_obj.handle();
        sway = sway_obj.add_component<GunSway>();
        sway->cameraObj = main_obj.handle();
        sway->playerObj = player.handle();
        sway->IronsightsComponent = aim;
        sway->FPSPlayerComponent = vitals;
        sway->FPSWalkerComponent = walker;
        sway->HorizontalBobComponent = hbob;
    }
    mf::Vec3 gun_at() const { return weapon_obj.transform().local_position(); }
    static bool finite(mf::Vec3 v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

    mf::SceneObject& sway_obj = w.create_object("WeaponSway");
    GunSway* sway = nullptr;
};

// No earlier step is taken, so 12 frames are 0.2 s and still inside the 0.3 s in which the gun is
// left alone. The next 120 bring the time to 2.2 s, enough to ease into the unzoomed pose.
TEST_F(GunPoseTest, TheGunTakesItsPoseAfterTheMissionSettlesAndKicksBackOnAShot) {
    weapon_obj.transform().set_local_position({0.f, -0.3f, 0.f});  // drawn below the view
    step(12);
    EXPECT_FLOAT_EQ(gun_at().y, -0.3f) << "not placed in the first 0.3 s";
    step(120);
    EXPECT_NEAR(gun_at().x, weapon->weaponUnzoomXPosition, 2e-3f);
    EXPECT_NEAR(gun_at().y, weapon->weaponUnzoomYPosition, 2e-3f);

    // Stamping the start time is all a shot amounts to here, as the weapon is disabled. One frame
    // later only about 0.017 s have passed, so the kick is on; 30 frames more add 0.5 s, well past
    // its 0.1 s.
    weapon->shootStartTime = static_cast<float>(mf::now());
    step(1);
    EXPECT_FLOAT_EQ(aim->zPosRecNext, weapon->kickBackAmtUnzoom);
    step(30);
    EXPECT_FLOAT_EQ(aim->zPosRecNext, 0.f) << "back once 0.1 s have passed";
    vitals->zoomed = true;
    weapon->shootStartTime = static_cast<float>(mf::now());
    step(1);
    EXPECT_FLOAT_EQ(aim->zPosRecNext, weapon->kickBackAmtZoom);
    step(120);
    EXPECT_NEAR(gun_at().x, weapon->weaponZoomXPosition, 2e-3f) << "the sights' pose";
    EXPECT_NEAR(gun_at().y, weapon->weaponZoomYPosition, 2e-3f);

    weapon->unarmed = true;
    vitals->zoomed = false;
    // Leaving the zoom would normally move the gun back to its unzoomed pose, so an unchanged
    // position after 60 frames shows that unarmed stops the placement altogether.
    const mf::Vec3 held = gun_at();
    step(60);
    EXPECT_EQ(gun_at(), held) << "the empty hands are never placed";
}

// Turning the view leaves the gun behind; while time stands still the sway
// measures nothing and keeps its last offsets instead of dividing by zero.
TEST_F(GunPoseTest, SwayLagsBehindTurnsAndHoldsWhilePaused) {
    step(30);
    // The view turns 3 degrees a frame, from 0 to 27, with one frame after each turn, so the sway
    // sees a steady motion and not one jump.
    for (int i = 0; i < 10; ++i) {
        main_obj.transform().set_rotation(mf::quat_from_euler({0.f, 3.f * static_cast<float>(i), 0.f}));
        step(1);
    }
    EXPECT_LT(aim->side, 0.f) << "turning right leaves the gun on the left";
    EXPECT_GE(aim->side, -sway->swingAmt);
    const float side = aim->side;
    const float raise = aim->raise;
    const mf::Vec3 held = gun_at();
    mf::set_time_scale(0);
    // The view jumps from a yaw of 27 to 60 degrees and pitches by 10 during the pause. A rate
    // taken from that jump would divide by a frame time of 0, so the offsets and the gun must stay
    // exactly where they were.
    main_obj.transform().set_rotation(mf::quat_from_euler({10.f, 60.f, 0.f}));
    step(30);
    EXPECT_EQ(aim->side, side);
    EXPECT_EQ(aim->raise, raise);
    EXPECT_EQ(gun_at(), held);
    mf::set_time_scale(1);
    step(30);
    EXPECT_TRUE(finite(gun_at()));
    EXPECT_TRUE(finite(mf::euler_from_quat(sway_obj.transform().rotation())));
}

// A weapon authored without bob and a walking cycle already under way from
// the first frame: the bob divisors give a term of 0, never 0/0.
TEST_F(GunPoseTest, BobWithNoDivisorStaysFinite) {
    // No frame has been stepped yet, so 96 is the component's own starting value, which the
    // weapon's 0 replaces by the end of the test.
    EXPECT_FLOAT_EQ(aim->sprintBobAmtX, 96.f);
    EXPECT_FLOAT_EQ(aim->sprintBobAmtY, 96.f);
    weapon->sprintBobAmountX = weapon->sprintBobAmountY = 0;
    weapon->walkBobAmountX = weapon->walkBobAmountY = 0;
    // The disabled bob components do not advance a cycle, so a nonzero offset is written by hand
    // to stand for one under way.
    hbob->translateChange = 0.05f;
    vbob->translateChange = 0.05f;
    walker->moving = true;
    // Each frame is checked, since a bad value can appear for a single frame and be gone later;
    // ASSERT stops at the first one and names its frame.
    for (int i = 0; i < 90; ++i) {
        step(1);
        ASSERT_TRUE(finite(aim->bobPos)) << "frame " << i;
        ASSERT_TRUE(finite(gun_at())) << "frame " << i;
    }
    EXPECT_FLOAT_EQ(aim->sprintBobAmtX, 0.f);
    EXPECT_NEAR(aim->bobPos.x, 0.f, 1e-3f);
}

// The Sniper's scope goes down to 5 degrees: the weapon camera's projection
// takes the narrowest view a camera can have while the margin keeps its value.
TEST_F(GunPoseTest, ANarrowScopeKeepsTheWeaponCameraUsable) {
    mf::LogCapture log;
    PlayerPref::CurrentWeaponName = "Sniper";
    vitals->zoomed = true;
    // Subtracting the margin of 20 gives about 5, then −5 and −15, so the last two views have to
    // be raised to 1. The margin itself must stay 20 throughout, or a wider view chosen later
    // would get a wrong weapon camera.
    for (int fov : {25, 15, 5}) {
        SCOPED_TRACE(fov);
        PlayerPref::Fov = fov;
        step(180);
        EXPECT_NEAR(main_cam->fov(), static_cast<float>(fov), 0.5f);
        EXPECT_FLOAT_EQ(weap_cam->fov(), std::max(1.f, main_cam->fov() - 20));
        EXPECT_FLOAT_EQ(aim->weaponCamFovDiff, 20.f);
    }
    EXPECT_FALSE(log.contains("out of range")) << "no camera was handed a field of view it refuses";
}

// Here Ironsights is given no reference by hand, unlike in the fixtures above: it has to find the
// pivot, the weapon root and the current weapon by itself once a frame runs.
TEST(IronsightsParts, FindsPivotByNameAndFollowsWeaponInHand) {
    PlayerPref::reset_for_tests();
    register_all();
    mf::test::TestWorld w;
    mf::SceneObject& player = w.create_object("FPS Player");
    Ironsights* aim = player.add_component<Ironsights>();
    mf::SceneObject& pivot_obj = w.create_object("WeaponPivot");
    WeaponPivot* pivot = pivot_obj.add_component<WeaponPivot>();
    mf::SceneObject& root = w.create_object("WeaponRoot", &pivot_obj);
    PlayerWeapons* weapons = root.add_component<PlayerWeapons>();
    // Empty hands and a backup first, so the profile's primary gun (weapon 2) is the pistol.
    for (const char* name : {"Unarmed", "Knife"}) w.create_object(name, &root).add_component<WeaponBehavior>();
    WeaponBehavior* pistol = w.create_object("Pistol", &root).add_component<WeaponBehavior>();
    WeaponBehavior* rifle = w.create_object("Rifle", &root).add_component<WeaponBehavior>();
    w.step_frame(kFrame);
    ASSERT_EQ(weapons->CurrentWeaponBehaviorComponent.get(), pistol);
    EXPECT_EQ(aim->WeaponPivotComponent.get(), pivot);
    EXPECT_EQ(aim->weaponObj, root.handle());
    EXPECT_EQ(aim->WeaponBehaviorComponent.get(), pistol);

    weapons->CurrentWeaponBehaviorComponent = rifle;  // a weapon switch
    w.step_frame(kFrame);
    EXPECT_EQ(aim->WeaponBehaviorComponent.get(), rifle);
    EXPECT_EQ(aim->gunObj, rifle->object().handle());
}

// ---- Weapon pivot clips ----

class WeaponPivotTest : public ::testing::Test {
protected:
    // The frame at the end starts the components, so the pivot has found its Animation and its
    // child before a test runs. The clip names are what the pivot asks for; the files are the
    // short ones written by clip_dir.
    WeaponPivotTest() {
        register_all();
        walker = add_idle<FPSRigidBodyWalker>(player);
        anim = pivot_obj.add_component<mf::Animation>();
        anim->clips = {{"WeaponPivotVert", "animations/pivot_vert.json"},
                       {"WeaponPivotJump", "animations/pivot_jump.json"},
                       {"WeaponPivotLand", "animations/pivot_land.json"}};
        pivot = pivot_obj.add_component<WeaponPivot>();
        weapons = root.add_component<PlayerWeapons>();
        weapon = root.add_component<WeaponBehavior>();
        w->step_frame(kFrame);
    }

    // Three short dips for the pivot's clips.
    static std::unique_ptr<mf::test::TempDir> clip_dir() {
        // The three files hold the same curve: down 0.02 at 0.25 s and back to 0 at 0.5 s. The
        // tests tell the clips apart by name only.
        auto dir = std::make_unique<mf::test::TempDir>("pivot_clips");
        for (const char* name : {"vert", "jump", "land"})
            dir->write(std::string("animations/pivot_") + name + ".json",
                       R"({"length": 0.5, "curves": [{"path": "", "property": "position.y",)"
                       R"( "keys": [[0, 0], [0.25, -0.02], [0.5, 0]]}]})");
        return dir;
    }

    // The order of these members matters: the files must exist before the world is given their
    // directory, and in destruction the world goes before the directory.
    std::unique_ptr<mf::test::TempDir> dir = clip_dir();
    std::unique_ptr<mf::test::TestWorld> w = std::make_unique<mf::test::TestWorld>(dir->path());
    mf::SceneObject& player = w->create_object("FPS Player");
    mf::SceneObject& pivot_obj = w->create_object("WeaponPivot");
    mf::SceneObject& root = w->create_object("WeaponRoot", &pivot_obj);
    FPSRigidBodyWalker* walker = nullptr;
    mf::Animation* anim = nullptr;
    WeaponPivot* pivot = nullptr;
    PlayerWeapons* weapons = nullptr;
    WeaponBehavior* weapon = nullptr;
};

// Playback is stopped before each call, so a clip reported as playing was started by that call and
// not by the row before.
TEST_F(WeaponPivotTest, EachCallPlaysItsClip) {
    struct Case {
        const char* clip;
        std::function<void(WeaponPivot&)> call;
    };
    const Case cases[] = {{"WeaponPivotJump", [](WeaponPivot& p) { p.PlayJumpAnim(); }},
                          {"WeaponPivotLand", [](WeaponPivot& p) { p.PlayLandAnim(); }},
                          {"WeaponPivotVert", [](WeaponPivot& p) { p.PlayAnim(); }}};
    EXPECT_EQ(pivot->childTransform, root.handle());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.clip);
        anim->stop_all();
        c.call(*pivot);
        EXPECT_TRUE(anim->is_playing(c.clip));
        w->step_frame(kFrame);
        EXPECT_TRUE(anim->is_playing(c.clip));
    }
}

TEST_F(WeaponPivotTest, BobClipRunsAtWalkingPaceAndHiddenWeaponSkipsJumpAndLand) {
    weapon->pivotBobSpeed = 2;
    // The larger input is the one with the negative sign, so its size is what counts: by plain
    // value 0.25 would win and the speed would be 0.5.
    walker->inputX = 0.25f;
    walker->inputY = -0.5f;
    pivot->PlayAnim();
    ASSERT_NE(anim->state("WeaponPivotVert"), nullptr);
    EXPECT_FLOAT_EQ(anim->state("WeaponPivotVert")->speed(), 1.f);  // 2 × the larger input, 0.5

    anim->stop_all();
    walker->hideWeapon = true;
    pivot->PlayJumpAnim();
    pivot->PlayLandAnim();
    EXPECT_FALSE(anim->is_playing());
}

// The calls are made before the first frame as well as without an Animation, so none of them may
// rely on either.
TEST(WeaponPivotAlone, WithoutAnimationPlayerCallsDoNothing) {
    register_all();
    mf::test::TestWorld w;
    WeaponPivot* pivot = w.create_object("WeaponPivot").add_component<WeaponPivot>();
    pivot->PlayAnim();
    pivot->PlayJumpAnim();
    pivot->PlayLandAnim();
    w.step_frame(kFrame);
    EXPECT_FALSE(pivot->AnimationComponent);
}

// ---- Footsteps ----

class FootstepsTest : public ::testing::Test {
protected:
    // Surfaces are told apart by clip name, so each set filled here gets exactly one clip of its
    // own. The set for grass is left unfilled, which a later row relies on. The final frame lets
    // Footsteps set up its audio source.
    FootstepsTest() {
        PlayerPref::reset_for_tests();
        register_all();
        walker = add_idle<FPSRigidBodyWalker>(player);
        walker->grounded = true;
        // A landing ten seconds before time 0 is long past; a value close to the current time
        // would count as a fresh landing and mute the step.
        walker->landStartTime = -10;
        steps = player.add_component<Footsteps>();
        steps->defaultSteps = {{"footstep_stone"}};
        steps->metalSteps = {{"footstep_metal"}};
        steps->metalStepVol = 0.7f;
        steps->woodSteps = {{"footstep_wood"}};
        steps->dirtSteps = {{"footstep_dirt"}};
        steps->waterSounds = {{"footstep_water"}};
        steps->waterSoundVol = 0.8f;
        for (const char* clip : {"footstep_stone", "footstep_metal", "footstep_wood", "footstep_dirt", "footstep_water"})
            audio.clips().add(clip, 0.3f);
        w.step_frame(kFrame);
    }
    ~FootstepsTest() override { PlayerPref::reset_for_tests(); }

    // Plays one step and returns the clip and volume that sounded, or "" when silent.
    std::pair<std::string, float> step_once() {
        // The audio system keeps a record of one-shots, so a step is detected by the list growing.
        // Exactly one new record is allowed; a second would mean the step played twice.
        const std::size_t before = audio.one_shot_records().size();
        steps->FootstepSfx();
        if (audio.one_shot_records().size() == before) return {"", 0.f};
        EXPECT_EQ(audio.one_shot_records().size(), before + 1);
        const auto& r = audio.one_shot_records().back();
        return {std::string(r.clip), r.volume_scale};
    }

    mf::test::TestWorld w;
    mf::AudioSystem& audio = w.require_subsystem<mf::AudioSystem>();
    mf::SceneObject& player = w.create_object("FPS Player");
    FPSRigidBodyWalker* walker = nullptr;
    Footsteps* steps = nullptr;
};

// The rows also fix which condition wins: being in the air silences even a metal floor, water
// replaces the material's clip, and holding the breath halves the water volume from 0.8 to 0.4.
TEST_F(FootstepsTest, EachCallPlaysOneStepForTheSurface) {
    struct Case {
        const char* what;
        const char* material;
        bool in_water, holding_breath, grounded;
        const char* clip;  // "" = silent
        float volume;
    };
    const Case cases[] = {
        {"untagged floor", "", false, false, true, "footstep_stone", 1},
        {"metal", "Metal", false, false, true, "footstep_metal", 0.7f},
        {"wood", "Wood", false, false, true, "footstep_wood", 1},
        {"dirt", "Dirt", false, false, true, "footstep_dirt", 1},
        {"unknown tag", "Carpet", false, false, true, "footstep_stone", 1},
        {"a surface with no clips", "Grass", false, false, true, "", 0},
        {"wading", "Metal", true, false, true, "footstep_water", 0.8f},
        {"wading holding breath", "Metal", true, true, true, "footstep_water", 0.4f},
        {"in the air", "Metal", false, false, false, "", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        steps->materialType = c.material;
        walker->inWater = c.in_water;
        walker->holdingBreath = c.holding_breath;
        walker->grounded = c.grounded;
        const int counted = steps->stepsPlayed;
        const auto [clip, volume] = step_once();
        EXPECT_EQ(clip, c.clip);
        if (*c.clip) {
            EXPECT_FLOAT_EQ(volume, c.volume);
        }
        EXPECT_EQ(steps->stepsPlayed, counted + (*c.clip ? 1 : 0));
    }
}

// Three calls are made and only the middle one sounds, so the counter must end at 1.
TEST_F(FootstepsTest, SoundOffAndFreshLandingStaySilent) {
    PlayerPref::IsSoundOn = false;
    EXPECT_EQ(step_once().first, "");
    PlayerPref::IsSoundOn = true;
    EXPECT_EQ(step_once().first, "footstep_stone");

    walker->landStartTime = static_cast<float>(mf::now());
    EXPECT_EQ(step_once().first, "");
    EXPECT_EQ(steps->stepsPlayed, 1);
}

TEST_F(FootstepsTest, OwnSourceIsTwoDimensionalAndAddedLast) {
    mf::AudioSource* src = steps->aSource.get();
    ASSERT_NE(src, nullptr);
    EXPECT_EQ(src->spatial_blend, 0.f);
    EXPECT_FALSE(src->is_playing());
    EXPECT_EQ(player.get_all<mf::AudioSource>().back(), src);
}

// ---- Weapon root and weapon in hand ----

TEST(PlayerWeaponsTest, RootFollowsCameraAfterEachFrameAndKnowsWeaponInHand) {
    register_all();
    mf::test::TestWorld w;
    mf::SceneObject& cam_obj = w.create_object("Main Camera");
    cam_obj.add_component<mf::Camera>();
    mf::SceneObject& root = w.create_object("WeaponRoot");
    PlayerWeapons* weapons = root.add_component<PlayerWeapons>();
    WeaponBehavior* gun = w.create_object("Pistol", &root).add_component<WeaponBehavior>();
    // PlayerWeapons is not told about the camera here, so it has to find it; the root is left
    // unplaced and must stand on the camera after one frame.
    cam_obj.transform().set_position({3, 1.6f, -2});
    w.step_frame(kFrame);
    EXPECT_EQ(weapons->CurrentWeaponBehaviorComponent.get(), gun);
    const mf::Vec3 p = root.transform().position();
    EXPECT_FLOAT_EQ(p.x, 3);
    EXPECT_FLOAT_EQ(p.y, 1.6f);
    EXPECT_FLOAT_EQ(p.z, -2);
    // The walker's ask starts a reload only for a short magazine with rounds in reserve.
    struct Case {
        int left, ammo;
        bool starts;
    } cases[] = {{0, 150, true}, {30, 150, false}, {12, 0, false}};
    for (const Case& c : cases) {
        gun->bulletsLeft = c.left;
        gun->ammo = c.ammo;
        EXPECT_EQ(gun->CheckForReload(), c.starts) << c.left << " + " << c.ammo;
    }
}

// Weapons are numbered from 0 by their place in weaponOrder, so Unarmed is 0, M1911 is 1 and
// Sniper is 2. The start must show that last one, hide the others and publish its name and number
// through PlayerPref.
TEST(PlayerWeaponsTest, StartsWithFirstWeaponShownAndNamed) {
    PlayerPref::reset_for_tests();
    register_all();
    mf::test::TestWorld w;
    mf::SceneObject& root = w.create_object("WeaponRoot");
    PlayerWeapons* weapons = root.add_component<PlayerWeapons>();
    std::vector<mf::SceneObject*> guns;
    for (const char* name : {"Unarmed", "M1911", "Sniper"}) {
        guns.push_back(&w.create_object(name, &root));
        guns.back()->add_component<WeaponBehavior>();
        weapons->weaponOrder.push_back(guns.back()->handle());
    }
    // The profile's primary gun is shop weapon 0, weapon number 2.
    w.step_frame(kFrame);
    EXPECT_EQ(weapons->CurrentWeaponBehaviorComponent.get(), guns[2]->get<WeaponBehavior>());
    EXPECT_EQ(weapons->currentWeapon, 2);
    EXPECT_EQ(PlayerPref::CurrentWeaponName, "Sniper");
    EXPECT_EQ(PlayerPref::CurrentGunIndex, 2);
    EXPECT_FALSE(guns[0]->active_in_hierarchy());
    EXPECT_FALSE(guns[1]->active_in_hierarchy());
    EXPECT_TRUE(guns[2]->active_in_hierarchy());
    PlayerPref::reset_for_tests();
}

// The registry is given nothing directly. It has to go from the main camera's CameraControl to
// playerObj and from there to the walker; the test creates no enemies, so its list stays empty.
TEST(NPCRegistryTest, FindsThePlayerTheMainCameraFollows) {
    register_all();
    mf::test::TestWorld w;
    mf::SceneObject& player = w.create_object("FPS Player");
    FPSRigidBodyWalker* walker = add_idle<FPSRigidBodyWalker>(player);
    mf::SceneObject& cam_obj = w.create_object("Main Camera");
    cam_obj.add_component<mf::Camera>();
    add_idle<CameraControl>(cam_obj)->playerObj = player.handle();
    NPCRegistry* registry = w.create_object("NPC Manager").add_component<NPCRegistry>();
    w.step_frame(kFrame);
    EXPECT_EQ(registry->playerObj, player.handle());
    EXPECT_EQ(registry->FPSWalker.get(), walker);
    EXPECT_TRUE(registry->Npcs.empty());
}

}  // namespace
}  // namespace game
