// Lifecycle order of the engine core: scene build, start flushes, the phase
// lists and activation. Every callback of the recorder types lands in one
// journal with the frame and the phase it ran in, so a test reads as the
// sequence the game code would see.
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/log.hpp"
#include "engine/core/world.hpp"
#include "engine/scene/template.hpp"

namespace mf {
namespace {

constexpr double kDt = 0.02;  // one physics step per frame at the default step

// ---- Journal ---------------------------------------------------------------

struct Event {
    std::string obj, type, cb;
    std::uint64_t frame;
    Phase phase;
    std::string key() const { return obj + "." + cb; }
};

struct Journal {
    std::vector<Event> events;
    // "Object:callback" -> action run right after that callback was recorded.
    std::map<std::string, std::function<void(Component&)>> hooks;
};

Journal& journal() {
    static Journal j;
    return j;
}

void mark(const std::string& obj, const std::string& what) {
    const World& w = *World::current();
    journal().events.push_back({obj, "", what, w.clock().frame_count, w.phase()});
}

void record(Component& c, const char* type, const char* cb) {
    const World& w = *World::current();
    const std::string name = c.object().name();
    journal().events.push_back({name, type, cb, w.clock().frame_count, w.phase()});
    const auto it = journal().hooks.find(name + ":" + cb);
    if (it == journal().hooks.end()) return;
    const auto fn = it->second;  // the hook may add hooks
    fn(c);
}

// "Obj.cb" for every event whose callback is one of `cbs` (all when empty).
std::vector<std::string> keys(std::initializer_list<std::string_view> cbs = {}, std::uint64_t frame = 0) {
    std::vector<std::string> out;
    for (const Event& e : journal().events) {
        if (frame && e.frame != frame) continue;
        if (cbs.size() && std::find(cbs.begin(), cbs.end(), e.cb) == cbs.end()) continue;
        out.push_back(e.key());
    }
    return out;
}

std::vector<std::string> keys_of(std::string_view obj) {
    std::vector<std::string> out;
    for (const Event& e : journal().events)
        if (e.obj == obj) out.push_back(e.cb);
    return out;
}

const Event* first(std::string_view obj, std::string_view cb) {
    for (const Event& e : journal().events)
        if (e.obj == obj && e.cb == cb) return &e;
    return nullptr;
}

std::ptrdiff_t index_of(const Event* e) { return e ? e - journal().events.data() : -1; }

// ---- Recorder types ----------------------------------------------------------

template <class Self>
class Recorder : public Component {
public:
    int value = 0;
    Handle<SceneObject> peer;

    void on_create() override { note("create"); }
    void on_enable() override { note("enable"); }
    void on_disable() override { note("disable"); }
    void on_first_frame() override { note("first_frame"); }
    void on_physics_step() override { note("physics"); }
    void on_frame() override { note("frame"); }
    void on_after_frame() override { note("after_frame"); }
    void on_gui_pass() override { note("gui"); }
    void on_destroy() override { note("destroy"); }

    void ping() { note("ping"); }
    void tick() { note("tick"); }
    Routine loop() {
        for (;;) {
            co_await next_frame();
            note("routine");
        }
    }

    static void common(TypeBuilder<Self>& t) {
        t.field("value", &Self::value);
        t.field("peer", &Self::peer);
        t.method("Ping", &Self::ping);
        t.method("Tick", &Self::tick);
        t.routine("Loop", &Self::loop);
    }

protected:
    void note(const char* cb) { record(*this, Self::type_name, cb); }
};

struct LcRec : Recorder<LcRec> {
    static constexpr const char* type_name = "LcRec";
    static void reflect(TypeBuilder<LcRec>& t) { common(t); }
};
struct LcEarly : Recorder<LcEarly> {
    static constexpr const char* type_name = "LcEarly";
    static void reflect(TypeBuilder<LcEarly>& t) {
        common(t);
        t.order(-10);
    }
};
struct LcLate : Recorder<LcLate> {
    static constexpr const char* type_name = "LcLate";
    static void reflect(TypeBuilder<LcLate>& t) {
        common(t);
        t.order(10);
    }
};

void register_lifecycle_types() {
    static const bool once = [] {
        register_type<LcRec>();
        register_type<LcEarly>();
        register_type<LcLate>();
        return true;
    }();
    (void)once;
}

// Runs a function in the advance phase.
struct AdvanceHook final : Subsystem {
    std::function<void()> fn;
    void advance(World&) override {
        if (fn) fn();
    }
};

// ---- Fixture -------------------------------------------------------------------

class ContentDir {
public:
    explicit ContentDir(std::string_view tag) {
        static int counter = 0;
        root_ = std::filesystem::temp_directory_path() /
                ("mf_core_" + std::string(tag) + "_" + std::to_string(::getpid()) + "_" + std::to_string(++counter));
        std::filesystem::create_directories(root_ / "scenes");
        std::filesystem::create_directories(root_ / "templates");
    }
    ~ContentDir() {
        std::error_code ec;
        std::filesystem::remove_all(root_, ec);
    }
    void write(const std::string& rel, const std::string& text) const { std::ofstream(root_ / rel) << text; }
    const std::filesystem::path& path() const { return root_; }

private:
    std::filesystem::path root_;
};

class Lifecycle : public ::testing::Test {
protected:
    void SetUp() override {
        register_lifecycle_types();
        Log::instance().set_engine_to_stderr(false);
        Log::instance().reset_once_keys();
        journal() = {};
        w = std::make_unique<World>(World::Config{content.path(), 0.02f, true});
    }
    void TearDown() override {
        w.reset();
        journal() = {};
    }
    void step(int frames = 1) {
        for (int i = 0; i < frames; ++i) w->step_frame(kDt);
    }
    std::uint64_t frame() const { return w->clock().frame_count; }
    SceneObject& make(const std::string& name) {
        SceneObject& o = w->create_object(name);
        o.add_component<LcRec>();
        return o;
    }

    ContentDir content{"lifecycle"};
    std::unique_ptr<World> w;
};

// ---- Scene build ---------------------------------------------------------------

TEST_F(Lifecycle, SceneBuildSettlesEveryObjectBeforeOneCallbackPass) {
    content.write("scenes/splash.json", R"({"objects": [
        {"name": "A", "components": [{"type": "LcRec", "peer": "B/B1"}, {"type": "LcEarly"}],
         "children": [{"name": "A1", "components": [{"type": "LcRec"}]}]},
        {"name": "B", "components": [{"type": "LcRec"}],
         "children": [{"name": "B1", "components": [{"type": "LcLate"}]}]}
    ]})");
    bool peer_resolved = false, later_root_active = false;
    journal().hooks["A:create"] = [&](Component& c) {
        if (c.type().name != "LcRec") return;
        peer_resolved = static_cast<LcRec&>(c).peer.get() == world().find_path("B/B1");
        later_root_active = world().find_path("B/B1")->active_in_hierarchy();
        send(*world().find("B"), "Ping");  // reaches a later root: it is built and active
    };
    ASSERT_TRUE(w->load_scene_now(0));

    EXPECT_TRUE(peer_resolved);
    EXPECT_TRUE(later_root_active);
    const std::vector<std::string> build = {"A.create", "B.ping",    "A.enable",  "A.create", "A.enable",  "A1.create",
                                            "A1.enable", "B.create", "B.enable", "B1.create", "B1.enable"};
    EXPECT_EQ(keys(), build);

    journal().events.clear();
    step();
    // Every first frame of the frame runs before any per-frame callback.
    const auto all = keys({}, frame());
    const std::vector<std::string> starts(all.begin(), all.begin() + 5);
    EXPECT_EQ(starts, (std::vector<std::string>{"A.first_frame", "A.first_frame", "A1.first_frame", "B.first_frame",
                                                "B1.first_frame"}));
    EXPECT_EQ(journal().events[0].type, "LcEarly");  // order -10 before the order-0 twin on the same object
    EXPECT_EQ(std::count_if(all.begin() + 5, all.end(), [](const std::string& k) { return k.ends_with("first_frame"); }),
              0);
}

TEST_F(Lifecycle, InstantiateInsideOnCreateFinishesItsPassBeforeReturning) {
    content.write("templates/spawn.json", R"({"root": {"name": "Spawned", "components": [{"type": "LcRec"}],
        "children": [{"name": "SpawnKid", "components": [{"type": "LcRec"}]}]}})");
    content.write("scenes/splash.json", R"({"objects": [
        {"name": "A", "components": [{"type": "LcRec"}, {"type": "LcEarly"}]}]})");
    journal().hooks["A:create"] = [](Component& c) {
        if (c.type().name != "LcRec") return;
        world().instantiate(*world().templates().load("templates/spawn.json"));
        mark("A", "returned");
    };
    ASSERT_TRUE(w->load_scene_now(0));
    EXPECT_EQ(keys(), (std::vector<std::string>{"A.create", "Spawned.create", "Spawned.enable", "SpawnKid.create",
                                                "SpawnKid.enable", "A.returned", "A.enable", "A.create", "A.enable"}));
}

TEST_F(Lifecycle, InstantiateReturnsReadyToConfigureBeforeTheFirstFrame) {
    content.write("templates/spawn.json", R"({"root": {"name": "Spawned", "components": [{"type": "LcRec"}],
        "children": [{"name": "SpawnKid", "components": [{"type": "LcEarly"}]}]}})");
    int seen_at_first_frame = -1;
    journal().hooks["Spawned:first_frame"] = [&](Component& c) { seen_at_first_frame = static_cast<LcRec&>(c).value; };
    step();

    SceneObject* s = w->instantiate(*w->templates().load("templates/spawn.json"));
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(keys(), (std::vector<std::string>{"Spawned.create", "Spawned.enable", "SpawnKid.create", "SpawnKid.enable"}));
    s->get<LcRec>()->value = 42;
    step();
    EXPECT_EQ(seen_at_first_frame, 42);
}

// ---- Start flushes -----------------------------------------------------------------

// Where an object born (or woken) in some phase of frame 2 gets its first frame.
TEST_F(Lifecycle, NewObjectsStartAtTheNextFlushAfterTheirBirthPhase) {
    struct Case {
        const char* born_in;
        bool by_activation;  // woken from inactive instead of created
        std::uint64_t start_frame;
        int flush;  // 1: before the physics steps, 2: after them
    };
    const Case cases[] = {
        {"physics", false, 2, 2},     {"physics", true, 2, 2},     {"frame", false, 3, 1},
        {"frame", true, 3, 1},        {"tick", false, 3, 1},       {"tick", true, 3, 1},
        {"advance", false, 3, 1},     {"after_frame", false, 3, 1}, {"gui", false, 3, 1},
        {"destroy", false, 3, 1},     {"destroy", true, 3, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.born_in) + (c.by_activation ? " (activation)" : " (creation)"));
        TearDown();
        SetUp();
        make("Anchor");
        SceneObject& doomed = make("Doomed");
        SceneObject& sleeper = w->create_object("Kid");
        sleeper.set_active(false);
        sleeper.add_component<LcRec>();
        auto& adv = w->add_subsystem<AdvanceHook>();
        step();

        const auto birth = [&] {
            if (frame() != 2 || first("Kid", "create")) return;
            if (c.by_activation) {
                world().find("Kid")->set_active(true);
            } else {
                world().destroy(world().find("Kid"));
                world().create_object("Kid").add_component<LcRec>();
            }
        };
        const std::string hook = c.born_in;
        if (hook == "advance") adv.fn = birth;
        else if (hook == "destroy") journal().hooks["Doomed:destroy"] = [&](Component&) { birth(); };
        else journal().hooks["Anchor:" + hook] = [&](Component&) { birth(); };
        if (hook == "tick") w->scheduler().call_later(*w->find("Anchor")->get<LcRec>(), "Tick", 0);
        if (hook == "destroy") w->destroy(&doomed);
        if (!c.by_activation) journal().events.clear();  // the sleeper's own creation is not the case under test
        step(2);

        const Event* start = first("Kid", "first_frame");
        ASSERT_NE(start, nullptr);
        EXPECT_EQ(start->frame, c.start_frame);
        EXPECT_EQ(start->phase, Phase::start);
        const Event* anchor_physics = nullptr;
        for (const Event& e : journal().events)
            if (e.obj == "Anchor" && e.cb == "physics" && e.frame == c.start_frame) anchor_physics = &e;
        ASSERT_NE(anchor_physics, nullptr);
        EXPECT_EQ(index_of(start) < index_of(anchor_physics) ? 1 : 2, c.flush);
        // Nothing per-frame reaches it before its first frame.
        const auto kid = keys_of("Kid");
        const auto at = std::find(kid.begin(), kid.end(), "first_frame");
        for (auto it = kid.begin(); it != at; ++it) EXPECT_TRUE(*it == "create" || *it == "enable") << *it;
    }
}

TEST_F(Lifecycle, PhasesRunInFrameOrder) {
    SceneObject& p = make("P");
    auto& adv = w->add_subsystem<AdvanceHook>();
    adv.fn = [] { mark("P", "advance"); };
    w->scheduler().start(*p.get<LcRec>(), "Loop", p.get<LcRec>()->loop());
    w->scheduler().call_repeating(*p.get<LcRec>(), "Tick", 0, 0.01);
    step(2);
    struct Expect {
        const char* cb;
        Phase phase;
    };
    const Expect order[] = {{"physics", Phase::physics}, {"frame", Phase::frame},      {"tick", Phase::scheduler},
                            {"routine", Phase::scheduler}, {"advance", Phase::advance}, {"after_frame", Phase::after_frame},
                            {"gui", Phase::gui}};
    std::vector<const Event*> frame2;
    for (const Event& e : journal().events)
        if (e.frame == 2) frame2.push_back(&e);
    ASSERT_EQ(frame2.size(), std::size(order));
    for (std::size_t i = 0; i < frame2.size(); ++i) {
        EXPECT_EQ(frame2[i]->cb, order[i].cb);
        EXPECT_EQ(frame2[i]->phase, order[i].phase) << order[i].cb;
    }
}

TEST_F(Lifecycle, EachPhaseSortsByExecutionOrderThenCreation) {
    w->create_object("X1").add_component<LcLate>();
    w->create_object("X2").add_component<LcRec>();
    w->create_object("X3").add_component<LcEarly>();
    w->create_object("X4").add_component<LcRec>();
    w->create_object("X5").add_component<LcEarly>();
    w->find("X1")->add_component<LcRec>();  // created last: last among the order-0 ties
    step();
    w->create_object("X6").add_component<LcEarly>();  // joins the lists a frame later
    step();

    const std::vector<std::string> frame1 = {"X3.LcEarly", "X5.LcEarly", "X2.LcRec", "X4.LcRec", "X1.LcRec", "X1.LcLate"};
    const std::vector<std::string> frame2 = {"X3.LcEarly", "X5.LcEarly", "X6.LcEarly", "X2.LcRec",
                                             "X4.LcRec",   "X1.LcRec",   "X1.LcLate"};
    for (const char* cb : {"first_frame", "physics", "frame", "after_frame", "gui"}) {
        SCOPED_TRACE(cb);
        for (std::uint64_t f : {1u, 2u}) {
            std::vector<std::string> got;
            for (const Event& e : journal().events)
                if (e.frame == f && e.cb == cb) got.push_back(e.obj + "." + e.type);
            if (std::string_view(cb) == "first_frame") {
                if (f == 1) EXPECT_EQ(got, frame1);
                else EXPECT_EQ(got, (std::vector<std::string>{"X6.LcEarly"}));
            } else {
                EXPECT_EQ(got, f == 1 ? frame1 : frame2);
            }
        }
    }
}

TEST_F(Lifecycle, FrameCallbacksKeepRunningAtTimeScaleZeroWithZeroDt) {
    make("P");
    float seen_dt = -1;
    journal().hooks["P:frame"] = [&](Component&) { seen_dt = dt(); };
    step();
    EXPECT_FLOAT_EQ(seen_dt, static_cast<float>(kDt));
    w->set_time_scale(0);
    journal().events.clear();
    step();
    EXPECT_EQ(seen_dt, 0.f);
    EXPECT_EQ(keys(), (std::vector<std::string>{"P.frame", "P.after_frame", "P.gui"}));
}

// ---- Activation and enabling -----------------------------------------------------

TEST_F(Lifecycle, InactiveChildIsCreatedWhenFirstActivated) {
    content.write("scenes/splash.json", R"({"objects": [{"name": "Root", "components": [{"type": "LcRec"}],
        "children": [{"name": "Kid", "active": false, "components": [{"type": "LcRec"}]}]}]})");
    ASSERT_TRUE(w->load_scene_now(0));
    step(2);
    EXPECT_TRUE(keys_of("Kid").empty());
    w->find("Kid")->set_active(true);
    EXPECT_EQ(keys_of("Kid"), (std::vector<std::string>{"create", "enable"}));
    step();
    EXPECT_EQ(first("Kid", "first_frame")->frame, 3u);
}

TEST_F(Lifecycle, DisabledComponentIsCreatedOnceAndStartsWhenEnabled) {
    content.write("scenes/splash.json", R"({"objects": [{"name": "P", "components": [{"type": "LcRec", "enabled": false}]}]})");
    ASSERT_TRUE(w->load_scene_now(0));
    step(2);
    EXPECT_EQ(keys_of("P"), (std::vector<std::string>{"create"}));
    LcRec& c = *w->find("P")->get<LcRec>();
    c.set_enabled(true);
    EXPECT_EQ(keys_of("P"), (std::vector<std::string>{"create", "enable"}));
    journal().events.clear();
    step();
    EXPECT_EQ(keys_of("P"), (std::vector<std::string>{"first_frame", "physics", "frame", "after_frame", "gui"}));
    c.set_enabled(false);
    c.set_enabled(true);
    w->find("P")->set_active(false);
    w->find("P")->set_active(true);
    const auto seen = keys_of("P");
    EXPECT_EQ(std::count(seen.begin(), seen.end(), "create"), 0);
    EXPECT_EQ(std::count(seen.begin(), seen.end(), "first_frame"), 1);
}

TEST_F(Lifecycle, RepeatedActivationOrEnablingCallsNothing) {
    SceneObject& p = make("P");
    step();
    journal().events.clear();
    p.set_active(true);
    p.get<LcRec>()->set_enabled(true);
    EXPECT_TRUE(journal().events.empty());
}

TEST_F(Lifecycle, DisabledComponentGetsNoFrameCallbacksButStillTakesCalls) {
    SceneObject& p = make("P");
    step();
    LcRec& c = *p.get<LcRec>();
    c.set_enabled(false);
    journal().events.clear();
    send(p, "Ping");
    const Value none;
    EXPECT_TRUE(w->invoke(c, "Tick", std::span<const Value>(&none, 0), expose_widget));
    EXPECT_TRUE(w->scheduler().call_later(c, "Tick", 0.01));
    step(2);
    EXPECT_EQ(keys_of("P"), (std::vector<std::string>{"ping", "tick", "tick"}));
    EXPECT_EQ(journal().events.back().phase, Phase::scheduler);
}

TEST_F(Lifecycle, RuntimeComponentGoesLastAndIsCreatedInsideTheCall) {
    SceneObject& p = make("P");
    step();
    journal().events.clear();
    LcEarly* added = p.add_component<LcEarly>();
    mark("P", "returned");
    EXPECT_EQ(p.components().back().get(), added);
    EXPECT_EQ(keys_of("P"), (std::vector<std::string>{"create", "enable", "returned"}));

    SceneObject& asleep = w->create_object("Asleep");
    asleep.set_active(false);
    asleep.add_component<LcRec>();
    asleep.add_component<LcLate>();
    EXPECT_TRUE(keys_of("Asleep").empty());
    asleep.set_active(true);
    std::vector<std::string> got;
    for (const Event& e : journal().events)
        if (e.obj == "Asleep") got.push_back(e.type + "." + e.cb);
    EXPECT_EQ(got, (std::vector<std::string>{"LcRec.create", "LcRec.enable", "LcLate.create", "LcLate.enable"}));
}

}  // namespace
}  // namespace mf
