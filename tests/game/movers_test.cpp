// Moving platforms and elevators: their paths frame by frame, the warnings
// for ends the wrong way round, carrying the player, casings sent home, and
// the crush slab's one hit and its re-arm.
#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/base/log.hpp"
#include "engine/core/world.hpp"
#include "engine/physics/rigidbody.hpp"
#include "engine/physics/shapes.hpp"
#include "game/module.hpp"
#include "game/player/ElevatorCrushCollider.hpp"
#include "game/player/FPSPlayer.hpp"
#include "game/player/FPSRigidBodyWalker.hpp"
#include "game/player/MovingPlatform.hpp"
#include "game/profile/PlayerPref.hpp"
#include "game/weapons/ImpactPool.hpp"
#include "game/weapons/ShellEjection.hpp"
#include "player_rig.hpp"
#include "support/test_world.hpp"
#include "weapon_range.hpp"

namespace {

using game::ElevatorCrushCollider;
using game::MovingElevator;
using game::MovingPlatform;

// from, from + step, ... to (inclusive).
std::vector<float> ramp(float from, float to, float step) {
    // The 1e-4 margin keeps the end value in when repeated float addition lands slightly past it.
    // The sign of step picks the comparison, so step must not be 0. ramp(10, -1, -1) gives 10, 9,
    // ... 0, -1, which is twelve values.
    std::vector<float> out;
    for (float v = from; step > 0 ? v <= to + 1e-4f : v >= to - 1e-4f; v += step) out.push_back(v);
    return out;
}

std::vector<float> join(std::initializer_list<std::vector<float>> parts) {
    std::vector<float> out;
    for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

// A bare object serving as a path end. The world owns it, and the movers keep only its handle.
mf::SceneObject& point(mf::World& w, const char* name, mf::Vec3 at) {
    mf::SceneObject& o = w.create_object(name);
    o.transform().set_position(at);
    return o;
}

// One expected value per frame. A mover turns only after it has passed an end: at one unit a frame
// it goes 10, 11, then back to 10. At two a frame it goes 10, 12, 10, so the overshoot grows with
// the frame time while the speed per second stays the same.
TEST(MoverTest, PlatformsAndElevatorsRunPastTheirEndsAndTurnBack) {
    struct Case {
        const char* name;
        bool elevator;
        double dt;
        float start;  // z of a platform, y of an elevator
        float a, b;   // the ends' z (platform) or y (elevator; `a` unused: its start is the top)
        std::vector<float> expected;
    } cases[] = {
        {"platform at 60 fps", false, 1.0 / 60, 0, 0, 10, join({ramp(1, 11, 1), ramp(10, -1, -1), ramp(0, 11, 1)})},
        {"platform at 30 fps covers two a frame", false, 1.0 / 30, 0, 0, 10,
         join({ramp(2, 12, 2), ramp(10, -2, -2), ramp(0, 12, 2)})},
        {"elevator nudges up once, then runs its whole way", true, 1.0 / 60, 10, 0, 0,
         join({{11}, ramp(10, -1, -1), ramp(0, 11, 1)})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        mf::test::TestWorld w;
        game::module().register_all_types();
        mf::SceneObject& mover = w.create_object("Mover");
        // The platform moves along the direction from A to B, not towards B itself. It starts at x
        // 0 while A is at x 5, and keeps that distance from the line. From (5, 0) to (-5, 10),
        // each unit of z costs one of x, so x + z stays as it was.
        const float along = c.elevator ? 0 : c.start;  // x + z of a platform starting at x 0
        if (c.elevator) {
            mover.transform().set_position({3, c.start, -2});
            // B lies at x 0 and z 0 and the lift at 3 and -2. Only B's height may matter, which
            // the checks on p.x and p.z below confirm.
            mover.add_component<MovingElevator>()->pointB = point(w, "B", {0, c.b, 0}).handle();
        } else {
            mover.transform().set_position({0, 0, c.start});
            auto* p = mover.add_component<MovingPlatform>();
            p->pointA = point(w, "A", {5, 0, c.a}).handle();
            p->pointB = point(w, "B", {-5, 0, c.b}).handle();
        }
        for (std::size_t i = 0; i < c.expected.size(); ++i) {
            w.step_frame(c.dt);
            const mf::Vec3 p = mover.transform().position();
            // ASSERT and not EXPECT, because one wrong frame shifts all the later ones and would
            // bury the first failure.
            ASSERT_NEAR(c.elevator ? p.y : p.z, c.expected[i], 1e-4f) << "frame " << i + 1;
            if (c.elevator) {
                EXPECT_FLOAT_EQ(p.x, 3);
                EXPECT_FLOAT_EQ(p.z, -2);
            } else {
                EXPECT_NEAR(p.x + p.z, along, 1e-4f) << "x falls as z rises";
                EXPECT_FLOAT_EQ(p.y, 0);
            }
        }
    }
}

TEST(MoverTest, EndsTheWrongWayRoundAreNamedAndTheMoverOnlyTrembles) {
    mf::test::TestWorld w;
    game::module().register_all_types();
    // In place before the first frame, so warnings given when the movers start are caught.
    mf::LogCapture log;
    mf::SceneObject& plat = w.create_object("Backwards Platform");
    auto* p = plat.add_component<MovingPlatform>();
    p->pointA = point(w, "A", {0, 0, 10}).handle();
    p->pointB = point(w, "B", {0, 0, 0}).handle();
    mf::SceneObject& lift = w.create_object("Upside Lift");
    // The lift's start is its top, so a pointB at 8 above a start of 2 is upside down. It may then
    // move no more than about one step either side of 2.
    lift.transform().set_position({0, 2, 0});
    lift.add_component<MovingElevator>()->pointB = point(w, "Top", {0, 8, 0}).handle();
    mf::SceneObject& loose = w.create_object("Loose Lift");
    loose.add_component<MovingElevator>();
    for (int i = 0; i < 120; ++i) w.step_frame(1.0 / 60);
    // Counted after 120 frames, so exactly 1 also shows that the warning is not repeated on every
    // frame.
    EXPECT_EQ(log.count("Backwards Platform: MovingPlatform pointA z"), 1u);
    EXPECT_EQ(log.count("Upside Lift: MovingElevator pointB y"), 1u);
    EXPECT_EQ(log.count("Loose Lift: MovingElevator needs pointB"), 1u);
    // It runs to pointA's z (10) and then turns back at every frame.
    EXPECT_GE(plat.transform().position().z, 9 - 1e-4f);
    EXPECT_LE(plat.transform().position().z, 10 + 1e-4f);
    EXPECT_LE(std::abs(lift.transform().position().y - 2), 1.01f);
    EXPECT_FLOAT_EQ(loose.transform().position().y, 0) << "without an end it stays";
}

// Covers both ways of stopping a mover: the whole object switched off, and only the component.
// Three frames bring it to 3, the frame while inactive adds nothing, and two more bring it to 5.
TEST(MoverTest, SwitchedOffAndOnAMoverGoesOnFromWhereItIs) {
    mf::test::TestWorld w;
    game::module().register_all_types();
    mf::SceneObject& plat = w.create_object("Platform");
    auto* p = plat.add_component<MovingPlatform>();
    p->pointA = point(w, "A", {0, 0, 0}).handle();
    p->pointB = point(w, "B", {0, 0, 100}).handle();
    for (int i = 0; i < 3; ++i) w.step_frame(1.0 / 60);
    plat.set_active(false);
    w.step_frame(1.0 / 60);
    EXPECT_NEAR(plat.transform().position().z, 3, 1e-4f);
    plat.set_active(true);
    EXPECT_NEAR(plat.transform().position().z, 3, 1e-4f) << "the next step is the next frame's";
    p->set_enabled(false);
    // A second routine running beside the first would move the platform two units a frame, and the
    // check below would find 7 instead of 5.
    p->set_enabled(true);  // enabling again must not start a second routine
    for (int i = 0; i < 2; ++i) w.step_frame(1.0 / 60);
    EXPECT_NEAR(plat.transform().position().z, 5, 1e-4f);
}

// A mover slab 3 x 0.5 x 3 m with its top at `top`. A collider without a body,
// as the level's movers are: moved by its transform, it drags nothing along
// by friction; riders go with it by being parented to it.
mf::SceneObject& slab(mf::World& w, const char* name, mf::Vec3 top) {
    mf::SceneObject& o = w.create_object(name);
    o.transform().set_position(top);
    o.set_tag("Metal");
    auto* box = o.add_component<mf::BoxCollider>();
    box->size = {3, 0.5f, 3};
    // The box is 0.5 high and its centre 0.25 below the origin, so its top is level with the
    // object's position. The tests can thus compare the player's feet directly with position().y.
    box->center = {0, -0.25f, 0};
    return o;
}

// The same rider checks run on both movers. The expected component differs, so mover_ridden() has
// to recognise each type.
TEST(MoverTest, BothMoversCarryThePlayerStandingOnThem) {
    struct Case {
        const char* name;
        bool elevator;
    } cases[] = {{"platform", false}, {"elevator", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::PlayerRig rig(test::PlayerRig::Options{"fixture_flat", false, false});
        mf::World& w = rig.world();
        // Well above the fixture's floor, so only the mover holds the player up.
        const mf::Vec3 start{0, 5, 0};
        mf::SceneObject& mover = slab(w, c.name, start);
        mf::Component* comp = nullptr;
        if (c.elevator) {
            auto* e = mover.add_component<MovingElevator>();
            e->speed = 0.02f;
            e->pointB = point(w, "Bottom", {0, 2, 0}).handle();
            comp = e;
        } else {
            auto* p = mover.add_component<MovingPlatform>();
            p->speed = 0.02f;
            p->pointA = point(w, "A", {0, 5, 0}).handle();
            p->pointB = point(w, "B", {0, 5, 6}).handle();
            comp = p;
        }
        // Placed a little above the slab, then left to settle, so the ride begins with an ordinary
        // landing.
        rig.teleport(start + mf::Vec3{0, 1.05f, 0});
        rig.settle();
        // Half-way down (or along) and half-way back up: standing on it all the way.
        mf::Vec3 offset{0.f};
        for (double until : {1.5, 4.0}) {
            // The two values are points on the world's clock, not durations. Subtracting now()
            // takes off whatever time the settling used.
            rig.step(until - mf::now());
            EXPECT_TRUE(rig.walker().playerParented) << until;
            EXPECT_EQ(game::mover_ridden(rig.player()), comp);
            EXPECT_NEAR(rig.feet(), mover.transform().position().y, 0.05f) << until;
            const mf::Vec3 d = rig.position() - mover.transform().position();
            // The first round has no earlier offset to compare with and only stores one. The
            // second compares the player's place on the slab after more than two further seconds
            // of travel.
            if (until > 2) {
                EXPECT_LT(mf::distance(d, offset), 0.05f) << "carried, not sliding";
            }
            offset = d;
        }
        // Guards the checks above: on a mover that never moved, they would all pass.
        EXPECT_GT(mf::distance(mover.transform().position(), start), 1.f) << "it did move";
    }
}

TEST(MoverTest, ACasingLandingOnAPlatformGoesHomeAtOnceOtherBodiesStay) {
    test::Range range(1);
    range.start();
    mf::World& w = range.rig().world();
    mf::SceneObject& plat = slab(w, "Platform", {6, 0.6f, 6});
    auto* p = plat.add_component<MovingPlatform>();
    p->speed = 0.005f;
    p->pointA = point(w, "A", {6, 0, 0}).handle();
    p->pointB = point(w, "B", {6, 0, 12}).handle();
    game::ImpactPool& pool = *game::ImpactPool::instance.get();
    // -1 means the name was not found. The ASSERT after the loop stops the test before it is used
    // as an index.
    int kind = -1;
    for (int i = 0; i < pool.kind_count(); ++i)
        if (pool.objRegistry[static_cast<std::size_t>(i)].name == "rifle casing") kind = i;
    ASSERT_GE(kind, 0);
    mf::SceneObject* casing = pool.SpawnPooledObj(kind, {6, 1.2f, 6}, mf::quat_identity());
    ASSERT_NE(casing, nullptr);
    auto* shell = casing->get<game::ShellEjection>();
    // The shell gets the same index it was spawned from, so its record of its pool matches where
    // it came from.
    shell->RBPoolIndex = kind;
    shell->parentState = false;                                           // flying free
    shell->shellRemovalTime = static_cast<float>(mf::now()) + 100.f;      // not timed out
    mf::SceneObject& crate = w.create_object("Crate");
    crate.transform().set_position({5, 1.2f, 6});
    // The crate is the counterpart: an ordinary body dropped from the same height that must not be
    // sent away. Its half height of 0.15 on the top at 0.6 gives the 0.75 checked at the end.
    crate.add_component<mf::Rigidbody>();
    crate.add_component<mf::BoxCollider>()->size = {0.3f, 0.3f, 0.3f};
    // It reaches the top (0.6) and is gone within a physics step or two.
    double reached = -1, gone = -1;
    for (int i = 0; i < 90 && gone < 0; ++i) {
        range.rig().frames(1);
        // Taken as landed once it is within 3 cm of the top. Only the first such moment is kept,
        // so the time until it disappears is measured from arrival, and the 0.045 s limit leaves
        // out the fall.
        if (reached < 0 && casing->transform().position().y < 0.63f) reached = mf::now();
        if (!casing->active_self()) gone = mf::now();
    }
    ASSERT_GE(gone, 0) << "back in the pool";
    EXPECT_LE(gone - reached, 0.045) << "at once, not after lying there";
    EXPECT_EQ(casing->parent(), &pool.object());
    range.rig().step(1.0);
    EXPECT_TRUE(crate.active_self());
    EXPECT_NEAR(crate.transform().position().y, 0.75f, 0.05f) << "resting on the platform";
}

TEST(MoverTest, TheCrushSlabHitsOnceAndReArmsOnlyAfterALateExit) {
    struct Case {
        const char* name;
        double out_after;  // seconds after the crush the player leaves the slab
        bool hit_again;    // on coming back 0.1 s later
    } cases[] = {
        {"back within a second", 0.5, false},
        {"back after more than a second", 1.3, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::PlayerRig rig("fixture_flat");
        mf::World& w = rig.world();
        game::FPSPlayer& vitals = rig.vitals();
        vitals.invulnerable = true;  // stays alive to be crushed again
        mf::SceneObject& slab_obj = w.create_object("Crush");
        slab_obj.transform().set_position(rig.position());
        auto* box = slab_obj.add_component<mf::BoxCollider>();
        box->size = {2, 0.3f, 2};
        box->is_trigger = true;
        auto* crush = slab_obj.add_component<ElevatorCrushCollider>();
        // The player is placed inside the trigger from the start, and two frames let the contact
        // be noticed and the hit dealt.
        rig.frames(2);
        ASSERT_TRUE(crush->fxPlayed);
        const float first = crush->crushTime;
        const float hit_at = vitals.timeLastDamaged;
        EXPECT_FLOAT_EQ(hit_at, first);
        // The two frames already run took about 0.033 s, so 0.03 is taken off to leave at roughly
        // out_after.
        rig.step(c.out_after - 0.03);
        EXPECT_EQ(crush->crushTime, first) << "staying inside deals nothing more";
        const mf::Vec3 inside = rig.position();
        // 6 m sideways is well clear of a slab 2 m wide. The 0.1 s that follows gives the exit
        // time to register before the player comes back.
        rig.teleport(inside + mf::Vec3{6, 0, 0});
        rig.step(0.1);
        rig.teleport(inside);
        rig.step(0.2);
        // The slab's own time and the player's damage time must either both change or both stay.
        // One without the other would mean a hit that dealt nothing, or damage from elsewhere.
        EXPECT_EQ(crush->crushTime != first, c.hit_again);
        EXPECT_EQ(vitals.timeLastDamaged != hit_at, c.hit_again);
        EXPECT_TRUE(crush->fxPlayed);
    }
}

TEST(MoverTest, TheCrushIsLethalThroughAnArmourCharge) {
    test::PlayerRig rig("fixture_flat");
    mf::World& w = rig.world();
    // Set after the rig is built and put back at the end, because the value is static and would
    // otherwise reach later tests. Only an EXPECT stands in between, so a failure there does not
    // skip the reset.
    game::PlayerPref::IsPickArmor = true;
    mf::SceneObject& slab_obj = w.create_object("Crush");
    slab_obj.transform().set_position(rig.position());
    auto* box = slab_obj.add_component<mf::BoxCollider>();
    box->size = {2, 0.3f, 2};
    box->is_trigger = true;
    slab_obj.add_component<ElevatorCrushCollider>();
    rig.frames(2);
    EXPECT_LT(rig.vitals().hitPoints, 1);
    game::PlayerPref::IsPickArmor = false;
}

}  // namespace
