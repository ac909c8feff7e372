// The world course's pieces standing idle on the test level, ten times over:
// what 200 pickups, 50 barrels, 20 mines, 50 breakables, 10 pools and 8 movers
// add to a frame over the bare level. Each kind is built from the pieces in
// templates/world/ that carry its component; a kind with no such piece yet is
// skipped with a line saying so. Frames are timed on the thread's CPU clock
// and compared by their medians, so a busy machine's preemptions and the odd
// slow frame do not pass for the pieces' cost.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <ctime>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/world.hpp"
#include "engine/geometry/primitive.hpp"
#include "engine/scene/template.hpp"
#include "test_level_session.hpp"

namespace {

constexpr double kFrameDt = 1.0 / 60.0;

double thread_cpu_ms() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) * 1e-6;
}

// One frame of the world; its CPU time in milliseconds.
double timed_frame(mf::World& w) {
    const double t0 = thread_cpu_ms();
    w.step_frame(kFrameDt);
    return thread_cpu_ms() - t0;
}

struct Kind {
    const char* label;
    std::vector<std::string> types;  // a piece carrying any of these is of the kind
    int count;
    float spacing;  // metres between neighbours in its rows
};

const Kind kKinds[] = {
    {"pickups", {"HealthPickup", "AmmoPickup", "WeaponPickup", "FoodPickup", "DrinkPickup"}, 200, 2.5f},
    {"barrels", {"ExplosiveObject"}, 50, 3.f},
    {"mines", {"MineExplosion"}, 20, 4.f},
    {"breakables", {"BreakableObject"}, 50, 3.f},
    {"pools", {"WaterZone"}, 10, 16.f},
    {"movers", {"MovingPlatform", "MovingElevator"}, 8, 16.f},
};

// Every component type named anywhere in a template file's object tree.
void collect_types(const nlohmann::json& obj, std::set<std::string>& out) {
    if (!obj.is_object()) return;
    if (const auto c = obj.find("components"); c != obj.end() && c->is_array())
        for (const auto& comp : *c)
            if (comp.is_object() && comp.contains("type") && comp["type"].is_string()) out.insert(comp["type"]);
    if (const auto ch = obj.find("children"); ch != obj.end() && ch->is_array())
        for (const auto& child : *ch) collect_types(child, out);
}

// The reusable pieces of templates/world/ (not the course's stations) that
// carry one of the kind's types, by file name.
std::vector<std::string> pieces_of(const std::filesystem::path& content, const Kind& kind) {
    std::vector<std::string> out;
    const std::filesystem::path dir = content / "templates/world";
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(dir, ec)) {
        const std::string name = entry.path().filename().string();
        if (entry.path().extension() != ".json" || name.rfind("course_", 0) == 0) continue;
        std::ifstream in(entry.path());
        const nlohmann::json doc = nlohmann::json::parse(in, nullptr, false);
        if (doc.is_discarded() || !doc.contains("root")) continue;
        std::set<std::string> types;
        collect_types(doc["root"], types);
        for (const std::string& t : kind.types)
            if (types.count(t)) {
                out.push_back("templates/world/" + name);
                break;
            }
    }
    std::sort(out.begin(), out.end());
    return out;
}

double median_ms(std::vector<double> v) {
    if (v.empty()) return 0;
    std::nth_element(v.begin(), v.begin() + static_cast<long>(v.size() / 2), v.end());
    return v[v.size() / 2];
}

// Frames of the world, each timed on its own; the median in milliseconds.
double timed_frames(mf::World& w, int n) {
    std::vector<double> ms;
    ms.reserve(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) ms.push_back(timed_frame(w));
    return median_ms(std::move(ms));
}

void BM_WorldIdle(benchmark::State& state) {
    mf::bench::TestLevelSession level;
    mf::World& w = level.session.world();
    if (!level.started) {
        state.SkipWithError("the test level did not start");
        return;
    }
    // A yard of its own well away from the course, with a floor for the pieces
    // to stand on, so nothing falls for ever.
    const mf::Vec3 yard{200.f, 0.f, 200.f};
    mf::SceneObject& floor = w.create_object("Idle Yard Floor");
    floor.transform().set_position(yard + mf::Vec3{80.f, -0.5f, 200.f});
    floor.add_component<mf::Primitive>()->size = {200.f, 1.f, 440.f};
    w.step_frame(kFrameDt);

    mf::SceneObject& root = w.create_object("Idle Pieces");
    int placed = 0, row_z = 0;
    for (const Kind& kind : kKinds) {
        const std::vector<std::string> files = pieces_of(w.config().content_dir, kind);
        if (files.empty()) {
            std::fprintf(stderr, "BM_WorldIdle: no piece in templates/world carries a %s component (%s): skipped\n",
                        kind.types.front().c_str(), kind.label);
            continue;
        }
        std::vector<std::shared_ptr<const mf::Template>> tpls;
        for (const std::string& f : files)
            if (auto t = w.templates().load(f)) tpls.push_back(std::move(t));
        const int per_row = std::max(1, static_cast<int>(160.f / kind.spacing));
        for (int i = 0; i < kind.count && !tpls.empty(); ++i) {
            const mf::Vec3 at = yard + mf::Vec3{static_cast<float>(i % per_row) * kind.spacing, 0.f,
                                                static_cast<float>(row_z) + static_cast<float>(i / per_row) * kind.spacing};
            if (w.instantiate(*tpls[static_cast<std::size_t>(i) % tpls.size()], at, mf::quat_identity(), &root))
                ++placed;
        }
        std::fprintf(stderr, "BM_WorldIdle: %d %s from %zu piece(s)\n", kind.count, kind.label, tpls.size());
        row_z += static_cast<int>((static_cast<float>((kind.count - 1) / per_row) + 1.f) * kind.spacing) + 10;
    }
    // Settled: bodies asleep, first frames and activation work done.
    for (int i = 0; i < 240; ++i) w.step_frame(kFrameDt);

    for (auto _ : state) w.step_frame(kFrameDt);
    // The cost over the bare level: rounds of frames with the pieces switched
    // off and on again, each after a few frames for the switch to settle; the
    // median of the rounds' differences, so the level's own drift over the
    // run and the machine's load cancel out.
    std::vector<double> bare, with_pieces, extra;
    for (int round = 0; round < 8; ++round) {
        root.set_active(false);
        for (int i = 0; i < 30; ++i) w.step_frame(kFrameDt);
        const double off = timed_frames(w, 200);
        root.set_active(true);
        for (int i = 0; i < 30; ++i) w.step_frame(kFrameDt);
        const double on = timed_frames(w, 200);
        bare.push_back(off);
        with_pieces.push_back(on);
        extra.push_back(on - off);
    }
    state.SetItemsProcessed(state.iterations());
    state.counters["pieces"] = placed;
    state.counters["bare_ms"] = median_ms(bare);
    state.counters["pieces_ms"] = median_ms(with_pieces);
    state.counters["extra_ms"] = median_ms(extra);
}
BENCHMARK(BM_WorldIdle)->Unit(benchmark::kMicrosecond)->MinTime(2.0);

}  // namespace
