// Instantiating a 1,000-object template (content/templates/bench/thousand.json):
// a root, 10 wings, 90 blocks with a marker each, 900 cells of which 90 carry
// a marker and a spinner with a template-local reference.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/world.hpp"
#include "engine/scene/scene_builder.hpp"
#include "engine/scene/template.hpp"
#include "support/test_world.hpp"

namespace {

constexpr double kFrameDt = 1.0 / 60.0;
constexpr const char* kTemplate = "templates/bench/thousand.json";
constexpr std::size_t kObjects = 1001;  // the root and its 1,000 descendants

class BenchMarker : public mf::Component {
public:
    static constexpr const char* type_name = "BenchMarker";
    static void reflect(mf::TypeBuilder<BenchMarker>& t) {
        t.field("health", &BenchMarker::health);
        t.field("speed", &BenchMarker::speed);
        t.field("label", &BenchMarker::label);
    }
    int health = 0;
    float speed = 0;
    std::string label;
};

class BenchSpinner : public mf::Component {
public:
    static constexpr const char* type_name = "BenchSpinner";
    static void reflect(mf::TypeBuilder<BenchSpinner>& t) {
        t.field("axis", &BenchSpinner::axis);
        t.field("rate", &BenchSpinner::rate);
        t.field("pivot", &BenchSpinner::pivot);
    }
    mf::Vec3 axis{0, 0, 1};
    float rate = 0;
    mf::Handle<mf::SceneObject> pivot;
};

struct Fixture {
    std::unique_ptr<mf::test::TestWorld> world;
    std::shared_ptr<const mf::Template> tpl;
    std::string problem;  // empty when the template builds cleanly
};

Fixture make_fixture() {
    mf::register_type<BenchMarker>();
    mf::register_type<BenchSpinner>();
    Fixture f;
    f.world = std::make_unique<mf::test::TestWorld>(MF_CONTENT_DIR);
    std::string err;
    f.tpl = f.world->templates().load(kTemplate, &err);
    if (!f.tpl) {
        f.problem = err;
        return f;
    }
    // One checked build up front, so a broken file cannot pass as a fast one.
    std::vector<std::string> errors;
    mf::SceneBuilder builder(*f.world, kTemplate);
    mf::SceneObject* root = builder.build_template(*f.tpl, nullptr, nullptr, nullptr, errors);
    if (!errors.empty()) f.problem = errors.front();
    else if (!root) f.problem = "template built no root";
    else if (root->descendants().size() != kObjects) f.problem = "template does not hold 1,000 descendants";
    else if (const mf::SceneObject* cell = root->find_path("Wing_3/Block_2/Cell_0");
             !cell || !cell->get<BenchSpinner>() || !cell->get<BenchSpinner>()->pivot.get())
        f.problem = "template reference did not resolve";
    if (root) f.world->destroy(root);
    f.world->step_frame(kFrameDt);
    return f;
}

// Timed: the instantiation alone; the destroy and its frame run untimed.
void BM_InstantiateThousand(benchmark::State& state) {
    Fixture f = make_fixture();
    if (!f.problem.empty()) {
        state.SkipWithError(f.problem.c_str());
        return;
    }
    for (auto _ : state) {
        mf::SceneObject* root = f.world->instantiate(*f.tpl);
        state.PauseTiming();
        f.world->destroy(root);
        f.world->step_frame(kFrameDt);
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations());
    state.counters["objects"] = static_cast<double>(kObjects);
}
BENCHMARK(BM_InstantiateThousand)->Unit(benchmark::kMillisecond)->MinTime(0.5);

// The whole lifetime: instantiate, destroy, and the frame that tears it down.
void BM_InstantiateDestroyThousand(benchmark::State& state) {
    Fixture f = make_fixture();
    if (!f.problem.empty()) {
        state.SkipWithError(f.problem.c_str());
        return;
    }
    for (auto _ : state) {
        f.world->destroy(f.world->instantiate(*f.tpl));
        f.world->step_frame(kFrameDt);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_InstantiateDestroyThousand)->Unit(benchmark::kMillisecond)->MinTime(0.5);

// Tearing down many roots at once (a level of loose props, a scene unload):
// linear in the roots, not quadratic.
void BM_DestroyManyRoots(benchmark::State& state) {
    mf::test::TestWorld world{MF_CONTENT_DIR};
    const auto count = static_cast<std::size_t>(state.range(0));
    std::vector<mf::SceneObject*> roots(count);
    for (auto _ : state) {
        state.PauseTiming();
        for (std::size_t i = 0; i < count; ++i) roots[i] = &world.create_object("Prop");
        state.ResumeTiming();
        for (mf::SceneObject* r : roots) world.destroy(r);
        world.step_frame(kFrameDt);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_DestroyManyRoots)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

}  // namespace
