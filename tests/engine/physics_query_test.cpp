// Physics queries: what a cast reports and what it skips.
#include <gtest/gtest.h>

#include "engine/core/world.hpp"
#include "engine/geometry/primitive.hpp"
#include "engine/physics/physics_world.hpp"
#include "engine/physics/rigidbody.hpp"
#include "engine/physics/shapes.hpp"
#include "support/test_world.hpp"

namespace mf {
namespace {

// Checks ray, sphere, capsule, segment and overlap queries against small scenes built inside each
// test. The fixture registers the types, places named boxes and reduces a ray cast to the name of
// its first hit, so an expectation can be a plain string. No test steps the world, so a query has
// to reflect the scene as it stands at the moment of the call. Triggers are hit unless the filter
// excludes them.
class PhysicsQueryTest : public ::testing::Test {
protected:
    void SetUp() override {
        register_geometry_types();
        register_physics_types();
    }

    // Adds no Rigidbody, so the box is fixed. With the default depth of 1 the near face lies half
    // a metre before the centre: a wall at z 10 is met at 9.5.
    SceneObject& box(const char* name, Vec3 pos, Vec3 size = {4, 4, 1}, int layer = 0, bool trigger = false) {
        SceneObject& o = w.create_object(name);
        o.transform().set_position(pos);
        o.set_layer(layer);
        auto* b = o.add_component<BoxCollider>();
        b->size = size;
        b->is_trigger = trigger;
        return o;
    }

    // The name of the first hit along the ray, or "" on a miss.
    std::string first(Vec3 origin, Vec3 dir, const QueryFilter& filter = {}) {
        // The range is fixed at 100, so scenes checked through this helper must keep their targets
        // within it.
        RaycastHit hit;
        if (!phys.ray_cast(origin, dir, 100.f, hit, filter)) return "";
        return hit.object->name();
    }

    test::TestWorld w;
    // Declared after w because it is initialised from it.
    PhysicsWorld& phys = physics(w);
};

TEST_F(PhysicsQueryTest, RayAlongForwardHitsTheWallInFront) {
    box("Front", {0, 0, 10});
    box("Right", {10, 0, 0}, {1, 4, 4});
    RaycastHit hit;
    ASSERT_TRUE(phys.ray_cast({0, 0, 0}, {0, 0, 1}, 100.f, hit));
    EXPECT_EQ(hit.object->name(), "Front");
    EXPECT_NEAR(hit.distance, 9.5f, 1e-3f);
    EXPECT_NEAR(hit.point.z, 9.5f, 1e-3f);
    // The normal points back against the ray.
    EXPECT_NEAR(hit.normal.z, -1.f, 1e-3f);
    EXPECT_EQ(first({0, 0, 0}, {1, 0, 0}), "Right");
    EXPECT_EQ(first({0, 0, 0}, {0, 0, -1}), "");
}

TEST_F(PhysicsQueryTest, RotatedColliderKeepsItsYawAcrossTheBoundary) {
    // A thin beam turned 30° from +Z toward +X: at x = 2.5 it crosses z ≈ 4.3.
    SceneObject& beam = box("Beam", {0, 0, 0}, {0.2f, 0.2f, 20.f});
    beam.transform().set_euler({0, 30, 0});
    RaycastHit hit;
    // The beam's axis at x 2.5 is at z = 2.5 / tan 30° = 4.33. Its half thickness of 0.1 brings
    // the surface 0.1 / sin 30° = 0.2 nearer, hence the tolerance of 0.3. Starting at z -10
    // matters: a beam turned the wrong way would be hit near z -4.5 and fail.
    ASSERT_TRUE(phys.ray_cast({2.5f, 0, -10}, {0, 0, 1}, 100.f, hit));
    EXPECT_NEAR(hit.point.z, 4.33f, 0.3f);
}

TEST_F(PhysicsQueryTest, CastsSkipTheColliderTheyStartIn) {
    box("Around", {0, 0, 0}, {2, 2, 2});
    box("Wall", {0, 0, 10});
    EXPECT_EQ(first({0, 0, 0}, {0, 0, 1}), "Wall");
    RaycastHit hit;
    // The distance is how far the sphere's centre travels, 9.5 - 0.2 = 9.3, while the hit point
    // lies on the wall at 9.5. The capsule below stops at 9.5 - 0.3 = 9.2 in the same way.
    ASSERT_TRUE(phys.sphere_cast({0, 0, 0}, 0.2f, {0, 0, 1}, 100.f, hit));
    EXPECT_EQ(hit.object->name(), "Wall");
    EXPECT_NEAR(hit.distance, 9.3f, 0.05f);
    EXPECT_NEAR(hit.normal.z, -1.f, 1e-3f);
    EXPECT_NEAR(hit.point.z, 9.5f, 0.05f);
    ASSERT_TRUE(phys.capsule_cast({0, -0.5f, 0}, {0, 0.5f, 0}, 0.3f, {0, 0, 1}, 100.f, hit));
    EXPECT_EQ(hit.object->name(), "Wall");
    EXPECT_NEAR(hit.distance, 9.2f, 0.05f);
    // From outside, the same collider is hit.
    EXPECT_EQ(first({0, 0, -5}, {0, 0, 1}), "Around");
}

TEST_F(PhysicsQueryTest, MeshBackFacesAreNotHit) {
    SceneObject& o = w.create_object("Sheet");
    o.transform().set_position({0, 0, 5});
    // One quad facing -Z (toward the origin).
    o.add_component<MeshCollider>()->set_triangles(
        {{{-1, -1, 0}, {-1, 1, 0}, {1, 1, 0}}, {{-1, -1, 0}, {1, 1, 0}, {1, -1, 0}}});
    // Both triangles are wound so that (b - a) x (c - a) points to -Z. The first ray meets that
    // side; the second comes from behind and passes through.
    EXPECT_EQ(first({0, 0, 0}, {0, 0, 1}), "Sheet");
    EXPECT_EQ(first({0, 0, 10}, {0, 0, -1}), "");
}

TEST_F(PhysicsQueryTest, TriggerModeDecidesWhetherVolumesBlock) {
    box("Volume", {0, 0, 5}, {4, 4, 1}, 0, true);
    box("Wall", {0, 0, 10});
    EXPECT_EQ(first({0, 0, 0}, {0, 0, 1}), "Volume");
    // The same ray with triggers excluded passes the volume and reaches the wall behind it.
    EXPECT_EQ(first({0, 0, 0}, {0, 0, 1}, {.triggers = TriggerMode::exclude}), "Wall");
}

TEST_F(PhysicsQueryTest, RayCastAllIsNearestFirst) {
    // Created out of order on purpose of the check: far, near, middle. Results in creation order
    // would fail.
    box("Far", {0, 0, 9});
    box("Near", {0, 0, 3});
    box("Mid", {0, 0, 6});
    // The direction has length 2, so it need not be normalised by the caller.
    const std::vector<RaycastHit> hits = phys.ray_cast_all({0, 0, 0}, {0, 0, 2}, 100.f);
    ASSERT_EQ(hits.size(), 3u);
    EXPECT_EQ(hits[0].object->name(), "Near");
    EXPECT_EQ(hits[1].object->name(), "Mid");
    EXPECT_EQ(hits[2].object->name(), "Far");
    EXPECT_LT(hits[0].distance, hits[1].distance);
}

TEST_F(PhysicsQueryTest, ZeroDirectionAndMissesClearTheHit) {
    box("Wall", {0, 0, 10});
    RaycastHit hit;
    // The hit is filled by a success first, so an empty collider after the next call proves that a
    // failed cast resets it and leaves no stale result.
    ASSERT_TRUE(phys.ray_cast({0, 0, 0}, {0, 0, 1}, 100.f, hit));
    EXPECT_FALSE(phys.ray_cast({0, 0, 0}, {0, 0, 0}, 100.f, hit));
    EXPECT_FALSE(hit.collider);
    ASSERT_TRUE(phys.ray_cast({0, 0, 0}, {0, 0, 1}, 100.f, hit));
    EXPECT_FALSE(phys.ray_cast({0, 0, 0}, {0, 1, 0}, 100.f, hit));
    EXPECT_FALSE(hit.collider);
    EXPECT_FALSE(phys.sphere_cast({0, 0, 0}, 0.5f, {0, 0, 0}, 100.f, hit));
    EXPECT_FALSE(phys.ray_cast({0, 0, 0}, {0, 0, 1}, 5.f, hit));  // short of the wall
}

TEST_F(PhysicsQueryTest, IgnoreBodySkipsEveryColliderOfThatBody) {
    SceneObject& player = w.create_object("Player");
    player.transform().set_position({0, 0, 3});
    auto* rb = player.add_component<Rigidbody>();
    rb->use_gravity = false;
    SceneObject& part = w.create_object("Part", &player);
    // Left at its parent's position, so the box is centred at z 3, in front of the wall.
    part.add_component<BoxCollider>();
    box("Wall", {0, 0, 10});
    EXPECT_EQ(first({0, 0, 0}, {0, 0, 1}), "Part");
    RaycastHit hit;
    ASSERT_TRUE(phys.ray_cast({0, 0, 0}, {0, 0, 1}, 100.f, hit));
    EXPECT_EQ(hit.body.get(), rb);  // the body sits on the parent
    // The collider is on the child and the body on the parent, yet ignoring the body skips the
    // child's box.
    EXPECT_EQ(first({0, 0, 0}, {0, 0, 1}, {.ignore_body = rb}), "Wall");
}

TEST_F(PhysicsQueryTest, BodyWithSeveralCollidersReportsTheOneHit) {
    SceneObject& npc = w.create_object("Npc");
    npc.add_component<Rigidbody>()->is_kinematic = true;
    for (const auto& [name, pos] : {std::pair{"Left", Vec3{-2, 0, 5}}, std::pair{"Right", Vec3{2, 0, 5}}}) {
        SceneObject& p = w.create_object(name, &npc);
        p.transform().set_position(pos);
        p.add_component<BoxCollider>();
    }
    // Both boxes belong to one body; the hit names the child object whose box the ray met.
    EXPECT_EQ(first({-2, 0, 0}, {0, 0, 1}), "Left");
    EXPECT_EQ(first({2, 0, 0}, {0, 0, 1}), "Right");
}

TEST_F(PhysicsQueryTest, SceneChangesAreSeenAtOnce) {
    SceneObject& wall = box("Wall", {0, 0, 10});
    EXPECT_EQ(first({0, 0, 0}, {0, 0, 1}), "Wall");
    // Moved 20 up, out of the ray's path, with no frame run before the next query.
    wall.transform().set_position({0, 20, 10});  // moved this frame
    EXPECT_EQ(first({0, 0, 0}, {0, 0, 1}), "");
    box("Late", {0, 0, 8});  // created this frame
    EXPECT_EQ(first({0, 0, 0}, {0, 0, 1}), "Late");
    w.find("Late")->get<Collider>()->set_enabled(false);
    EXPECT_EQ(first({0, 0, 0}, {0, 0, 1}), "");
    w.find("Late")->get<Collider>()->set_enabled(true);
    EXPECT_EQ(first({0, 0, 0}, {0, 0, 1}), "Late");
    // The object is only marked for destruction here, as no frame follows, but queries must
    // already skip it.
    w.destroy(w.find("Late"));  // pending destroy
    EXPECT_EQ(first({0, 0, 0}, {0, 0, 1}), "");
    // Put back in the ray's path first, so the miss below can only come from the object being
    // inactive.
    wall.transform().set_position({0, 0, 10});
    wall.set_active(false);
    EXPECT_EQ(first({0, 0, 0}, {0, 0, 1}), "");
}

TEST_F(PhysicsQueryTest, LayerMasks) {
    box("Npc", {0, 0, 5}, {4, 4, 1}, layer::npc);
    box("Volume", {0, 0, 7}, {4, 4, 1}, layer::no_cast, true);
    box("Wall", {0, 0, 10});
    struct Case {
        LayerMask mask;
        const char* expect;
    };
    // Along the ray stand the Npc at z 5, the trigger volume at 7 and the wall at 10. With no_cast
    // and level in the mask the Npc is passed over and the volume is the nearest left. An empty
    // mask hits nothing.
    const Case cases[] = {
        {kDefaultMask, "Npc"},
        {mask_of({layer::level}), "Wall"},
        {mask_of({layer::npc}), "Npc"},
        {mask_of({layer::no_cast, layer::level}), "Volume"},
        {LayerMask::none(), ""},
    };
    for (const Case& c : cases) EXPECT_EQ(first({0, 0, 0}, {0, 0, 1}, {c.mask}), c.expect) << c.mask.bits;
}

TEST_F(PhysicsQueryTest, OverlapsAndSegments) {
    box("C", {0, 0, 1}, {1, 1, 1});
    box("A", {1, 0, 0}, {1, 1, 1});
    box("Far", {0, 0, 30}, {1, 1, 1});
    box("B", {-1, 0, 0}, {1, 1, 1}, layer::npc);
    std::vector<std::string> names;
    for (Collider* c : phys.overlap_sphere({0, 0, 0}, 1.f)) names.push_back(c->object().name());
    // C, A and B are each half a metre from the origin, so distance cannot order them; the
    // expected list follows creation order. Far was created between A and B and is out of reach.
    EXPECT_EQ(names, (std::vector<std::string>{"C", "A", "B"}));
    EXPECT_EQ(phys.overlap_sphere({0, 0, 0}, 1.f, {mask_of({layer::npc})}).size(), 1u);
    // The side boxes begin at x 0.5 and -0.5, so a radius of 0.6 reaches them. The second
    // capsule's lowest point is y 4.4, well above everything.
    EXPECT_TRUE(phys.overlap_capsule_any({0, -1, 0}, {0, 1, 0}, 0.6f));
    EXPECT_FALSE(phys.overlap_capsule_any({0, 5, 0}, {0, 7, 0}, 0.6f));

    RaycastHit hit;
    EXPECT_TRUE(phys.segment_cast({0, 0, 20}, {0, 0, 40}, hit));
    EXPECT_EQ(hit.object->name(), "Far");
    // Far begins at z 29.5, so this segment ends half a metre short, while the one to 40 crosses
    // it.
    EXPECT_FALSE(phys.segment_cast({0, 0, 20}, {0, 0, 29}, hit));
    EXPECT_FALSE(hit.collider);
}

TEST_F(PhysicsQueryTest, LevelPrimitivesCollideWithoutAuthoredColliders) {
    SceneObject& floor = w.create_object("Floor");
    // Only a Primitive is added, yet the casts below hit the object and a Collider is found on it
    // at the end.
    floor.add_component<Primitive>()->size = {20, 1, 20};
    SceneObject& ramp = w.create_object("Ramp");
    ramp.transform().set_position({0, 1.5f, 5});
    auto* wedge = ramp.add_component<Primitive>();
    wedge->shape = PrimitiveShape::wedge;
    wedge->size = {2, 2, 2};  // rises from y 0.5 at z 4 to y 2.5 at z 6
    RaycastHit hit;
    ASSERT_TRUE(phys.ray_cast({0, 10, 5}, {0, -1, 0}, 100.f, hit));
    EXPECT_EQ(hit.object->name(), "Ramp");
    // At z 5 the ray meets the middle of the slope, halfway between 0.5 and 2.5. Rising 2 over a
    // length of 2 is 45 degrees, so the normal's y is cos 45° = 0.7071.
    EXPECT_NEAR(hit.point.y, 1.5f, 1e-3f);
    EXPECT_NEAR(hit.normal.y, 0.7071f, 1e-3f);
    EXPECT_LT(hit.normal.z, 0.f);  // the slope faces back down the ramp
    ASSERT_TRUE(phys.ray_cast({0, 10, -5}, {0, -1, 0}, 100.f, hit));
    EXPECT_EQ(hit.object->name(), "Floor");
    EXPECT_NEAR(hit.point.y, 0.5f, 1e-3f);
    EXPECT_NE(floor.get<Collider>(), nullptr);
    // The wedge's collider is a mesh one.
    EXPECT_NE(dynamic_cast<MeshCollider*>(ramp.get<Collider>()), nullptr);
}

TEST_F(PhysicsQueryTest, MeshOnABodyIsItsConvexHull) {
    SceneObject& barrel = w.create_object("Barrel");
    barrel.transform().set_position({0, 0, 5});
    auto* shape = barrel.add_component<Primitive>();
    shape->shape = PrimitiveShape::cylinder;
    shape->size = {2, 3, 2};
    barrel.add_component<MeshCollider>();
    barrel.add_component<Rigidbody>()->use_gravity = false;
    box("Wall", {0, 0, 10});
    RaycastHit hit;
    ASSERT_TRUE(phys.ray_cast({0, 0, 0}, {0, 0, 1}, 100.f, hit));
    EXPECT_EQ(hit.object->name(), "Barrel");
    // The cylinder has radius 1, so its near side is at z 5 - 1 = 4; the tolerance allows for a
    // hull made of flat faces.
    EXPECT_NEAR(hit.distance, 4.f, 0.05f);
    EXPECT_EQ(first({0, 0, 5}, {0, 0, 1}), "Wall");  // from its own centre
    // With this one collider off the ray reaches the wall, so the Primitive has not left a second
    // collider in the way.
    barrel.get<Collider>()->set_enabled(false);
    EXPECT_EQ(first({0, 0, 0}, {0, 0, 1}), "Wall");
}

}  // namespace
}  // namespace mf
