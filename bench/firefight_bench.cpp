// The firefight on the test level: the player holding the MP5's trigger on
// automatic while sweeping the firing range (impacts, marks, casings,
// tracers and temporary sounds all live), the heap allocations of such a
// frame (counted by the replaced global operator new, alloc_counter.cpp), and our shot
// ray against the same bare Bullet query.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <vector>

#include <btBulletDynamicsCommon.h>

#include "alloc_counter.hpp"
#include "app/options.hpp"
#include "app/session.hpp"
#include "engine/console/console.hpp"
#include "engine/core/world.hpp"
#include "engine/input/touch_controls.hpp"
#include "engine/physics/physics_world.hpp"
#include "game/player/SmoothMouseLook.hpp"
#include "game/weapons/PlayerWeapons.hpp"
#include "game/weapons/WeaponBehavior.hpp"
#include "game/weapons/WeaponEffects.hpp"


namespace {

using Clock = std::chrono::steady_clock;
constexpr double kFrameDt = 1.0 / 60.0;
constexpr int kFrames = 600;  // ten simulated seconds

// The test level with the MP5 (shop index 5) in the hands on the range's firing point.
// The gun is set after the menu's first frame has loaded the profile's pair.
struct Firefight {
    std::ostringstream out, err;
    mf::app::Session session{mf::app::Options{.memory_profile = true}, out, err};
    bool started = session.console().execute_script(
        "frames 1; set static PlayerPref.primarygun 5; mission 1; level proving_ground; wait 2.5; teleport 0 1 -34; wait 0.5",
        out, err);
    mf::World& world = session.world();
    game::SmoothMouseLook* look = world.find_first<game::SmoothMouseLook>();
    game::PlayerWeapons* inventory = world.find_first<game::PlayerWeapons>();
    int frame = 0;

    game::WeaponBehavior* gun() const { return inventory ? inventory->CurrentWeaponBehaviorComponent.get() : nullptr; }

    // Sweeps the view across the targets (facing south, yaw 180) and keeps
    // the magazine full so every frame of the run is a firing frame.
    void step() {
        const double t = frame++ * kFrameDt;
        look->rotationX = 180.f + 17.f * static_cast<float>(std::sin(t * 0.9));
        look->rotationY = 1.f + 6.f * static_cast<float>(std::sin(t * 2.3));
        look->playerMovedTime = static_cast<float>(world.clock().now);
        if (game::WeaponBehavior* w = gun()) w->bulletsLeft = w->bulletsPerClip;
        world.step_frame(kFrameDt);
    }
};

void BM_MissionFrameFirefight(benchmark::State& state) {
    Firefight f;
    if (!f.started || !f.look || !f.gun() || f.gun()->object().name() != "MP5") {
        state.SkipWithError("the range did not start with the MP5 in hand");
        return;
    }
    // The same sweep without firing: what a frame allocates without shots.
    for (int i = 0; i < 120; ++i) f.step();
    std::int64_t a0 = bench::allocations();
    for (int i = 0; i < 120; ++i) f.step();
    const double idle = static_cast<double>(bench::allocations() - a0) / 120.0;
    f.world.require_subsystem<mf::TouchControls>().script_hold("Fire", 1 << 20);
    for (int i = 0; i < 120; ++i) f.step();  // two seconds of fire warm every pool kind
    const int shots0 = f.gun()->shots_fired();
    const game::WeaponEffects* fx = f.world.find_first<game::WeaponEffects>();
    const int impacts0 = fx ? fx->impacts_requested() : 0;
    a0 = bench::allocations();
    for (auto _ : state) f.step();
    const double firing = static_cast<double>(bench::allocations() - a0) / static_cast<double>(state.iterations());
    state.SetItemsProcessed(state.iterations());
    state.counters["allocs_per_frame"] = firing;
    state.counters["idle_allocs_per_frame"] = idle;
    state.counters["shots"] = f.gun()->shots_fired() - shots0;
    state.counters["impacts"] = fx ? fx->impacts_requested() - impacts0 : 0;
}
BENCHMARK(BM_MissionFrameFirefight)->Iterations(kFrames)->Unit(benchmark::kMicrosecond);

// The same layer filter our queries apply, on the layer kept in the user index.
struct BareClosest final : btCollisionWorld::ClosestRayResultCallback {
    mf::LayerMask mask;
    BareClosest(const btVector3& from, const btVector3& to, mf::LayerMask m)
        : ClosestRayResultCallback(from, to), mask(m) {}
    bool needsCollision(btBroadphaseProxy* proxy) const override {
        return mask.contains(static_cast<const btCollisionObject*>(proxy->m_clientObject)->getUserIndex());
    }
};

// A shot's ray from the firing point into the range: the nearest hit on the
// bullet mask and the surface row of its tag, against Bullet's closest-hit
// ray with the same layer filter.
void BM_WeaponRay(benchmark::State& state) {
    Firefight f;
    const game::WeaponBehavior* gun = f.gun();
    const game::WeaponEffects* fx = f.world.find_first<game::WeaponEffects>();
    if (!f.started || !gun || !fx) {
        state.SkipWithError("the range did not start");
        return;
    }
    mf::PhysicsWorld& phys = mf::physics(f.world);
    phys.sync();
    const mf::Vec3 eye{0.f, 1.89f, -34.f};
    std::vector<mf::Vec3> dirs;
    for (int i = 0; i < 4096; ++i) {
        const float yaw = 3.14159265f + 0.3f * std::sin(static_cast<float>(i) * 0.37f);
        const float pitch = -0.1f + 0.25f * (static_cast<float>(i % 97) / 97.f);
        dirs.push_back({std::sin(yaw) * std::cos(pitch), std::sin(pitch), std::cos(yaw) * std::cos(pitch)});
    }
    const mf::LayerMask mask = gun->bulletMask;
    const float range = gun->range;
    btCollisionWorld& bare = phys.bullet_world();
    double ours_ns = 0, bare_ns = 0;
    int hits = 0, surfaces = 0;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        mf::RaycastHit hit;
        for (const mf::Vec3& d : dirs) {
            if (!phys.ray_cast(eye, d, range, hit, {mask})) continue;
            ++hits;
            if (const mf::SceneObject* o = hit.object.get(); o && fx->surface_for(*o, false).aimed) ++surfaces;
        }
        const auto t1 = Clock::now();
        for (const mf::Vec3& d : dirs) {
            const btVector3 from(eye.x, eye.y, -eye.z);
            const btVector3 to(eye.x + d.x * range, eye.y + d.y * range, -(eye.z + d.z * range));
            BareClosest cb(from, to, mask);
            bare.rayTest(from, to, cb);
            hits += cb.hasHit() ? 1 : 0;
        }
        const auto t2 = Clock::now();
        ours_ns += std::chrono::duration<double, std::nano>(t1 - t0).count();
        bare_ns += std::chrono::duration<double, std::nano>(t2 - t1).count();
    }
    benchmark::DoNotOptimize(hits);
    benchmark::DoNotOptimize(surfaces);
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(dirs.size()));
    state.counters["ratio"] = bare_ns > 0 ? ours_ns / bare_ns : 0;
}
BENCHMARK(BM_WeaponRay)->Unit(benchmark::kMillisecond);

}  // namespace
