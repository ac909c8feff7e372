// Joints: a body held at its anchor swings instead of falling, stays within
// its cone, enters the simulation only once one side is dynamic, and lets go
// cleanly when either body goes.
#include <cmath>

#include <gtest/gtest.h>

#include "engine/core/world.hpp"
#include "engine/physics/joint.hpp"
#include "engine/physics/physics_world.hpp"
#include "engine/physics/rigidbody.hpp"
#include "engine/physics/shapes.hpp"
#include "support/test_world.hpp"

namespace mf {
namespace {

class PhysicsJointTest : public ::testing::Test {
protected:
    void SetUp() override { register_physics_types(); }

    Rigidbody& body(const char* name, Vec3 pos, bool kinematic, SceneObject* parent = nullptr) {
        SceneObject& o = w.create_object(name, parent);
        o.transform().set_position(pos);
        o.add_component<SphereCollider>()->radius = 0.1f;
        auto* rb = o.add_component<Rigidbody>();
        rb->is_kinematic = kinematic;
        return *rb;
    }

    // A 1 m bone below `top`, centred on its own origin, joined at its upper end.
    Rigidbody& capsule_bone(Rigidbody& top, float swing, float twist) {
        SceneObject& o = w.create_object("Bone", &top.object());
        o.transform().set_position(top.object().transform().position() - Vec3{0, 0.5f, 0});
        auto* c = o.add_component<CapsuleCollider>();
        c->radius = 0.05f;
        c->height = 1.f;
        auto* rb = o.add_component<Rigidbody>();
        Joint* j = o.add_component<Joint>();
        j->anchor = {0, 0.5f, 0};
        j->swing_limit = swing;
        j->twist_limit = twist;
        return *rb;
    }

    static float swing_of(const Rigidbody& bone) {
        return angle_deg(bone.object().transform().transform_direction({0, 1, 0}), {0, 1, 0});
    }

    void frames(int n) {
        for (int i = 0; i < n; ++i) w.step_frame(0.02);
    }

    test::TestWorld w;
    PhysicsWorld& phys = physics(w);
};

// A ball one metre out from a fixed anchor, joined at the anchor: it swings on
// its metre instead of falling away. The same bob without the joint falls.
TEST_F(PhysicsJointTest, AJoinedBodySwingsAboutItsAnchorInsteadOfFalling) {
    for (const bool joined : {true, false}) {
        SCOPED_TRACE(joined ? "joined" : "free");
        test::TestWorld world;
        Rigidbody& anchor = [&]() -> Rigidbody& {
            SceneObject& o = world.create_object("Anchor");
            o.transform().set_position({0, 5, 0});
            auto* rb = o.add_component<Rigidbody>();
            rb->is_kinematic = true;
            return *rb;
        }();
        SceneObject& bob = world.create_object("Bob", &anchor.object());
        bob.transform().set_position({1, 5, 0});
        bob.add_component<SphereCollider>()->radius = 0.4f;  // a solid bob, not a point: the solver holds it well
        bob.add_component<Rigidbody>();
        if (joined) {
            Joint* j = bob.add_component<Joint>();
            j->anchor = {-1, 0, 0};  // the anchor body's origin
            j->axis = {-1, 0, 0};
            j->swing_limit = 120;
        }
        float lowest = 5;
        for (int i = 0; i < 100; ++i) {
            world.step_frame(0.02);
            const Vec3 p = bob.transform().position();
            lowest = std::min(lowest, p.y);
            if (joined) {
                ASSERT_NEAR(distance(p, {0, 5, 0}), 1.f, 0.03f) << "frame " << i;
            }
        }
        if (joined) {
            EXPECT_LT(lowest, 4.5f) << "it swings down";
        } else {
            EXPECT_LT(lowest, 0.f) << "it falls";
        }
    }
}

// A bone hanging straight down from a fixed body may swing 30 degrees; a hard
// sideways kick leaves it within the cone (a little slack for the solver).
TEST_F(PhysicsJointTest, TheSwingStaysWithinTheCone) {
    Rigidbody& top = body("Top", {0, 5, 0}, true);
    Rigidbody& bone = capsule_bone(top, 30, 10);
    frames(1);
    bone.add_force({5, 0, 0}, ForceMode::impulse);
    float widest = 0;
    for (int i = 0; i < 150; ++i) {
        frames(1);
        widest = std::max(widest, swing_of(bone));
    }
    EXPECT_GT(widest, 20.f) << "the kick swings it";
    EXPECT_LT(widest, 35.f);
    EXPECT_NEAR(distance(bone.object().transform().transform_point({0, 0.5f, 0}), {0, 5, 0}), 0.f, 0.02f);
}

// A living skeleton is all kinematic: its joints wait outside the solver and
// join it the moment one side turns dynamic (a ragdoll), from that pose.
TEST_F(PhysicsJointTest, JointsSimulateOnlyOnceASideIsDynamic) {
    Rigidbody& hips = body("Hips", {0, 1, 0}, true);
    Rigidbody& thigh = body("Thigh", {0, 0.5f, 0}, true, &hips.object());
    Joint* knee = thigh.object().add_component<Joint>();
    knee->anchor = {0, 0.5f, 0};
    frames(2);
    EXPECT_EQ(knee->other_body(), &hips);
    EXPECT_FALSE(knee->simulated());
    thigh.is_kinematic = false;
    frames(1);
    EXPECT_TRUE(knee->simulated());
    thigh.is_kinematic = true;
    frames(1);
    EXPECT_FALSE(knee->simulated());
}

// Either body going away (destroyed or switched off) releases the
// constraint; stepping on is safe and the other body falls free.
TEST_F(PhysicsJointTest, LosingEitherBodyReleasesTheJoint) {
    for (const bool destroy_own : {false, true}) {
        SCOPED_TRACE(destroy_own ? "own body destroyed" : "other body switched off");
        test::TestWorld world;
        SceneObject& a = world.create_object("A");
        a.transform().set_position({0, 5, 0});
        a.add_component<SphereCollider>()->radius = 0.1f;
        Rigidbody* top = a.add_component<Rigidbody>();
        top->is_kinematic = true;
        SceneObject& b = world.create_object("B");
        b.transform().set_position({0, 4, 0});
        b.add_component<SphereCollider>()->radius = 0.1f;
        b.add_component<Rigidbody>();
        Joint* j = b.add_component<Joint>();
        j->connected_body = top;
        j->anchor = {0, 1, 0};
        for (int i = 0; i < 5; ++i) world.step_frame(0.02);
        ASSERT_TRUE(j->simulated());
        if (destroy_own) {
            world.destroy(&b);
        } else {
            top->set_enabled(false);
        }
        for (int i = 0; i < 20; ++i) world.step_frame(0.02);
        if (!destroy_own) {
            EXPECT_FALSE(j->simulated());
            EXPECT_LT(b.transform().position().y, 3.5f) << "it falls once let go";
        }
    }
}

// Limits outside 0..180 degrees are refused for a stiff (0 degree) one, said once.
TEST_F(PhysicsJointTest, AnOutOfRangeLimitHoldsTheBodyStiffInstead) {
    Rigidbody& top = body("Top", {0, 5, 0}, true);
    Rigidbody& bone = capsule_bone(top, std::nanf(""), 1e9f);
    frames(1);
    bone.add_force({5, 0, 0}, ForceMode::impulse);
    frames(50);
    const Vec3 p = bone.object().transform().position();
    EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z));
    EXPECT_LT(swing_of(bone), 5.f);
}

}  // namespace
}  // namespace mf
