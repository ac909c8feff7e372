/*
 * Drives the tween system through a small test world and checks what reaches the target object. A
 * test starts tweens by method name on an object that carries a Probe, advances the world with
 * step(), then compares the values and events the Probe recorded. Frame length and tween length
 * are chosen together, so the number of expected callbacks can be counted by hand. Path tests call
 * path_point directly and need no world, while punch tests read the object's rotation instead of
 * callbacks.
 */
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/base/log.hpp"
#include "engine/core/world.hpp"
#include "engine/ui/tween.hpp"
#include "support/test_world.hpp"

namespace mf {
namespace {

// Receives tween callbacks as messages and records them.
class Probe : public Component {
public:
    static constexpr const char* type_name = "TweenTestProbe";
    // Tweens name their receiver methods by string, so the names registered here must match the
    // ones the tests pass to value().
    static void reflect(TypeBuilder<Probe>& t) {
        t.method("Tick", &Probe::Tick, expose_message | expose_tween);
        t.method("Done", &Probe::Done, expose_message | expose_tween);
        t.method("Tock", &Probe::Tock, expose_message | expose_tween);
        t.method("TockDone", &Probe::TockDone, expose_message | expose_tween);
    }
    void Tick(float v) {
        // The value is recorded before the hook runs, so a hook that stops the tween still leaves
        // this tick in the list.
        ticks.push_back(v);
        events.push_back("tick");
        if (on_tick) on_tick(*this);
    }
    void Done() {
        ++done;
        events.push_back("done");
        if (on_done) on_done(*this);
    }
    void Tock(float v) { tocks.push_back(v); }
    void TockDone() { ++tock_done; }

    std::vector<float> ticks, tocks;
    std::vector<std::string> events;
    int done = 0, tock_done = 0;
    // Optional hooks that let a test act from inside a callback, for example to stop tweens or
    // chain a new one. An empty hook is skipped.
    std::function<void(Probe&)> on_tick, on_done;
};

// Holds a rotation every frame, the way a camera script would.
class Holder : public Component {
public:
    static constexpr const char* type_name = "TweenTestHolder";
    static void reflect(TypeBuilder<Holder>&) {}
    void on_frame() override { object().transform().set_local_rotation(hold); }
    Quat hold{1, 0, 0, 0};
};

// 1/8 s frames and 1.25 s tweens: every step is exactly a tenth, no float drift.
constexpr double kFrame = 0.125;
constexpr float kTenSteps = 1.25f;

class TweenTest : public ::testing::Test {
protected:
    // Both types are registered before a component of either is added. The member initialisers
    // have already run here, so obj exists; w must stay declared above obj, which is created from
    // it.
    TweenTest() {
        register_type<Probe>();
        register_type<Holder>();
        probe = obj.add_component<Probe>();
    }
    void step(int frames, double dt = kFrame) {
        for (int i = 0; i < frames; ++i) w.step_frame(dt);
    }

    test::TestWorld w;
    SceneObject& obj = w.create_object("Target");
    Probe* probe = nullptr;
};

TEST(TweenEase, CurvesAtTheirEnds) {
    EXPECT_EQ(ease_value(Ease::expo_out, 0), 0.f);
    EXPECT_EQ(ease_value(Ease::expo_out, 1), 1.f);
    // Progress past the end is held at 1 instead of following the curve further.
    EXPECT_EQ(ease_value(Ease::expo_out, 3), 1.f);
    EXPECT_EQ(ease_value(Ease::linear, 0.25f), 0.25f);
}

TEST_F(TweenTest, ValuesFollowTheEaseAndEndExactlyOnTo) {
    struct Case {
        Ease ease;
        float at_tenth, at_half;
    };
    // Expected values can be worked out by hand: expo_out is 1 - 2^(-10t), so t = 0.1 gives 0.5
    // and t = 0.5 gives 0.96875, times 100. At t = 1 the formula gives only 0.99902, so the exact
    // 100 checked below needs the end to be pinned.
    const Case cases[] = {{Ease::expo_out, 50.f, 96.875f}, {Ease::linear, 10.f, 50.f}};
    for (const Case& k : cases) {
        SCOPED_TRACE(static_cast<int>(k.ease));
        probe->ticks.clear();
        probe->events.clear();
        probe->done = 0;
        tweens().value(obj, 0, 100, kTenSteps, k.ease, "Tick", "Done");
        step(10);
        // Fatal on purpose, because the lines below index into ticks. Index 4 is the fifth step,
        // which is half of the duration.
        ASSERT_EQ(probe->ticks.size(), 10u);
        EXPECT_NEAR(probe->ticks[0], k.at_tenth, 1e-3f);
        EXPECT_NEAR(probe->ticks[4], k.at_half, 1e-3f);
        EXPECT_EQ(probe->ticks[9], 100.f);
        EXPECT_EQ(probe->events.back(), "done");
        EXPECT_EQ(probe->done, 1);
        // Extra frames after the end show that a finished tween sends no further tick and no
        // second completion.
        step(3);
        EXPECT_EQ(probe->ticks.size(), 10u);
        EXPECT_EQ(probe->done, 1);
        EXPECT_EQ(tweens().running_count(), 0u);
    }
}

TEST_F(TweenTest, NoCallbackRunsInsideTheStartCall) {
    for (const float seconds : {0.f, -2.f, 1.f}) {
        SCOPED_TRACE(seconds);
        probe->ticks.clear();
        probe->done = 0;
        const int id = tweens().value(obj, 3, 7, seconds, Ease::expo_out, "Tick", "Done");
        EXPECT_TRUE(tweens().running(id));
        EXPECT_TRUE(probe->ticks.empty());
        EXPECT_EQ(probe->done, 0);
        // Only the positive duration takes this branch: it would still be under way after one
        // step, so the checks for an immediate finish do not apply.
        if (seconds > 0) {
            tweens().stop(obj);
            continue;
        }
        step(1);  // no duration: `to`, then the completion, at the first step
        EXPECT_EQ(probe->ticks, std::vector<float>{7.f});
        EXPECT_EQ(probe->done, 1);
        step(2);
        EXPECT_EQ(probe->ticks.size(), 1u);
        EXPECT_FALSE(tweens().running(id));
    }
}

TEST_F(TweenTest, StoppingNeverCompletes) {
    // The last argument is a tag, which lets one tween on an object be stopped while another on
    // the same object carries on.
    tweens().value(obj, 0, 1, kTenSteps, Ease::linear, "Tick", "Done", "a");
    tweens().value(obj, 0, 1, kTenSteps, Ease::linear, "Tock", "TockDone", "b");
    step(2);
    tweens().stop(obj, "a");
    step(12);
    // Tween "a" got two steps before its stop, while "b" ran its full ten and completed once. The
    // lists are not cleared, so the second half adds one tick and one tock to these totals.
    EXPECT_EQ(probe->ticks.size(), 2u);
    EXPECT_EQ(probe->done, 0);
    EXPECT_EQ(probe->tocks.size(), 10u);
    EXPECT_EQ(probe->tock_done, 1);

    tweens().value(obj, 0, 1, kTenSteps, Ease::linear, "Tick", "Done", "a");
    tweens().value(obj, 0, 1, kTenSteps, Ease::linear, "Tock", "TockDone", "b");
    step(1);
    tweens().stop(obj);
    step(12);
    EXPECT_EQ(probe->ticks.size(), 3u);
    EXPECT_EQ(probe->tocks.size(), 11u);
    EXPECT_EQ(probe->done, 0);
    EXPECT_EQ(probe->tock_done, 1);
}

TEST_F(TweenTest, StopFromInsideACallbackIsSafe) {
    SceneObject& other = w.create_object("Other");
    Probe* bystander = other.add_component<Probe>();
    // Stopped by its own final update: the completion must not follow.
    probe->on_tick = [](Probe& p) { tweens().stop(p.object()); };
    // The order of these starts matters: the zero-length tween updates first in the pass, and its
    // tick stops the second one before that has sent anything.
    tweens().value(obj, 0, 5, 0, Ease::linear, "Tick", "Done");
    tweens().value(obj, 0, 5, kTenSteps, Ease::linear, "Tock", "TockDone");
    tweens().value(other, 0, 5, kTenSteps, Ease::linear, "Tick", "Done");
    step(10);
    EXPECT_EQ(probe->ticks, std::vector<float>{5.f});
    EXPECT_EQ(probe->done, 0);
    EXPECT_TRUE(probe->tocks.empty());  // stopped before its turn in the same pass
    // A stop made through one object leaves tweens on other objects alone, even in the middle of
    // the same pass.
    EXPECT_EQ(bystander->ticks.size(), 10u);
    EXPECT_EQ(bystander->done, 1);
}

TEST_F(TweenTest, TweenChainedFromCompletionWaitsForTheNextFrame) {
    // An endless ping-pong of zero-length tweens: one hop per frame.
    probe->on_done = [](Probe& p) { tweens().value(p.object(), 1, 0, 0, Ease::linear, "Tick", "Done"); };
    tweens().value(obj, 0, 1, 0, Ease::linear, "Tick", "Done");
    for (int frame = 1; frame <= 5; ++frame) {
        step(1);
        EXPECT_EQ(probe->done, frame);
        EXPECT_EQ(probe->ticks.size(), static_cast<std::size_t>(frame));
    }
}

TEST_F(TweenTest, UnscaledTweensRunWhilePausedScaledOnesFreeze) {
    SceneObject& menu = w.create_object("Menu");
    Probe* ui = menu.add_component<Probe>();
    w.set_time_scale(0);
    tweens().value(obj, 0, 1, 0.5f, Ease::linear, "Tick", "Done");
    // The empty string is the tag and the final true selects unscaled time. At 0.125 s a frame,
    // 0.5 s takes exactly four frames.
    tweens().value(menu, 0, 1, 0.5f, Ease::linear, "Tick", "Done", "", true);
    step(4);
    EXPECT_EQ(ui->done, 1);
    EXPECT_EQ(ui->ticks.back(), 1.f);
    EXPECT_EQ(probe->done, 0);
    // A frozen tween may or may not send updates, and the loop accepts both, as long as any value
    // sent is still the start value.
    for (float v : probe->ticks) EXPECT_EQ(v, 0.f);
    w.set_time_scale(1);
    step(4);
    EXPECT_EQ(probe->done, 1);
}

TEST_F(TweenTest, PausedWhileTargetIsInactive) {
    tweens().value(obj, 0, 100, kTenSteps, Ease::linear, "Tick", "Done");
    step(2);
    obj.set_active(false);
    step(3);
    obj.set_active(true);
    step(1);
    // Two frames before the pause and one after make three ticks. The three inactive frames add
    // neither ticks nor progress, so the third value is 30 and not 60.
    ASSERT_EQ(probe->ticks.size(), 3u);
    EXPECT_NEAR(probe->ticks[2], 30.f, 1e-3f);  // picks up where it stopped
}

TEST_F(TweenTest, DiesSilentlyWithItsTarget) {
    // The Probe goes away with its object, so the count lives in a shared integer that the hook
    // holds by copy and the test can still read afterwards.
    auto ticks = std::make_shared<int>(0);
    probe->on_tick = [ticks](Probe&) { ++*ticks; };
    tweens().value(obj, 0, 1, kTenSteps, Ease::linear, "Tick", "Done");
    step(1);
    LogCapture log;
    w.destroy(&obj);
    step(3);
    EXPECT_EQ(*ticks, 1);
    EXPECT_EQ(tweens().running_count(), 0u);
    EXPECT_TRUE(log.lines().empty());
}

TEST_F(TweenTest, MissingReceiverIsReportedOnce) {
    // Once-only messages are remembered by the shared log, so an earlier report of the same key
    // could hide this one.
    Log::instance().reset_once_keys();
    LogCapture log;
    tweens().value(obj, 0, 1, kTenSteps, Ease::linear, "Nope", "");
    step(5);
    EXPECT_EQ(log.count("Nope"), 1u);
}

// --- Paths ---------------------------------------------------------------------

void expect_near(Vec3 a, Vec3 b) {
    EXPECT_NEAR(a.x, b.x, 1e-5f);
    EXPECT_NEAR(a.y, b.y, 1e-5f);
    EXPECT_NEAR(a.z, b.z, 1e-5f);
}

TEST(TweenPath, PassesThroughEveryPoint) {
    const std::vector<Vec3> pts{{0, 0, 0}, {1, 2, 0}, {3, 3, 1}, {4, 0, -2}};
    struct Case {
        float p;
        Vec3 expected;
    };
    // Four points split the path into three equal spans of p, so the inner points sit at 1/3 and
    // 2/3. Values outside 0..1 are held at the nearest end.
    const Case cases[] = {{0, pts[0]}, {1.f / 3, pts[1]}, {2.f / 3, pts[2]}, {1, pts[3]}, {-1, pts[0]}, {5, pts[3]}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.p);
        expect_near(path_point(pts, k.p), k.expected);
    }
    // Between points the curve is smooth, not a polyline: off the chord.
    const Vec3 mid = path_point(pts, 0.5f);
    EXPECT_GT(glm::length(mid - (pts[1] + pts[2]) * 0.5f), 1e-3f);
}

TEST(TweenPath, TwoPointsMakeAStraightLine) {
    const std::vector<Vec3> pts{{0, 0, 0}, {2, 4, 6}};
    expect_near(path_point(pts, 0.5f), {1, 2, 3});
}

TEST(TweenPath, DegeneratePaths) {
    const std::vector<Vec3> one{{1, 2, 3}};
    expect_near(path_point(one, 0.7f), one[0]);
    Log::instance().reset_once_keys();
    LogCapture log;
    // An empty path has no point to return, so the result is the origin along with one log line.
    expect_near(path_point({}, 0.5f), {0, 0, 0});
    EXPECT_EQ(log.lines().size(), 1u);
}

// --- Punches ---------------------------------------------------------------------

TEST_F(TweenTest, PunchReturnsExactlyToTheStartRotation) {
    obj.transform().set_local_euler({10, 20, 0});
    const Quat start = obj.transform().local_rotation();
    Holder* holder = obj.add_component<Holder>();
    // The holder writes the start rotation every frame. A punch applied before the frame callbacks
    // would be overwritten, and the check after the first step would fail.
    holder->hold = start;
    tweens().punch_rotation(obj, {0, 0, 15}, 0.5f);
    EXPECT_EQ(obj.transform().local_rotation(), start);  // nothing moves inside the call
    step(1, 1.0 / 60);
    EXPECT_NE(obj.transform().local_rotation(), start);  // applied after frame callbacks
    holder->set_enabled(false);  // from here only the punch writes the rotation
    // At 60 frames a second the 0.5 s punch lasts about 30 frames, so 41 in total are well past
    // its end.
    step(40, 1.0 / 60);
    EXPECT_FALSE(tweens().punching(obj));
    EXPECT_EQ(obj.transform().local_rotation(), start);
}

TEST_F(TweenTest, NewPunchRestoresAndReplacesTheOld) {
    obj.transform().set_local_euler({0, 45, 0});
    const Quat start = obj.transform().local_rotation();
    tweens().punch_rotation(obj, {20, 0, 0}, 1.f);
    step(3, 1.0 / 60);
    ASSERT_NE(obj.transform().local_rotation(), start);
    tweens().punch_rotation(obj, {0, 0, 10}, 0.2f);
    // The second call must put back the start rotation first. Otherwise it would take the tilted
    // pose as its base and return to that.
    EXPECT_EQ(obj.transform().local_rotation(), start);
    // Twenty frames outlast the 0.2 s punch but not the first one's full second, so equality here
    // also shows that the first punch is gone.
    step(20, 1.0 / 60);
    EXPECT_EQ(obj.transform().local_rotation(), start);

    tweens().punch_rotation(obj, {0, 0, 10}, 1.f);
    step(3, 1.0 / 60);
    tweens().stop(obj);
    EXPECT_EQ(obj.transform().local_rotation(), start);
}

}  // namespace
}  // namespace mf
