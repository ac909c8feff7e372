// The rigid-body walker on the small fixture levels, driven by scripted
// touch-kit input: speeds per posture, jumps, falls, slopes, ceilings, walls,
// sprint modes and stamina.
#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/animation/animation.hpp"
#include "engine/audio/audio_system.hpp"
#include "engine/base/log.hpp"
#include "engine/core/reflect.hpp"
#include "engine/input/touch_controls.hpp"
#include "engine/scene/template.hpp"
#include "engine/physics/physics_world.hpp"
#include "engine/physics/rigidbody.hpp"
#include "engine/physics/shapes.hpp"
#include "game/player/FPSPlayer.hpp"
#include "game/player/FPSRigidBodyWalker.hpp"
#include "game/player/Footsteps.hpp"
#include "game/player/InputControl.hpp"
#include "game/player/SmoothMouseLook.hpp"
#include "game/weapons/WeaponBehavior.hpp"
#include "player_rig.hpp"

namespace {

using game::FPSRigidBodyWalker;
using test::PlayerRig;
using Mode = FPSRigidBodyWalker::sprintType;

// Ground speed over `seconds` while the scripted input keeps going.
float measured_speed(PlayerRig& rig, double seconds) {
    // Height is ignored and only the two end points count, so the result is an average over a
    // straight walk. Turning or bumping into something in between would make it read too low.
    const mf::Vec3 a = rig.position();
    rig.step(seconds);
    const mf::Vec3 b = rig.position();
    return std::hypot(b.x - a.x, b.z - a.z) / static_cast<float>(seconds);
}

// Runs frames while `watch` sees each one.
void run_watching(PlayerRig& rig, double seconds, const std::function<void()>& watch) {
    // The half rounds to the nearest whole frame. Without it a quotient such as 89.9999 would be
    // cut to 89 and the run would be one frame short.
    const int n = static_cast<int>(seconds / PlayerRig::kFrameDt + 0.5);
    for (int i = 0; i < n; ++i) {
        rig.frames(1);
        watch();
    }
}

TEST(WalkerTest, PosturesSetSpeedAndCapsuleHeight) {
    struct Case {
        const char* name;
        const char* posture_button;  // tapped before moving, or nullptr
        const char* move;            // "Forward" button, or the stick at full length
        float speed;                 // m/s once every ramp is done
        float capsule_height;
        bool crouched, prone, sprinting;
    } cases[] = {
        {"walk", nullptr, "Forward", 4.0f, 2.0f, false, false, false},
        {"backwards", nullptr, "Back", 4.0f * 0.6f, 2.0f, false, false, false},
        {"sprint", nullptr, "stick", 9.0f, 2.0f, false, false, true},
        {"crouch", "Crouch", "Forward", 4.0f * 0.55f, 1.25f, true, false, false},
        // Prone also counts as a low camera, so the crouch factor applies on top.
        {"prone", "Prone", "Forward", 4.0f * 0.55f * 0.45f, 1.25f / 1.15f, false, true, false},
    };
    // The same table runs against both ways of building the player, so the template and the code
    // cannot drift apart in speed or capsule size.
    for (const bool from_template : {false, true}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (from_template ? " (player template)" : " (built in code)"));
            PlayerRig rig(PlayerRig::Options{"fixture_flat", true, from_template});
            if (c.posture_button) {
                rig.tap(c.posture_button);
                // A posture change is smoothed over time. One second lets the capsule and the
                // camera settle before the speed is measured.
                rig.step(1.0);
            }
            const bool stick = std::string(c.move) == "stick";
            // Neither call waits: the input keeps going for 3 s while the 1 s ramp and the 1.5 s
            // measurement run, so it is not released before the measurement ends.
            if (stick) rig.push("Joystick Move Y", 1.f, 3.0);
            else rig.press(c.move, 3.0);
            rig.step(1.0);  // ramp-up
            const float speed = measured_speed(rig, 1.5);
            // Contact friction takes up to 0.14 m/s off each step's speed.
            EXPECT_NEAR(speed, c.speed, 0.16f);
            const FPSRigidBodyWalker& w = rig.walker();
            EXPECT_EQ(w.crouched, c.crouched);
            EXPECT_EQ(w.prone, c.prone);
            EXPECT_EQ(w.canRun, c.sprinting);
            // The expected heights are 2 m standing, 1.25 m crouched and 1.25 / 1.15, about 1.087
            // m, prone.
            EXPECT_NEAR(rig.capsule().height, c.capsule_height, 1e-3f);
            EXPECT_NEAR(rig.feet(), 0.f, 0.05f) << "the lower capsule still stands on the floor";
            if (!from_template)
                std::printf("[ measure  ] %s: %.3f m/s, capsule %.3f m\n", c.name, speed, rig.capsule().height);
        }
    }
}

TEST(WalkerTest, CrouchAndProneToggleFromThePostureAtThePress) {
    // One rig serves the whole list, so each press begins in the posture the previous one left.
    // The rows cannot be reordered or dropped on their own.
    PlayerRig rig("fixture_flat");
    struct Press {
        const char* button;
        bool crouched, prone;
    } presses[] = {
        {"Crouch", true, false},  {"Crouch", false, false}, {"Prone", false, true},
        {"Crouch", true, false},  // from prone straight to a crouch, not up and down again
        {"Prone", false, true},   {"Prone", false, false},
    };
    int i = 0;
    for (const Press& p : presses) {
        SCOPED_TRACE(std::to_string(i++) + " " + p.button);
        rig.tap(p.button);
        // Long enough for a full change, so a wrong path from prone through standing would have
        // come to rest in the wrong posture.
        rig.step(0.8);
        EXPECT_EQ(rig.walker().crouched, p.crouched);
        EXPECT_EQ(rig.walker().prone, p.prone);
    }
}

TEST(WalkerTest, JumpApexFollowsTheSpeedSetting) {
    PlayerRig rig("fixture_flat");
    FPSRigidBodyWalker& w = rig.walker();
    // Heights in this test are relative to the standing body, so the apex does not depend on where
    // the body's origin lies.
    const float rest = rig.position().y;
    const float g = -mf::physics(rig.world()).gravity().y;
    // The start rescales the setting for the 2 m capsule.
    EXPECT_NEAR(w.jumpSpeed, 4.f / (1.f - (2.f - 2.24f) / 2.f), 1e-4f);
    rig.tap("Jump");
    float top = rest;
    run_watching(rig, 1.5, [&] { top = std::max(top, rig.position().y); });
    // The take-off speed sqrt(2 jumpSpeed g) would reach jumpSpeed under plain
    // gravity; in the air the walker adds its own gravity on top, so the body
    // rises half as high.
    EXPECT_NEAR(top - rest, w.jumpSpeed / 2.f, 0.12f);
    EXPECT_NEAR(rig.position().y, rest, 0.05f);
    EXPECT_FALSE(w.jumping);
    std::printf("[ measure  ] jump apex %.3f m above rest (jumpSpeed %.3f, g %.2f)\n", top - rest, w.jumpSpeed, g);
}

TEST(WalkerTest, JumpWaitsForReleaseAndTheLandingPause) {
    PlayerRig rig("fixture_flat");
    FPSRigidBodyWalker& w = rig.walker();
    int takeoffs = 0;
    bool was_rising = false;
    // Counts the moments at which the upward speed passes 2 m/s, not the frames above it, so one
    // jump adds one however long it rises. The walker's own jumping flag is not relied on.
    const auto count = [&] {
        const bool rising = rig.body().velocity().y > 2.f;
        if (rising && !was_rising) ++takeoffs;
        was_rising = rising;
    };
    // Held through the landing: one jump only.
    rig.press("Jump", 2.5);
    // 2.5 s is longer than one jump, so the button is still down after the landing, and a walker
    // that only looked at the held state would take off again.
    run_watching(rig, 2.5, count);
    EXPECT_EQ(takeoffs, 1);

    // Released, then pressed right after the next landing: too early.
    rig.step(0.5);
    rig.tap("Jump");
    run_watching(rig, 0.2, count);
    // The early press below needs a real jump to land from, so the test ends here if the second
    // take-off did not happen.
    ASSERT_EQ(takeoffs, 2);
    bool pressed_early = false;
    run_watching(rig, 3.0, [&] {
        count();
        // Fires once, on the first frame that is seen on the ground within 0.2 s of landStartTime.
        // The flag keeps later frames of the same window from tapping again.
        if (!pressed_early && !w.jumping && w.grounded && mf::now() - w.landStartTime < 0.2) {
            pressed_early = true;
            rig.tap("Jump");
        }
    });
    // Without this, a run in which the window was never met would pass the next check without
    // having tested anything.
    ASSERT_TRUE(pressed_early);
    EXPECT_EQ(takeoffs, 2) << "a press within the landing pause does nothing";
    rig.tap("Jump");
    run_watching(rig, 0.3, count);
    EXPECT_EQ(takeoffs, 3) << "after the pause the next press jumps";
}

TEST(WalkerTest, JumpAndLandingPlayTheirSoundsAndCameraClips) {
    // The rig is left unsettled, because the jump sound and the landing sound have to be set
    // before the start picks them up.
    PlayerRig rig(PlayerRig::Options{"fixture_flat", false, false});
    rig.vitals().jumpfx = mf::AssetRef{"jump"};
    rig.player().get<game::Footsteps>()->dirtLand = mf::AssetRef{"land_dirt"};
    rig.settle();
    auto* camera_anim = rig.world().find("Main Camera")->get<mf::Animation>();
    ASSERT_NE(camera_anim, nullptr);
    // This is a reference to the system's own list, so it shows sounds played later as well. The
    // count taken next marks where this test's sounds begin.
    const auto& sounds = rig.world().subsystem<mf::AudioSystem>()->one_shot_records();
    const std::size_t before = sounds.size();
    EXPECT_EQ(rig.walker().landfx.name, "land_dirt") << "the floor is tagged Dirt";

    rig.tap("Jump");
    rig.frames(2);
    EXPECT_TRUE(camera_anim->is_playing("CameraJump"));
    bool landing_clip = false;
    // The result is remembered once it is true, since the landing clip is finished long before the
    // 1.5 s are over.
    run_watching(rig, 1.5, [&] { landing_clip = landing_clip || camera_anim->is_playing("CameraLand"); });
    EXPECT_TRUE(landing_clip);
    std::vector<std::string> played;
    for (std::size_t i = before; i < sounds.size(); ++i) played.emplace_back(sounds[i].clip);
    // Comparing the whole list checks the order too, and that nothing else was played, such as a
    // second landing sound.
    EXPECT_EQ(played, (std::vector<std::string>{"jump", "land_dirt"}));
}

TEST(WalkerTest, FallDamageCountsTheWholeDropPastTheThreshold) {
    struct Case {
        const char* ledge;
        float min_damage, max_damage;
    } cases[] = {
        {"Ledge 5", 0.f, 0.f},
        // The ground sweep reaches a little below the capsule, so the measured drop is just under 6.
        {"Ledge 6", 11.f, 12.f + 1e-3f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ledge);
        PlayerRig rig("fixture_drop");
        const float start_hp = rig.vitals().hitPoints;
        const mf::Vec3 top = rig.point(c.ledge);
        // The named point is the middle of the box, so twice its height is the top on which the
        // player is put.
        const float height = top.y * 2;  // boxes stand on the floor
        // One metre above the top is where the centre of a 2 m capsule stands, so the placement
        // itself causes no fall.
        rig.teleport({top.x, height + 1.f, top.z});
        rig.step(0.5);
        // Being supported on the ledge first makes sure that the measured fall starts at its edge
        // and not at the teleport.
        ASSERT_TRUE(rig.walker().grounded);
        // Forward runs for 1.5 s, enough to walk off the ledge, and the remaining time of the 4 s
        // step leaves room for the fall and the landing.
        rig.press("Forward", 1.5);
        rig.step(4.0);
        const float damage = start_hp - rig.vitals().hitPoints;
        EXPECT_GE(damage, c.min_damage);
        EXPECT_LE(damage, c.max_damage);
        EXPECT_NEAR(rig.feet(), 0.f, 0.05f);
        std::printf("[ measure  ] %s: damage %.3f\n", c.ledge, damage);
    }
}

TEST(WalkerTest, SteepRampCannotBeWalkedUp) {
    struct Case {
        const char* ramp;
        bool climbs;
    } cases[] = {{"Ramp 30", true}, {"Ramp 50", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ramp);
        PlayerRig rig("fixture_slope");
        const mf::Vec3 base = rig.point(c.ramp);
        rig.teleport({base.x, 1.f, 1.f});
        rig.step(0.3);
        bool too_steep = false;
        float rise = 0;
        rig.press("Forward", 3.0);
        run_watching(rig, 3.0, [&] {
            // The steep flag can come and go as the player slides, so one sighting during the run
            // is enough. The highest point is kept for the same reason.
            too_steep = too_steep || rig.walker().rayTooSteep;
            rise = std::max(rise, rig.feet());
        });
        if (c.climbs) {
            EXPECT_GT(rise, 3.f) << "reached the top";
            EXPECT_FALSE(too_steep);
        } else {
            EXPECT_LT(rise, 1.5f) << "stuck on the first third of the ramp";
            // The player not only stops but ends up low again, so the peak and the final height
            // are checked separately.
            EXPECT_LT(rig.feet(), 1.f);
            EXPECT_TRUE(too_steep);
        }
        std::printf("[ measure  ] %s: feet up to %.3f m\n", c.ramp, rise);
    }
}

TEST(WalkerTest, SlopeAheadIsNotSteepWhenTheSecondRayFindsNothing) {
    // A steep ramp whose low edge drops into a void: walking backwards off the
    // edge, the ray ahead of the feet finds nothing and must not read as a rise.
    PlayerRig rig("fixture_slope");
    const mf::Vec3 edge = rig.point("Steep Edge");
    // The input starts before the teleport, so the body already moves backwards when it is set on
    // the ramp and the ray ahead points over the edge from the first step.
    rig.press("Back", 3.0);
    rig.step(0.6);  // moving backwards
    // The height of a 50 degree face 0.25 m in from its low edge: 0.25 · tan 50° is about 0.298 m
    // above the edge.
    const float surface = edge.y + 0.25f * std::tan(50.f * 3.14159265f / 180.f);
    // The body's centre is 1 m above its feet, so the extra 1.1 m puts the feet 0.1 m over the
    // face and not inside it.
    rig.teleport({edge.x, surface + 1.1f, 3.25f});
    FPSRigidBodyWalker& w = rig.walker();
    bool too_steep = false;
    bool steep_hit = false;
    run_watching(rig, 0.5, [&] {
        too_steep = too_steep || w.rayTooSteep;
        // The hit is tested first, because the normal means something only when the ray found a
        // surface. The 50 degree face is clearly over the 45 degrees asked for here.
        steep_hit = steep_hit || (w.rayHit && mf::angle_deg(w.rayHit.normal, {0, 1, 0}) > 45);
    });
    // This shows that the player really was above the steep face. Otherwise the check that follows
    // could pass on empty air.
    EXPECT_TRUE(steep_hit) << "the ray under the body found the steep face";
    EXPECT_FALSE(too_steep);
}

TEST(WalkerTest, LowStepIsClimbedHighStepBlocks) {
    struct Case {
        const char* step;
        float height;
        bool climbs;
    } cases[] = {{"Step 0.3", 0.3f, true}, {"Step 0.6", 0.6f, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.step);
        PlayerRig rig("fixture_step");
        const mf::Vec3 step = rig.point(c.step);
        // The height is kept as it is and only the lane changes, so each step is met head-on from
        // the same distance.
        rig.teleport({step.x, rig.position().y, 0.f});
        rig.step(0.3);
        rig.hold("Forward", 2.0);
        if (c.climbs) {
            EXPECT_NEAR(rig.feet(), c.height, 0.05f);
            // Past 5 m the player has walked on over the step, which is more than having been
            // lifted onto its edge.
            EXPECT_GT(rig.position().z, 5.f);
        } else {
            EXPECT_NEAR(rig.feet(), 0.f, 0.05f);
            // The face of the step is at z = 3, so the centre of the capsule must stop one radius
            // before it, with 5 cm of tolerance.
            EXPECT_LT(rig.position().z, 3.f - rig.capsule().radius + 0.05f);
        }
    }
}

TEST(WalkerTest, LowCeilingKeepsTheLowPosture) {
    struct Case {
        const char* button;
        bool under_ceiling;
        bool stays_low;
    } cases[] = {
        {"Crouch", true, true},
        {"Prone", true, true},
        {"Crouch", false, false},
        {"Prone", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.button) + (c.under_ceiling ? " under the ceiling" : " in the open"));
        PlayerRig rig("fixture_ceiling");
        rig.tap(c.button);
        rig.step(1.0);
        const mf::Vec3 under = rig.point("Ceiling");
        // At z = -5 there is no roof, so the same presses have to bring the player up again. This
        // shows that it is the ceiling that keeps the posture in the other cases.
        const float z = c.under_ceiling ? under.z : -5.f;
        rig.teleport({under.x, rig.position().y, z});
        rig.step(0.3);
        // The same button a second time asks to stand up. Under the roof that request has to be
        // refused without changing the posture.
        rig.tap(c.button);
        rig.step(0.5);
        rig.hold("Jump", 0.3);  // standing up by jumping needs room too
        rig.step(0.5);
        const FPSRigidBodyWalker& w = rig.walker();
        EXPECT_EQ(w.crouched || w.prone, c.stays_low);
        if (c.stays_low) {
            EXPECT_EQ(w.prone, std::string(c.button) == "Prone");
            // 1.3 m lies just above the crouched height of 1.25 m, so the capsule may not have
            // grown at all, even if the flags still say low.
            EXPECT_LT(rig.capsule().height, 1.3f);
        }
    }
}

TEST(WalkerTest, WallStopsForwardMotionAtOnceButNotBackingAway) {
    PlayerRig rig("fixture_flat");
    // The point is the middle of the wall, and half its thickness brings it to the face the player
    // runs into.
    const float wall_face = rig.point("Wall").z - 0.25f;
    rig.teleport({0.f, rig.position().y, wall_face - 4.f});
    rig.step(0.2);
    float max_z = -1e9f;
    int frames_after_block = -1;
    float z_at_block = 0;
    rig.press("Forward", 3.0);
    run_watching(rig, 3.0, [&] {
        const float z = rig.position().z;
        max_z = std::max(max_z, z);
        // An InputYLerpSpeed of 128 or more serves as the sign that the forward sweep is blocked.
        // The position in that first frame is the reference for how far the body still travels.
        if (frames_after_block < 0 && rig.walker().InputYLerpSpeed >= 128) {
            frames_after_block = 0;
            z_at_block = z;
        } else if (frames_after_block >= 0) {
            ++frames_after_block;
        }
    });
    ASSERT_GE(frames_after_block, 0) << "the forward sweep saw the wall";
    // At a walk of 4 m/s, 0.1 m is covered in 0.025 s, so the speed must be cut off and not eased
    // out.
    EXPECT_LT(max_z - z_at_block, 0.1f) << "forward motion ends within a step or two";
    // The front of the capsule may touch the wall but not enter it by more than 2 cm.
    EXPECT_LT(max_z, wall_face - rig.capsule().radius + 0.02f);
    EXPECT_NEAR(rig.body().velocity().z, 0.f, 0.05f);
    const float before = rig.position().z;
    rig.hold("Back", 1.0);
    // Walking back is 4 · 0.6 = 2.4 m/s, so one second gives well over 1.5 m even with the
    // ramp-up.
    EXPECT_LT(rig.position().z, before - 1.5f) << "backing away still works";
}

TEST(WalkerTest, LeanNeedsRoomOnThatSide) {
    struct Case {
        const char* name;
        std::vector<std::string> buttons;
        bool wall_on_the_right;
        float lean;  // + right, - left
    } cases[] = {
        {"right in the open", {"Lean Right"}, false, 0.75f},
        {"left in the open", {"Lean Left"}, false, -0.75f},
        {"right into the wall", {"Lean Right"}, true, 0.f},
        {"left away from the wall", {"Lean Left"}, true, -0.75f},
        {"both at once", {"Lean Left", "Lean Right"}, false, 0.f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PlayerRig rig("fixture_flat");
        rig.face(-90);  // the wall at +z is then on the right
        // The centre is put 0.85 m from the wall face. With a capsule radius of 0.55 m, 0.3 m is
        // left, too little for a lean of 0.75 m.
        if (c.wall_on_the_right) rig.teleport({0.f, rig.position().y, rig.point("Wall").z - 0.25f - 0.85f});
        rig.step(0.3);
        for (const std::string& b : c.buttons) rig.press(b, 0.6);
        rig.step(0.6);
        const FPSRigidBodyWalker& w = rig.walker();
        // This is the target, which is met exactly, while leanPos follows it smoothly and is
        // compared with a tolerance. Both buttons together give a target of 0.
        EXPECT_FLOAT_EQ(w.leanAmt, c.lean);
        EXPECT_NEAR(w.leanPos, c.lean, 0.05f) << "the smoothed lean has caught up";
        // The collider is used in the next line, so a missing one has to end the test here.
        ASSERT_TRUE(w.leanCol);
        EXPECT_EQ(w.leanCol->enabled(), c.lean != 0.f) << "the lean collider is live only while leaning";
    }
}

TEST(WalkerTest, HeldBreathDrownsAfterItsDurationThenEveryTick) {
    PlayerRig rig("fixture_flat");
    FPSRigidBodyWalker& w = rig.walker();
    game::FPSPlayer& vitals = rig.vitals();
    // The breath is started by hand with the current time, in place of a dive, so the player can
    // stay on dry ground. The hit times below are all counted from this moment.
    w.holdingBreath = true;
    w.diveStartTime = static_cast<float>(mf::now());
    const float dive = w.diveStartTime;
    std::vector<float> hits;
    float hp = vitals.hitPoints;
    bool drowning_early = false;
    run_watching(rig, 19.0, [&] {
        // A hit is seen as a drop in health since the previous frame, so its time is known to
        // within one frame, which the 0.05 s tolerance has to cover.
        if (vitals.hitPoints < hp) hits.push_back(static_cast<float>(mf::now()) - dive);
        hp = vitals.hitPoints;
        // The drowning state may begin only after holdBreathDuration / 1.5. A small slack keeps a
        // frame right at the limit from being counted as early.
        drowning_early = drowning_early || (w.drowning && mf::now() - dive < w.holdBreathDuration / 1.5f - 0.05f);
    });
    EXPECT_FALSE(drowning_early);
    EXPECT_TRUE(w.drowning);
    // Hits are due at 15, 16.75 and 18.5 s. The next would be at 20.25 s, after the 19 s run, so
    // there must be exactly three.
    ASSERT_EQ(hits.size(), 3u);
    EXPECT_NEAR(hits[0], 15.f, 0.05f);
    EXPECT_NEAR(hits[1] - hits[0], 1.75f, 0.05f);
    EXPECT_NEAR(hits[2] - hits[1], 1.75f, 0.05f);
    w.holdingBreath = false;
    rig.frames(3);
    EXPECT_FALSE(w.drowning) << "surfacing ends the drowning with a gasp";
}

TEST(WalkerTest, SprintModesTapAndHold) {
    struct Case {
        Mode mode;
        double stick_seconds;  // the stick at full length; "Forward" keeps walking after
        bool sprinting_after;
    } cases[] = {
        {Mode::both, 0.45, true},    // a tap keeps sprinting after release
        {Mode::both, 1.5, false},    // a longer hold stops on release
        {Mode::hold, 0.45, false},   // sprints only while held
        {Mode::toggle, 1.5, true},   // a press toggles on, release does nothing
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(static_cast<int>(c.mode)) + " " + std::to_string(c.stick_seconds));
        PlayerRig rig(PlayerRig::Options{"fixture_flat", false, false});
        rig.walker().sprintMode = c.mode;
        rig.settle();
        // Forward outlasts the stick by 2 s, so the player is still walking when the sprint is
        // read 1 s after the release. A sprint that ended from standing still would say nothing
        // about the mode.
        rig.press("Forward", c.stick_seconds + 2.0);
        // Unlike push, this call returns only when the stick has been let go again, so the step
        // after it measures the time since the release.
        rig.axis("Joystick Move Y", 1.f, c.stick_seconds);
        rig.step(1.0);
        EXPECT_EQ(rig.walker().sprintActive, c.sprinting_after);
        EXPECT_EQ(rig.walker().canRun, c.sprinting_after);
    }
}

TEST(WalkerTest, SprintEndsWhenFiringOrCrouching) {
    struct Case {
        const char* button;
        bool crouched_after;
    } cases[] = {{"Fire", false}, {"Crouch", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.button);
        PlayerRig rig("fixture_flat");
        rig.push("Joystick Move Y", 1.f, 3.0);
        rig.step(1.0);
        ASSERT_TRUE(rig.walker().canRun);
        // The stick stays at full length throughout, 3 s against the 1.6 s used up to the check,
        // so it is the button that ends the sprint and not a release.
        rig.press(c.button, 0.3);
        rig.step(0.6);
        // With the stick still held the sprint must not start again by itself, so the request and
        // the running state both have to be off.
        EXPECT_FALSE(rig.walker().sprintActive);
        EXPECT_FALSE(rig.walker().canRun);
        EXPECT_EQ(rig.walker().crouched, c.crouched_after);
    }
}

TEST(WalkerTest, StaminaRunsOutThenComesBackWholeAfterThePause) {
    PlayerRig rig(PlayerRig::Options{"fixture_flat", false, false});
    FPSRigidBodyWalker& w = rig.walker();
    // One second of stamina is set before the start, which copies it into the running amount. The
    // sprint of 2 s below is then sure to empty it.
    w.staminaForSprint = 1.f;
    rig.settle();
    // The whole test is about the mode that waits and then refills at once, so it ends here if the
    // default is another one.
    ASSERT_TRUE(w.sprintRegenWait);
    rig.push("Joystick Move Y", 1.f, 2.0);
    rig.step(2.0);
    EXPECT_TRUE(w.staminaDepleted);
    EXPECT_FALSE(w.canRun);
    // The pause counts from this moment. It is stored now because the attempt below must not move
    // the comparison.
    const float stopped = w.sprintStopTime;

    // Trying again within the pause: no sprint, no refill.
    rig.step(0.3);
    rig.axis("Joystick Move Y", 1.f, 1.0);
    EXPECT_FALSE(w.canRun);
    EXPECT_LE(w.staminaForSprintAmt, 0.f);

    // Steps to 0.2 s after the end of the pause, whatever time the attempts have used up so far.
    rig.step(stopped + w.sprintRegenTime - mf::now() + 0.2);
    EXPECT_FALSE(w.staminaDepleted);
    EXPECT_FLOAT_EQ(w.staminaForSprintAmt, w.staminaForSprint) << "full at once";
    rig.axis("Joystick Move Y", 1.f, 1.0);
    EXPECT_TRUE(w.canRun);
}

TEST(WalkerTest, StrafingAtFullStickSprintsOnlyWithoutForwardOnly) {
    struct Case {
        bool forward_only;
        bool sprints;
    } cases[] = {{true, false}, {false, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.forward_only ? "forward only" : "any direction");
        PlayerRig rig(PlayerRig::Options{"fixture_flat", false, false});
        rig.walker().forwardSprintOnly = c.forward_only;
        rig.settle();
        rig.push("Joystick Move X", 1.f, 3.0);
        rig.step(1.5);
        // Full deflection has to register as a wish to sprint in both cases, so that a refusal is
        // known to come from the forward-only setting.
        ASSERT_TRUE(rig.input().sprintHold);
        EXPECT_EQ(rig.walker().canRun, c.sprints);
        const float speed = measured_speed(rig, 1.0);
        // A strafing sprint is far above the plain strafe of 4 · 0.8 = 3.2 m/s, so a lower bound
        // of 6 is enough to tell them apart.
        if (c.sprints) EXPECT_GT(speed, 6.f);
        else EXPECT_NEAR(speed, 4.f * 0.8f, 0.25f);  // strafe factor, no sprint
    }
}

TEST(WalkerTest, ClimbingMovesUpAndDownWithoutGravity) {
    struct Case {
        const char* button;  // or nullptr: hanging on
        float vertical_speed;
    } cases[] = {
        {"Jump", 4.f * 0.75f},
        {"Crouch", -4.f * 0.75f},
        {nullptr, 0.f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.button ? c.button : "none");
        PlayerRig rig("fixture_flat");
        FPSRigidBodyWalker& w = rig.walker();
        // Four metres up there is no floor within reach, so being grounded can only come from
        // climbing, and standing still only from gravity being off.
        rig.teleport({0.f, 4.f, 0.f});
        w.climbing = true;  // what a ladder volume sets while the player is inside it
        if (c.button) rig.press(c.button, 0.5);
        rig.step(0.5);
        // The speed is 4 · 0.75 = 3 m/s up or down. It is read while the button is still taking
        // effect, and with no button the body must hang in place.
        EXPECT_NEAR(rig.body().velocity().y, c.vertical_speed, 0.05f);
        EXPECT_TRUE(w.grounded) << "a climbing player counts as supported";
        EXPECT_FALSE(rig.body().use_gravity);
        EXPECT_TRUE(w.hideWeapon) << "the weapon is lowered on a ladder";
        EXPECT_FALSE(w.crouched) << "the crouch button climbs down instead";
    }
}

TEST(WalkerTest, SwimmingRisesAndSinksWithTheButtons) {
    struct Case {
        const char* button;  // or nullptr
        bool below_water;
        float vertical_speed;
    } cases[] = {
        {"Jump", true, 3.f},
        {"Crouch", true, -3.f},
        {nullptr, true, -0.2f},  // idle under water: a slow sink
        {nullptr, false, 0.f},   // floating at the surface
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.button ? c.button : "none") + (c.below_water ? " under water" : " at the surface"));
        PlayerRig rig("fixture_flat");
        FPSRigidBodyWalker& w = rig.walker();
        // High enough that the floor is never reached: sinking at 3 m/s for 1.2 s takes 3.6 m off
        // the 8.
        rig.teleport({0.f, 8.f, 0.f});
        // What a water volume sets while the player is in it.
        w.inWater = w.swimming = true;
        w.belowWater = c.below_water;
        // The swim is dated back by a second, so the test does not begin at the moment of entering
        // the water.
        w.swimStartTime = static_cast<float>(mf::now()) - 1.f;
        if (c.button) rig.press(c.button, 1.2);
        rig.step(1.2);
        EXPECT_NEAR(rig.body().velocity().y, c.vertical_speed, 0.05f);
        EXPECT_FALSE(rig.body().use_gravity);
        EXPECT_FALSE(w.crouched);
    }
}

TEST(WalkerTest, PlayerAtOneHitPointStillMoves) {
    struct Case {
        float hit_points;
        bool moves;
    } cases[] = {{1.f, true}, {0.5f, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.hit_points);
        PlayerRig rig("fixture_flat");
        // Health is written directly and Die() never runs, so it is the walker's own check for
        // less than 1 hit point that stops the player.
        rig.vitals().hitPoints = c.hit_points;
        const mf::Vec3 start = rig.position();
        rig.hold("Forward", 1.5);
        // The rig faces along +z at the start, so forward motion shows in that one coordinate.
        const float moved = rig.position().z - start.z;
        if (c.moves) EXPECT_GT(moved, 3.f);
        else EXPECT_LT(moved, 0.1f);
        EXPECT_EQ(rig.look().enabled(), c.moves) << "a dead player cannot look around";
    }
}

TEST(WalkerTest, MissingRequiredPiecesLeaveTheBodyStillAndSayItOnce) {
    PlayerRig rig("fixture_flat");
    mf::LogCapture log;
    mf::SceneObject& lone = rig.world().create_object("Lone Walker");
    lone.transform().set_position({5.f, 1.f, 0.f});
    lone.add_component<mf::Rigidbody>();
    lone.add_component<mf::CapsuleCollider>();
    // The walker's start finds no input component and must switch itself off, rather than use a
    // null pointer in a later step.
    lone.add_component<game::FPSRigidBodyWalker>();  // no InputControl beside it
    rig.step(0.5);
    // Half a second holds many frames and steps, so a count of 1 also shows that the message is
    // not repeated in each of them.
    EXPECT_EQ(log.count("[game] FPSRigidBodyWalker on Lone Walker needs"), 1u);
    EXPECT_NEAR(lone.transform().position().x, 5.f, 1e-3f);
}

}  // namespace

namespace {

using test::PlayerRig;

// Stands in for a weapon that can always reload, counting the walker's asks.
class ReloadingWeapon : public game::WeaponBehavior {
public:
    static constexpr const char* type_name = "TestReloadingWeapon";
    static void reflect(mf::TypeBuilder<ReloadingWeapon>& t) { t.base<game::WeaponBehavior>(); }
    // Saying yes each time means that a walker asking in several steps would not be stopped by the
    // answer, and the counter shows it.
    bool CheckForReload() override {
        ++asks;
        return true;
    }
    int asks = 0;
};

TEST(WalkerTest, OnlyBeingPutUnderALowRoofDucks) {
    struct Case {
        const char* name;
        bool put_under_roof;
        bool crate_on_head;
        bool ducks;
    } cases[] = {
        {"teleported under the roof", true, false, true},
        {"teleported into the open, then a crate falls on the head", false, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PlayerRig rig("fixture_ceiling");
        rig.step(1.0);  // well past the start, in play
        const mf::Vec3 under = rig.point("Ceiling");
        // Only the place differs between the two cases. A player standing under the roof has no
        // room for 2 m and must duck, while one in the open stays up.
        rig.teleport({under.x, 1.f, c.put_under_roof ? under.z : -5.f});
        if (c.crate_on_head) {
            rig.step(0.6);  // standing free where it was put: in play again
            std::string error;
            const auto crate = rig.world().templates().load("templates/props/crate.json", &error);
            ASSERT_TRUE(crate) << error;
            // The crate starts 2.5 m above the body's centre, about 1.5 m over the head, and falls
            // from there onto the player during the run below.
            ASSERT_TRUE(rig.world().instantiate(*crate, rig.position() + mf::Vec3{0.f, 2.5f, 0.f}, mf::quat_identity()));
        }
        bool ever_low = false;
        // Any low posture in the 3 s counts, even a short one, because a duck followed by standing
        // up would look fine at the end.
        run_watching(rig, 3.0, [&] { ever_low = ever_low || rig.walker().crouched || rig.walker().prone; });
        EXPECT_EQ(ever_low, c.ducks);
        EXPECT_NEAR(rig.feet(), 0.f, 0.05f) << "never pressed into the floor";
    }
}

TEST(WalkerTest, TheDeadDoNotJump) {
    PlayerRig rig("fixture_flat");
    const float y0 = rig.position().y;
    rig.vitals().ApplyDamage(500, {}, false);
    // The jump is meant to come from a dead player, so the test ends here if the hit did not kill.
    ASSERT_LT(rig.vitals().hitPoints, 1.f);
    rig.tap("Jump");
    float highest = y0;
    // The highest point is tracked, since after 0.8 s a short hop could already be over.
    run_watching(rig, 0.8, [&] { highest = std::max(highest, rig.position().y); });
    EXPECT_LT(highest, y0 + 0.05f);
}

TEST(WalkerTest, ReloadPressReachesTheStepWhenFramesOutpaceIt) {
    // At 240 frames a second most frames run no physics step; a press in any
    // of them must still reach the next step's sprint cancel.
    constexpr double kFast = 1.0 / 240;
    mf::register_type<ReloadingWeapon>();
    // The tap is placed at five successive frames, so that it falls at different distances from
    // the next physics step, including frames that run none.
    for (int offset = 0; offset < 5; ++offset) {
        SCOPED_TRACE("tap after " + std::to_string(offset) + " fast frames");
        PlayerRig rig(PlayerRig::Options{"fixture_flat", false});
        mf::SceneObject* root = mf::find("WeaponRoot");
        ASSERT_NE(root, nullptr);
        auto& weapon = *rig.world().create_object("TestGun", root).add_component<ReloadingWeapon>();
        rig.settle();
        rig.vitals().WeaponBehaviorComponent = &weapon;
        rig.push("Joystick Move Y", 1.f, 5.0);
        rig.step(1.5);
        ASSERT_TRUE(rig.walker().is_sprinting());
        // The world is stepped directly, because the rig's own helpers run at their fixed frame
        // length and could not outpace the physics.
        for (int i = 0; i < offset; ++i) rig.world().step_frame(kFast);
        mf::touch_controls().script_tap("Reload");
        for (int i = 0; i < 12; ++i) rig.world().step_frame(kFast);
        // Exactly one ask in 12 frames, or 0.05 s: 0 would mean the press was lost between steps,
        // and 2 that it was kept after being used.
        EXPECT_EQ(weapon.asks, 1);
        EXPECT_FALSE(rig.walker().sprintActive) << "the reload cancelled the sprint";
    }
}

TEST(WalkerTest, UnusableBodyValuesAreReplacedBeforeTheWalkerUsesThem) {
    struct Case {
        const char* name;
        bool in_play;  // spoiled after the start rather than before
        std::function<void(PlayerRig&)> spoil;
        float radius;  // the capsule radius the walker then uses
    } cases[] = {
        {"enormous mass", false, [](PlayerRig& r) { r.body().mass = 1e38f; }, 0.55f},
        {"negative radius at start", false, [](PlayerRig& r) { r.capsule().radius = -2.5f; },
         mf::CapsuleCollider::kDefaultRadius},
        {"negative radius in play", true, [](PlayerRig& r) { r.capsule().radius = -2.5f; }, 0.55f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> lines;
        // The sink is added before the rig, so that messages from building and starting the player
        // are heard as well.
        const int sink = mf::Log::instance().add_sink([&](std::string_view l) { lines.emplace_back(l); });
        PlayerRig rig(PlayerRig::Options{"fixture_flat", false});
        if (!c.in_play) c.spoil(rig);
        rig.settle();
        if (c.in_play) c.spoil(rig);
        const float z0 = rig.position().z;
        rig.hold("Forward", 1.5);
        // Removed before the ASSERT below, which may leave the function early. A sink still in
        // place would then write into a vector that no longer exists.
        mf::Log::instance().remove_sink(sink);
        const mf::Vec3 p = rig.position();
        ASSERT_TRUE(std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z));
        EXPECT_FLOAT_EQ(rig.capsule().radius, c.radius);
        // The check radius is 0.9 of the repaired radius, 0.495 for 0.55, so it must have been
        // computed after the replacement and not from the refused value.
        EXPECT_NEAR(rig.walker().capsuleCheckRadius, 0.9f * c.radius, 1e-5f);
        EXPECT_NEAR(rig.feet(), 0.f, 0.05f);
        // The player stands on a floor at height 0, so the top of the capsule's bounds equals its
        // height.
        EXPECT_NEAR(rig.capsule().bounds().max.y, 2.f, 0.05f) << "a standing 2 m player";
        EXPECT_GT(p.z - z0, 3.f) << "still walks";
        // A line counts only if it names both the player and the field, so unrelated messages
        // about other objects do not disturb the total.
        const auto said = std::count_if(lines.begin(), lines.end(), [](const std::string& l) {
            return l.find("FPS Player") != std::string::npos &&
                   (l.find("mass") != std::string::npos || l.find("radius") != std::string::npos);
        });
        EXPECT_EQ(said, 1) << "one line names the refused field";
    }
}

}  // namespace
