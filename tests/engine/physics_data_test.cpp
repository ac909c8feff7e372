// Colliders and bodies declared in scene data.

#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "engine/core/world.hpp"
#include "engine/geometry/primitive.hpp"
#include "engine/physics/physics_world.hpp"
#include "engine/physics/rigidbody.hpp"
#include "engine/physics/shapes.hpp"
#include "engine/scene/template.hpp"
#include "support/temp_dir.hpp"
#include "support/test_world.hpp"

namespace mf {
namespace {

// Loads a crate template from a temporary folder and checks that what the JSON declares reaches
// the components and then the simulation. The types are registered first, the file is written and
// loaded by the same relative path, and the instance is read back field by field. Ray casts then
// test the placed geometry, so a value that is parsed but never applied to the shapes still fails.
TEST(PhysicsDataTest, SceneDataDeclaresBodyAndColliderFields) {
    register_geometry_types();
    register_physics_types();
    const test::TempDir dir("physics_data");
    dir.write("templates/crate.json", R"({"root": {
        "name": "Crate", "layer": 12, "transform": {"position": [0, 0, 10]},
        "components": [
            {"type": "BoxCollider", "size": [1, 2, 3], "center": [0, 1, 0], "is_trigger": false,
             "material": {"static_friction": 0.2, "dynamic_friction": 0.1, "friction_combine": "Maximum"}},
            {"type": "Rigidbody", "mass": 3, "use_gravity": false, "is_kinematic": true, "freeze_rotation": true,
             "max_angular_velocity": 100, "drag": 0.5, "angular_drag": 0.25, "continuous": true}],
        "children": [
            {"name": "Ramp", "transform": {"position": [0, 0, 20], "scale": [2, 1, 1]},
             "components": [{"type": "Primitive", "shape": "Box", "size": [1, 1, 1]}]},
            {"name": "Ball", "transform": {"position": [5, 0, 0]},
             "components": [{"type": "SphereCollider", "radius": 0.25, "is_trigger": true},
                            {"type": "CapsuleCollider", "radius": 0.4, "height": 1.8}]}]}})");
    test::TestWorld w{dir.path()};
    const auto tpl = w.templates().load("templates/crate.json");
    ASSERT_NE(tpl, nullptr);
    SceneObject* crate = w.instantiate(*tpl);
    ASSERT_NE(crate, nullptr);
    auto* box = crate->get<BoxCollider>();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->size, Vec3(1, 2, 3));
    EXPECT_EQ(box->center, Vec3(0, 1, 0));
    EXPECT_EQ(box->material.friction_combine, FrictionCombine::maximum);
    EXPECT_FLOAT_EQ(box->material.static_friction, 0.2f);
    auto* rb = crate->get<Rigidbody>();
    ASSERT_NE(rb, nullptr);
    EXPECT_TRUE(rb->is_kinematic && rb->freeze_rotation && rb->continuous && !rb->use_gravity);
    EXPECT_FLOAT_EQ(rb->max_angular_velocity, 100.f);
    SceneObject* ball = crate->find_path("Ball");
    ASSERT_NE(ball, nullptr);
    EXPECT_TRUE(ball->get<SphereCollider>()->is_trigger);
    EXPECT_FLOAT_EQ(ball->get<CapsuleCollider>()->height, 1.8f);
    // Asking for the base type gathers both derived colliders on the ball, the sphere and the
    // capsule.
    EXPECT_EQ(ball->get_all<Collider>().size(), 2u);

    // The box sits one unit up (its centre) and the scaled level piece is 2 m wide.
    PhysicsWorld& phys = physics(w);
    RaycastHit hit;
    // The box is 2 high around y 1, so it spans y 0 to 2 and a ray at 1.9 hits only if the centre
    // is applied. Its depth of 3 puts the near face at 10 - 1.5 = 8.5.
    ASSERT_TRUE(phys.ray_cast({0, 1.9f, 0}, {0, 0, 1}, 100.f, hit, {mask_of({12})}));
    EXPECT_EQ(hit.object->name(), "Crate");
    EXPECT_NEAR(hit.distance, 8.5f, 1e-3f);
    EXPECT_EQ(hit.body.get(), rb);
    // The ramp answers on layer 0 although its parent is on 12. Its width of 1 scaled by 2 reaches
    // x = 1, so 0.9 hits and 1.1 misses.
    ASSERT_TRUE(phys.ray_cast({0.9f, 0, 0}, {0, 0, 1}, 100.f, hit, {mask_of({0})}));
    EXPECT_EQ(hit.object->name(), "Ramp");
    EXPECT_FALSE(phys.ray_cast({1.1f, 0, 0}, {0, 0, 1}, 100.f, hit, {mask_of({0})}));
}

}  // namespace
}  // namespace mf
