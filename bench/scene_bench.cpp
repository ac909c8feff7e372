// Loading the mission scene from the real content inside a full game session.
#include <benchmark/benchmark.h>

#include <sstream>

#include "app/options.hpp"
#include "app/session.hpp"
#include "engine/core/world.hpp"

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

}  // namespace
