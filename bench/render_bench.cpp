// What drawing costs per frame: a mission frame does not pay for objects that
// draw nothing, and a frame's cost per live renderer (headless visibility).
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "engine/core/world.hpp"
#include "engine/geometry/primitive.hpp"
#include "engine/render/camera.hpp"
#include "engine/render/mesh_renderer.hpp"
#include "engine/render/render_state.hpp"
#include "engine/render/render_types.hpp"
#include "test_level_session.hpp"
#include "support/test_world.hpp"

namespace {

constexpr double kFrameDt = 1.0 / 60.0;

// A standing player on the test level, plus `idle` objects with nothing to
// draw: roots of forty children each, like pooled casings or spawn points.
void BM_MissionFrameIdleObjects(benchmark::State& state) {
    const int idle = static_cast<int>(state.range(0));
    mf::bench::TestLevelSession level;
    mf::World& w = level.session.world();
    if (!level.started) {
        state.SkipWithError("the test level did not start");
        return;
    }
    mf::SceneObject* root = nullptr;
    for (int i = 0; i < idle; ++i) {
        if (i % 40 == 0) root = &w.create_object("Idle " + std::to_string(i / 40));
        w.create_object("Idle child", root).transform().set_local_position({0, static_cast<float>(i % 40), 0});
    }
    w.step_frame(kFrameDt);
    for (auto _ : state) w.step_frame(kFrameDt);
    state.SetItemsProcessed(state.iterations());
    state.counters["objects"] = static_cast<double>(w.object_count());
}
BENCHMARK(BM_MissionFrameIdleObjects)->Arg(0)->Arg(4000)->Unit(benchmark::kMicrosecond);

// Boxes on a grid in front of one camera, a third of them out of its view.
void BM_FrameRenderers(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    mf::register_render_types();
    mf::register_geometry_types();
    auto w = std::make_unique<mf::test::TestWorld>(MF_CONTENT_DIR);
    mf::render_state(*w);
    w->create_object("Main Camera").add_component<mf::Camera>();
    for (int i = 0; i < n; ++i) {
        mf::SceneObject& o = w->create_object("Box");
        const float x = static_cast<float>(i % 30) * 3.f - 45.f, z = 5.f + static_cast<float>(i / 30) * 3.f;
        o.transform().set_position({x, 0, z});
        o.add_component<mf::Primitive>();
        o.add_component<mf::MeshRenderer>();
    }
    w->step_frame(kFrameDt);
    for (auto _ : state) w->step_frame(kFrameDt);
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_FrameRenderers)->Arg(1000)->Unit(benchmark::kMicrosecond);

}  // namespace
