// Body dynamics: gravity, deferred forces, blasts, friction, carrying,
// teleports and stepping.
#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/base/log.hpp"
#include "engine/core/world.hpp"
#include "engine/physics/physics_world.hpp"
#include "engine/physics/rigidbody.hpp"
#include "engine/physics/shapes.hpp"
#include "support/test_world.hpp"

namespace mf {
namespace {

// Matches the world's default gravity, which BodiesFallDownY asserts. The expected values below
// are derived from it.
constexpr float g = 9.81f;

// Gives each test a fresh world and its physics, plus helpers for a ball, a floor and 0.02 s
// frames. With the default step one frame is one physics step, and the expected numbers rely on
// that.
class PhysicsBodyTest : public ::testing::Test {
protected:
    // Runs after w and phys have been constructed, but before a test body adds its first collider
    // or rigidbody.
    void SetUp() override { register_physics_types(); }

    // Builds a ball whose gravity is off by default, so its velocity changes only through what the
    // test applies. The reference points into a component of the object and must not be used once
    // that object is destroyed.
    Rigidbody& body(const char* name, Vec3 pos, bool gravity = false, float mass = 1.f, SceneObject* parent = nullptr) {
        SceneObject& o = w.create_object(name, parent);
        o.transform().set_position(pos);
        o.add_component<SphereCollider>();
        auto* rb = o.add_component<Rigidbody>();
        rb->use_gravity = gravity;
        rb->mass = mass;
        return *rb;
    }

    BoxCollider& floor(Vec3 size = {40, 1, 40}) {
        SceneObject& o = w.create_object("Floor");
        // With the default height of 1, the centre at -0.5 puts the top face at y = 0, so a ball
        // of radius 0.5 rests at y = 0.5. Passing another height moves the top face.
        o.transform().set_position({0, -0.5f, 0});
        auto* b = o.add_component<BoxCollider>();
        b->size = size;
        return *b;
    }

    void frames(int n) {
        for (int i = 0; i < n; ++i) w.step_frame(0.02);
    }

    test::TestWorld w;
    // Must stay below w, which it is initialised from.
    PhysicsWorld& phys = physics(w);
};

TEST_F(PhysicsBodyTest, BodiesFallDownY) {
    EXPECT_EQ(phys.gravity(), Vec3(0, -9.81f, 0));
    Rigidbody& rb = body("Ball", {0, 10, 0}, true);
    // Fifty steps make one second. The formula gives a drop of 9.81 * 0.51 = 5.003, against 4.905
    // for the exact parabola, so the check can tell the integration scheme.
    frames(50);
    // Semi-implicit Euler: after n steps of h, y drops g·h²·n(n+1)/2.
    EXPECT_NEAR(rb.object().transform().position().y, 10.f - g * 0.0004f * 50 * 51 / 2, 1e-3f);
    EXPECT_NEAR(rb.velocity().y, -g, 1e-3f);
    EXPECT_NEAR(rb.velocity().x, 0.f, 1e-6f);
    EXPECT_NEAR(rb.velocity().z, 0.f, 1e-6f);
}

TEST_F(PhysicsBodyTest, ForcesApplyAfterVelocityWritesAtTheNextStep) {
    struct Case {
        ForceMode mode;
        float expected_dvy;  // mass 2, one 0.02 s step of (0, 10, 0)
    };
    // Impulse divides by mass: 10 / 2 = 5. Velocity change ignores mass: 10. Force uses mass and
    // step: 10 * 0.02 / 2 = 0.1. Acceleration uses the step alone: 10 * 0.02 = 0.2.
    const Case cases[] = {
        {ForceMode::impulse, 5.f},
        {ForceMode::velocity_change, 10.f},
        {ForceMode::force, 0.1f},
        {ForceMode::acceleration, 0.2f},
    };
    for (const Case& c : cases) {
        Rigidbody& rb = body("Shell", {0, 0, 0}, false, 2.f);
        rb.add_force({0, 10, 0}, c.mode);
        rb.set_velocity({1, 0, 0});  // after the push: the push survives
        EXPECT_EQ(rb.velocity(), Vec3(1, 0, 0));  // reads show only written values
        frames(1);
        EXPECT_NEAR(rb.velocity().x, 1.f, 1e-4f);
        EXPECT_NEAR(rb.velocity().y, c.expected_dvy, 1e-4f) << static_cast<int>(c.mode);
        frames(1);
        EXPECT_NEAR(rb.velocity().y, c.expected_dvy, 1e-4f);  // applied once
        w.destroy(&rb.object());
        // Gives the destroyed body a frame to leave the simulation before the next case places a
        // new one at the same spot.
        frames(1);
    }
}

TEST_F(PhysicsBodyTest, BlastImpulseFallsOffWithDistance) {
    struct Case {
        const char* name;
        Vec3 centre;  // the ball (radius 0.5) sits at the origin
        float radius;
        float expected_speed;
        Vec3 expected_dir;
    };
    // Distance is measured to the ball's surface, not its centre. A centre at 2.5 is 2 away from
    // the surface, so half of the radius 4 is used up and 10 * (1 - 2 / 4) = 5 remains. At 4.5 the
    // surface is 4 away and nothing is left. Radius 0 turns the falloff off, and a centre inside
    // the ball counts as distance 0. The mass is 1, so the impulse equals the speed gained.
    const Case cases[] = {
        {"touching", {0.5f, 0, 0}, 4.f, 10.f, {-1, 0, 0}},
        {"half radius", {2.5f, 0, 0}, 4.f, 5.f, {-1, 0, 0}},
        {"at radius", {4.5f, 0, 0}, 4.f, 0.f, {0, 0, 0}},
        {"no falloff", {50.5f, 0, 0}, 0.f, 10.f, {-1, 0, 0}},
        {"inside", {0.2f, 0, 0}, 4.f, 10.f, {-1, 0, 0}},
    };
    for (const Case& c : cases) {
        Rigidbody& rb = body("Target", {0, 0, 0});
        rb.add_blast_impulse(10.f, c.centre, c.radius);
        frames(1);
        EXPECT_NEAR(length(rb.velocity()), c.expected_speed, 1e-3f) << c.name;
        // A body at rest has no direction to compare, so the zero case checks speed alone.
        if (c.expected_speed > 0) {
            EXPECT_NEAR(dot(normalized(rb.velocity()), c.expected_dir), 1.f, 1e-3f) << c.name;
        }
        w.destroy(&rb.object());
        frames(1);
    }
    // Inside, the push acts at the centre of mass: no spin.
    Rigidbody& inside = body("Inside", {0, 0, 0});
    inside.add_blast_impulse(10.f, {0.2f, 0.1f, 0}, 4.f);
    frames(1);
    EXPECT_NEAR(length(inside.angular_velocity()), 0.f, 1e-5f);
    // The upward modifier lowers the apparent centre, so the push lifts.
    Rigidbody& lifted = body("Lifted", {10, 0, 0});
    // The blast sits 2 to the right of the ball. Lowering its centre puts it below as well, so the
    // push points left and up.
    lifted.add_blast_impulse(10.f, {12, 0, 0}, 0.f, 1.f);
    frames(1);
    EXPECT_GT(lifted.velocity().y, 0.f);
    EXPECT_LT(lifted.velocity().x, 0.f);
    // Kinematic bodies ignore blasts.
    Rigidbody& fixed = body("Fixed", {20, 0, 0});
    fixed.is_kinematic = true;
    // The blast touches the surface and has no falloff, so a dynamic body would take the full push
    // here.
    fixed.add_blast_impulse(10.f, {20.5f, 0, 0}, 0.f);
    frames(1);
    EXPECT_EQ(fixed.object().transform().position(), Vec3(20, 0, 0));
}

// When two materials ask for different rules, one wins whatever the argument order. The cases show
// the ranking maximum, multiply, minimum, average: multiply against minimum gives 0.5 * 0.4 = 0.2,
// where minimum would give 0.4.
TEST(PhysicsFrictionTest, CombineRuleAndStaticThreshold) {
    using FC = FrictionCombine;
    struct Case {
        float a;
        FC ma;
        float b;
        FC mb;
        float expected;
    };
    const Case cases[] = {
        {0.1f, FC::average, 1.0f, FC::maximum, 1.0f},  {0.1f, FC::average, 1.0f, FC::average, 0.55f},
        {0.2f, FC::minimum, 0.6f, FC::average, 0.2f},  {0.5f, FC::multiply, 0.4f, FC::minimum, 0.2f},
        {0.5f, FC::multiply, 0.4f, FC::maximum, 0.5f},
    };
    for (const Case& c : cases) {
        const PhysicMaterial a{c.a, c.a, c.ma}, b{c.b, c.b, c.mb};
        // Both coefficients of a material are equal in these cases, so the third argument cannot
        // influence the result.
        EXPECT_NEAR(combined_friction(a, b, 1.f), c.expected, 1e-6f);
        EXPECT_NEAR(combined_friction(b, a, 1.f), c.expected, 1e-6f);
    }
    // With different coefficients the third argument chooses between them: 0.005 yields the first,
    // 0.02 the second. The switch lies somewhere between those two values.
    const PhysicMaterial sticky{0.9f, 0.3f, FC::average};
    EXPECT_NEAR(combined_friction(sticky, sticky, 0.005f), 0.9f, 1e-6f);
    EXPECT_NEAR(combined_friction(sticky, sticky, 0.02f), 0.3f, 1e-6f);
}

TEST_F(PhysicsBodyTest, SlidingBoxSlowsByTheCombinedFriction) {
    struct Case {
        float floor_mu;
        FrictionCombine floor_mode;
        float box_mu;
        FrictionCombine box_mode;
        float mu;
    };
    const Case cases[] = {
        {0.1f, FrictionCombine::average, 1.0f, FrictionCombine::maximum, 1.0f},
        {0.1f, FrictionCombine::average, 1.0f, FrictionCombine::average, 0.55f},
        {0.2f, FrictionCombine::minimum, 0.6f, FrictionCombine::average, 0.2f},
    };
    BoxCollider& ground = floor();
    for (const Case& c : cases) {
        // The floor is created once and its material is replaced between cases, so the simulation
        // has to pick up a change on an existing collider.
        ground.material = {c.floor_mu, c.floor_mu, c.floor_mode};
        SceneObject& o = w.create_object("Crate");
        o.transform().set_position({0, 0.5f, 0});
        auto* box = o.add_component<BoxCollider>();
        box->material = {c.box_mu, c.box_mu, c.box_mode};
        auto* rb = o.add_component<Rigidbody>();
        frames(2);  // settle onto the floor
        rb->set_velocity({5, 0, 0});
        frames(1);
        const float v0 = rb->velocity().x;
        frames(10);
        // Ten frames last 0.2 s. With a combined friction of 0.55 the crate should slow by about
        // 5.4 m/s², losing roughly 1.1 of its 5 m/s. Even at 1.0 it loses only about 2, so it is
        // still sliding when measured and friction acts the whole time. The tolerance is 15
        // percent.
        const float decel = (v0 - rb->velocity().x) / 0.2f;
        EXPECT_NEAR(decel, c.mu * g, 0.15f * c.mu * g) << c.mu;
        w.destroy(&o);
        frames(1);
    }
}

TEST_F(PhysicsBodyTest, BodyOnAMovingParentIsCarriedAndKeepsItsVelocity) {
    // The platform has no collider or body, so the rider is carried through the parent link and
    // not by contact or friction.
    SceneObject& platform = w.create_object("Platform");
    Rigidbody& rider = body("Rider", {0, 1, 0}, false, 1.f, &platform);
    rider.set_velocity({0, 0, 1});
    for (int i = 0; i < 10; ++i) {
        platform.transform().translate({0.1f, 0, 0}, Space::world);
        frames(1);
    }
    const Vec3 p = rider.object().transform().position();
    // Ten moves of 0.1 give x = 1, and the rider's own 1 m/s over 0.2 s gives z = 0.2. The two
    // motions add up without disturbing each other.
    EXPECT_NEAR(p.x, 1.f, 1e-4f);
    EXPECT_NEAR(p.z, 0.2f, 1e-4f);
    EXPECT_NEAR(rider.velocity().z, 1.f, 1e-5f);
}

TEST_F(PhysicsBodyTest, TeleportKeepsVelocity) {
    Rigidbody& rb = body("Player", {0, 0, 0});
    rb.set_velocity({3, 0, 0});
    frames(1);
    rb.object().transform().set_position({100, 5, 0});
    frames(1);
    // The new position is the starting point of the next step, which adds 3 * 0.02 = 0.06.
    // Movement made before the teleport leaves no trace.
    EXPECT_NEAR(rb.object().transform().position().x, 100.06f, 1e-3f);
    EXPECT_NEAR(rb.object().transform().position().y, 5.f, 1e-5f);
    EXPECT_NEAR(rb.velocity().x, 3.f, 1e-5f);
}

TEST_F(PhysicsBodyTest, NothingStepsAtTimeScaleZero) {
    Rigidbody& rb = body("Ball", {0, 10, 0}, true);
    rb.add_force({0, 0, 5}, ForceMode::impulse);
    w.set_time_scale(0);
    frames(5);
    EXPECT_EQ(rb.object().transform().position(), Vec3(0, 10, 0));
    EXPECT_EQ(rb.velocity(), Vec3(0.f));
    w.set_time_scale(1);
    frames(1);
    EXPECT_NEAR(rb.velocity().z, 5.f, 1e-5f);  // the pending impulse waited
}

TEST_F(PhysicsBodyTest, StepLengthChangesAtRunTime) {
    Rigidbody& rb = body("Ball", {0, 0, 0}, true);
    w.set_physics_step(0.01f);
    frames(1);  // two steps of 0.01
    // Two steps of 0.01 drop the ball by g * 0.0001 * (1 + 2), about 0.0029. A single step of 0.02
    // would give about 0.0039, so the position shows which step length was used.
    EXPECT_NEAR(rb.object().transform().position().y, -g * 0.0001f * 3, 1e-6f);
    EXPECT_NEAR(rb.velocity().y, -g * 0.02f, 1e-5f);
}

TEST_F(PhysicsBodyTest, SpinFollowsOurAxesAndIsCapped) {
    Rigidbody& rb = body("Top", {0, 0, 0});
    rb.set_angular_velocity({0, 1, 0});
    frames(25);  // 0.5 rad about +Y turns +Z toward +X
    const Vec3 fwd = rb.object().transform().forward();
    EXPECT_NEAR(fwd.x, std::sin(0.5f), 1e-3f);
    EXPECT_NEAR(fwd.z, std::cos(0.5f), 1e-3f);
    EXPECT_NEAR(rb.angular_velocity().y, 1.f, 1e-4f);

    rb.max_angular_velocity = 10.f;
    rb.add_torque({0, 0, 1000}, ForceMode::velocity_change);
    frames(1);
    // The ball still spins at 1 rad/s about Y when the torque arrives, so the limit is checked on
    // the length of the whole vector and not on z alone.
    EXPECT_NEAR(length(rb.angular_velocity()), 10.f, 1e-3f);

    Rigidbody& frozen = body("Frozen", {5, 0, 0});
    frozen.freeze_rotation = true;
    // The push acts 1 unit beside the ball's centre and would normally spin it. With rotation
    // frozen the orientation stays put, while the linear part arrives in full: 10 / 1 = 10.
    frozen.add_force_at({0, 0, 10}, {6, 0, 0}, ForceMode::impulse);
    frames(5);
    EXPECT_NEAR(dot(frozen.object().transform().forward(), {0, 0, 1}), 1.f, 1e-6f);
    EXPECT_NEAR(frozen.velocity().z, 10.f, 1e-4f);
}

TEST_F(PhysicsBodyTest, KinematicBodyFollowsItsTransformAndPushes) {
    floor();
    Rigidbody& pusher = body("Pusher", {-2, 0.5f, 0});
    // Set before the first frame, so the pusher is not simulated as a dynamic body at any point.
    pusher.is_kinematic = true;
    Rigidbody& crate = body("Crate", {0, 0.5f, 0}, true);
    frames(2);
    for (int i = 0; i < 30; ++i) {
        pusher.object().transform().translate({0.05f, 0, 0}, Space::world);
        frames(1);
    }
    // Thirty moves of 0.05 take the pusher from -2 to exactly -0.5, so the contact does not push
    // it back. Two balls of radius 0.5 touch at a centre distance of 1, which puts the crate near
    // x = 0.5; the limit of 0.4 allows a little overlap.
    EXPECT_NEAR(pusher.object().transform().position().x, -0.5f, 1e-4f);
    EXPECT_GT(crate.object().transform().position().x, 0.4f);
}

TEST_F(PhysicsBodyTest, ContinuousBodiesDoNotTunnelThroughThinWalls) {
    SceneObject& wall = w.create_object("Wall");
    wall.transform().set_position({0, 0, 5});
    wall.add_component<BoxCollider>()->size = {4, 4, 0.1f};
    for (const bool ccd : {false, true}) {
        SceneObject& o = w.create_object("Casing");
        o.add_component<SphereCollider>()->radius = 0.05f;
        auto* rb = o.add_component<Rigidbody>();
        rb->use_gravity = false;
        rb->continuous = ccd;
        // At 150 m/s the ball covers 3 units per step, going from z = 3 to z = 6 past a wall only
        // 0.1 thick. Without continuous detection no step sees an overlap; with it the ball must
        // stay in front of z = 5.
        rb->set_velocity({0, 0, 150});
        frames(5);
        EXPECT_EQ(o.transform().position().z < 5.f, ccd) << ccd;
        w.destroy(&o);
        frames(1);
    }
}

// Same scene, same steps, same numbers.
TEST(PhysicsDeterminismTest, ReplaysExactly) {
    register_physics_types();
    // Builds its own world on each call, so the two runs share no scene state. It returns plain
    // numbers, which stay valid after that world is gone.
    auto run = [] {
        test::TestWorld w;
        SceneObject& ground = w.create_object("Ground");
        ground.transform().set_position({0, -0.5f, 0});
        ground.add_component<BoxCollider>()->size = {20, 1, 20};
        std::vector<Rigidbody*> bodies;
        for (int i = 0; i < 6; ++i) {
            SceneObject& o = w.create_object("Box");
            // Each box is shifted, raised and turned a little more than the last: box 5 starts at
            // (0.5, 5.85, 0), turned by 50 degrees. The uneven pile produces many contacts, where
            // a difference in solving order would show.
            o.transform().set_position({0.1f * static_cast<float>(i), 0.6f + 1.05f * static_cast<float>(i), 0});
            o.transform().set_euler({0, 10.f * static_cast<float>(i), 0});
            o.add_component<BoxCollider>();
            bodies.push_back(o.add_component<Rigidbody>());
        }
        for (int f = 0; f < 120; ++f) w.step_frame(0.02);
        std::vector<float> out;
        for (Rigidbody* b : bodies) {
            const Vec3 p = b->object().transform().position();
            out.insert(out.end(), {p.x, p.y, p.z});
        }
        return out;
    };
    // Compares all 18 coordinates exactly, with no tolerance, since replay means identical floats
    // and not merely close ones.
    EXPECT_EQ(run(), run());
}

}  // namespace
}  // namespace mf

namespace mf {
namespace {

// Console `set` and scripts can write any float into a body or its shape; the
// simulation must stay finite and the other colliders stay queryable.
TEST_F(PhysicsBodyTest, OutOfRangeMassFallsBackAndTheBodyStaysFinite) {
    // NaN makes every ordered comparison false, so it needs a check that does not rely on being
    // below a minimum or above a maximum. 3e38 is finite yet still far too large to simulate.
    const float masses[] = {std::nanf(""), -1.f, 3e38f, INFINITY, -INFINITY};
    floor();
    for (const float m : masses) {
        SCOPED_TRACE(m);
        Rigidbody& rb = body("Ball", {0, 2, 0}, true, m);
        // Falling from 2 to 0.5 takes about 0.55 s, so the 2 s simulated here leave time to
        // settle.
        frames(100);
        const Vec3 p = rb.object().transform().position();
        EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z)) << p.y;
        EXPECT_NEAR(p.y, 0.5f, 0.1f);  // at rest on the floor, not launched or lost
        w.destroy(&rb.object());
        frames(1);
    }
}

TEST_F(PhysicsBodyTest, OutOfRangeShapeExtentsDoNotPoisonQueries) {
    struct Case {
        const char* what;
        Vec3 size, center;
    } cases[] = {
        {"huge size", {3e38f, 1, 1}, {0, 0, 0}},
        {"inf size", {1, INFINITY, 1}, {0, 0, 0}},
        {"nan size", {std::nanf(""), 1, 1}, {0, 0, 0}},
        {"huge center", {1, 1, 1}, {3e38f, 0, 0}},
        {"nan center", {1, 1, 1}, {0, std::nanf(""), 0}},
    };
    floor();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SceneObject& o = w.create_object("Bad");
        // Placed away from both the ball and the ray, so trouble with either comes from the bad
        // extents spreading through the simulation and not from a direct hit.
        o.transform().set_position({30, 0, 30});
        auto* box = o.add_component<BoxCollider>();
        box->size = c.size;
        box->center = c.center;
        Rigidbody& ball = body("Ball", {0, 2, 0}, true);
        frames(20);
        RaycastHit hit;
        ASSERT_TRUE(phys.ray_cast({5, 5, 5}, {0, -1, 0}, 100, hit));
        EXPECT_TRUE(std::isfinite(hit.distance));
        const Vec3 p = ball.object().transform().position();
        EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z));
        w.destroy(&o);
        w.destroy(&ball.object());
        frames(1);
    }
}

// A negative size is no size: the field is refused and keeps what the shape
// was built with (the default before any build), said once; the mass the
// simulation uses is readable for code that derives forces from it.
TEST_F(PhysicsBodyTest, NegativeSizesAreRefusedAndTheBuiltSizeKept) {
    struct Case {
        const char* what;
        bool built_first;
        float expected;
        // Adds the collider under test and returns a reference to one of its fields. The reference
        // is valid only while the object lives, so the loop reads it before calling destroy().
        std::function<float&(SceneObject&)> field;
    } cases[] = {
        {"box size", true, 2.f, [](SceneObject& o) -> float& { return o.add_component<BoxCollider>()->size.x; }},
        {"sphere radius", true, 2.f, [](SceneObject& o) -> float& { return o.add_component<SphereCollider>()->radius; }},
        {"capsule radius", true, 2.f,
         [](SceneObject& o) -> float& { return o.add_component<CapsuleCollider>()->radius; }},
        {"capsule height", true, 2.f,
         [](SceneObject& o) -> float& { return o.add_component<CapsuleCollider>()->height; }},
        {"capsule radius before any build", false, CapsuleCollider::kDefaultRadius,
         [](SceneObject& o) -> float& { return o.add_component<CapsuleCollider>()->radius; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::string> lines;
        // The sink writes into lines by reference, so it has to be removed before this iteration
        // ends and the vector goes away.
        const int sink = Log::instance().add_sink([&](std::string_view l) { lines.emplace_back(l); });
        SceneObject& o = w.create_object(c.what);  // each its own log line
        float& field = c.field(o);
        field = 2.f;
        // Running a frame here builds the shape with 2, which becomes the value to return to. In
        // the case that skips it, 2 is overwritten before any build, so the default radius is
        // expected instead.
        if (c.built_first) frames(1);
        field = -2.5f;
        // Three frames give the refusal a chance to be logged repeatedly; the count below still
        // demands exactly one line.
        frames(3);
        Log::instance().remove_sink(sink);
        EXPECT_FLOAT_EQ(field, c.expected);
        EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                                [](const std::string& l) { return l.find("is negative") != std::string::npos; }),
                  1);
        w.destroy(&o);
        frames(1);
    }
    Rigidbody& rb = body("Ball", {0, 2, 0}, true, 1e38f);
    // No frame has run yet, so the fallback of 1 is available straight away, and so is the new
    // value after mass is assigned below.
    EXPECT_EQ(rb.effective_mass(), 1.f);
    rb.mass = 3;
    EXPECT_EQ(rb.effective_mass(), 3.f);
}

}  // namespace
}  // namespace mf
