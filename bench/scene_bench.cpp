// Loading the mission scene from the real content inside a full game session.
#include <benchmark/benchmark.h>

#include <sstream>

#include "app/options.hpp"
#include "app/session.hpp"
#include "engine/console/console.hpp"
#include "engine/core/world.hpp"
#include "engine/input/touch_controls.hpp"
#include "engine/navigation/navmesh.hpp"
#include "game/profile/PlayerPref.hpp"
#include "test_level_session.hpp"

namespace {

constexpr int kMissionScene = 2;

void BM_LoadMissionScene(benchmark::State& state) {
    // The session's own chatter would otherwise interleave with the report.
    std::ostringstream out, err;
    mf::app::Session session(mf::app::Options{.memory_profile = true}, out, err);
    mf::World& w = session.world();
    if (session.startup_problems() != 0) {
        state.SkipWithError("session reported start-up problems");
        return;
    }
    // Each load also unloads the previous mission, as a restart does.
    for (auto _ : state) {
        if (!w.load_scene_now(kMissionScene)) {
            state.SkipWithError("mission scene did not load");
            break;
        }
    }
    if (w.active_scene_index() != kMissionScene || w.load_failures() != 0)
        state.SkipWithError("mission scene is not the active scene");
    state.SetItemsProcessed(state.iterations());
    state.counters["objects"] = static_cast<double>(w.object_count());
}
BENCHMARK(BM_LoadMissionScene)->Unit(benchmark::kMillisecond);

// Mission N from the load request to its first frame: the scene, the level
// built from its template, the player placed and the navmesh baked afresh
// (the per-process bake cache is emptied each time).
void BM_LoadMission(benchmark::State& state) {
    std::ostringstream out, err;
    mf::app::Session session(mf::app::Options{.memory_profile = true}, out, err);
    mf::World& w = session.world();
    const int mission = static_cast<int>(state.range(0));
    for (auto _ : state) {
        game::PlayerPref::LevelNo = game::PlayerPref::MissionNo = mission;
        mf::clear_navmesh_cache();
        if (!w.load_scene_now(kMissionScene)) {
            state.SkipWithError("mission scene did not load");
            break;
        }
        w.step_frame(1.0 / 60.0);
    }
    if (w.active_scene_index() != kMissionScene) state.SkipWithError("the mission fell back to another scene");
    state.SetItemsProcessed(state.iterations());
    state.counters["objects"] = static_cast<double>(w.object_count());
}
BENCHMARK(BM_LoadMission)->DenseRange(1, 10)->Unit(benchmark::kMillisecond);

// One whole mission frame with the player walking on the test level: input,
// the walker's sweeps and rays, look, camera, bobs, vitals and the rest of the
// scene, headless.
void BM_MissionFramePlayerWalking(benchmark::State& state) {
    mf::bench::TestLevelSession level;
    mf::app::Session& session = level.session;
    mf::World& w = session.world();
    if (!level.started) {
        state.SkipWithError("the test level did not start");
        return;
    }
    mf::TouchControls& kit = *w.subsystem<mf::TouchControls>();
    int frame = 0;
    for (auto _ : state) {
        // Walk a lap of the open ground: forward for 4 s, then back to the start.
        if (frame++ % 240 == 0) session.console().execute_script("teleport -15 1 -5", level.out, level.err);
        kit.script_hold("Forward", 1);
        w.step_frame(1.0 / 60.0);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_MissionFramePlayerWalking)->Unit(benchmark::kMicrosecond);

}  // namespace
