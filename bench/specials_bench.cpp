// The specials yard's wave arena under a crowd: an invulnerable player at its
// centre, 56 zombies and 14 gunmen released by four wave-driven spawners, 24
// runners kept topped up by three runner spawners, 4 bombers and 2 snowmen
// standing 15-25 m off; nothing drawn. Ten simulated seconds after three of
// warm-up: the frame's CPU time, the heap allocations of frames that create
// or destroy nothing, the mean live count, and what creating one NPC and one
// runner costs. The runner, bomber and snowman come with their own templates
// and types; without them the arena runs with the waves alone.
#include <benchmark/benchmark.h>

#include <time.h>

#include <chrono>
#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "alloc_counter.hpp"
#include "app/options.hpp"
#include "app/session.hpp"
#include "engine/console/console.hpp"
#include "engine/core/object.hpp"
#include "engine/core/world.hpp"
#include "engine/scene/template.hpp"
#include "game/enemies/AI.hpp"
#include "game/enemies/NPCSpawner.hpp"
#include "game/enemies/WaveManager.hpp"
#include "game/mission/leveleditor.hpp"
#include "game/player/FPSPlayer.hpp"
#include "game/profile/PlayerPref.hpp"

namespace {

constexpr double kFrameDt = 1.0 / 60.0;
constexpr int kWarmupFrames = 180;
constexpr int kFrames = 600;
constexpr int kRunners = 24;
constexpr const char* kArena = "specials_yard/Wave Arena";

// CPU time of the calling thread only: time spent waiting, and work done on other threads, is not
// counted.
double thread_cpu_seconds() {
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

mf::TemplateRef load(mf::World& w, const std::string& path) {
    return {path, w.templates().load(path)};
}

// Members initialise from top to bottom, and the order matters: the streams must exist before the
// session that writes to them, and the script must have loaded the level before the arena is
// looked up in the world. If the level is not there, arena stays null.
struct Arena {
    std::ostringstream out, err;
    mf::app::Session session{mf::app::Options{.memory_profile = true}, out, err};
    mf::World& w = session.world();
    bool started = session.console().execute_script("mission 1; level specials_yard; frames 2", out, err);
    mf::SceneObject* arena = w.find_path(kArena);
    game::WaveManager* waves = nullptr;
    std::vector<game::NPCSpawner*> spawners;
    std::vector<mf::SceneObject*> runner_spawners;
    const mf::TypeInfo* runner_type = w.find_type("AI_For_Zombie");
    int specials = 0;  // bombers and snowmen placed

    mf::Vec3 centre() const { return arena ? arena->transform().position() : mf::Vec3(0.f); }

    // The arena's manager drives four spawners (its own two and two more) in
    // one wave that keeps all seventy alive.
    bool set_up_waves() {
        // Each failure returns false and the benchmark is then skipped, so code after a successful
        // call may rely on a valid arena, manager and exactly four spawners.
        if (!started || !arena) return false;
        mf::SceneObject* mo = arena->find_path("Wave Manager");
        waves = mo ? mo->get<game::WaveManager>() : nullptr;
        if (!waves) return false;
        // The yard counts its enemies as a level does (999), so every spawner may make them.
        mf::SceneObject* yard = arena->parent();
        if (yard && !yard->get<game::leveleditor>()) yard->add_component<game::leveleditor>()->TotalEnemies = 999;
        game::PlayerPref::TotalEnemy = 999;
        game::PlayerPref::Total_Enemy_Instantitale = 0;
        const mf::Vec3 c = centre();
        // Empty handles are dropped here, so the manager's list is later cleared and rebuilt from
        // this one to keep both in the same order.
        for (const auto& h : waves->NpcSpawners)
            if (h) spawners.push_back(h.get());
        for (const float x : {-20.f, 20.f}) {
            mf::SceneObject& o = w.create_object("Spawner " + std::string(x < 0 ? "West" : "East"), arena);
            o.transform().set_position(c + mf::Vec3(x, 0.f, 0.f));
            game::NPCSpawner* s = o.add_component<game::NPCSpawner>();
            s->pauseSpawning = true;
            s->WaveManager = mo->handle();
            spawners.push_back(s);
        }
        // The wave's lists below have four entries each, matched to the spawners by position, so
        // any other number would not fit.
        if (spawners.size() != 4) return false;
        waves->NpcSpawners.clear();
        for (game::NPCSpawner* s : spawners) waves->NpcSpawners.emplace_back(s);
        const mf::TemplateRef zombie = load(w, "templates/npcs/zombie_spawned.json");
        const mf::TemplateRef gunman = load(w, "templates/npcs/gunman_spawned.json");
        game::MultiDimensionalInt crowd;
        // Positions 0 and 1 are the arena's own spawners with 28 zombies each, 2 and 3 the added
        // West and East ones with 7 gunmen each: 70 in all.
        crowd.NpcCounts = {28, 28, 7, 7};
        crowd.NpcLoads = crowd.NpcCounts;
        crowd.NpcDelay = {0.02f, 0.02f, 0.05f, 0.05f};
        crowd.NpcTypes = {zombie, zombie, gunman, gunman};
        waves->waves = {crowd};
        waves->warmupTime = 0;
        waves->waveNumber = 0;
        waves->startTime = -512;
        waves->begin_wave();
        return true;
    }

    // Bombers and snowmen stand 15-25 m off; three runner spawners whose own
    // clocks are slowed right down, so the benchmark tops the runners up.
    void place_specials() {
        const mf::Vec3 c = centre();
        const auto bomber = load(w, "templates/enemies/bomber.json");
        const auto snowman = load(w, "templates/enemies/snowman.json");
        const float ring[] = {15.f, 18.f, 21.f, 25.f, 17.f, 23.f};
        for (int i = 0; i < 6; ++i) {
            const mf::TemplateRef& t = i < 4 ? bomber : snowman;
            // A template that did not load is passed over, so the arena still runs without that
            // kind of enemy.
            if (!t) continue;
            // Steps of 1.05 radians, about 60 degrees, spread the six round the full circle, each
            // at its own distance from the ring table. Number 5 stands at 5.75 radians, 23 m out.
            const float a = 0.5f + static_cast<float>(i) * 1.05f;
            const mf::Vec3 at = c + mf::Vec3(std::sin(a), 0.f, std::cos(a)) * ring[i];
            // The yaw is the placing angle turned into degrees (57.3 per radian) plus half a turn,
            // so a figure whose forward follows that angle looks back at the centre. Only
            // successful placements are counted.
            if (w.instantiate(*t.tpl, at, mf::quat_from_euler({0, a * 57.3f + 180.f, 0}))) ++specials;
        }
        const auto runner = load(w, "templates/enemies/runner.json");
        const mf::TypeInfo* spawner_type = w.find_type("ZombieInstantiate");
        // Without the runner's template or types no spawner is made. top_up_runners then does
        // nothing and the runner figures stay at zero.
        if (!runner || !spawner_type || !runner_type) return;
        for (int k = 0; k < 3; ++k) {
            nlohmann::json points = nlohmann::json::array();
            nlohmann::json kids = nlohmann::json::array();
            for (int p = 0; p < 3; ++p) {
                // The spawners take a third of the circle each (2.09 radians), and their three
                // points fan out by 0.5 radians and 3 m. For k = 1, p = 2 that is 3.09 radians at
                // 22 m.
                const float a = static_cast<float>(k) * 2.09f + static_cast<float>(p) * 0.5f;
                const float r = 16.f + static_cast<float>(p) * 3.f;
                kids.push_back({{"name", "Point " + std::to_string(p)},
                                {"transform", {{"position", {std::sin(a) * r, 0, std::cos(a) * r}}}}});
                // Refers to the child by name, so this text must match the name given to the child
                // just above.
                points.push_back("$/Point " + std::to_string(p));
            }
            // The JSON library reads a brace list as an object only when every element is a pair
            // that starts with a string. The extra braces around the component therefore make an
            // array of one object, and those around the runner's path an array of one string.
            const nlohmann::json doc = {{"name", "Runner Spawner " + std::to_string(k)},
                                        {"components", {{{"type", "ZombieInstantiate"},
                                                         {"Point", points},
                                                         {"Zombie", {runner.path}},
                                                         {"timeinstantiate", 1e6}}}},
                                        {"children", kids}};
            const mf::Template tpl("bench/runner_spawner.json", doc);
            // Instantiated at the arena's centre, so the points' offsets are measured from there.
            if (mf::SceneObject* o = w.instantiate(tpl, c, mf::quat_identity())) runner_spawners.push_back(o);
        }
    }

    int runners() const { return runner_type ? static_cast<int>(w.find_all(*runner_type).size()) : 0; }
    // Outside the measured frames: spawners take turns until 24 run.
    void top_up_runners() {
        if (runner_spawners.empty()) return;
        // Counts the runners once, then sends one message for each that is missing, going round
        // the spawners. With 20 running it sends four, to spawners 0, 1, 2 and 0 again. A message
        // that yields no runner is made up for at the next call.
        for (int n = runners(), k = 0; n < kRunners; ++n, ++k)
            mf::send(*runner_spawners[static_cast<std::size_t>(k) % runner_spawners.size()], "inszombie");
    }
    int npcs_alive() const {
        int n = 0;
        for (const game::NPCSpawner* s : spawners)
            for (const auto& h : s->Npcs)
                if (h && h->alive()) ++n;
        return n;
    }
    // Sums the spawners' running totals, which show that an NPC was made even when the number of
    // living ones has not changed.
    int made() const {
        int n = 0;
        for (const game::NPCSpawner* s : spawners) n += s->spawnedNpcAmt;
        return n;
    }
};

void BM_SpecialsWave(benchmark::State& state) {
    Arena a;
    if (!a.set_up_waves()) {
        state.SkipWithError("the specials yard's wave arena did not load");
        return;
    }
    mf::SceneObject* p = mf::find("FPS Player");
    game::FPSPlayer* fps = p ? p->get<game::FPSPlayer>() : nullptr;
    if (!fps) {
        state.SkipWithError("no player");
        return;
    }
    // The player has to outlast the crowd for all the measured frames.
    fps->invulnerable = true;
    const mf::Vec3 c = a.centre();
    a.session.console().execute_script("teleport " + std::to_string(c.x) + " 1 " + std::to_string(c.z), a.out, a.err);
    a.place_specials();
    for (int i = 0; i < kWarmupFrames; ++i) {
        a.top_up_runners();
        a.w.step_frame(kFrameDt);
    }

    double cpu = 0, live_sum = 0;
    std::int64_t quiet_allocs = 0, quiet_worst = 0;
    int frames = 0, quiet = 0;
    for (auto _ : state) {
        // Comes before the object count and the allocation reading, so runners made here do not
        // stop a frame from counting as quiet, nor add to its allocations.
        a.top_up_runners();
        const std::size_t objects = a.w.object_count();
        const int made = a.made();
        const std::int64_t a0 = bench::allocations();
        const double t0 = thread_cpu_seconds();
        a.w.step_frame(kFrameDt);
        cpu += thread_cpu_seconds() - t0;
        const std::int64_t allocs = bench::allocations() - a0;
        // The object count alone would miss a frame that destroys one object and makes one NPC, so
        // the spawners' total must be unchanged as well.
        if (a.w.object_count() == objects && a.made() == made) {
            ++quiet;
            quiet_allocs += allocs;
            quiet_worst = std::max(quiet_worst, allocs);
        }
        live_sum += a.npcs_alive() + a.runners() + a.specials;
        ++frames;
    }

    // One more of each, made by hand and timed.
    game::NPCSpawner* s = a.spawners.front();
    // The allocation counter is read outside the clock readings, so the time covers only the
    // creation. This runs after the loop and does not touch the frame figures.
    std::int64_t a0 = bench::allocations();
    auto t0 = std::chrono::steady_clock::now();
    s->Spawn(s->NPCTemplate);
    const double npc_us = std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - t0).count();
    const std::int64_t npc_allocs = bench::allocations() - a0;
    double runner_us = 0;
    std::int64_t runner_allocs = 0;
    // With no runner spawner both runner figures are reported as zero.
    if (!a.runner_spawners.empty()) {
        a0 = bench::allocations();
        t0 = std::chrono::steady_clock::now();
        mf::send(*a.runner_spawners.front(), "inszombie");
        runner_us = std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - t0).count();
        runner_allocs = bench::allocations() - a0;
    }

    // CPU seconds to milliseconds per frame: 3 s over 600 frames gives 5. Only step_frame is
    // inside this figure, while the benchmark's own time also includes the top-up and the
    // counting.
    state.counters["frame_ms"] = cpu / frames * 1e3;
    state.counters["mean_live"] = live_sum / frames;
    // This count and the runners' are taken after the hand-made pair, so they can include those
    // two.
    state.counters["npcs"] = a.npcs_alive();
    state.counters["runners"] = a.runners();
    state.counters["specials"] = a.specials;
    state.counters["quiet_frames"] = quiet;
    state.counters["quiet_allocs"] = static_cast<double>(quiet_allocs);
    state.counters["quiet_worst_allocs"] = static_cast<double>(quiet_worst);
    state.counters["npc_create_us"] = npc_us;
    state.counters["npc_create_allocs"] = static_cast<double>(npc_allocs);
    state.counters["runner_create_us"] = runner_us;
    state.counters["runner_create_allocs"] = static_cast<double>(runner_allocs);
}
// The number of iterations is fixed because the fight changes as it goes on: left to the library,
// each run could cover a different stretch of it.
BENCHMARK(BM_SpecialsWave)->Iterations(kFrames)->Unit(benchmark::kMillisecond);

}  // namespace
