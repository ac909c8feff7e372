// Frame-loop costs that scale with the number of live components: per-frame
// callbacks, timed calls and waiting routines.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/world.hpp"
#include "support/test_world.hpp"

namespace {

// Measures what one simulated frame costs when a world holds n objects that carry one small
// component each. Every benchmark here fills a fresh world, steps it once so that start-up work
// stays out of the timing, and then runs one frame per iteration. The timed-call and routine
// benchmarks also keep counts in their components and compare them with iterations times n, so a
// run that skipped work ends in an error instead of a flattering time.
constexpr double kFrameDt = 1.0 / 60.0;

// A frame callback with nothing to do: what remains is the engine's walk.
class BenchTicker : public mf::Component {
public:
    static constexpr const char* type_name = "BenchTicker";
    static void reflect(mf::TypeBuilder<BenchTicker>&) {}
    void on_frame() override { benchmark::DoNotOptimize(ticks_); }

private:
    int ticks_ = 0;
};

class BenchTimed : public mf::Component {
public:
    static constexpr const char* type_name = "BenchTimed";
    // BM_TimedCalls schedules this method by the string "Fire", so the name here and the one
    // passed to call_later must change together.
    static void reflect(mf::TypeBuilder<BenchTimed>& t) { t.method("Fire", &BenchTimed::Fire, mf::expose_timed); }
    void Fire() { ++fired; }
    std::int64_t fired = 0;
};

class BenchWaiter : public mf::Component {
public:
    static constexpr const char* type_name = "BenchWaiter";
    static void reflect(mf::TypeBuilder<BenchWaiter>& t) { t.routine("Loop", &BenchWaiter::Loop); }
    mf::Routine Loop() {
        // The count rises before each wait, so it includes the pass up to the first co_await as
        // well as the later resumes.
        for (;;) {
            ++resumes;
            co_await mf::next_frame();
        }
    }
    std::int64_t resumes = 0;
};

std::unique_ptr<mf::test::TestWorld> make_world() {
    return std::make_unique<mf::test::TestWorld>(MF_CONTENT_DIR);
}

// One component per object, as game objects usually carry them.
template <class T>
std::vector<T*> populate(mf::World& w, int count) {
    // Google Benchmark may call a benchmark function several times while it settles the iteration
    // count, so the same type can be registered here repeatedly in one process.
    mf::register_type<T>();
    std::vector<T*> out;
    out.reserve(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        mf::SceneObject& o = w.create_object("bench " + std::to_string(i));
        out.push_back(o.add_component<T>());
    }
    return out;
}

// Counter showing seconds per item (rendered as ns) next to the frame time.
benchmark::Counter per_item(double items) {
    // The rate flag multiplies items by the iterations and divides by the time; the invert flag
    // turns that into time per item. With 10000 items and a frame of 500 us it shows 50 ns.
    return benchmark::Counter(items, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_FrameCallbacks(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    auto w = make_world();
    populate<BenchTicker>(*w, n);
    w->step_frame(kFrameDt);  // first frame starts them and fills the frame list
    for (auto _ : state) w->step_frame(kFrameDt);
    state.SetItemsProcessed(state.iterations() * n);
    state.counters["per_component"] = per_item(n);
}
BENCHMARK(BM_FrameCallbacks)->Arg(10000)->Unit(benchmark::kMicrosecond);

void BM_TimedCalls(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    auto w = make_world();
    const auto comps = populate<BenchTimed>(*w, n);
    w->step_frame(kFrameDt);
    for (auto _ : state) {
        // Queuing is timed along with firing. The delay of 0 lets each call fire in the step that
        // follows, which the check below relies on, because no further frame runs after the last
        // iteration.
        for (BenchTimed* c : comps) w->scheduler().call_later(*c, "Fire", 0);
        w->step_frame(kFrameDt);
    }
    std::int64_t fired = 0;
    for (const BenchTimed* c : comps) fired += c->fired;
    if (fired != state.iterations() * n) state.SkipWithError("not every timed call fired");
    state.SetItemsProcessed(state.iterations() * n);
    state.counters["per_call"] = per_item(n);
}
BENCHMARK(BM_TimedCalls)->Arg(10000)->Unit(benchmark::kMicrosecond);

void BM_RoutineResume(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    auto w = make_world();
    const auto comps = populate<BenchWaiter>(*w, n);
    for (BenchWaiter* c : comps) w->scheduler().start(*c, "Loop", c->Loop());
    w->step_frame(kFrameDt);  // the waits begun at start end in this frame
    // Starting the routines and the warm-up frame have already raised the counts, so only the
    // difference across the timed loop is compared.
    std::int64_t before = 0;
    for (const BenchWaiter* c : comps) before += c->resumes;
    for (auto _ : state) w->step_frame(kFrameDt);
    std::int64_t after = 0;
    for (const BenchWaiter* c : comps) after += c->resumes;
    if (after - before != state.iterations() * n) state.SkipWithError("not every routine resumed each frame");
    state.SetItemsProcessed(state.iterations() * n);
    state.counters["per_routine"] = per_item(n);
}
BENCHMARK(BM_RoutineResume)->Arg(10000)->Unit(benchmark::kMicrosecond);

}  // namespace
