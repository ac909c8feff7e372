// Lifecycle order of the engine core: scene build, start flushes, the phase
// lists and activation. Every callback of the recorder types lands in one
// journal with the frame and the phase it ran in, so a test reads as the
// sequence the game code would see.

#include <algorithm>
#include <filesystem>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/base/log.hpp"
#include "engine/core/world.hpp"
#include "engine/scene/template.hpp"
#include "engine/store/memory_store.hpp"
#include "support/temp_dir.hpp"
#include "support/test_world.hpp"

namespace mf {
namespace {

constexpr double kDt = 0.02;  // one physics step per frame at the default step

// ---- Journal ---------------------------------------------------------------

struct Event {
    // obj is the name the object had when the event was recorded; type is the component's type
    // name, left empty for entries written by mark().
    std::string obj, type, cb;
    std::uint64_t frame;
    Phase phase;
    // The key leaves out the type, so two recorders on one object give equal keys: an object A
    // holding LcRec and LcEarly yields "A.create" twice. Tests that must tell them apart read
    // `type` as well.
    std::string key() const { return obj + "." + cb; }
};

// One flat list holds the events of every object, so a position in it is the order of execution.
// Hook keys join name and callback with a colon ("A:create"), unlike the dot in Event::key().
struct Journal {
    std::vector<Event> events;
    // "Object:callback" -> action run right after that callback was recorded.
    std::map<std::string, std::function<void(Component&)>> hooks;
};

// Recorders and tests share this single instance. It outlives each world, so events written while
// a world closes can still be read afterwards, and the fixture has to empty it between tests.
Journal& journal() {
    static Journal j;
    return j;
}

// Puts a line of the test's own between the recorded callbacks, for instance to show where a call
// returned. It needs a current world for the frame and the phase, and it runs no hook.
void mark(const std::string& obj, const std::string& what) {
    const World& w = *World::current();
    journal().events.push_back({obj, "", what, w.clock().frame_count, w.phase()});
}

// Appends the event before it looks for a hook, so whatever the hook causes stands after the
// callback that caused it. Hooks are found by object name alone: two recorders on one object share
// a hook, and a hook that cares must check the type of the component it is given.
void record(Component& c, const char* type, const char* cb) {
    const World& w = *World::current();
    const std::string name = c.object().name();
    journal().events.push_back({name, type, cb, w.clock().frame_count, w.phase()});
    const auto it = journal().hooks.find(name + ":" + cb);
    if (it == journal().hooks.end()) return;
    // A hook may also erase its own entry while it runs, as the "Menu:frame" one does; the copy
    // keeps the closure and its captures alive until the call returns.
    const auto fn = it->second;  // the hook may add hooks
    fn(c);
}

// "Obj.cb" for every event whose callback is one of `cbs` (all when empty).
std::vector<std::string> keys(std::initializer_list<std::string_view> cbs = {}, std::uint64_t frame = 0) {
    std::vector<std::string> out;
    for (const Event& e : journal().events) {
        // Frame 0 means no filter. The first step is frame 1, so events from before it cannot be
        // picked out by number; tests clear the journal instead.
        if (frame && e.frame != frame) continue;
        if (cbs.size() && std::find(cbs.begin(), cbs.end(), e.cb) == cbs.end()) continue;
        out.push_back(e.key());
    }
    return out;
}

// Callback names of one object in the order they ran. The components on that object are merged, so
// two recorders there interleave in the result.
std::vector<std::string> keys_of(std::string_view obj) {
    std::vector<std::string> out;
    for (const Event& e : journal().events)
        if (e.obj == obj) out.push_back(e.cb);
    return out;
}

// The pointer leads into the events vector, so it holds only until the next event is appended or
// the journal is cleared. Call it after stepping and use the result before stepping again.
const Event* first(std::string_view obj, std::string_view cb) {
    for (const Event& e : journal().events)
        if (e.obj == obj && e.cb == cb) return &e;
    return nullptr;
}

// Takes a pointer into the events vector, such as one from first(). A null gives -1, which would
// sort before every real event, so callers assert that the event exists before they compare.
std::ptrdiff_t index_of(const Event* e) { return e ? e - journal().events.data() : -1; }

// ---- Recorder types ----------------------------------------------------------

template <class Self>
class Recorder : public Component {
public:
    // Set through reflection or directly; a test writes 42 here to show that configuration done
    // after instantiate() is seen by the first frame.
    int value = 0;
    // Scene files give this as a path such as "B/B1", which may name an object further down the
    // file. LcHomebound uses it as the parent to return to.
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

    // ping() and tick() are not lifecycle callbacks. Tests reach them by the names "Ping" and
    // "Tick" through send, invoke and the scheduler, to see which calls a component still
    // receives.
    void ping() { note("ping"); }
    void tick() { note("tick"); }
    // Waits before it writes, so starting it leaves no entry and each later resume leaves one
    // "routine". It has no exit of its own: it stops when the scheduler drops it, as when its
    // component is destroyed.
    Routine loop() {
        for (;;) {
            co_await next_frame();
            note("routine");
        }
    }

    // Each recorder calls this from its own reflect(), so all of them carry the same field and
    // method names, and a scene file or a call by name works alike on any of them.
    static void common(TypeBuilder<Self>& t) {
        t.field("value", &Self::value);
        t.field("peer", &Self::peer);
        t.method("Ping", &Self::ping);
        t.method("Tick", &Self::tick);
        t.routine("Loop", &Self::loop);
    }

protected:
    // Self supplies the type name, so the shared callback bodies above still record which concrete
    // recorder ran.
    void note(const char* cb) { record(*this, Self::type_name, cb); }
};

// Sets no execution order, which leaves it at 0, between LcEarly at -10 and LcLate at 10.
struct LcRec : Recorder<LcRec> {
    static constexpr const char* type_name = "LcRec";
    static void reflect(TypeBuilder<LcRec>& t) { common(t); }
};
// Goes back to its `peer` when something above it is being destroyed.
struct LcHomebound : Recorder<LcHomebound> {
    static constexpr const char* type_name = "LcHomebound";
    static void reflect(TypeBuilder<LcHomebound>& t) { common(t); }
    void on_destroy_requested() override {
        note("destroy_requested");
        // Moves only when the doom comes from above. With Guest under Host, destroying Host leaves
        // Guest's own request flag unset, so it moves to its peer; destroying Guest itself sets
        // the flag, and it stays where it is.
        if (!object().destroy_requested() && peer) object().set_parent(peer.get());
    }
};

// The order sorts the phase lists, first frames included, but not creation: on an object listing
// LcRec and then LcEarly, LcRec is created first, yet LcEarly gets its first frame first.
struct LcEarly : Recorder<LcEarly> {
    static constexpr const char* type_name = "LcEarly";
    static void reflect(TypeBuilder<LcEarly>& t) {
        common(t);
        t.order(-10);
    }
};
// The counterpart at the other end: it runs after the order-0 types in a phase even when it was
// created before them.
struct LcLate : Recorder<LcLate> {
    static constexpr const char* type_name = "LcLate";
    static void reflect(TypeBuilder<LcLate>& t) {
        common(t);
        t.order(10);
    }
};

void register_lifecycle_types() {
    // SetUp calls this for every test, while the types must be registered once per process. The
    // initialiser of a function-local static runs on the first call only.
    static const bool once = [] {
        register_type<LcRec>();
        register_type<LcHomebound>();
        register_type<LcEarly>();
        register_type<LcLate>();
        return true;
    }();
    (void)once;
}

// Runs a function in the advance phase.
struct AdvanceHook final : Subsystem {
    // Empty until a test assigns it. Calling an empty std::function throws, so advance() checks it
    // first.
    std::function<void()> fn;
    void advance(World&) override {
        if (fn) fn();
    }
};

// ---- Fixture -------------------------------------------------------------------

class Lifecycle : public ::testing::Test {
protected:
    void SetUp() override {
        register_lifecycle_types();
        Log::instance().set_diagnostics_to_stderr(false);
        // Some messages are logged once per key. Without the reset, a test that expects to count
        // one could find none, because an earlier test had already used up the key.
        Log::instance().reset_once_keys();
        journal() = {};
        w = std::make_unique<test::TestWorld>(content.path(), test::kTestScenes);
    }
    void TearDown() override {
        // The world goes first, since closing it runs teardown callbacks that still write to the
        // journal and look up hooks. Clearing the journal before that would leave those events
        // behind. A test that has already reset the world is fine: resetting an empty pointer does
        // nothing.
        w.reset();
        journal() = {};
    }
    void step(int frames = 1) {
        for (int i = 0; i < frames; ++i) w->step_frame(kDt);
    }
    std::uint64_t frame() const { return w->clock().frame_count; }
    SceneObject& make(const std::string& name) {
        // The object is a live root when the recorder is added, so create and enable are already
        // in the journal when this returns. Names should differ within a test, because hooks,
        // find() and the journal queries go by name.
        SceneObject& o = w->create_object(name);
        o.add_component<LcRec>();
        return o;
    }

    // Declared before the world, so it is destroyed after it: the world reads its content from
    // this directory.
    test::TempDir content{"lifecycle"};
    std::unique_ptr<test::TestWorld> w;
};

// ---- Scene build ---------------------------------------------------------------

TEST_F(Lifecycle, SceneBuildSettlesEveryObjectBeforeOneCallbackPass) {
    // A's peer names B/B1, which stands later in the file, so it can be resolved during A's
    // on_create only if the whole tree was built before the first callback.
    content.write("scenes/splash.json", R"({"objects": [
        {"name": "A", "components": [{"type": "LcRec", "peer": "B/B1"}, {"type": "LcEarly"}],
         "children": [{"name": "A1", "components": [{"type": "LcRec"}]}]},
        {"name": "B", "components": [{"type": "LcRec"}],
         "children": [{"name": "B1", "components": [{"type": "LcLate"}]}]}
    ]})");
    bool peer_resolved = false, later_root_active = false;
    journal().hooks["A:create"] = [&](Component& c) {
        // The hook fires for LcEarly on A too. Without the check the cast below would be wrong for
        // it, and B would be pinged twice.
        if (c.type().name != "LcRec") return;
        peer_resolved = static_cast<LcRec&>(c).peer.get() == world().find_path("B/B1");
        later_root_active = world().find_path("B/B1")->active_in_hierarchy();
        send(*world().find("B"), "Ping");  // reaches a later root: it is built and active
    };
    ASSERT_TRUE(w->load_scene_now(0));

    EXPECT_TRUE(peer_resolved);
    EXPECT_TRUE(later_root_active);
    // "B.ping" comes before "B.create": the message reaches B's recorder while A's first on_create
    // is still running. After that each component gets create and enable as a pair, parents before
    // children and components in file order.
    const std::vector<std::string> build = {"A.create", "B.ping",    "A.enable",  "A.create", "A.enable",  "A1.create",
                                            "A1.enable", "B.create", "B.enable", "B1.create", "B1.enable"};
    EXPECT_EQ(keys(), build);

    journal().events.clear();
    step();
    // Every first frame of the frame runs before any per-frame callback.
    const auto all = keys({}, frame());
    // Five because the scene holds five recorders: two on A and one each on A1, B and B1. The
    // count below then proves that no first frame follows a per-frame callback.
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
        // LcEarly on the same object fires this hook as well; the check keeps the template from
        // being instantiated a second time.
        if (c.type().name != "LcRec") return;
        world().instantiate(*world().templates().load("templates/spawn.json"));
        mark("A", "returned");
    };
    ASSERT_TRUE(w->load_scene_now(0));
    // The spawned tree's four callbacks sit wholly between "A.create" and "A.returned", and A's
    // own enable waits until its create has returned. The last two entries belong to LcEarly.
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
    // Create and enable have already run, but the first frame waits for the next step. That gap is
    // where a caller may set fields, and the hook above must then read 42.
    s->get<LcRec>()->value = 42;
    step();
    EXPECT_EQ(seen_at_first_frame, 42);
}

// ---- Start flushes -----------------------------------------------------------------

// Where an object born (or woken) in some phase of frame 2 gets its first frame.
TEST_F(Lifecycle, NewObjectsStartAtTheNextFlushAfterTheirBirthPhase) {
    // start_frame and flush together name one start flush: {2, 2} is the one after the physics
    // steps of frame 2, {3, 1} the one before the physics steps of frame 3.
    struct Case {
        const char* born_in;
        bool by_activation;  // woken from inactive instead of created
        std::uint64_t start_frame;
        int flush;  // 1: before the physics steps, 2: after them
    };
    // Only a birth in the physics phase still catches a flush of its own frame, the one after the
    // steps. From the frame phase on, both flushes of frame 2 are past, so the start falls to the
    // first flush of frame 3.
    const Case cases[] = {
        {"physics", false, 2, 2},     {"physics", true, 2, 2},     {"frame", false, 3, 1},
        {"frame", true, 3, 1},        {"tick", false, 3, 1},       {"tick", true, 3, 1},
        {"advance", false, 3, 1},     {"after_frame", false, 3, 1}, {"gui", false, 3, 1},
        {"destroy", false, 3, 1},     {"destroy", true, 3, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.born_in) + (c.by_activation ? " (activation)" : " (creation)"));
        // Each case needs a fresh world, so that frame numbers start again at 1 and the birth
        // always falls in frame 2. The fixture's own TearDown closes the world of the last case.
        TearDown();
        SetUp();
        make("Anchor");
        SceneObject& doomed = make("Doomed");
        SceneObject& sleeper = w->create_object("Kid");
        // Put to sleep before the recorder is added: on an inactive object the component is not
        // created, so the journal holds nothing of Kid until the birth.
        sleeper.set_active(false);
        sleeper.add_component<LcRec>();
        auto& adv = w->add_subsystem<AdvanceHook>();
        step();

        const auto birth = [&] {
            // The hook can fire in several frames, and the advance function runs in each one. The
            // test for Kid's create event makes the birth happen once, in frame 2.
            if (frame() != 2 || first("Kid", "create")) return;
            if (c.by_activation) {
                world().find("Kid")->set_active(true);
            } else {
                // The sleeping Kid was never created, so removing it writes no events; every entry
                // under the name "Kid" then belongs to the new object.
                world().destroy(world().find("Kid"));
                world().create_object("Kid").add_component<LcRec>();
            }
        };
        const std::string hook = c.born_in;
        if (hook == "advance") adv.fn = birth;
        else if (hook == "destroy") journal().hooks["Doomed:destroy"] = [&](Component&) { birth(); };
        else journal().hooks["Anchor:" + hook] = [&](Component&) { birth(); };
        // A delay of 0, asked for between frames, falls due in the scheduler phase of the next
        // one, which is frame 2. Likewise the destroy request below is carried out at the end of
        // frame 2.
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
        // Anchor's physics event marks the divide between the two flushes, as there is one physics
        // step per frame. A Kid born in physics starts behind it (2); one born in gui starts ahead
        // of the next frame's step (1).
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
    // The interval is half a frame, yet the table below expects a single tick in frame 2: a
    // repeating call does not fire twice in one frame to catch up.
    w->scheduler().call_repeating(*p.get<LcRec>(), "Tick", 0, 0.01);
    step(2);
    struct Expect {
        const char* cb;
        Phase phase;
    };
    const Expect order[] = {{"physics", Phase::physics}, {"frame", Phase::frame},      {"tick", Phase::scheduler},
                            {"routine", Phase::scheduler}, {"advance", Phase::advance}, {"after_frame", Phase::after_frame},
                            {"gui", Phase::gui}};
    // The pointers are gathered after the last step, when no more events are appended, so the
    // vector cannot move beneath them.
    std::vector<const Event*> frame2;
    for (const Event& e : journal().events)
        if (e.frame == 2) frame2.push_back(&e);
    // Must be an assertion, because the loop indexes `order` by position. It also shows that no
    // further callback ran in frame 2.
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
    // X6 was created last but goes in behind X5 and ahead of X2: a late joiner is placed by its
    // order first and by creation only among equals, not simply appended.
    const std::vector<std::string> frame2 = {"X3.LcEarly", "X5.LcEarly", "X6.LcEarly", "X2.LcRec",
                                             "X4.LcRec",   "X1.LcRec",   "X1.LcLate"};
    for (const char* cb : {"first_frame", "physics", "frame", "after_frame", "gui"}) {
        SCOPED_TRACE(cb);
        for (std::uint64_t f : {1u, 2u}) {
            std::vector<std::string> got;
            for (const Event& e : journal().events)
                if (e.frame == f && e.cb == cb) got.push_back(e.obj + "." + e.type);
            const bool start = std::string_view(cb) == "first_frame";
            // In frame 2 only X6 still has a first frame to come; the other callbacks run for all
            // seven components.
            const std::vector<std::string> expect = f == 1 ? frame1 : start ? std::vector<std::string>{"X6.LcEarly"} : frame2;
            EXPECT_EQ(got, expect);
        }
    }
}

TEST_F(Lifecycle, FrameCallbacksKeepRunningAtTimeScaleZeroWithZeroDt) {
    make("P");
    // Starts at a value no frame gives, so a hook that never ran fails the first check.
    float seen_dt = -1;
    journal().hooks["P:frame"] = [&](Component&) { seen_dt = dt(); };
    step();
    EXPECT_FLOAT_EQ(seen_dt, static_cast<float>(kDt));
    w->set_time_scale(0);
    journal().events.clear();
    step();
    EXPECT_EQ(seen_dt, 0.f);
    // No "P.physics" here: with scaled time standing still, no physics step falls due, while the
    // per-frame callbacks go on.
    EXPECT_EQ(keys(), (std::vector<std::string>{"P.frame", "P.after_frame", "P.gui"}));
}

TEST_F(Lifecycle, NonFiniteFrameStepsAreRefusedForTheLastGoodOne) {
    make("P");
    step();
    const LogCapture log;
    for (const double bad : {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(),
                             -std::numeric_limits<double>::infinity()}) {
        SCOPED_TRACE(bad);
        // Each bad step must advance the clock by the last accepted step, 0.02, so the time is
        // read before every one of them. A NaN let into the clock would stay in each later sum.
        const double before = w->clock().now;
        w->step_frame(bad);
        EXPECT_EQ(w->clock().real_dt, kDt);
        EXPECT_NEAR(w->clock().now - before, kDt, 1e-12);
        EXPECT_NEAR(w->clock().smooth_dt, kDt, 1e-12);
    }
    EXPECT_EQ(log.count("frame step"), 1u);  // once, not every frame
}

// ---- Activation and enabling -----------------------------------------------------

TEST_F(Lifecycle, InactiveChildIsCreatedWhenFirstActivated) {
    content.write("scenes/splash.json", R"({"objects": [{"name": "Root", "components": [{"type": "LcRec"}],
        "children": [{"name": "Kid", "active": false, "components": [{"type": "LcRec"}]}]}]})");
    ASSERT_TRUE(w->load_scene_now(0));
    step(2);
    // Two full frames pass without even a create: an inactive object's components are not told of
    // anything. This differs from a disabled component on an active object, which is created but
    // not enabled.
    EXPECT_TRUE(keys_of("Kid").empty());
    w->find("Kid")->set_active(true);
    EXPECT_EQ(keys_of("Kid"), (std::vector<std::string>{"create", "enable"}));
    step();
    // Activation ran create and enable at once after frame 2; the first frame still waits for the
    // flush of frame 3.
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
    // The journal was cleared after creation, so a count of 0 means the toggling created nothing
    // anew, and the single first frame is the one from the step above.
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

TEST_F(Lifecycle, ASwitchInsideAnEnableOrDisableFinishesBeforeTheOuterSwitchGoesOn) {
    SceneObject& a = make("A");
    make("A1").set_parent(&a);
    make("A2").set_parent(&a);
    SceneObject& b = make("B");
    make("B1").set_parent(&b);
    // B goes to sleep before A, and both before the hooks are set, so that these switches do not
    // trigger the nested ones under test.
    b.set_active(false);
    a.set_active(false);
    step();
    journal().hooks["A1:enable"] = [&](Component&) { b.set_active(true); };
    journal().hooks["A1:disable"] = [&](Component&) { b.set_active(false); };
    journal().events.clear();
    a.set_active(true);
    // A1's hook wakes B in the middle of A's own activation. B and B1 complete their enables
    // before A2, the rest of the outer pass, gets its turn; the disable below nests the same way.
    EXPECT_EQ(keys({"enable"}), (std::vector<std::string>{"A.enable", "A1.enable", "B.enable", "B1.enable", "A2.enable"}));
    journal().events.clear();
    a.set_active(false);
    EXPECT_EQ(keys({"disable"}),
              (std::vector<std::string>{"A.disable", "A1.disable", "B.disable", "B1.disable", "A2.disable"}));
    EXPECT_FALSE(b.active_in_hierarchy());
    EXPECT_FALSE(w->find("A2")->active_in_hierarchy());
}

TEST_F(Lifecycle, DisabledComponentGetsNoFrameCallbacksButStillTakesCalls) {
    SceneObject& p = make("P");
    step();
    LcRec& c = *p.get<LcRec>();
    c.set_enabled(false);
    journal().events.clear();
    send(p, "Ping");
    const Value none;
    // The span has length 0, so the call passes no arguments; `none` merely gives it an address.
    EXPECT_TRUE(w->invoke(c, "Tick", std::span<const Value>(&none, 0), expose_widget));
    EXPECT_TRUE(w->scheduler().call_later(c, "Tick", 0.01));
    step(2);
    // One ping from send, one tick from invoke and one from the scheduler. No per-frame entry
    // shows up among them, although two frames ran.
    EXPECT_EQ(keys_of("P"), (std::vector<std::string>{"ping", "tick", "tick"}));
    EXPECT_EQ(journal().events.back().phase, Phase::scheduler);
}

TEST_F(Lifecycle, RuntimeComponentGoesLastAndIsCreatedInsideTheCall) {
    SceneObject& p = make("P");
    step();
    journal().events.clear();
    LcEarly* added = p.add_component<LcEarly>();
    mark("P", "returned");
    // LcEarly sits last in the component list in spite of its order of -10: the order governs the
    // phase lists, not the place on the object.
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
    // Waking the object finishes create and enable for one component before it starts on the next,
    // in the order they were added.
    EXPECT_EQ(got, (std::vector<std::string>{"LcRec.create", "LcRec.enable", "LcLate.create", "LcLate.enable"}));
}

}  // namespace
}  // namespace mf

namespace mf {
namespace {

// ---- Deferred destroy ---------------------------------------------------------------

TEST_F(Lifecycle, DestroyedObjectReadsPendingThenEmptyAndGetsNoMoreCalls) {
    // Q is made before P so that its frame callback runs first. The request therefore lands after
    // P's physics step in frame 2 but ahead of P's own frame callback.
    make("Q");
    SceneObject& p = make("P");
    LcRec& pc = *p.get<LcRec>();
    w->scheduler().start(pc, "Loop", pc.loop());
    step();
    const Handle<SceneObject> h(p);
    const Handle<LcRec> hc(&pc);
    // Due in the scheduler phase of frame 2, which comes after the request made in the frame
    // phase, so this tick must be dropped and not run.
    EXPECT_TRUE(w->scheduler().call_later(pc, "Tick", 0));
    bool valid_after_request = false, pending_after_request = false, still_valid_later = false;
    journal().hooks["Q:frame"] = [&](Component&) {
        world().destroy(h.get());
        valid_after_request = static_cast<bool>(h) && static_cast<bool>(hc);
        pending_after_request = h->pending_destroy();
    };
    journal().hooks["Q:gui"] = [&](Component&) { still_valid_later = h.get() == &p; };
    step();

    EXPECT_TRUE(valid_after_request);
    EXPECT_TRUE(pending_after_request);
    EXPECT_TRUE(still_valid_later);
    EXPECT_TRUE(h == nullptr);
    EXPECT_FALSE(h);
    EXPECT_TRUE(hc == nullptr);
    std::vector<std::string> p_frame2;
    for (const Event& e : journal().events) {
        if (e.obj != "P" || e.frame != 2) continue;
        p_frame2.push_back(e.cb);
        if (e.cb == "disable" || e.cb == "destroy") {
            EXPECT_EQ(e.phase, Phase::end);
        }
    }
    // Its physics step ran before the request; nothing after it but the teardown.
    EXPECT_EQ(p_frame2, (std::vector<std::string>{"physics", "disable", "destroy"}));
    // Neither the dropped tick nor the endless routine may stay queued once its component is gone.
    EXPECT_EQ(w->scheduler().pending_calls(), 0u);
    EXPECT_EQ(w->scheduler().running_routines(), 0u);
}

TEST_F(Lifecycle, RepeatedDestroyRequestsDestroyOnce) {
    SceneObject& p = make("P");
    SceneObject& c = w->create_object("C", &p);
    c.add_component<LcRec>();
    step();
    // The child is asked for before its parent and again with a delay, so it is reached by its own
    // requests and through P. The three steps cover 0.06 s, long enough for the 0.01 s requests to
    // fall due.
    w->destroy(&c);
    w->destroy(&p);
    w->destroy(&p);
    w->destroy(&c, 0.01);
    w->destroy(&p, 0.01);
    step(3);
    const auto all = keys({"destroy"});
    EXPECT_EQ(std::count(all.begin(), all.end(), "P.destroy"), 1);
    EXPECT_EQ(std::count(all.begin(), all.end(), "C.destroy"), 1);
    EXPECT_EQ(w->object_count(), 0u);
}

TEST_F(Lifecycle, ChildDetachedBeforeTheEndOfTheFrameSurvivesUntouched) {
    SceneObject& p = make("P");
    SceneObject& c = w->create_object("C", &p);
    LcRec& cc = *c.add_component<LcRec>();
    w->scheduler().start(cc, "Loop", cc.loop());
    step();
    w->destroy(&p);
    // The request on P takes its subtree at the end of the frame, as the subtree then stands, so a
    // child detached in between is no longer part of it.
    c.set_parent(nullptr);
    step(2);
    std::vector<std::uint64_t> routine_frames;
    for (const Event& e : journal().events)
        if (e.obj == "C" && e.cb == "routine") routine_frames.push_back(e.frame);
    // Started before frame 1 and resumed once in each of the three frames; a gap would mean the
    // request on P had paused it.
    EXPECT_EQ(routine_frames, (std::vector<std::uint64_t>{1, 2, 3}));  // its routine kept going
    const Handle<SceneObject> hc(&c);
    ASSERT_TRUE(hc);
    EXPECT_FALSE(c.pending_destroy());
    EXPECT_EQ(w->find("P"), nullptr);
    // Its enable/disable pairs stay balanced: it was never told it stopped.
    const auto seen = keys_of("C");
    EXPECT_EQ(std::count(seen.begin(), seen.end(), "enable"), 1);
    EXPECT_EQ(std::count(seen.begin(), seen.end(), "disable"), 0);
    EXPECT_EQ(seen.back(), "gui");
}

// A component told of the coming destroy can take its object out of the
// doomed subtree; what it leaves behind goes as usual.
TEST_F(Lifecycle, ADestroyRequestLetsADescendantMoveOutAndSurvive) {
    SceneObject& home = make("Home");
    SceneObject& host = make("Host");
    SceneObject& guest = w->create_object("Guest", &host);
    SceneObject& lodger = w->create_object("Lodger", &guest);
    LcHomebound& g = *guest.add_component<LcHomebound>();
    g.peer = Handle<SceneObject>(&home);
    step();
    w->destroy(&host);
    step();
    EXPECT_EQ(w->find("Host"), nullptr);
    ASSERT_EQ(w->find("Guest"), &guest);
    // Guest moved itself in its destroy request callback, ahead of the teardown. Lodger did
    // nothing and was saved only by hanging below Guest.
    EXPECT_EQ(guest.parent(), &home);
    EXPECT_EQ(w->find("Lodger"), &lodger) << "its children come along";
    EXPECT_FALSE(guest.pending_destroy());
    const auto seen = keys_of("Guest");
    EXPECT_EQ(std::count(seen.begin(), seen.end(), "destroy_requested"), 1);
    EXPECT_EQ(std::count(seen.begin(), seen.end(), "destroy"), 0);
    // Destroyed itself, it is told too, but stays doomed.
    w->destroy(&guest);
    step();
    EXPECT_EQ(w->find("Guest"), nullptr);
}

TEST_F(Lifecycle, DelayedDestroyOutlivesItsCallerAndCountsScaledTime) {
    make("Target");
    make("Caller");
    journal().hooks["Caller:first_frame"] = [](Component& c) {
        world().destroy(world().find("Target"), 0.5);
        world().destroy(&c.object());
    };
    w->step_frame(0.125);  // requested at now = 0.125: due at 0.625
    EXPECT_EQ(w->find("Caller"), nullptr);
    w->set_time_scale(0.5);
    // At half speed each 0.125 step adds 0.0625. Frames 2 to 8 bring the clock from 0.125 to
    // 0.5625, still short of 0.625, and frame 9 reaches it exactly. These are all binary
    // fractions, so no rounding blurs the limit.
    for (int f = 2; f <= 8; ++f) {
        w->step_frame(0.125);
        ASSERT_NE(w->find("Target"), nullptr) << "frame " << f;
    }
    w->step_frame(0.125);  // now reaches 0.625
    EXPECT_EQ(w->find("Target"), nullptr);
}

TEST_F(Lifecycle, OnDestroyRunsChildrenBeforeParents) {
    SceneObject& p = make("P");
    SceneObject& c1 = w->create_object("C1", &p);
    c1.add_component<LcRec>();
    w->create_object("G", &c1).add_component<LcRec>();
    w->create_object("C2", &p).add_component<LcRec>();
    step();
    journal().events.clear();
    w->destroy(&p);
    step();
    const auto order = keys({"destroy"});
    // A name that is missing would give the end position and could pass a comparison, which is why
    // the size is asserted first. The order between C1 and C2 is left open.
    const auto pos = [&](const char* k) { return std::find(order.begin(), order.end(), k) - order.begin(); };
    ASSERT_EQ(order.size(), 4u);
    EXPECT_LT(pos("G.destroy"), pos("C1.destroy"));
    EXPECT_LT(pos("C1.destroy"), pos("P.destroy"));
    EXPECT_LT(pos("C2.destroy"), pos("P.destroy"));
    for (const char* o : {"P", "C1", "G", "C2"})
        EXPECT_EQ(keys_of(o), (std::vector<std::string>{"disable", "destroy"})) << o;
}

TEST_F(Lifecycle, DestroyRequestedInsideOnDestroyJoinsTheSamePass) {
    make("X");
    make("Y");
    make("Z");
    // Y is requested during X's teardown and Z during Y's, so the pass has to go on until no
    // request is left. All three must carry frame 2.
    journal().hooks["X:destroy"] = [](Component&) { world().destroy(world().find("Y")); };
    journal().hooks["Y:destroy"] = [](Component&) { world().destroy(world().find("Z")); };
    step();
    w->destroy(w->find("X"));
    step();
    EXPECT_EQ(w->object_count(), 0u);
    for (const char* o : {"X", "Y", "Z"}) EXPECT_EQ(first(o, "destroy")->frame, 2u) << o;
}

// Teardown callbacks that move objects around the dying subtree: everything that
// is in it, or was when it was torn down, goes in the same pass.
TEST_F(Lifecycle, TeardownThatRearrangesTheDyingSubtreeTakesEveryoneAlong) {
    struct Case {
        const char* what;
        std::function<void(SceneObject& dying)> act;
    };
    // Children are torn down before P's own destroy callback, so by then Trail has had its
    // teardown: making it a root must not save it. Debris is born under a dying parent and never
    // gets a create, while Bystander is live and so gets a full teardown.
    const Case cases[] = {
        {"detaches a child already torn down", [](SceneObject&) { world().find("Trail")->set_parent(nullptr); }},
        {"creates a child under itself",
         [](SceneObject& dying) { world().create_object("Debris", &dying).add_component<LcRec>(); }},
        {"adopts a live object", [](SceneObject& dying) { world().find("Bystander")->set_parent(&dying); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TearDown();
        SetUp();
        SceneObject& p = make("P");
        w->create_object("Trail", &p).add_component<LcRec>();
        make("Bystander");
        step();
        // The hook takes its own copy of the action, so it does not depend on the loop's case
        // entry.
        const auto act = c.act;
        journal().hooks["P:destroy"] = [act](Component& comp) { act(comp.object()); };
        w->destroy(&p);
        step();
        const std::string what = c.what;
        EXPECT_EQ(w->find("P"), nullptr);
        EXPECT_EQ(w->find("Trail"), nullptr);
        EXPECT_EQ(w->find("Debris"), nullptr);
        EXPECT_EQ(w->find("Bystander") == nullptr, what == "adopts a live object");
        // Bystander is the one object that may remain, and it does so except where P adopted it.
        const std::size_t left = w->find("Bystander") ? 1u : 0u;
        EXPECT_EQ(w->roots().size(), left);
        EXPECT_EQ(w->object_count(), left);
        if (what == "adopts a live object") {
            EXPECT_EQ(keys_of("Bystander").back(), "destroy");
        }
        EXPECT_TRUE(keys_of("Debris").empty());  // never created: nothing to tear down
        step();
    }
}

// Counts its live instances, so a test can see that nothing outlived the world.
struct LcCounted : Component {
    static constexpr const char* type_name = "LcCounted";
    static void reflect(TypeBuilder<LcCounted>&) {}
    // Counts in the constructor and destructor, not in the lifecycle callbacks, so a component
    // that was never created or never torn down is counted too.
    static inline int alive = 0;
    LcCounted() { ++alive; }
    ~LcCounted() override { --alive; }
};

TEST_F(Lifecycle, ClosingTheWorldTakesRootsCreatedByTeardownCallbacks) {
    // Registered here and not with the recorder types, as no other test uses it.
    register_type<LcCounted>();
    make("Spawner");
    step();
    journal().hooks["Spawner:destroy"] = [](Component&) {
        SceneObject& debris = world().create_object("Debris");
        debris.add_component<LcRec>();
        debris.add_component<LcCounted>();
        // Dust has no recorder, so the journal does not show it; the live count alone tells
        // whether a child of a late root was freed.
        world().create_object("Dust", &debris).add_component<LcCounted>();
    };
    ASSERT_EQ(LcCounted::alive, 0);
    // Runs Spawner's teardown, and with it the hook, while the world is closing. The journal is
    // not cleared until TearDown, so the checks below can still read what was recorded.
    w.reset();
    ASSERT_NE(first("Spawner", "destroy"), nullptr);
    ASSERT_NE(first("Debris", "create"), nullptr);  // a new root is live at once
    EXPECT_EQ(keys_of("Debris").back(), "destroy") << "a created component must be torn down";
    EXPECT_EQ(LcCounted::alive, 0) << "objects made while the world closed outlived it";
}

// ---- Handles ---------------------------------------------------------------------------

TEST_F(Lifecycle, HandlesCompareByIdentityAndNeverMatchASlotsNextTenant) {
    SceneObject& a = make("A");
    SceneObject& b = make("B");
    const Handle<SceneObject> ha(a), ha2(&a), hb(b);
    const Handle<LcRec> ca(a.get<LcRec>());
    // The same component seen through its base type must compare equal to a handle made from the
    // pointer, and must become empty along with the typed one.
    const Handle<Component> ca_base = ca;
    EXPECT_TRUE(ha == ha2);
    EXPECT_FALSE(ha == hb);
    EXPECT_TRUE(ca_base == Handle<Component>(a.get<LcRec>()));
    EXPECT_TRUE(Handle<SceneObject>() == nullptr);

    w->destroy(&a);
    step();
    EXPECT_TRUE(ha == nullptr);
    EXPECT_TRUE(ca == nullptr);
    EXPECT_TRUE(ca_base == nullptr);

    SceneObject& tenant = make("Tenant");
    const Handle<SceneObject> ht(tenant);
    const Handle<LcRec> ct(tenant.get<LcRec>());
    // Without the reuse, the checks below would pass for no reason. With equal indices, the old
    // handles can differ from the tenant's only if identity covers more than the slot index.
    ASSERT_EQ(ht.id().index, ha.id().index);  // the freed slot was reused
    ASSERT_EQ(ct.id().index, ca.id().index);
    EXPECT_FALSE(ha == ht);
    EXPECT_EQ(ha.get(), nullptr);
    EXPECT_EQ(ca.get(), nullptr);
    EXPECT_EQ(ht.get(), &tenant);
}

// ---- Scene loads ------------------------------------------------------------------------

class SceneLoads : public Lifecycle {
protected:
    void SetUp() override {
        // The tests load these by index: splash is 0, menu is 1 and mission is 2. They are written
        // before the base SetUp opens the world on the directory.
        content.write("scenes/splash.json", R"({"objects": [
            {"name": "Keeper", "keep_across_loads": true, "components": [{"type": "LcRec"}]},
            {"name": "Fuse", "keep_across_loads": true, "components": [{"type": "LcRec"}]},
            {"name": "Local", "components": [{"type": "LcRec"}]}]})");
        content.write("scenes/menu.json", R"({"objects": [{"name": "Menu", "components": [{"type": "LcRec"}]}]})");
        content.write("scenes/mission.json", R"({"objects": [{"name": "Mission", "components": [{"type": "LcRec"}]}]})");
        Lifecycle::SetUp();
    }
    // Counts the resumes of one object's routine, so a test can compare the number before and
    // after some frames.
    std::size_t routine_runs(std::string_view obj) const {
        return static_cast<std::size_t>(std::count_if(journal().events.begin(), journal().events.end(), [&](const Event& e) {
            return e.obj == obj && e.cb == "routine";
        }));
    }
};

TEST_F(SceneLoads, SettingsAndKeptObjectsSurviveWhileTheSceneGoes) {
    ASSERT_TRUE(w->load_scene_now(0));
    MemoryStore& store = w->memory_store();
    store.set_int("best", 5);
    w->set_audio_volume(0.3f);
    w->set_quality_level(2);
    w->set_physics_step(0.01f);
    step();
    SceneObject& keeper = *w->find("Keeper");
    LcRec& kc = *keeper.get<LcRec>();
    w->scheduler().start(kc, "Loop", kc.loop());
    // The times run from this point. After it come one step, the loading step, two more and then
    // ten, each worth 0.01 at half speed: the 0.05 ticks and this 0.1 fall due after the load,
    // within the last ten.
    w->destroy(w->find("Fuse"), 0.1);  // scaled seconds; it belongs to the kept target
    const Handle<SceneObject> local(w->find("Local"));
    w->scheduler().call_later(kc, "Tick", 0.05);
    w->scheduler().call_later(*w->find("Local")->get<LcRec>(), "Tick", 0.05);
    w->set_time_scale(0.5f);
    step();

    LogCapture cap;
    w->load_scene(1);
    w->load_scene(2);
    EXPECT_TRUE(cap.contains("already requested"));
    step();
    // The load happened at the end of the step, with the clock already advanced, so the time since
    // the load still reads exactly 0.
    EXPECT_EQ(w->active_scene_index(), 1);  // the first request won
    EXPECT_EQ(w->clock().time_since_load, 0);
    // The physics step set to 0.01 above goes back to 0.02 with the load, both the pending and the
    // current value, whereas time scale, volume and quality stay as they were set.
    EXPECT_EQ(w->clock().pending_physics_step, 0.02f);
    EXPECT_EQ(w->clock().physics_step, 0.02f);
    EXPECT_EQ(w->clock().time_scale, 0.5f);
    EXPECT_EQ(w->audio_volume(), 0.3f);
    EXPECT_EQ(w->quality_level(), 2);
    EXPECT_EQ(&w->store(), &store);
    EXPECT_EQ(store.get_int("best"), 5);
    EXPECT_TRUE(local == nullptr);
    // The address is the same, so the object was carried over and not rebuilt from the file.
    ASSERT_EQ(w->find("Keeper"), &keeper);
    EXPECT_NE(w->find("Menu"), nullptr);

    const std::size_t runs = routine_runs("Keeper");
    step(2);
    EXPECT_EQ(routine_runs("Keeper"), runs + 2);  // its routine kept running
    EXPECT_GT(w->clock().time_since_load, 0);
    step(10);  // 0.1 scaled seconds at half speed have passed since the request
    EXPECT_EQ(w->find("Fuse"), nullptr);
    EXPECT_NE(first("Keeper", "tick"), nullptr);
    // Local's tick was asked for with the same delay as Keeper's, but its component went with the
    // old scene before the call fell due.
    EXPECT_EQ(first("Local", "tick"), nullptr);
    EXPECT_NE(w->find("Keeper"), nullptr);
}

TEST_F(SceneLoads, LoadRequestedFromAFirstFrameIsCarriedOut) {
    journal().hooks["Menu:first_frame"] = [](Component&) { world().load_scene("mission"); };
    ASSERT_TRUE(w->load_scene_now(1));
    step();
    EXPECT_EQ(w->active_scene_index(), 2);
    EXPECT_EQ(w->find("Menu"), nullptr);
    ASSERT_NE(w->find("Mission"), nullptr);
    // Mission was built at the end of the last frame, after that frame's start flushes, so it
    // takes another step to get its first frame.
    step();
    EXPECT_NE(first("Mission", "first_frame"), nullptr);
}

TEST_F(SceneLoads, BuildingASceneFromInsideAFrameWaitsForTheFramesEnd) {
    // Starts as true so that the check fails if the hook never runs.
    bool built_at_once = true;
    journal().hooks["Menu:frame"] = [&built_at_once](Component& c) {
        // Removes itself so that the load is asked for once. record() is running a copy, so the
        // captured flag is still reachable on the next line.
        journal().hooks.erase("Menu:frame");
        // Inside a frame the call returns false, but the request is kept: the old scene stays
        // until the frame ends, and then mission is built.
        built_at_once = world().load_scene_now(2);
        c.object().set_name("Menu");  // the caller is still whole after the call
    };
    ASSERT_TRUE(w->load_scene_now(1));
    step();
    EXPECT_FALSE(built_at_once);
    EXPECT_EQ(w->active_scene_index(), 2);
    EXPECT_NE(w->find("Mission"), nullptr);
}

}  // namespace
}  // namespace mf
