// Navigation costs against bare Detour on the same mesh: path queries, the
// crowd update, and the navmesh bake of a level of about 60 primitives.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "DetourCrowd.h"
#include "DetourNavMeshQuery.h"
#include "engine/core/world.hpp"
#include "engine/geometry/primitive.hpp"
#include "engine/navigation/nav_mesh_agent.hpp"
#include "engine/navigation/navigation.hpp"
#include "engine/navigation/navigation_types.hpp"
#include "support/test_world.hpp"

namespace {

using Clock = std::chrono::steady_clock;
constexpr double kFrameDt = 1.0 / 60.0;
constexpr int kQueries = 1000;
// Bounds both buffers in the bare query: the polygon corridor and the corners of the straight
// path. Detour stops filling at this size, so a longer route comes back cut short and never
// overruns the arrays.
constexpr int kMaxPolys = 256;

double ns_since(Clock::time_point t) { return std::chrono::duration<double, std::nano>(Clock::now() - t).count(); }

// Detour's space mirrors our Z.
std::array<float, 3> rc(mf::Vec3 v) { return {v.x, v.y, -v.z}; }

// Adds one child of the root with a Primitive on it. Callers pass half the height as y, so a shape
// centred on its origin stands with its base at y = 0.
void add_solid(mf::World& w, mf::SceneObject& root, mf::PrimitiveShape shape, mf::Vec3 size, mf::Vec3 pos,
               bool walkable) {
    mf::SceneObject& o = w.create_object("Solid", &root);
    o.transform().set_position(pos);
    auto* p = o.add_component<mf::Primitive>();
    p->shape = shape;
    p->size = size;
    p->walkable = walkable;
}

// A 60 x 60 m yard: floor, 56 crates and wall stubs in a grid, three ramps.
mf::SceneObject& build_yard(mf::World& w) {
    mf::register_geometry_types();
    mf::register_navigation_types();
    mf::SceneObject& root = w.create_object("Yard");
    add_solid(w, root, mf::PrimitiveShape::box, {60, 1, 60}, {0, -0.5f, 0}, true);
    for (int i = 0; i < 7; ++i) {
        for (int j = 0; j < 8; ++j) {
            // Columns run from x = -24 to 24 in steps of 8 and rows from z = -26 to 23 in steps of
            // 7, which leaves open lanes between the solids and keeps them all on the floor.
            const float x = -24.f + 8.f * static_cast<float>(i), z = -26.f + 7.f * static_cast<float>(j);
            // Every third diagonal is a wall: 19 of the 56 cells become thin, unwalkable walls and
            // the other 37 walkable crates. For i = 1, j = 2 the sum is 3, so that cell is a wall.
            const bool wall = (i + j) % 3 == 0;
            const mf::Vec3 size = wall ? mf::Vec3{0.5f, 3, 4} : mf::Vec3{1.5f, 1.5f, 1.5f};
            add_solid(w, root, mf::PrimitiveShape::box, size, {x, size.y / 2, z}, !wall);
        }
    }
    for (int k = 0; k < 3; ++k) {
        // The height follows from the slope over a 6 m run, at 20, 35 and 50 degrees, so about
        // 2.2, 4.2 and 7.15 m. That gives the bake slopes from gentle to steep.
        const float h = 6.f * std::tan(static_cast<float>(20 + 15 * k) * 3.14159265f / 180.f);
        add_solid(w, root, mf::PrimitiveShape::wedge, {3, h, 6}, {-20.f + 18.f * static_cast<float>(k), h / 2, 27},
                  true);
    }
    return root;
}

// Members initialise in the order they are declared, and each needs the one before: the root is
// built in the world, and the bake walks the root. Keep that order when adding fields.
struct Yard {
    std::unique_ptr<mf::test::TestWorld> world = std::make_unique<mf::test::TestWorld>(MF_CONTENT_DIR);
    mf::SceneObject* root = &build_yard(*world);
    mf::Navigation& nav = [this]() -> mf::Navigation& {
        mf::Navigation& n = mf::navigation();
        n.bake_level(*root);
        return n;
    }();

    // Points on the mesh, drawn from a fixed seed.
    std::vector<mf::Vec3> points(int count, unsigned seed) const {
        std::mt19937 rng(seed);
        // Stays 1 m inside the floor, whose edges lie at 30 m.
        std::uniform_real_distribution<float> u(-29.f, 29.f);
        std::vector<mf::Vec3> out;
        // Draws again whenever snap finds no mesh near the point, so the result has exactly count
        // entries. The loop ends only if the level has baked to a mesh that snap can hit. The
        // braces fix the order of the draws, x before z, so a seed gives the same points each
        // time.
        while (static_cast<int>(out.size()) < count)
            if (auto p = nav.snap({u(rng), 0, u(rng)})) out.push_back(p->position);
        return out;
    }
};

void BM_NavPathQueries(benchmark::State& state) {
    Yard yard;
    // Two seeds give unrelated starts and ends. Entry i of one list pairs with entry i of the
    // other, and both halves of the loop use the same pairs.
    const std::vector<mf::Vec3> from = yard.points(kQueries, 1), to = yard.points(kQueries, 2);
    // The bare half borrows our query object and filter, so both sides search the same mesh under
    // the same rules.
    dtNavMeshQuery& query = *yard.nav.query();
    const dtQueryFilter& filter = yard.nav.filter();
    const float extents[3] = {mf::Navigation::kSnapHorizontal, mf::Navigation::kSnapVertical,
                              mf::Navigation::kSnapHorizontal};
    // The benchmark's own time covers both halves of an iteration, so each half is summed
    // separately here.
    double ours_ns = 0, bare_ns = 0;
    for (auto _ : state) {
        auto t0 = Clock::now();
        for (int i = 0; i < kQueries; ++i) benchmark::DoNotOptimize(yard.nav.find_path(from[i], to[i]));
        ours_ns += ns_since(t0);

        t0 = Clock::now();
        for (int i = 0; i < kQueries; ++i) {
            const auto a = rc(from[i]), b = rc(to[i]);
            // Zero is Detour's null reference. If no polygon lies within the extents, findPath
            // fails with npolys at 0 and the straight path is skipped.
            dtPolyRef ra = 0, rb = 0;
            float pa[3], pb[3];
            query.findNearestPoly(a.data(), extents, &filter, &ra, pa);
            query.findNearestPoly(b.data(), extents, &filter, &rb, pb);
            dtPolyRef polys[kMaxPolys];
            int npolys = 0;
            query.findPath(ra, rb, pa, pb, &filter, polys, &npolys, kMaxPolys);
            float straight[kMaxPolys * 3];
            int ncorners = 0;
            if (npolys > 0)
                query.findStraightPath(pa, pb, polys, npolys, straight, nullptr, nullptr, &ncorners, kMaxPolys);
            benchmark::DoNotOptimize(ncorners);
        }
        bare_ns += ns_since(t0);
    }
    const double runs = static_cast<double>(state.iterations());
    // Microseconds for a whole pass of 1000 queries: 5,000,000 ns in one run reads as 5000, or 5
    // per query.
    state.counters["ours_us"] = ours_ns / runs / 1e3;
    state.counters["detour_us"] = bare_ns / runs / 1e3;
    state.counters["ratio"] = ours_ns / bare_ns;
}
BENCHMARK(BM_NavPathQueries)->Unit(benchmark::kMillisecond);

// Our advance (crowd update plus writing transforms back) against a bare
// dtCrowd with the same agents and targets on the same mesh.
void BM_NavCrowdUpdate(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    Yard yard;
    const std::vector<mf::Vec3> starts = yard.points(n, 3), goals = yard.points(n, 4);
    std::vector<mf::NavMeshAgent*> agents;
    for (int i = 0; i < n; ++i) {
        mf::SceneObject& o = yard.world->create_object("Agent " + std::to_string(i));
        o.transform().set_position(starts[static_cast<std::size_t>(i)]);
        agents.push_back(o.add_component<mf::NavMeshAgent>());
    }
    std::unique_ptr<dtCrowd, void (*)(dtCrowd*)> bare(dtAllocCrowd(), dtFreeCrowd);
    // Same limits and same Detour mesh as ours, so polygon references taken from our crowd are
    // valid in this one too.
    bare->init(mf::Navigation::kMaxAgents, mf::Navigation::kMaxAgentRadius, &yard.nav.navmesh()->detour());
    dtCrowd& ours = *yard.nav.crowd();
    // Detour's init fills the avoidance presets with its own defaults, so preset 0 has to be
    // copied after init.
    bare->setObstacleAvoidanceParams(0, ours.getObstacleAvoidanceParams(0));
    std::vector<int> bare_ids;
    for (const mf::NavMeshAgent* a : agents) {
        // Start position and parameters come from our crowd's own agent, not from the scene
        // object, so both crowds begin alike. bare_ids[i] must keep matching agents[i], as
        // retarget indexes both with the same i.
        const dtCrowdAgent* ag = ours.getAgent(a->crowd_slot());
        bare_ids.push_back(bare->addAgent(ag->npos, &ag->params));
    }
    // Even rounds send the agents to their goals, odd rounds back to their starts. Our destination
    // is set first because the bare request copies the target polygon and point that our crowd
    // then holds.
    auto retarget = [&](int round) {
        for (int i = 0; i < n; ++i) {
            const mf::Vec3 goal = (round % 2 ? starts : goals)[static_cast<std::size_t>(i)];
            agents[static_cast<std::size_t>(i)]->set_destination(goal);
            const dtCrowdAgent* ag = ours.getAgent(agents[static_cast<std::size_t>(i)]->crowd_slot());
            bare->requestMoveTarget(bare_ids[static_cast<std::size_t>(i)], ag->targetRef, ag->targetPos);
        }
    };
    retarget(0);
    yard.world->step_frame(kFrameDt);  // sets the frame dt the advance reads

    double ours_ns = 0, bare_ns = 0;
    std::int64_t frames = 0;
    for (auto _ : state) {
        auto t0 = Clock::now();
        yard.nav.advance(*yard.world);
        ours_ns += ns_since(t0);
        t0 = Clock::now();
        bare->update(static_cast<float>(kFrameDt), nullptr);
        bare_ns += ns_since(t0);
        // Every 600 frames, 10 s of simulated time, the agents get new targets so that they keep
        // walking. Frame 600 gives round 1, back to the starts. The count is raised first, so
        // round 0 from the set-up is not repeated at once.
        if (++frames % 600 == 0) {
            state.PauseTiming();
            retarget(static_cast<int>(frames / 600));
            state.ResumeTiming();
        }
    }
    const double runs = static_cast<double>(state.iterations());
    state.counters["ours_ms"] = ours_ns / runs / 1e6;
    state.counters["detour_ms"] = bare_ns / runs / 1e6;
    state.counters["ratio"] = ours_ns / bare_ns;
}
BENCHMARK(BM_NavCrowdUpdate)->Arg(100)->Arg(500)->Unit(benchmark::kMillisecond);

// The uncached bake a level pays when it loads (Recast build, tile cache, Detour tiles).
void BM_NavBakeYard(benchmark::State& state) {
    Yard yard;
    for (auto _ : state) {
        // The Yard has already baked once in its constructor, outside the loop. Here the bake
        // function is called directly, and its data is moved into the mesh it creates.
        auto bake = mf::bake_navmesh_data(*yard.root, {});
        benchmark::DoNotOptimize(mf::NavMesh::create(std::move(bake)));
    }
    // One floor, 56 grid solids and three ramps, all direct children of the root: 60.
    state.counters["primitives"] = static_cast<double>(yard.root->child_count());
}
BENCHMARK(BM_NavBakeYard)->Unit(benchmark::kMillisecond);

}  // namespace
