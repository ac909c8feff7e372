// Timed calls and routines: when they become due, in which phase they run,
// and how they end with their owners.
#include <algorithm>
#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/base/log.hpp"
#include "engine/core/world.hpp"
#include "support/test_world.hpp"

namespace mf {
namespace {

// One logged event. The frame number and phase are read from the world at the moment of logging,
// so a test can check when something ran and not just that it ran.
struct Hit {
    std::string what;
    std::uint64_t frame;
    Phase phase;
};

std::vector<Hit>& hits() {
    static std::vector<Hit> h;
    return h;
}

// A world must be current when this is called, because the frame and the phase come from it.
void hit(std::string what) {
    const World& w = *World::current();
    hits().push_back({std::move(what), w.clock().frame_count, w.phase()});
}

// Gives one entry per hit, in logged order, so two hits in frame 2 come back as {2, 2} and a test
// can count runs as well as date them.
std::vector<std::uint64_t> frames_of(std::string_view what) {
    std::vector<std::uint64_t> out;
    for (const Hit& h : hits())
        if (h.what == what) out.push_back(h.frame);
    return out;
}

// Returns the first match, or null. The pointer leads into the vector, so it holds only until
// another hit is logged or the log is cleared.
const Hit* find_hit(std::string_view what) {
    for (const Hit& h : hits())
        if (h.what == what) return &h;
    return nullptr;
}

// Supplies the timed calls and routines that the tests drive. What ran is read back from the log
// or, for nest(), from `deepest`.
class ScTicker : public Component {
public:
    static constexpr const char* type_name = "ScTicker";
    // Timed calls and start_by_name() find a method by these strings. once, follow, self_stop and
    // tally are not listed and can still be started, because start() is handed a ready Routine and
    // takes the name as the label for stop() and is_running().
    static void reflect(TypeBuilder<ScTicker>& t) {
        t.method("Tick", &ScTicker::tick);
        t.method("Tock", &ScTicker::tock);
        t.method("StopTime", &ScTicker::stop_time);
        t.method("Chain", &ScTicker::chain);
        t.method("Aim", &ScTicker::aim);  // one argument: not a timed call
        t.routine("Spin", &ScTicker::spin);
        t.routine("Finite", &ScTicker::finite);
        t.routine("Nest", &ScTicker::nest);
        t.routine("Deferred", &ScTicker::deferred_chain);
        t.routine("ChainLater", &ScTicker::chain_later);
        t.routine("Count", &ScTicker::count);
        t.routine("Speed", &ScTicker::speed);
    }

    // Lets a test run code in the frame callback, which comes before the scheduler phase of the
    // same frame: a routine stopped from here in frame 2 no longer resumes in frame 2.
    std::function<void()> frame_action;
    void on_frame() override {
        if (frame_action) frame_action();
    }

    void tick() { hit("tick"); }
    void tock() { hit("tock"); }
    void stop_time() {
        hit("stop_time");
        set_time_scale(0);
    }
    void chain() {
        hit("chain");
        world().scheduler().call_later(*this, "Tick", 0);
    }
    void aim(int) {}

    // The awaiter is a by-value parameter, so it lives in the coroutine's own frame. "before"
    // marks the part run by start(), "after" the resumption.
    Routine once(WaitAwaiter w) {
        hit("before");
        co_await w;
        hit("after");
    }
    // Logs only after a wait, so the first hit comes from the first resumption and not from
    // start(). The label is taken by value because the routine goes on using it after the caller's
    // string is gone.
    Routine spin(std::string label) {
        for (;;) {
            co_await next_frame();
            hit(label);
        }
    }
    // Even with 0 frames it waits once, and so ends in the next scheduler phase rather than inside
    // start().
    Routine finite(int frames) {
        co_await wait_frames(frames);
        hit("finite done");
    }
    Routine follow(RoutineHandle other) {
        co_await until_done(other);
        hit("followed");
    }
    // The stop arrives while this routine is itself running, so it takes effect at the next
    // co_await: "b" is still logged, "c" is not. The two branches try a wait that would suspend
    // and one that would otherwise pass straight through.
    Routine self_stop(RoutineHandle ended) {
        hit("a");
        world().scheduler().stop(*this, "SelfStop");
        hit("b");
        if (ended.valid()) co_await until_done(ended);
        else co_await next_frame();
        hit("c");
    }
    // Starts the next level before its own first wait, so the levels pile up on the call stack.
    // Nothing here ends the chain; the scheduler's limit does. The refused nest(33) is created but
    // its body does not run, so `deepest` stays at 32.
    Routine nest(int depth) {
        deepest = std::max(deepest, depth);
        world().scheduler().start(*this, "Nest", nest(depth + 1));
        co_await next_frame();
    }
    // Waiting first means that the chain is started by a resumed routine. This routine does not
    // use up a level, as nest() still reaches 32.
    Routine deferred_chain() {
        co_await next_frame();
        world().scheduler().start(*this, "Nest", nest(1));
    }
    // Logs the same label as chain(), so one list of frames covers both ways of scheduling from
    // inside the phase.
    Routine chain_later() {
        co_await next_frame();
        hit("chain");
        world().scheduler().call_later(*this, "Tick", 0);
    }
    // Never waits, so it has ended by the time start() returns; co_return is what makes it a
    // coroutine. With n = 0 it is a silent way to get an ended routine.
    Routine count(int n, std::string label) {
        for (int i = 0; i < n; ++i) hit(label);
        co_return;
    }
    // Counts up from `first` each frame, naming the count it gave the frame before.
    Routine tally(std::string label, int first) {
        // `last` has to survive each suspension. With first = 100 the counts read "100 after -1",
        // then "101 after 100"; state overwritten by another routine would break that pairing.
        int last = -1;
        for (int n = first;; ++n) {
            co_await next_frame();
            hit(label + " " + std::to_string(n) + " after " + std::to_string(last));
            last = n;
        }
    }
    Routine speed(float f) {
        hit("speed " + std::to_string(static_cast<int>(f * 10)));
        co_return;
    }

    int deepest = 0;
};

void register_scheduler_types() {
    static const bool once = [] {
        register_type<ScTicker>();
        return true;
    }();
    (void)once;
}

class Scheduling : public ::testing::Test {
protected:
    void SetUp() override {
        register_scheduler_types();
        Log::instance().set_diagnostics_to_stderr(false);
        // Messages that are logged once are remembered in the shared Log, so without this reset a
        // line already logged by one test would be missing from the next.
        Log::instance().reset_once_keys();
        hits().clear();
        w = std::make_unique<test::TestWorld>();
    }
    // The world goes first, so anything logged while it is torn down is cleared too. Tests that
    // loop over cases call TearDown() and SetUp() themselves to get a fresh world whose frames
    // count from 1 again.
    void TearDown() override {
        w.reset();
        hits().clear();
    }
    ScTicker& ticker(const std::string& name = "T") { return *w->create_object(name).add_component<ScTicker>(); }
    // 0.125 has an exact binary form, so the sums of steps meet due times such as 0.5 and 1.0
    // without rounding error.
    void step(int frames, double real_dt = 0.125) {
        for (int i = 0; i < frames; ++i) w->step_frame(real_dt);
    }
    Scheduler& sched() { return w->scheduler(); }

    std::unique_ptr<test::TestWorld> w;
};

// ---- Timed calls ------------------------------------------------------------------

TEST_F(Scheduling, TimedCallIsDueInScaledTime) {
    ScTicker& t = ticker();
    ASSERT_TRUE(sched().call_later(t, "Tick", 1.0));
    step(4);  // now 0.5
    // The change comes after scheduling and must stretch what is left. At full scale Tick would be
    // due in frame 8; the remaining 0.5 s now takes eight frames of 0.0625, which gives frame 12.
    w->set_time_scale(0.5f);
    step(7);  // now 0.9375
    EXPECT_TRUE(frames_of("tick").empty());
    step(1);  // now 1.0
    EXPECT_EQ(frames_of("tick"), (std::vector<std::uint64_t>{12}));
    EXPECT_EQ(hits().front().phase, Phase::scheduler);
}

TEST_F(Scheduling, CallsDueTogetherAllRunEvenIfOneStopsTime) {
    ScTicker& t = ticker();
    // Both calls are due at 0.25, which is reached in frame 2. StopTime sets the scale to 0 during
    // that phase, but the due time has already been reached, so Tick must not be left behind.
    sched().call_later(t, "StopTime", 0.25);
    sched().call_later(t, "Tick", 0.25);
    step(2);
    EXPECT_EQ(frames_of("stop_time"), (std::vector<std::uint64_t>{2}));
    EXPECT_EQ(frames_of("tick"), (std::vector<std::uint64_t>{2}));
}

// A call made inside the phase is put off by a frame. If it ran at once, a method that rescheduled
// itself with delay 0 would keep the phase from ending.
TEST_F(Scheduling, ZeroDelayRunsInTheComingSchedulerPhaseUnlessScheduledInsideIt) {
    ScTicker& t = ticker();
    sched().call_later(t, "Tick", 0);
    step(1);
    EXPECT_EQ(frames_of("tick"), (std::vector<std::uint64_t>{1}));

    hits().clear();
    sched().call_later(t, "Chain", 0);  // schedules Tick with delay 0 from inside the phase
    // Reaches the same point through a resumed routine: started after frame 1, it wakes in frame
    // 2, and its Tick runs in frame 3 like the one from Chain.
    sched().start(t, "ChainLater", t.chain_later());
    step(3);
    EXPECT_EQ(frames_of("chain"), (std::vector<std::uint64_t>{2, 2}));
    EXPECT_EQ(frames_of("tick"), (std::vector<std::uint64_t>{3, 3}));
}

TEST_F(Scheduling, RepeatingCallRunsEveryIntervalAndRefusesANonPositiveOne) {
    ScTicker& t = ticker();
    // The first delay is 0.25, the interval 0.5. With steps of 0.25 the due times 0.25, 0.75, 1.25
    // and 1.75 fall in frames 1, 3, 5 and 7; the next, 2.25, lies past the eight steps.
    ASSERT_TRUE(sched().call_repeating(t, "Tick", 0.25, 0.5));
    step(8, 0.25);
    EXPECT_EQ(frames_of("tick"), (std::vector<std::uint64_t>{1, 3, 5, 7}));

    for (const double interval : {0.0, -1.0}) {
        LogCapture cap;
        EXPECT_FALSE(sched().call_repeating(t, "Tock", 0, interval));
        EXPECT_TRUE(cap.contains("must be positive"));
    }
    EXPECT_FALSE(sched().is_pending(t, "Tock"));
}

TEST_F(Scheduling, CancelByNameLeavesOtherCallsAlone) {
    ScTicker& t = ticker();
    sched().call_later(t, "Tick", 0.1);
    sched().call_later(t, "Tick", 0.2);
    sched().call_later(t, "Tock", 0.1);
    sched().cancel(t, "Tick");
    EXPECT_FALSE(sched().is_pending(t, "Tick"));
    EXPECT_TRUE(sched().is_pending(t, "Tock"));
    // Three steps reach 0.375, later than both 0.1 and 0.2, so either Tick would have shown up had
    // it not been cancelled.
    step(3);
    EXPECT_TRUE(frames_of("tick").empty());
    EXPECT_EQ(frames_of("tock").size(), 1u);
}

// Tick's time keeps counting while its owner is off: 0.5 is reached in frame 4, by which time the
// owner is active again. pending_calls() at 0 shows that the destroyed owner's Tock was dropped as
// well.
TEST_F(Scheduling, TimedCallSurvivesDisableAndDeactivateButDiesWithItsObject) {
    ScTicker& t = ticker();
    ScTicker& doomed = ticker("Doomed");
    sched().call_later(t, "Tick", 0.5);
    sched().call_later(doomed, "Tock", 0.5);
    step(1);
    t.set_enabled(false);
    t.object().set_active(false);
    w->destroy(&doomed.object());
    step(1);
    EXPECT_TRUE(sched().is_pending(t, "Tick"));
    t.object().set_active(true);
    t.set_enabled(true);
    step(3);
    EXPECT_EQ(frames_of("tick"), (std::vector<std::uint64_t>{4}));
    EXPECT_TRUE(frames_of("tock").empty());
    EXPECT_EQ(sched().pending_calls(), 0u);
}

TEST_F(Scheduling, UnfitNamesAreLoggedOnceAndNotScheduled) {
    ScTicker& t = ticker();
    // Three kinds of misfit: no such method, a method that takes an argument, and a routine. The
    // second attempt is refused too but adds no line, while each name still gets its own.
    for (const char* name : {"Nope", "Aim", "Spin"}) {
        SCOPED_TRACE(name);
        LogCapture cap;
        EXPECT_FALSE(sched().call_later(t, name, 0));
        EXPECT_FALSE(sched().call_later(t, name, 1));
        EXPECT_EQ(cap.count("not scheduled"), 1u);
    }
    EXPECT_EQ(sched().pending_calls(), 0u);
}

TEST_F(Scheduling, NothingBecomesDueWhileTimeIsStopped) {
    ScTicker& t = ticker();
    w->set_time_scale(0);
    sched().call_later(t, "Tick", 0.1);
    sched().call_repeating(t, "Tock", 0.1, 0.1);
    step(20);
    EXPECT_TRUE(hits().empty());
    w->set_time_scale(1);
    // One step adds 0.125, past 0.1 but short of 0.2, so the repeating Tock runs once here and not
    // twice.
    step(1);
    EXPECT_EQ(frames_of("tick"), (std::vector<std::uint64_t>{21}));
    EXPECT_EQ(frames_of("tock"), (std::vector<std::uint64_t>{21}));
}

// ---- Routines ------------------------------------------------------------------------

TEST_F(Scheduling, RoutineRunsToItsFirstWaitInsideStartAndResumesWhenTheWaitEnds) {
    // Steps are 0.125 s, so 0.5 s takes 4 frames, or 8 at half scale; wait_real ignores the scale
    // and takes 4 even at 0. Waits of zero length end in the next frame, not inside start().
    struct Case {
        const char* name;
        WaitAwaiter wait;
        float scale;
        std::uint64_t resumed;  // 0: not within 20 frames
    };
    const Case cases[] = {
        {"next_frame", next_frame(), 1, 1},   {"wait 0", wait(0), 1, 1},
        {"wait_frames 3", wait_frames(3), 1, 3}, {"wait_frames 0", wait_frames(0), 1, 1},
        {"wait 0.5", wait(0.5), 1, 4},         {"wait 0.5 at scale 0", wait(0.5), 0, 0},
        {"wait 0.5 at half scale", wait(0.5), 0.5f, 8}, {"wait_real 0.5 at scale 0", wait_real(0.5), 0, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        ScTicker& t = ticker();
        w->set_time_scale(c.scale);
        const RoutineHandle h = sched().start(t, "Once", t.once(c.wait));
        ASSERT_TRUE(h.valid());
        EXPECT_EQ(hits().size(), 1u);  // "before" ran inside start, nothing more
        step(20);
        const Hit* after = find_hit("after");
        if (c.resumed == 0) {
            EXPECT_EQ(after, nullptr);
            EXPECT_FALSE(h.done());
        } else {
            ASSERT_NE(after, nullptr);
            EXPECT_EQ(after->frame, c.resumed);
            EXPECT_EQ(after->phase, Phase::scheduler);
            EXPECT_TRUE(h.done());
        }
    }
}

// The routine is started in the frame callback of frame 2, ahead of that frame's scheduler phase.
// The wait lets that phase go by and ends in frame 3.
TEST_F(Scheduling, WaitZeroStartedMidFrameResumesTheNextFrame) {
    ScTicker& t = ticker();
    t.frame_action = [&] {
        if (w->clock().frame_count == 2) sched().start(t, "Once", t.once(wait(0)));
    };
    step(4);
    EXPECT_EQ(find_hit("before")->frame, 2u);
    EXPECT_EQ(find_hit("after")->frame, 3u);
}

// How the awaited routine ends; the follower wakes in a scheduler phase either way.
// A routine under a dying parent ends with the destroy at the end of the frame
// (a child detached in time keeps it).
TEST_F(Scheduling, UntilDoneWakesWhenTheOtherRoutineEndsForAnyReason) {
    // Left alone, Finite ends in frame 2. The killer acts in frame 1 before the scheduler phase,
    // so the follower can wake in that same frame, unless the owner only ends at the close of the
    // frame.
    struct Case {
        const char* how;
        std::uint64_t woken;
    };
    const Case cases[] = {{"finishes", 2}, {"stopped", 1},  {"owner destroyed", 1}, {"owner's parent destroyed", 2},
                          {"owner deactivated", 1}, {"already ended", 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        TearDown();
        SetUp();
        ScTicker& follower = ticker("Follower");
        ScTicker& killer = ticker("Killer");  // acts in its frame callback
        SceneObject& holder = w->create_object("Holder");
        ScTicker& owner = *w->create_object("Owner", &holder).add_component<ScTicker>();
        const std::string how = c.how;
        const RoutineHandle other = sched().start(owner, "Finite", owner.finite(how == "already ended" ? 0 : 2));
        if (how == "already ended") step(1);
        ASSERT_EQ(other.done(), how == "already ended");
        sched().start(follower, "Follow", follower.follow(other));
        killer.frame_action = [&, how] {
            if (w->clock().frame_count != 1) return;
            if (how == "stopped") sched().stop(owner, "Finite");
            if (how == "owner destroyed") w->destroy(&owner.object());
            if (how == "owner's parent destroyed") w->destroy(&holder);
            if (how == "owner deactivated") owner.object().set_active(false);
        };
        if (how == "already ended") {
            const Hit* woke = find_hit("followed");
            ASSERT_NE(woke, nullptr);  // continued at once, inside start
            EXPECT_EQ(woke->phase, Phase::idle);
            continue;
        }
        step(3);
        const Hit* woke = find_hit("followed");
        ASSERT_NE(woke, nullptr);
        EXPECT_EQ(woke->frame, c.woken);
        EXPECT_EQ(woke->phase, Phase::scheduler);
        EXPECT_TRUE(other.done());
    }
}

// Frame 1 logs "a" twice. The stop comes in frame 2 before the scheduler phase, so neither
// instance logs again, while b goes on to three hits.
TEST_F(Scheduling, RoutinesStopByNameAllInstancesFromAnyCaller) {
    ScTicker& a = ticker("A");
    ScTicker& b = ticker("B");
    const auto h1 = sched().start(a, "Spin", a.spin("a"));
    const auto h2 = sched().start(a, "Spin", a.spin("a"));
    sched().start(b, "Spin", b.spin("b"));
    step(1);
    EXPECT_EQ(frames_of("a").size(), 2u);
    EXPECT_TRUE(sched().is_running(a, "Spin"));
    b.frame_action = [&] { sched().stop(a, "Spin"); };
    step(2);
    EXPECT_EQ(frames_of("a").size(), 2u);
    EXPECT_EQ(frames_of("b").size(), 3u);
    EXPECT_FALSE(sched().is_running(a, "Spin"));
    EXPECT_TRUE(h1.done());
    EXPECT_TRUE(h2.done());
}

// Frames of ended routines are handed to the next ones started: a new
// routine begins from its own arguments and never shares a frame that is
// still in use.
TEST_F(Scheduling, RoutinesStartedInEndedRoutinesFramesRunOnTheirOwnState) {
    std::vector<ScTicker*> owners;
    for (int i = 0; i < 8; ++i) owners.push_back(&ticker("O" + std::to_string(i)));
    for (int i = 0; i < 8; ++i) {
        ScTicker& t = *owners[static_cast<std::size_t>(i)];
        if (i % 2) sched().start(t, "Tally", t.tally("t" + std::to_string(i), 100 * i));
        else sched().start(t, "Spin", t.spin("s" + std::to_string(i)));
    }
    step(2);
    // Ends owners 0, 3 and 6, which are two Spins and a Tally, so the new routines follow ended
    // ones of both kinds.
    for (int i = 0; i < 8; i += 3) sched().stop_all(*owners[static_cast<std::size_t>(i)]);
    for (int i = 0; i < 8; i += 3) {
        ScTicker& t = *owners[static_cast<std::size_t>(i)];
        sched().start(t, "Tally", t.tally("n" + std::to_string(i), 1000 + i));
    }
    hits().clear();
    step(2);
    std::vector<std::string> seen;
    for (const Hit& x : hits()) seen.push_back(x.what);
    std::sort(seen.begin(), seen.end());
    std::vector<std::string> expected;
    for (int i = 0; i < 8; ++i) {
        // Builds two lines per counter. t1 began at 100 and has already logged 100 and 101, so it
        // must go on with "t1 102 after 101"; n3 is new and must begin with "n3 1003 after -1".
        // Both lists are sorted, so the order of routines within a frame does not matter.
        const auto tally = [&](const std::string& label, int from, int first) {
            for (int n = from; n < from + 2; ++n)
                expected.push_back(label + " " + std::to_string(n) + " after " + std::to_string(n == first ? -1 : n - 1));
        };
        if (i % 3 == 0) tally("n" + std::to_string(i), 1000 + i, 1000 + i);
        else if (i % 2) tally("t" + std::to_string(i), 100 * i + 2, 100 * i);
        else expected.insert(expected.end(), 2, "s" + std::to_string(i));
    }
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(seen, expected);
}

TEST_F(Scheduling, RoutineThatStopsItselfEndsAtItsNextWait) {
    for (const bool on_ended_routine : {false, true}) {
        SCOPED_TRACE(on_ended_routine ? "until_done of an ended routine" : "next_frame");
        TearDown();
        SetUp();
        ScTicker& t = ticker();
        const RoutineHandle ended = on_ended_routine ? sched().start(t, "Count", t.count(0, "")) : RoutineHandle();
        const RoutineHandle h = sched().start(t, "SelfStop", t.self_stop(ended));
        // The stop and the wait after it both fall inside start(), so the routine is over before
        // any frame is stepped.
        EXPECT_TRUE(h.done());
        step(3);
        std::vector<std::string> seen;
        for (const Hit& x : hits()) seen.push_back(x.what);
        EXPECT_EQ(seen, (std::vector<std::string>{"a", "b"}));
    }
}

// Unlike a timed call, a routine does not carry on when its owner becomes active again.
TEST_F(Scheduling, DeactivationEndsRoutinesForGood) {
    ScTicker& t = ticker();
    sched().start(t, "Spin", t.spin("spin"));
    step(2);
    t.object().set_active(false);
    t.object().set_active(true);
    step(3);
    EXPECT_EQ(frames_of("spin"), (std::vector<std::uint64_t>{1, 2}));
    EXPECT_FALSE(sched().is_running(t, "Spin"));
}

TEST_F(Scheduling, StartOnAnInactiveOwnerIsRefused) {
    ScTicker& t = ticker();
    t.object().set_active(false);
    LogCapture cap;
    EXPECT_FALSE(sched().start(t, "Spin", t.spin("spin")).valid());
    EXPECT_TRUE(cap.contains("not active"));
    EXPECT_EQ(sched().running_routines(), 0u);
}

TEST_F(Scheduling, NestedStartsStopAtThirtyTwoWherevertheChainBegins) {
    for (const bool from_resumed_routine : {false, true}) {
        SCOPED_TRACE(from_resumed_routine ? "from a resumed routine" : "from game code");
        TearDown();
        SetUp();
        ScTicker& t = ticker();
        LogCapture cap;
        if (from_resumed_routine) {
            sched().start(t, "Deferred", t.deferred_chain());
            step(1);
        } else {
            sched().start(t, "Nest", t.nest(1));
        }
        EXPECT_EQ(t.deepest, 32);
        // A single message means that just the 33rd start is refused and the levels above it do
        // not repeat the complaint.
        EXPECT_EQ(cap.count("deeper than 32"), 1u);
    }
}

TEST_F(Scheduling, StartByNameConvertsTypedArguments) {
    ScTicker& t = ticker();
    struct Case {
        const char* name;
        std::vector<Value> args;
        bool started;
        const char* seen;
    };
    const Case cases[] = {
        {"Count", {3, std::string("hey")}, true, "hey"},
        {"Speed", {2}, true, "speed 20"},  // an int fits a float parameter
        {"Count", {3}, false, nullptr},
        {"Count", {std::string("hey"), 3}, false, nullptr},
        {"Count", {3, std::string("x"), 1}, false, nullptr},
        {"Tick", {}, false, nullptr},  // not a routine
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name + std::to_string(c.args.size()));
        hits().clear();
        // Three of the rows are refused for "Count", so the keys are reset to let each refusal log
        // its own line.
        Log::instance().reset_once_keys();
        LogCapture cap;
        const RoutineHandle h = sched().start_by_name(t, c.name, c.args);
        EXPECT_EQ(h.valid(), c.started);
        if (c.started) {
            ASSERT_FALSE(hits().empty());
            EXPECT_EQ(hits().front().what, c.seen);
            EXPECT_TRUE(cap.lines().empty());
        } else {
            EXPECT_TRUE(hits().empty());
            EXPECT_TRUE(cap.contains("not started"));
        }
    }
    hits().clear();
    // Count has already ended here and its handle is still valid: valid() tells that the start was
    // accepted, done() that the routine is over.
    EXPECT_TRUE(start(t, "Count", 2, std::string("short form")).valid());
    EXPECT_EQ(frames_of("short form").size(), 2u);
}

}  // namespace
}  // namespace mf
