// Queries see every scene change made since the previous query, even two
// queries apart within one frame (sync skips work for unchanged colliders).
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/world.hpp"
#include "engine/geometry/primitive.hpp"
#include "engine/physics/physics_world.hpp"
#include "engine/physics/rigidbody.hpp"
#include "engine/physics/shapes.hpp"
#include "support/test_world.hpp"

namespace mf {
namespace {

// The registration runs again ahead of each test, before a test body builds its TestWorld and adds
// components to objects in it.
class PhysicsSyncTest : public ::testing::Test {
protected:
    void SetUp() override {
        register_geometry_types();
        register_physics_types();
    }
};

// A ray straight down at x = 2: it misses a unit shape at the origin.
bool hits_at_x2(PhysicsWorld& phys, TriggerMode triggers = TriggerMode::include) {
    // The ray starts at y = 10 and ends at y = -40, so it crosses anything near height 0 that
    // reaches x = 2; a unit box at the origin stops at x = 0.5. The mask admits layer 0 alone,
    // which is what lets a layer change flip the answer.
    RaycastHit hit;
    return phys.ray_cast({2, 10, 0}, {0, -1, 0}, 50.f, hit, {mask_of({0}), triggers});
}

struct SyncCase {
    std::string name;
    // The answer expected before the change; afterwards the loop expects the opposite. A case
    // therefore has to flip the result, and a change the ray cannot tell apart proves nothing
    // here.
    bool hit_before;
    // Builds the scene and returns the change to make between the two queries.
    std::function<std::function<void()>(World&)> setup;
    // Comes last so that a case can leave it out; the trigger case sets it to exclude.
    TriggerMode triggers = TriggerMode::include;
};

// An upward-facing square of side 2 * half at height 0.
std::vector<Triangle> floor_square(float half) {
    // Both triangles are wound so that cross(second - first, third - first) points along +y. For
    // {a, b, c} that is (0, 0, 2h) x (2h, 0, 0) = (0, 4h², 0); reversing the order would turn the
    // face downwards, away from the ray's origin.
    const Vec3 a{-half, 0, -half}, b{-half, 0, half}, c{half, 0, -half}, d{half, 0, half};
    return {{a, b, c}, {c, b, d}};
}

// The child gets its parent at creation and its transform is left alone, so a case can move the
// box purely through an ancestor.
SceneObject& child_box(World& w, SceneObject& parent) {
    SceneObject& c = w.create_object("Child", &parent);
    c.add_component<BoxCollider>();
    return c;
}

// Each case builds a scene, runs one frame, queries twice, applies its change and queries twice
// more. The loop steps no frame after the change, so the query itself has to pick the change up.
TEST_F(PhysicsSyncTest, ChangesBetweenTwoQueriesInOneFrameAreSeenByTheSecond) {
    const std::vector<SyncCase> cases = {
        {"capsule height written directly", false,
         [](World& w) -> std::function<void()> {
             SceneObject& o = w.create_object("Capsule");
             o.transform().set_euler({0, 0, 90});  // lying along x
             auto* cap = o.add_component<CapsuleCollider>();
             // Half of 6 is 3, so the lying capsule now passes x = 2. The value is assigned
             // straight to the member, with no call on the collider to announce it.
             return [cap] { cap->height = 6.f; };
         }},
        {"box size written directly", false,
         [](World& w) -> std::function<void()> {
             auto* box = w.create_object("Box").add_component<BoxCollider>();
             // A width of 6 spans x = -3 to 3, which takes in the ray at 2; several cases below
             // use the same size for that reason.
             return [box] { box->size = {6, 1, 1}; };
         }},
        {"collider centre written directly", false,
         [](World& w) -> std::function<void()> {
             auto* box = w.create_object("Box").add_component<BoxCollider>();
             // The size stays as it was and the offset alone carries the box, to x = 1.5 to 2.5.
             return [box] { box->center = {2, 0, 0}; };
         }},
        {"parent moved", false,
         [](World& w) -> std::function<void()> {
             SceneObject& parent = w.create_object("Parent");
             child_box(w, parent);
             // The write goes to the parent's transform; the object holding the collider is not
             // touched.
             return [&parent] { parent.transform().set_position({2, 0, 0}); };
         }},
        {"grandparent scaled", false,
         [](World& w) -> std::function<void()> {
             SceneObject& top = w.create_object("Top");
             SceneObject& mid = w.create_object("Mid", &top);
             child_box(w, mid);
             // The scale is applied two levels above the box and stretches it to a width of 6, so
             // looking at the direct parent's own values would miss it.
             return [&top] { top.transform().set_local_scale({6, 1, 1}); };
         }},
        {"reparented without keeping the pose", false,
         [](World& w) -> std::function<void()> {
             SceneObject& a = w.create_object("A");
             SceneObject& b = w.create_object("B");
             b.transform().set_position({2, 0, 0});
             SceneObject& c = child_box(w, a);
             // Passing false keeps the child's local pose, so it takes on b's offset and lands at
             // x = 2. Keeping the world pose would leave it at the origin and the ray would still
             // miss.
             return [&c, &b] { c.set_parent(&b, false); };
         }},
        {"sphere radius written directly", false,
         [](World& w) -> std::function<void()> {
             auto* sphere = w.create_object("Ball").add_component<SphereCollider>();
             return [sphere] { sphere->radius = 3.f; };
         }},
        {"capsule centre written directly", false,
         [](World& w) -> std::function<void()> {
             auto* cap = w.create_object("Capsule").add_component<CapsuleCollider>();
             return [cap] { cap->center.x = 2.f; };
         }},
        {"capsule radius written back down", true,
         [](World& w) -> std::function<void()> {
             auto* cap = w.create_object("Capsule").add_component<CapsuleCollider>();
             // Starts wide enough to reach x = 3 and is shrunk later, so this case covers a shape
             // getting smaller; a stale large shape would still be hit.
             cap->radius = 3.f;
             cap->height = 6.f;
             return [cap] {
                 cap->radius = 0.5f;
                 cap->height = 2.f;
             };
         }},
        {"made a trigger, the query skipping triggers", true,
         [](World& w) -> std::function<void()> {
             auto* box = w.create_object("Box").add_component<BoxCollider>();
             box->size = {6, 1, 1};
             // Shape, size and pose stay the same. The answer changes because this case's query
             // excludes triggers.
             return [box] { box->is_trigger = true; };
         },
         TriggerMode::exclude},
        {"mesh triangles replaced", false,
         [](World& w) -> std::function<void()> {
             auto* mesh = w.create_object("Mesh").add_component<MeshCollider>();
             mesh->set_triangles(floor_square(0.5f));
             // Both squares consist of two triangles, so the count does not reveal the
             // replacement; the corners move from 0.5 to 3.
             return [mesh] { mesh->set_triangles(floor_square(3.f)); };
         }},
        {"parent's parent changed without a transform write", false,
         [](World& w) -> std::function<void()> {
             SceneObject& a = w.create_object("A");
             SceneObject& b = w.create_object("B");
             b.transform().set_position({2, 0, 0});
             SceneObject& mid = w.create_object("Mid", &a);
             child_box(w, mid);
             // The box keeps the same parent, mid, and no transform is written, yet its world
             // position shifts to x = 2 because mid now hangs under b.
             return [&mid, &b] { mid.set_parent(&b, false); };
         }},
        {"primitive resized", false,
         [](World& w) -> std::function<void()> {
             auto* p = w.create_object("Pillar").add_component<Primitive>();
             p->shape = PrimitiveShape::cylinder;
             // No collider is added by hand here: the ray has to hit what the Primitive itself
             // provides, which must follow the new size.
             return [p] { p->size = {6, 1, 6}; };
         }},
        {"collider created", false,
         [](World& w) -> std::function<void()> {
             // The scene is empty for the first two queries. The object is made, placed and given
             // its collider between queries, with no frame in between.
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
        {"moved back onto the queried layer", false,
         [](World& w) -> std::function<void()> {
             SceneObject& o = w.create_object("Box");
             // The wide box already covers x = 2, so its layer is the sole reason for the first
             // miss.
             o.set_layer(3);
             o.add_component<BoxCollider>()->size = {6, 1, 1};
             return [&o] { o.set_layer(0); };
         }},
        {"collider enabled", false,
         [](World& w) -> std::function<void()> {
             auto* box = w.create_object("Box").add_component<BoxCollider>();
             box->size = {6, 1, 1};
             // Disabled before the first frame and query, so the collider is off from the first
             // time a query could meet it.
             box->set_enabled(false);
             return [box] { box->set_enabled(true); };
         }},
        {"object deactivated", true,
         [](World& w) -> std::function<void()> {
             SceneObject& o = w.create_object("Box");
             o.add_component<BoxCollider>()->size = {6, 1, 1};
             return [&o] { o.set_active(false); };
         }},
        {"parent reactivated", false,
         [](World& w) -> std::function<void()> {
             SceneObject& parent = w.create_object("Parent");
             // The box is sized to be hit, and its own active flag is never written: the parent's
             // state switches it off and on.
             child_box(w, parent).get<BoxCollider>()->size = {6, 1, 1};
             parent.set_active(false);
             return [&parent] { parent.set_active(true); };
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
             // The query follows destroy() directly, without a frame step, and must already ignore
             // the object.
             return [&w, &o] { w.destroy(&o); };
         }},
        {"object destroyed and freed at the end of the frame", true,
         [](World& w) -> std::function<void()> {
             SceneObject& o = w.create_object("Box");
             o.add_component<BoxCollider>()->size = {6, 1, 1};
             return [&w, &o] {
                 // Here a whole frame passes after destroy(), so the query runs once the object
                 // has been freed rather than while it is waiting for that.
                 w.destroy(&o);
                 w.step_frame(0.02);
             };
         }},
    };
    for (const SyncCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A new world for each case keeps colliders of one case out of the next one's ray.
        test::TestWorld w;
        PhysicsWorld& phys = physics(w);
        // The returned function holds pointers and references into the scene, so the world must
        // outlive it and setup must not destroy what it captured.
        const std::function<void()> change = c.setup(w);
        w.step_frame(0.02);
        EXPECT_EQ(hits_at_x2(phys, c.triggers), c.hit_before);
        EXPECT_EQ(hits_at_x2(phys, c.triggers), c.hit_before);  // a repeat with nothing changed agrees
        change();
        EXPECT_EQ(hits_at_x2(phys, c.triggers), !c.hit_before);
        EXPECT_EQ(hits_at_x2(phys, c.triggers), !c.hit_before);  // and keeps agreeing afterwards
    }
}

// The body a ray reports, when it hits anything.
Handle<Rigidbody> body_hit_at_x2(PhysicsWorld& phys) {
    // EXPECT_TRUE does not end the test, so a miss is recorded and an empty handle is returned. A
    // collider without an active body also gives an empty handle, but with the hit itself
    // succeeding.
    RaycastHit hit;
    EXPECT_TRUE(phys.ray_cast({2, 10, 0}, {0, -1, 0}, 50.f, hit, {mask_of({0})}));
    return hit.body;
}

TEST_F(PhysicsSyncTest, BodyChangesBetweenTwoQueriesInOneFrameAreSeenByTheSecond) {
    struct BodyCase {
        std::string name;
        // Whether the hit should carry a body before the change; the opposite is expected after
        // it. The box is hit in both states.
        bool body_before;
        // Builds a wide box (and perhaps a kinematic body) and returns the change.
        std::function<std::function<void()>(SceneObject&)> setup;
    };
    const std::vector<BodyCase> cases = {
        {"body added", false,
         [](SceneObject& o) -> std::function<void()> {
             // Kinematic, so the box gains a body without starting to fall out of place.
             return [&o] { o.add_component<Rigidbody>()->is_kinematic = true; };
         }},
        {"body disabled", true,
         [](SceneObject& o) -> std::function<void()> {
             auto* rb = o.add_component<Rigidbody>();
             rb->is_kinematic = true;
             return [rb] { rb->set_enabled(false); };
         }},
        {"box moved under a body parent without a transform write", false,
         [](SceneObject& o) -> std::function<void()> {
             SceneObject& holder = o.world().create_object("Holder");
             holder.add_component<Rigidbody>()->is_kinematic = true;
             // The holder sits at the origin and the box keeps its local pose, so the geometry
             // does not move. The body reported by the ray is the one thing that changes.
             return [&o, &holder] { o.set_parent(&holder, false); };
         }},
    };
    for (const BodyCase& c : cases) {
        SCOPED_TRACE(c.name);
        test::TestWorld w;
        PhysicsWorld& phys = physics(w);
        SceneObject& box = w.create_object("Box");
        box.add_component<BoxCollider>()->size = {6, 1, 1};
        const std::function<void()> change = c.setup(box);
        w.step_frame(0.02);
        EXPECT_EQ(static_cast<bool>(body_hit_at_x2(phys)), c.body_before);
        EXPECT_EQ(static_cast<bool>(body_hit_at_x2(phys)), c.body_before);
        change();
        EXPECT_EQ(static_cast<bool>(body_hit_at_x2(phys)), !c.body_before);
    }
}

// A body made kinematic between two queries is held from then on, and
// a query still finds it where it was.
TEST_F(PhysicsSyncTest, BodyMadeKinematicBetweenQueriesStopsFalling) {
    test::TestWorld w;
    PhysicsWorld& phys = physics(w);
    SceneObject& o = w.create_object("Crate");
    o.transform().set_position({2, 5, 0});
    o.add_component<BoxCollider>();
    auto* rb = o.add_component<Rigidbody>();
    // A few frames of falling, so that the body is in motion when it is made kinematic.
    for (int i = 0; i < 5; ++i) w.step_frame(0.02);
    const float y = o.transform().position().y;
    ASSERT_LT(y, 5.f);  // falling
    EXPECT_TRUE(body_hit_at_x2(phys));
    // The second query has nothing new to pick up, so the write below is met by a world that is
    // already up to date.
    EXPECT_TRUE(body_hit_at_x2(phys));
    rb->is_kinematic = true;
    EXPECT_EQ(body_hit_at_x2(phys).get(), rb);
    for (int i = 0; i < 10; ++i) w.step_frame(0.02);
    EXPECT_FLOAT_EQ(o.transform().position().y, y);
    RaycastHit hit;
    ASSERT_TRUE(phys.ray_cast({2, 10, 0}, {0, -1, 0}, 50.f, hit, {mask_of({0})}));
    // The unit crate's top face lies half a unit above its centre.
    EXPECT_NEAR(hit.point.y, y + 0.5f, 0.05f);
}

// Switched-off colliders and bodies keep their Bullet objects for their
// return: whatever changed while they were off is what comes back.
TEST_F(PhysicsSyncTest, ObjectsSwitchedOnAgainComeBackAsTheyNowAre) {
    test::TestWorld w;
    PhysicsWorld& phys = physics(w);
    SceneObject& floor = w.create_object("Floor");
    floor.transform().set_position({0, -0.5f, 0});
    // One unit thick and centred at -0.5, so the floor's top is at y = 0.
    floor.add_component<BoxCollider>()->size = {40, 1, 40};
    SceneObject& crate = w.create_object("Crate");
    crate.transform().set_position({-6, 5, 0});
    auto* box = crate.add_component<BoxCollider>();
    auto* rb = crate.add_component<Rigidbody>();
    SceneObject& wall = w.create_object("Wall");
    wall.transform().set_position({-10, 0, 0});
    wall.add_component<BoxCollider>();
    // All three objects take part in the simulation before two of them are switched off, so there
    // is earlier state that could wrongly come back.
    for (int i = 0; i < 10; ++i) w.step_frame(0.02);
    ASSERT_LT(crate.transform().position().y, 5.f);  // falling

    crate.set_active(false);
    wall.set_active(false);
    // Pose, size and layer are changed while both objects are inactive; the queries after
    // reactivation run without a frame step.
    crate.transform().set_position({2, 5, 0});
    box->size = {2, 2, 2};
    wall.transform().set_position({2, 3, 0});
    wall.set_layer(3);
    crate.set_active(true);
    wall.set_active(true);
    RaycastHit hit;
    ASSERT_TRUE(phys.ray_cast({2, 10, 0}, {0, -1, 0}, 50.f, hit, {mask_of({0})}));
    EXPECT_EQ(hit.body.get(), rb);
    // The crate is now 2 high and centred at y = 5, so its top is at 6. The old size would give
    // 5.5, and the old position no hit on the crate at all.
    EXPECT_NEAR(hit.point.y, 6.f, 0.01f);
    // Starts at y = 2, between the floor and the wall's underside at 2.5, and looks upwards on the
    // wall's new layer.
    ASSERT_TRUE(phys.ray_cast({2, 2.f, 0}, {0, 1, 0}, 50.f, hit, {mask_of({3})}));
    EXPECT_EQ(hit.object.get(), &wall);
    // The ray ends at y = 0.3, below the old wall's top at 0.5 but above the floor's top at 0, so
    // the floor cannot cause a hit here.
    EXPECT_FALSE(phys.ray_cast({-10, 10, 0}, {0, -1, 0}, 9.7f, hit, {kDefaultMask}));  // where the wall was

    // The crate falls onto the wall below it and comes to rest there.
    for (int i = 0; i < 150; ++i) w.step_frame(0.02);
    // The wall's top is at 3 + 0.5 = 3.5 and the crate's half height is 1, which puts its centre
    // at 4.5.
    EXPECT_NEAR(crate.transform().position().y, 4.5f, 0.05f);
    EXPECT_NEAR(crate.transform().position().x, 2.f, 0.05f);
}

// A body is skipped whole by a query whose mask has none of its colliders'
// layers; the colliders' own layers decide, not the body's.
TEST_F(PhysicsSyncTest, BodyCollidersLayersDecideWhetherARayLooksAtTheBody) {
    test::TestWorld w;
    PhysicsWorld& phys = physics(w);
    SceneObject& holder = w.create_object("Holder");
    holder.set_layer(5);
    holder.add_component<Rigidbody>()->is_kinematic = true;
    SceneObject& part = child_box(w, holder);
    // The part lies under the ray while its body stays at the origin, so the hit comes from the
    // child collider.
    part.transform().set_local_position({2, 0, 0});
    RaycastHit hit;
    ASSERT_TRUE(phys.ray_cast({2, 10, 0}, {0, -1, 0}, 50.f, hit, {mask_of({0})}));
    EXPECT_EQ(hit.object.get(), &part);
    EXPECT_FALSE(phys.ray_cast({2, 10, 0}, {0, -1, 0}, 50.f, hit, {mask_of({5})}));
    // Changed after queries have already run and with no frame step, so the layers gathered for
    // the body must be refreshed by the next query.
    part.set_layer(3);
    EXPECT_FALSE(phys.ray_cast({2, 10, 0}, {0, -1, 0}, 50.f, hit, {mask_of({0})}));
    ASSERT_TRUE(phys.ray_cast({2, 10, 0}, {0, -1, 0}, 50.f, hit, {mask_of({3})}));
    EXPECT_EQ(hit.object.get(), &part);
}

}  // namespace
}  // namespace mf
