// Physics costs against bare Bullet on the same world: ray casts into a
// level-sized set of static pieces, and one step of a busy scene.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <vector>

#include <btBulletDynamicsCommon.h>

#include "engine/core/world.hpp"
#include "engine/geometry/primitive.hpp"
#include "engine/physics/physics_world.hpp"
#include "engine/physics/rigidbody.hpp"
#include "engine/physics/shapes.hpp"
#include "support/test_world.hpp"

namespace {

using Clock = std::chrono::steady_clock;

// About fifty level pieces: a floor, walls, crates and ramps on a grid.
void build_level(mf::World& w) {
    mf::SceneObject& ground = w.create_object("Ground");
    ground.transform().set_position({0, -0.5f, 0});
    ground.add_component<mf::Primitive>()->size = {80, 1, 80};
    for (int i = 0; i < 49; ++i) {
        mf::SceneObject& o = w.create_object("Piece");
        // Seven columns by seven rows, 10 m apart, from -30 to 30. Piece 10 falls in column 3 and
        // row 1, so x = 0 and z = -20.
        const float x = static_cast<float>(i % 7) * 10.f - 30.f, z = static_cast<float>(i / 7) * 10.f - 30.f;
        o.transform().set_position({x, 1.f, z});
        o.transform().set_euler({0, static_cast<float>(i) * 17.f, 0});
        auto* p = o.add_component<mf::Primitive>();
        // Every third piece is a wedge: 17 wedges and 32 boxes.
        p->shape = i % 3 == 0 ? mf::PrimitiveShape::wedge : mf::PrimitiveShape::box;
        p->size = {3, 2, 4};
    }
}

struct Ray {
    mf::Vec3 origin, dir;
};

// Builds the rays by formula, without a random generator, so each run casts the same set. Origins
// lie on a circle of radius 35 m, at heights from 1 m to just under 4 m.
std::vector<Ray> make_rays(int n) {
    std::vector<Ray> rays;
    for (int i = 0; i < n; ++i) {
        // Steps round the circle by 0.61803 of a turn, which spreads the origins evenly without
        // soon repeating an angle.
        const float a = static_cast<float>(i) * 0.61803f * 6.2831853f;
        const float b = static_cast<float>(i % 97) / 97.f;
        // The direction points back across the level, turned by b radians (below 1) and tilted
        // slightly down. Ray 0 starts at (35, 1, 0) heading (-1, -0.05, 0), so it would reach the
        // ground after 20 m. The vector is a little longer than 1, not normalised.
        rays.push_back({{std::cos(a) * 35.f, 1.f + 3.f * b, std::sin(a) * 35.f},
                        {-std::cos(a + b), -0.05f - 0.1f * b, -std::sin(a + b)}});
    }
    return rays;
}

// The same layer filter our queries apply, on the layer kept in the user index.
struct BareClosest final : btCollisionWorld::ClosestRayResultCallback {
    mf::LayerMask mask;
    BareClosest(const btVector3& from, const btVector3& to, mf::LayerMask m)
        : ClosestRayResultCallback(from, to), mask(m) {}
    // Replaces Bullet's own group and mask test rather than adding to it, so the layer alone
    // decides which objects are tested.
    bool needsCollision(btBroadphaseProxy* proxy) const override {
        return mask.contains(static_cast<const btCollisionObject*>(proxy->m_clientObject)->getUserIndex());
    }
};

void BM_PhysicsRayCasts(benchmark::State& state) {
    mf::register_geometry_types();
    mf::register_physics_types();
    mf::test::TestWorld w;
    mf::PhysicsWorld& phys = mf::physics(w);
    build_level(w);
    w.step_frame(0.02);
    const std::vector<Ray> rays = make_rays(10000);
    const mf::LayerMask mask = mf::kDefaultMask;
    btCollisionWorld& bare = phys.bullet_world();
    double ours_ns = 0, bare_ns = 0;
    int hits = 0;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        mf::RaycastHit hit;
        for (const Ray& r : rays) hits += phys.ray_cast(r.origin, r.dir, 100.f, hit, {mask}) ? 1 : 0;
        const auto t1 = Clock::now();
        for (const Ray& r : rays) {
            // rayTest takes two end points, not a direction and a length, so the direction must be
            // normalised for the ray to be 100 m long like ours. Z is negated at both ends because
            // the Bullet world mirrors it.
            const mf::Vec3 d = mf::normalized(r.dir);
            const btVector3 from(r.origin.x, r.origin.y, -r.origin.z);
            const btVector3 to(r.origin.x + d.x * 100.f, r.origin.y + d.y * 100.f, -(r.origin.z + d.z * 100.f));
            // A fresh callback for each ray: it stores the closest hit fraction, and a reused one
            // would ignore anything farther along than the last ray's hit.
            BareClosest cb(from, to, mask);
            bare.rayTest(from, to, cb);
            // Both halves add to the same counter, which is handed to the benchmark after the loop
            // so that the casts cannot be optimised away.
            hits += cb.hasHit() ? 1 : 0;
        }
        const auto t2 = Clock::now();
        ours_ns += std::chrono::duration<double, std::nano>(t1 - t0).count();
        bare_ns += std::chrono::duration<double, std::nano>(t2 - t1).count();
    }
    benchmark::DoNotOptimize(hits);
    // Counts each ray once per iteration, although it is cast twice, by us and by Bullet.
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(rays.size()));
    state.counters["ratio"] = bare_ns > 0 ? ours_ns / bare_ns : 0;
}
BENCHMARK(BM_PhysicsRayCasts)->Unit(benchmark::kMillisecond);

void BM_PhysicsStep(benchmark::State& state) {
    mf::register_physics_types();
    mf::test::TestWorld w;
    mf::PhysicsWorld& phys = mf::physics(w);
    for (int i = 0; i < 200; ++i) {
        mf::SceneObject& o = w.create_object("Static");
        // Twenty by ten tiles, 2 m wide and 2 m apart, so they meet edge to edge as one floor.
        o.transform().set_position({static_cast<float>(i % 20) * 2.f - 20.f, -0.5f, static_cast<float>(i / 20) * 2.f - 10.f});
        o.add_component<mf::BoxCollider>()->size = {2, 1, 2};
    }
    for (int i = 0; i < 100; ++i) {
        mf::SceneObject& o = w.create_object("Dynamic");
        // Ten layers of ten bodies, 1.2 m apart in height. Body 25 gets x = 0.5, y = 3.4, z = 1,
        // and being odd, a box.
        o.transform().set_position({static_cast<float>(i % 10) * 1.5f - 7.f, 1.f + static_cast<float>(i / 10) * 1.2f,
                                    static_cast<float>(i % 7) - 3.f});
        if (i % 2) o.add_component<mf::BoxCollider>();
        else o.add_component<mf::SphereCollider>();
        o.add_component<mf::Rigidbody>();
    }
    w.step_frame(0.02);
    btDiscreteDynamicsWorld& bare = phys.bullet_world();
    double ours_ns = 0, bare_ns = 0;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        w.step_frame(0.02);
        const auto t1 = Clock::now();
        // Steps the very world that our frame has just stepped, so each iteration simulates 0.04 s
        // and the two halves see successive states. With zero substeps allowed, Bullet takes one
        // step of exactly the time given, without accumulating or interpolating.
        bare.stepSimulation(0.02f, 0, 0.02f);
        const auto t2 = Clock::now();
        ours_ns += std::chrono::duration<double, std::nano>(t1 - t0).count();
        bare_ns += std::chrono::duration<double, std::nano>(t2 - t1).count();
    }
    state.SetItemsProcessed(state.iterations());
    state.counters["ratio"] = bare_ns > 0 ? ours_ns / bare_ns : 0;
}
BENCHMARK(BM_PhysicsStep)->Unit(benchmark::kMicrosecond);

}  // namespace
