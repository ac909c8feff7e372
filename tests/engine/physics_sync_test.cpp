// Queries see every scene change made since the previous query, even two
// queries apart within one frame (sync skips work for unchanged colliders).
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/world.hpp"
#include "engine/geometry/primitive.hpp"
#include "engine/physics/physics_world.hpp"
#include "engine/physics/shapes.hpp"

namespace mf {
namespace {

class PhysicsSyncTest : public ::testing::Test {
protected:
    void SetUp() override {
        register_geometry_types();
        register_physics_types();
    }
};

// A ray straight down at x = 2: it misses a unit shape at the origin.
bool hits_at_x2(PhysicsWorld& phys) {
    RaycastHit hit;
    return phys.ray_cast({2, 10, 0}, {0, -1, 0}, 50.f, hit, mask_of({0}));
}

struct SyncCase {
    std::string name;
    bool hit_before;
    // Builds the scene and returns the change to make between the two queries.
    std::function<std::function<void()>(World&)> setup;
};

SceneObject& child_box(World& w, SceneObject& parent) {
    SceneObject& c = w.create_object("Child", &parent);
    c.add_component<BoxCollider>();
    return c;
}

TEST_F(PhysicsSyncTest, ChangesBetweenTwoQueriesInOneFrameAreSeenByTheSecond) {
    const std::vector<SyncCase> cases = {
        {"capsule height written directly", false,
         [](World& w) -> std::function<void()> {
             SceneObject& o = w.create_object("Capsule");
             o.transform().set_euler({0, 0, 90});  // lying along x
             auto* cap = o.add_component<CapsuleCollider>();
             return [cap] { cap->height = 6.f; };
         }},
        {"box size written directly", false,
         [](World& w) -> std::function<void()> {
             auto* box = w.create_object("Box").add_component<BoxCollider>();
             return [box] { box->size = {6, 1, 1}; };
         }},
        {"collider centre written directly", false,
         [](World& w) -> std::function<void()> {
             auto* box = w.create_object("Box").add_component<BoxCollider>();
             return [box] { box->center = {2, 0, 0}; };
         }},
        {"parent moved", false,
         [](World& w) -> std::function<void()> {
             SceneObject& parent = w.create_object("Parent");
             child_box(w, parent);
             return [&parent] { parent.transform().set_position({2, 0, 0}); };
         }},
        {"grandparent scaled", false,
         [](World& w) -> std::function<void()> {
             SceneObject& top = w.create_object("Top");
             SceneObject& mid = w.create_object("Mid", &top);
             child_box(w, mid);
             return [&top] { top.transform().set_local_scale({6, 1, 1}); };
         }},
        {"reparented without keeping the pose", false,
         [](World& w) -> std::function<void()> {
             SceneObject& a = w.create_object("A");
             SceneObject& b = w.create_object("B");
             b.transform().set_position({2, 0, 0});
             SceneObject& c = child_box(w, a);
             return [&c, &b] { c.set_parent(&b, false); };
         }},
        {"primitive resized", false,
         [](World& w) -> std::function<void()> {
             auto* p = w.create_object("Pillar").add_component<Primitive>();
             p->shape = PrimitiveShape::cylinder;
             return [p] { p->size = {6, 1, 6}; };
         }},
        {"collider created", false,
         [](World& w) -> std::function<void()> {
             return [&w] {
                 SceneObject& o = w.create_object("Late");
                 o.transform().set_position({2, 0, 0});
                 o.add_component<BoxCollider>();
             };
         }},
        {"moved onto another layer", true,
         [](World& w) -> std::function<void()> {
             SceneObject& o = w.create_object("Box");
             o.add_component<BoxCollider>()->size = {6, 1, 1};
             return [&o] { o.set_layer(3); };
         }},
        {"collider disabled", true,
         [](World& w) -> std::function<void()> {
             auto* box = w.create_object("Box").add_component<BoxCollider>();
             box->size = {6, 1, 1};
             return [box] { box->set_enabled(false); };
         }},
        {"object destroyed", true,
         [](World& w) -> std::function<void()> {
             SceneObject& o = w.create_object("Box");
             o.add_component<BoxCollider>()->size = {6, 1, 1};
             return [&w, &o] { w.destroy(&o); };
         }},
    };
    for (const SyncCase& c : cases) {
        SCOPED_TRACE(c.name);
        World w{World::Config{{}, 0.02f, true}};
        PhysicsWorld& phys = physics(w);
        const std::function<void()> change = c.setup(w);
        w.step_frame(0.02);
        EXPECT_EQ(hits_at_x2(phys), c.hit_before);
        EXPECT_EQ(hits_at_x2(phys), c.hit_before);  // a repeat with nothing changed agrees
        change();
        EXPECT_EQ(hits_at_x2(phys), !c.hit_before);
    }
}

}  // namespace
}  // namespace mf
