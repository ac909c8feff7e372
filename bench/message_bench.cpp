// Name-bound message dispatch and weak handle resolution: the two lookups
// game code performs most often outside the frame callbacks.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/world.hpp"
#include "support/test_world.hpp"

namespace {

// Times two lookups on small objects built from the three components below: finding a method by
// its message name, and resolving a handle to a component. The send benchmarks cover a name that
// one component answers and a name that none does. The handle benchmarks cover a live target, a
// destroyed one, and a walk over many targets. Where a wrong result could pass for a fast one, a
// check after the loop turns the run into an error.
constexpr double kFrameDt = 1.0 / 60.0;

// Bystanders give the dispatch other method tables to look through.
class BenchStats : public mf::Component {
public:
    static constexpr const char* type_name = "BenchStats";
    static void reflect(mf::TypeBuilder<BenchStats>& t) {
        t.field("armor", &BenchStats::armor);
        t.method("Reset", &BenchStats::Reset);
        t.method("Refill", &BenchStats::Refill);
    }
    void Reset() { armor = 0; }
    void Refill() { armor = 100; }
    int armor = 50;
};

class BenchSound : public mf::Component {
public:
    static constexpr const char* type_name = "BenchSound";
    static void reflect(mf::TypeBuilder<BenchSound>& t) {
        t.field("volume", &BenchSound::volume);
        t.method("Play", &BenchSound::Play);
        t.method("Stop", &BenchSound::Stop);
        t.method("SetVolume", &BenchSound::SetVolume);
    }
    void Play() { playing = true; }
    void Stop() { playing = false; }
    void SetVolume(float v) { volume = v; }
    float volume = 1;
    bool playing = false;
};

class BenchHealth : public mf::Component {
public:
    static constexpr const char* type_name = "BenchHealth";
    static void reflect(mf::TypeBuilder<BenchHealth>& t) {
        t.field("hp", &BenchHealth::hp);
        t.method("Heal", &BenchHealth::Heal);
        // The send benchmark finds this method by the string, so it must match the name given to
        // send.
        t.method("ApplyDamage", &BenchHealth::ApplyDamage, mf::expose_message);
    }
    void Heal() { hp = 100; }
    // Adds up the amounts rather than counting calls, and leaves hp alone so that the target stays
    // the same however many messages arrive.
    void ApplyDamage(int amount) { hits += amount; }
    int hp = 100;
    long long hits = 0;
};

std::unique_ptr<mf::test::TestWorld> make_world() {
    // All three types are registered before the world is built, and again on each call, since
    // every benchmark makes its own world.
    mf::register_type<BenchStats>();
    mf::register_type<BenchSound>();
    mf::register_type<BenchHealth>();
    return std::make_unique<mf::test::TestWorld>(MF_CONTENT_DIR);
}

// A zombie-like object: the handler sits last, behind two bystanders.
mf::SceneObject& make_target(mf::World& w, const std::string& name) {
    mf::SceneObject& o = w.create_object(name);
    o.add_component<BenchStats>();
    o.add_component<BenchSound>();
    o.add_component<BenchHealth>();
    return o;
}

void BM_SendHandled(benchmark::State& state) {
    auto w = make_world();
    mf::SceneObject& target = make_target(*w, "Zombie");
    w->step_frame(kFrameDt);
    // An amount of 1 makes the sum in hits equal the number of messages, so 1000 iterations must
    // leave 1000 there. Another amount would break the check below.
    const mf::Value damage{1};
    for (auto _ : state) w->send(target, "ApplyDamage", damage);
    if (target.get<BenchHealth>()->hits != state.iterations()) state.SkipWithError("message was not delivered");
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_SendHandled);

// Nobody answers: the full cost of looking the name up on every component.
void BM_SendUnhandled(benchmark::State& state) {
    auto w = make_world();
    mf::SceneObject& target = make_target(*w, "Zombie");
    w->step_frame(kFrameDt);
    const mf::Value none{};
    // None of the three components registers this name, so no handler runs and no count exists to
    // check afterwards.
    for (auto _ : state) w->send(target, "OnNothingHere", none);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_SendUnhandled);

void BM_HandleLive(benchmark::State& state) {
    auto w = make_world();
    mf::SceneObject& target = make_target(*w, "Zombie");
    const mf::Handle<BenchHealth> h(target.get<BenchHealth>());
    for (auto _ : state) {
        BenchHealth* p = h.get();
        // Marks the resolved pointer as used, so the compiler cannot drop the lookup whose result
        // nothing else reads.
        benchmark::DoNotOptimize(p);
    }
    if (!h.get()) state.SkipWithError("live handle resolved to nothing");
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_HandleLive);

void BM_HandleStale(benchmark::State& state) {
    auto w = make_world();
    mf::SceneObject& target = make_target(*w, "Zombie");
    const mf::Handle<BenchHealth> h(target.get<BenchHealth>());
    // After the next step the target reference must not be used again; only the handle, which is
    // made to outlive its object, is read from there on.
    w->destroy(&target);
    w->step_frame(kFrameDt);  // destruction happens at the end of the frame
    // Reuse the freed slot so the stale handle meets a newer generation.
    make_target(*w, "Zombie 2");
    for (auto _ : state) {
        BenchHealth* p = h.get();
        benchmark::DoNotOptimize(p);
    }
    // Confirms that the handle yields null even though a new BenchHealth has been created since,
    // so the loop timed the failing path.
    if (h.get()) state.SkipWithError("stale handle still resolves");
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_HandleStale);

// Many distinct targets, as when a system walks its stored handles.
void BM_HandleLiveMany(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    auto w = make_world();
    std::vector<mf::Handle<BenchHealth>> handles;
    handles.reserve(static_cast<std::size_t>(n));
    // Only the handles are kept. Each target brings its two bystanders along, so 10000 targets put
    // 30000 components in the world.
    for (int i = 0; i < n; ++i) handles.emplace_back(make_target(*w, "Zombie " + std::to_string(i)).get<BenchHealth>());
    for (auto _ : state) {
        for (const auto& h : handles) {
            BenchHealth* p = h.get();
            benchmark::DoNotOptimize(p);
        }
    }
    // One iteration resolves all n handles, so the reported time is for the whole walk and the
    // item rate gives the cost of one: 20 us over 10000 handles is 2 ns each.
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_HandleLiveMany)->Arg(10000)->Unit(benchmark::kMicrosecond);

}  // namespace
