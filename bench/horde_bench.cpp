// The zombie horde: N regular zombies hunting the player over the open ground
// of the zombie yard, the whole game simulating (perception, navigation,
// animation, physics, attacks) and nothing drawn. Reports the frame time,
// the main thread's CPU per zombie per simulated second, and perception's
// share of the frame (sight rays, hearing, target choice).
#include <benchmark/benchmark.h>

#include <time.h>

#include <cmath>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "app/options.hpp"
#include "app/session.hpp"
#include "engine/console/console.hpp"
#include "engine/core/object.hpp"
#include "engine/core/world.hpp"
#include "engine/render/camera.hpp"
#include "engine/scene/template.hpp"
#include "game/enemies/AI.hpp"
#include "game/enemies/sight.hpp"
#include "game/player/CameraControl.hpp"
#include "game/player/FPSPlayer.hpp"

namespace {

constexpr double kFrameDt = 1.0 / 60.0;
// Ten simulated seconds: the horde closes in from 12 m and more, then strikes.
constexpr int kFrames = 600;

double thread_cpu_seconds() {
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

struct Horde {
    std::ostringstream out, err;
    mf::app::Session session{mf::app::Options{.memory_profile = true}, out, err};
    bool started = session.console().execute_script("mission 1; level zombie_yard; wait 1", out, err);
    std::vector<game::AI*> zombies;

    mf::SceneObject* player() {
        const mf::Camera* cam = mf::main_camera(session.world());
        const game::CameraControl* control = cam ? cam->object().get<game::CameraControl>() : nullptr;
        return control ? control->playerObj.get() : nullptr;
    }

    // Zombies strewn over the yard from a fixed seed, 12 m or more from the
    // player and clear of the wall, each hunting the player from the start.
    bool spawn(int n) {
        mf::World& w = session.world();
        mf::SceneObject* p = player();
        game::FPSPlayer* fps = p ? p->get<game::FPSPlayer>() : nullptr;
        std::string error;
        const auto tpl = w.templates().load("templates/npcs/zombie.json", &error);
        if (!fps || !tpl) return false;
        fps->invulnerable = true;  // the horde strikes for the whole run
        const mf::Vec3 at = p->transform().position();
        std::mt19937 rng(7);
        std::uniform_real_distribution<float> u(-37.f, 37.f);
        mf::SceneObject& holder = w.create_object("Horde Holder");
        holder.set_active(false);
        while (static_cast<int>(zombies.size()) < n) {
            const mf::Vec3 pos{u(rng), 0.f, u(rng)};
            const bool by_wall = std::fabs(pos.x - 14.f) < 5.f && std::fabs(pos.z - 2.f) < 1.5f;
            if (by_wall || mf::distance(mf::Vec3{pos.x, at.y, pos.z}, at) < 12.f) continue;
            mf::SceneObject* npc = w.instantiate(*tpl, pos, mf::quat_from_euler({0, u(rng) * 5.f, 0}), &holder);
            game::AI* ai = npc ? npc->get<game::AI>() : nullptr;
            if (!ai) return false;
            ai->huntPlayer = true;
            zombies.push_back(ai);
        }
        for (game::AI* ai : zombies) ai->object().set_parent(nullptr);
        w.destroy(&holder);
        return true;
    }
};

void BM_ZombieHorde(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    Horde horde;
    if (!horde.started || !horde.spawn(n)) {
        state.SkipWithError("the zombie yard or the zombie template did not load");
        return;
    }
    mf::World& w = horde.session.world();
    // The first frames place the agents and start the hunt.
    for (int i = 0; i < 30; ++i) w.step_frame(kFrameDt);

    // Where the frame goes, phase by phase (the hook runs as each phase ends).
    std::map<mf::Phase, double> phase_seconds;
    double mark = thread_cpu_seconds();
    w.phase_hook = [&](mf::Phase p) {
        const double t = thread_cpu_seconds();
        phase_seconds[p] += t - mark;
        mark = t;
    };

    const game::PerceptionTally before = game::perception_tally();
    const double cpu0 = thread_cpu_seconds();
    int frames = 0;
    for (auto _ : state) {
        mark = thread_cpu_seconds();
        w.step_frame(kFrameDt);
        ++frames;
    }
    const double cpu = thread_cpu_seconds() - cpu0;
    w.phase_hook = nullptr;
    const game::PerceptionTally& after = game::perception_tally();

    int hunting = 0;
    for (const game::AI* ai : horde.zombies)
        if (ai->state_name() == "AttackTarget") ++hunting;
    if (hunting < n * 9 / 10) state.SkipWithError("fewer than nine in ten zombies are hunting the player");

    const double sim_seconds = frames * kFrameDt;
    state.counters["zombies"] = n;
    state.counters["frame_ms"] = cpu / frames * 1e3;
    state.counters["cpu_ms_per_zombie_s"] = cpu * 1e3 / (n * sim_seconds);
    state.counters["perception_ms"] = (after.seconds - before.seconds) / frames * 1e3;
    state.counters["perception_share"] = cpu > 0 ? (after.seconds - before.seconds) / cpu : 0;
    state.counters["sight_rays_per_s"] = static_cast<double>(after.rays - before.rays) / sim_seconds;
    const std::pair<mf::Phase, const char*> phases[] = {{mf::Phase::physics, "physics_ms"},
                                                        {mf::Phase::scheduler, "routines_ms"},
                                                        {mf::Phase::advance, "navigation_ms"},
                                                        {mf::Phase::animate, "animation_ms"}};
    for (const auto& [phase, name] : phases) state.counters[name] = phase_seconds[phase] / frames * 1e3;
    state.counters["target_queries_per_s"] =
        static_cast<double>(after.target_queries - before.target_queries) / sim_seconds;
}
BENCHMARK(BM_ZombieHorde)->Arg(100)->Arg(500)->Iterations(kFrames)->Unit(benchmark::kMillisecond);

}  // namespace
