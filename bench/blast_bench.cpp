// Explosions on the test level. BM_Explosions/N: N barrels set off together
// among 100 loose crates, 40 breakables and 20 zombies on a floor of their
// own; the frame they blow in, the blasts' own share of it, the physics step
// that applies their pushes, and the sight rays cast. BM_GrenadeCycle: two
// grenades a second from the pool for 20 s and the heap allocations of each
// frame once two seconds have warmed every path (throw, fuse, blast,
// clean-up and the way back to the pool).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

#include "alloc_counter.hpp"
#include "app/options.hpp"
#include "app/session.hpp"
#include "engine/audio/audio_source.hpp"
#include "engine/console/console.hpp"
#include "engine/core/world.hpp"
#include "engine/geometry/primitive.hpp"
#include "engine/physics/rigidbody.hpp"
#include "engine/physics/shapes.hpp"
#include "engine/scene/template.hpp"
#include "game/enemies/AI.hpp"
#include "game/weapons/BreakableObject.hpp"
#include "game/weapons/ExplosiveObject.hpp"
#include "game/weapons/ImpactPool.hpp"
#include "game/weapons/PlayerWeapons.hpp"
#include "game/weapons/WeaponBehavior.hpp"
#include "game/weapons/blast_damage.hpp"

namespace {

using Clock = std::chrono::steady_clock;
constexpr double kFrameDt = 1.0 / 60.0;

double seconds_since(Clock::time_point t0) { return std::chrono::duration<double>(Clock::now() - t0).count(); }

struct BlastSession {
    std::ostringstream out, err;
    mf::app::Session session{mf::app::Options{.memory_profile = true}, out, err};
    bool started = session.console().execute_script("mission 1; level proving_ground; wait 2.5", out, err);
    mf::World& world = session.world();

    mf::SceneObject& box(const std::string& name, mf::Vec3 at, mf::Vec3 size, mf::SceneObject* parent) {
        mf::SceneObject& o = world.create_object(name, parent);
        o.transform().set_position(at);
        o.add_component<mf::BoxCollider>()->size = size;
        return o;
    }
};

// The yard of one run, far from the course: barrels on a grid 3 m apart,
// crates and breakables between them, zombies standing watch at the edge.
struct Yard {
    mf::SceneObject* root = nullptr;
    std::vector<game::ExplosiveObject*> barrels;
};

Yard build_yard(BlastSession& s, int n_barrels) {
    Yard y;
    mf::World& w = s.world;
    y.root = &w.create_object("Bench Yard");
    const float z0 = 300;
    mf::SceneObject& floor = w.create_object("Bench Floor", y.root);
    floor.transform().set_position({0, -0.5f, z0});
    floor.add_component<mf::Primitive>()->size = {80, 1, 80};
    for (int i = 0; i < n_barrels; ++i) {
        const mf::Vec3 at{-7.5f + 3.f * static_cast<float>(i % 6), 0.45f, z0 - 6 + 3.f * static_cast<float>(i / 6)};
        mf::SceneObject& b = s.box("Bench Barrel", at, {0.6f, 0.9f, 0.6f}, y.root);
        b.add_component<mf::AudioSource>()->set_clip({"explosion"});
        y.barrels.push_back(b.add_component<game::ExplosiveObject>());
    }
    for (int i = 0; i < 100; ++i) {
        const mf::Vec3 at{-9 + 1.8f * static_cast<float>(i % 10), 0.3f, z0 - 8 + 1.8f * static_cast<float>(i / 10) + 0.9f};
        mf::SceneObject& c = s.box("Bench Crate", at, {0.5f, 0.5f, 0.5f}, y.root);
        c.add_component<mf::Rigidbody>()->mass = 3;
    }
    for (int i = 0; i < 40; ++i) {
        const mf::Vec3 at{-9.9f + 2.2f * static_cast<float>(i % 10), 1.2f, z0 - 7 + 2.6f * static_cast<float>(i / 10)};
        s.box("Bench Breakable", at, {0.6f, 0.6f, 0.6f}, y.root).add_component<game::BreakableObject>();
    }
    std::string error;
    const auto zombie = w.templates().load("templates/npcs/zombie.json", &error);
    for (int i = 0; zombie && i < 20; ++i) {
        mf::SceneObject& holder = w.create_object("Holder", y.root);
        holder.set_active(false);
        mf::SceneObject* npc = w.instantiate(*zombie, {-9.5f + static_cast<float>(i), 0, z0 + 8}, mf::quat_identity(),
                                             &holder);
        if (game::AI* ai = npc->get<game::AI>()) ai->standWatch = true;
        npc->set_parent(y.root);
        w.destroy(&holder);
    }
    return y;
}

void BM_Explosions(benchmark::State& state) {
    BlastSession s;
    if (!s.started) {
        state.SkipWithError("the test level did not start");
        return;
    }
    const int n = static_cast<int>(state.range(0));
    mf::World& w = s.world;
    // The player far off, so only the yard is in the blasts.
    s.session.console().execute_script("teleport 0 1 -34", s.out, s.err);
    double blast_phase = 0, step_phase = 0, frame_total = 0;
    std::int64_t rays = 0;
    int runs = 0;
    for (auto _ : state) {
        Yard y = build_yard(s, n);
        for (int i = 0; i < 60; ++i) w.step_frame(kFrameDt);  // settled, set up, first frames done
        for (game::ExplosiveObject* b : y.barrels) b->ApplyDamage(b->hitPoints);
        // Frame by frame until the one they blow in (all in the same one).
        for (int k = 0; k < 60 && std::string(y.barrels.front()->state()) != "exploded"; ++k) {
            double scheduler = 0, mark = 0;
            const auto t0 = Clock::now();
            w.phase_hook = [&](mf::Phase p) {
                const double t = seconds_since(t0);
                if (p == mf::Phase::scheduler) scheduler += t - mark;
                mark = t;
            };
            const std::int64_t rays0 = game::blast_log().rays;
            w.step_frame(kFrameDt);
            const double frame = seconds_since(t0);
            w.phase_hook = nullptr;
            if (std::string(y.barrels.front()->state()) != "exploded") continue;
            for (const game::ExplosiveObject* b : y.barrels)
                if (std::string(b->state()) != "exploded") state.SkipWithError("the barrels did not blow together");
            frame_total += frame;
            blast_phase += scheduler;
            rays += game::blast_log().rays - rays0;
            state.SetIterationTime(frame);
        }
        // The next frame with a physics step applies the pushes.
        for (int k = 0; k < 3; ++k) {
            double physics = 0, mark = 0;
            const auto t0 = Clock::now();
            w.phase_hook = [&](mf::Phase p) {
                const double t = seconds_since(t0);
                if (p == mf::Phase::physics) physics += t - mark;
                mark = t;
            };
            const double physics_before = w.clock().physics_now;
            w.step_frame(kFrameDt);
            w.phase_hook = nullptr;
            if (w.clock().physics_now != physics_before) {
                step_phase += physics;
                break;
            }
        }
        ++runs;
        w.destroy(y.root);
        for (int i = 0; i < 5; ++i) w.step_frame(kFrameDt);
    }
    state.counters["barrels"] = n;
    state.counters["blast_frame_ms"] = frame_total / runs * 1e3;
    state.counters["blasts_ms"] = blast_phase / runs * 1e3;
    state.counters["impulse_step_ms"] = step_phase / runs * 1e3;
    state.counters["rays_cast"] = static_cast<double>(rays) / runs;
}
BENCHMARK(BM_Explosions)->Arg(20)->Iterations(5)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_GrenadeCycle(benchmark::State& state) {
    BlastSession s;
    if (!s.started) {
        state.SkipWithError("the test level did not start");
        return;
    }
    mf::World& w = s.world;
    s.session.console().execute_script("teleport 0 1 92; aim 0 0.5 104", s.out, s.err);
    game::PlayerWeapons* inv = w.find_first<game::PlayerWeapons>();
    game::WeaponBehavior* hand = inv ? inv->CurrentWeaponBehaviorComponent.get() : nullptr;
    game::ImpactPool* pool = game::ImpactPool::instance.get();
    int grenade = -1;
    for (int i = 0; pool && i < pool->kind_count(); ++i)
        if (pool->objRegistry[static_cast<std::size_t>(i)].name == "grenade") grenade = i;
    if (!hand || grenade < 0) {
        state.SkipWithError("no weapon in hand or no grenade kind in the pool");
        return;
    }
    // What a frame of this level allocates without any grenade, for comparison.
    for (int f = 0; f < 60; ++f) w.step_frame(kFrameDt);
    const std::int64_t idle0 = ::bench::allocations();
    for (int f = 0; f < 120; ++f) w.step_frame(kFrameDt);
    const double idle = static_cast<double>(::bench::allocations() - idle0) / 120.0;
    const int frames_total = 20 * 60, warm = 2 * 60, every = 30;  // two a second
    std::int64_t counted = 0, throw_frames = 0, throw_allocs = 0, blast_frames = 0, blast_allocs = 0;
    int frames_with_allocs = 0, blasts = 0;
    for (auto _ : state) {
        for (int f = 0; f < frames_total; ++f) {
            const std::int64_t a0 = ::bench::allocations();
            const int log0 = game::blast_log().size() + static_cast<int>(game::blast_log().rays);
            const bool throws = f % every == 0;
            if (throws) hand->launch_pooled(grenade, 0.5f, 6.f);
            w.step_frame(kFrameDt);
            const std::int64_t a = ::bench::allocations() - a0;
            const bool blew = game::blast_log().size() + static_cast<int>(game::blast_log().rays) != log0;
            if (f < warm) continue;
            counted += a;
            if (a > 0) ++frames_with_allocs;
            if (throws) ++throw_frames, throw_allocs += a;
            if (blew) ++blast_frames, blast_allocs += a, ++blasts;
        }
    }
    const double frames = static_cast<double>(frames_total - warm);
    state.counters["allocs_per_frame"] = static_cast<double>(counted) / frames;
    state.counters["idle_allocs_per_frame"] = idle;
    // What the grenades add to a frame: the throw, fuse, blast, clean-up and pool paths.
    state.counters["grenade_allocs_per_frame"] = static_cast<double>(counted) / frames - idle;
    state.counters["frames_with_allocs"] = frames_with_allocs;
    state.counters["throw_frame_allocs"] = throw_frames ? static_cast<double>(throw_allocs) / throw_frames : 0;
    state.counters["blast_frame_allocs"] = blast_frames ? static_cast<double>(blast_allocs) / blast_frames : 0;
    state.counters["blasts"] = blasts;
}
BENCHMARK(BM_GrenadeCycle)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
