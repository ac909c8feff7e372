/*
 * Drives the animation components through whole frames of a test world and checks what they leave
 * behind: transform values, reflected fields, fired events, playback times and log lines. The
 * fixture writes clip and controller JSON into a temporary content folder and opens a world on it;
 * tests then build either an Animator rig or an Animation player and step time with run(). Curves
 * and events reach a Probe component by its registered names, so results are read through probe_
 * and spine_, which point at the newest objects built. The loading tests instead ask a ClipLibrary
 * directly and search its error text.
 */
#include <filesystem>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/animation/animation.hpp"
#include "engine/animation/animation_types.hpp"
#include "engine/animation/animator.hpp"
#include "engine/animation/clip_library.hpp"
#include "engine/base/log.hpp"
#include "engine/core/world.hpp"
#include "support/temp_dir.hpp"
#include "support/test_world.hpp"

namespace mf {
namespace {

namespace fs = std::filesystem;

// A float field for curves and a message for clip events.
class Probe : public Component {
public:
    // The clip JSON below names this string as its "component", so the two must change together.
    static constexpr const char* type_name = "AnimTestProbe";
    // Curves find a field and events find a method by the strings given here, not by the C++
    // names. The JSON keys "pitch", "count", "Step" and "finalstep" depend on them.
    static void reflect(TypeBuilder<Probe>& t) {
        t.field("pitch", &Probe::pitch).field("label", &Probe::label).field("count", &Probe::count);
        t.method("Step", &Probe::Step, expose_message);
        t.method("finalstep", &Probe::finalstep, expose_message);
    }
    // Both handlers append their own name, so events holds how often and in what order messages
    // arrived.
    void Step() { events.push_back("Step"); }
    void finalstep() { events.push_back("finalstep"); }

    float pitch = 0;
    int count = 0;
    std::string label;
    std::vector<std::string> events;
};

// 1/8 s frames: every time below is exact in binary, so crossings land on frame boundaries.
constexpr double kFrame = 0.125;

// pitch ramps 0 -> 10 over one second, "Step" at its middle.
constexpr const char* kRamp = R"({"length": 1,
  "curves": [{"path": "", "component": "AnimTestProbe", "field": "pitch", "keys": [[0, 0], [1, 10]]}],
  "events": [{"time": 0.5, "name": "Step"}]})";
// A single key makes the curve constant. With 2 here and 4 in the next clip, a blend of the two
// shows its weights directly: an even mix reads 3.
constexpr const char* kHoldTwo = R"({"length": 1,
  "curves": [{"path": "", "component": "AnimTestProbe", "field": "pitch", "keys": [[0, 2]]}]})";
constexpr const char* kHoldFour = R"({"length": 1,
  "curves": [{"path": "", "component": "AnimTestProbe", "field": "pitch", "keys": [[0, 4]]}]})";
// Three linear ramps on one child, leaving position.x, position.z and euler.y without a curve. At
// 0.5 s they give -0.5, -20 and 10.
constexpr const char* kPivotDip = R"({"length": 1,
  "curves": [{"path": "Camera/Pivot", "property": "position.y", "keys": [[0, 0], [1, -1]]},
             {"path": "Camera/Pivot", "property": "euler.x", "keys": [[0, 0], [1, -40]]},
             {"path": "Camera/Pivot", "property": "euler.z", "keys": [[0, 0], [1, 20]]}]})";

// Controller clips drive the child "Spine" of the Animator's object.
constexpr const char* kIdle = R"({"length": 1,
  "curves": [{"path": "Spine", "property": "position.x", "keys": [[0, 0]]}]})";
// Half the length of the other clips, so seconds and normalized time differ: 0.25 s is normalized
// 0.5. The event sits there, well before the exit at 1.
constexpr const char* kAttack = R"({"length": 0.5,
  "curves": [{"path": "Spine", "property": "position.x", "keys": [[0, 1]]}],
  "events": [{"time": 0.25, "name": "finalstep"}]})";
// Idle gives 0, Attack 1 and Aim 10 for the same property, so the blended x tells which clips
// contributed and by how much.
constexpr const char* kAim = R"({"length": 1,
  "curves": [{"path": "Spine", "property": "position.x", "keys": [[0, 10]]}]})";
// Attack returns to Idle on exit time alone, Walk needs both its exit time and Stopping, and Idle
// leaves on Attacking alone. Walk reuses the idle clip, so only the state name tells them apart.
// Upper names no default state, yet its Aim is expected to play from the start.
constexpr const char* kZombie = R"({
  "parameters": {"Attacking": false, "Stopping": false},
  "layers": [
    {"name": "Base", "default": "Idle",
     "states": [{"name": "Idle", "clip": "animations/idle.json", "loop": true},
                {"name": "Attack", "clip": "animations/attack.json"},
                {"name": "Walk", "clip": "animations/idle.json", "loop": true}],
     "transitions": [{"from": "Attack", "to": "Idle", "exit_time": 1},
                     {"from": "Walk", "to": "Idle", "exit_time": 0.5,
                      "conditions": [{"param": "Stopping", "value": true}]},
                     {"from": "Idle", "to": "Attack", "conditions": [{"param": "Attacking", "value": true}]}]},
    {"name": "Upper", "weight": 0.3,
     "states": [{"name": "Aim", "clip": "animations/aim.json", "loop": true}]}]})";

// Each test gets a new fixture, and with it its own content folder, world and log capture.
class AnimationTest : public ::testing::Test {
protected:
    // Types are registered and files written before the world exists, so whatever the world or a
    // test loads later can find them.
    AnimationTest() {
        register_animation_types();
        register_type<Probe>();
        // The log is shared by the whole process. Without this reset, a message logged once in an
        // earlier test would stay suppressed here and the counts of 1 would fail.
        Log::instance().reset_once_keys();
        content_.write("animations/ramp.json", kRamp);
        content_.write("animations/hold_two.json", kHoldTwo);
        content_.write("animations/hold_four.json", kHoldFour);
        content_.write("animations/pivot_dip.json", kPivotDip);
        content_.write("animations/idle.json", kIdle);
        content_.write("animations/attack.json", kAttack);
        content_.write("animations/aim.json", kAim);
        content_.write("animations/zombie.controller.json", kZombie);
        world_ = std::make_unique<test::TestWorld>(content_.path());
    }

    // Steps whole frames until the requested time is covered, so a length that is no multiple of
    // 0.125 is rounded up: 0.375 is three frames, 0.3 would be three as well. The small margin
    // keeps an exact multiple from gaining an extra frame.
    void run(double seconds) {
        for (double t = 0; t < seconds - 1e-9; t += kFrame) world_->step_frame(kFrame);
    }

    // An object with a Probe and a clip player holding the given states.
    Animation& player(std::vector<AnimationClipEntry> entries) {
        // Calling this again makes a second object and moves probe_ to its Probe; the earlier one
        // stays until the test destroys it. The clips are assigned before any frame runs on the
        // new component.
        SceneObject& obj = world_->create_object("Player");
        probe_ = obj.add_component<Probe>();
        Animation* anim = obj.add_component<Animation>();
        anim->clips = std::move(entries);
        return *anim;
    }

    // Zombie/Model (Animator) / Spine: the controller sits below the character root.
    Animator& zombie() {
        // The Probe shares the Animator's object because that is where the clip events are
        // expected to arrive. Spine is a direct child of Model, which is what the curve path
        // "Spine" is relative to. The controller path is set before the caller can play a state.
        SceneObject& root = world_->create_object("Zombie");
        SceneObject& model = world_->create_object("Model", &root);
        spine_ = &world_->create_object("Spine", &model);
        probe_ = model.add_component<Probe>();
        Animator* a = model.add_component<Animator>();
        a->controller = "animations/zombie.controller.json";
        return *a;
    }

    // Needs zombie() to have run first, since spine_ is null until then.
    float spine_x() const { return spine_->transform().local_position().x; }

    // Declared before world_, so the folder is destroyed after the world that reads from it.
    test::TempDir content_;
    std::unique_ptr<test::TestWorld> world_;
    LogCapture log_;
    Probe* probe_ = nullptr;
    SceneObject* spine_ = nullptr;
};

// ---- State controller ----

TEST_F(AnimationTest, PlayingTheCurrentStateKeepsItsTimeUnlessFromStart) {
    struct Case {
        bool from_start;
        float expected;
    };
    // Two frames bring the one-second Idle clip to 0.25. Playing Idle again must leave that value
    // alone, unless from_start is set, which puts it back to 0 before another frame runs.
    for (const Case c : {Case{false, 0.25f}, Case{true, 0.f}}) {
        SCOPED_TRACE(c.from_start);
        Animator& a = zombie();
        run(0.25);
        ASSERT_EQ(a.current_state(), "Idle");
        ASSERT_FLOAT_EQ(a.normalized_time(), 0.25f);
        a.play("Idle", 0, c.from_start);
        EXPECT_EQ(a.current_state(), "Idle");
        EXPECT_FLOAT_EQ(a.normalized_time(), c.expected);
        // The whole rig goes, from the root down, and a frame passes before the next case builds
        // its own.
        world_->destroy(a.object().parent());
        run(kFrame);
    }
}

// Attack lasts 0.5 s. Three frames take it to 0.375 s, normalized 0.75, past the event but short
// of the exit; the fourth reaches exactly 1 and the transition fires. The event list must then
// hold one "finalstep", so neither the exit nor the second of Idle that follows may repeat it.
TEST_F(AnimationTest, PlayTakesEffectAtOnceAndExitTimeReturnsToIdle) {
    Animator& a = zombie();
    run(kFrame);
    a.play("Attack");
    EXPECT_EQ(a.current_state(), "Attack");  // same frame, before any evaluation
    run(0.375);
    EXPECT_EQ(a.current_state(), "Attack");
    // Attack's 1 on the base layer mixed with Aim's 10 at weight 0.3 gives 0.7 + 3 = 3.7.
    EXPECT_FLOAT_EQ(spine_x(), 1.f * 0.7f + 10.f * 0.3f);
    run(kFrame);  // normalized time reaches 1
    EXPECT_EQ(a.current_state(), "Idle");
    EXPECT_EQ(probe_->events, std::vector<std::string>{"finalstep"});
    run(1.0);
    EXPECT_EQ(a.current_state(), "Idle");  // no condition holds, so Idle stays
}

TEST_F(AnimationTest, BoolParameterDrivesTransition) {
    Animator& a = zombie();
    run(kFrame);
    EXPECT_FALSE(a.get_bool("Attacking"));
    a.set_bool("Attacking", true);
    EXPECT_TRUE(a.get_bool("Attacking"));
    EXPECT_EQ(a.current_state(), "Idle");  // transitions are checked in the animation phase
    run(kFrame);
    EXPECT_EQ(a.current_state(), "Attack");
    // Cleared while Attack plays. Left true, it would send Idle straight back to Attack, and the
    // last check, half a second later, would not find Idle.
    a.set_bool("Attacking", false);
    run(0.5);
    EXPECT_EQ(a.current_state(), "Idle");
    run(0.5);
    EXPECT_EQ(a.current_state(), "Idle");
}

TEST_F(AnimationTest, ExitTimeInsideALoopWaitsForTheNextCycle) {
    // Walk is played before the first frame, so play() has to work on a controller that no frame
    // has touched yet.
    Animator& a = zombie();
    a.play("Walk");
    // Six frames reach 0.75, so the exit point at 0.5 has passed while Stopping was still false.
    // Four more reach 1.25, where a bare "time >= 0.5" test would already have left Walk. The next
    // exit point is 1.5, two frames later.
    run(0.75);
    a.set_bool("Stopping", true);  // too late for this cycle's 0.5
    run(0.5);
    EXPECT_EQ(a.current_state(), "Walk");
    EXPECT_FLOAT_EQ(a.normalized_time(), 1.25f);  // controller states count their loops
    run(0.25);
    EXPECT_EQ(a.current_state(), "Idle");
}

TEST_F(AnimationTest, LayerWeightBlendsOverTheBaseAndDisablingFreezesThePose) {
    Animator& a = zombie();
    run(kFrame);
    EXPECT_FLOAT_EQ(spine_x(), 3.f);  // Aim (10) over Idle (0) at the authored 0.3
    // At weight 1 the upper layer replaces the base value entirely, giving 10; at 0 it adds
    // nothing and the base's 0 shows.
    a.set_layer_weight(1, 1);
    run(kFrame);
    EXPECT_FLOAT_EQ(spine_x(), 10.f);
    a.set_layer_weight(1, 0);
    run(kFrame);
    EXPECT_FLOAT_EQ(spine_x(), 0.f);

    a.set_enabled(false);
    // Changed while disabled so that any evaluation would show: a written pose would read 10
    // rather than the 5 set by hand.
    a.set_layer_weight(1, 1);
    spine_->transform().set_local_position({5, 0, 0});  // physics owns the bones now
    run(0.5);
    EXPECT_FLOAT_EQ(spine_x(), 5.f);
    // Three frames ran before the disable, 3 x 0.125 = 0.375; the four after it must not advance
    // the state.
    EXPECT_FLOAT_EQ(a.normalized_time(), 0.375f);
}

TEST_F(AnimationTest, MissingStateParameterAndControllerAreIgnoredAndLoggedOnce) {
    Animator& a = zombie();
    run(kFrame);
    // Each bad call is made twice, since only a repeat can show that the message is logged once.
    // The current state must survive both.
    a.play("Nope");
    a.play("Nope");
    a.set_bool("Missing", true);
    a.set_bool("Missing", true);
    EXPECT_EQ(a.current_state(), "Idle");
    EXPECT_EQ(log_.count("no state 'Nope'"), 1u);
    EXPECT_EQ(log_.count("no parameter 'Missing'"), 1u);

    // A controller that cannot be loaded leaves no current state. Both play() and the following
    // frame run into it, yet the log may hold one line.
    Animator* broken = world_->create_object("Broken").add_component<Animator>();
    broken->controller = "animations/none.controller.json";
    broken->play("Idle");
    run(kFrame);
    EXPECT_EQ(broken->current_state(), "");
    EXPECT_EQ(log_.count("controller not loaded"), 1u);
}

// ---- Clip player ----

TEST_F(AnimationTest, WrapModesAndNegativeSpeed) {
    // start is set before play(), and the remaining columns are what must hold after the given
    // seconds. The clip lasts 1 s, so seconds times speed is also the change in normalized time.
    struct Case {
        const char* name;
        WrapMode wrap;
        float speed;
        float start;  // normalized
        double seconds;
        bool playing;
        float normalized;
        float pitch;
    };
    // HoldEnd lets time run on outside 0 to 1 while the sampled pitch stays at the end key: 1.5
    // still reads 10. Once stops and resets time to 0, but the last pose written remains, hence
    // time 0 with pitch 10. Speed -1.5 for 0.25 s from 1 gives 1 - 0.375 = 0.625, pitch 6.25. Loop
    // brings 0.25 - 0.5 = -0.25 back to 0.75.
    const Case cases[] = {
        {"hold end runs past the end", WrapMode::HoldEnd, 1, 0, 1.5, true, 1.5f, 10},
        {"hold end runs below zero", WrapMode::HoldEnd, -1, 0.5f, 1.0, true, -0.5f, 0},
        {"once stops and rewinds", WrapMode::Once, 1, 0, 1.5, false, 0, 10},
        {"once runs backwards", WrapMode::Once, -1.5f, 1, 0.25, true, 0.625f, 6.25f},
        {"once backwards stops at zero", WrapMode::Once, -1, 0.5f, 0.75, false, 0, 0},
        {"loop wraps", WrapMode::Loop, 1, 0, 1.25, true, 0.25f, 2.5f},
        {"loop wraps backwards", WrapMode::Loop, -1, 0.25f, 0.5, true, 0.75f, 7.5f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Animation& anim = player({{"ramp", "animations/ramp.json", c.wrap, c.speed, 0}});
        // Set before play(), which must therefore start from the state's present time and not
        // rewind it.
        anim.state("ramp")->set_normalized_time(c.start);
        anim.play("ramp");
        run(c.seconds);
        EXPECT_EQ(anim.is_playing("ramp"), c.playing);
        EXPECT_FLOAT_EQ(anim.state("ramp")->normalized_time(), c.normalized);
        EXPECT_FLOAT_EQ(probe_->pitch, c.pitch);
        world_->destroy(&anim.object());
        run(kFrame);
    }
}

TEST_F(AnimationTest, CrossFadeStopsTheOthersOnItsLayerOnly) {
    // "a" and "b" share layer 0 and write the same field, while "dip" is on layer 1 and writes
    // other targets. Only the layer can decide which of them a fade or a play stops.
    Animation& anim = player({{"a", "animations/hold_two.json", WrapMode::Loop, 1, 0},
                              {"b", "animations/hold_four.json", WrapMode::Loop, 1, 0},
                              {"dip", "animations/pivot_dip.json", WrapMode::Loop, 1, 1}});
    // Gives the dip clip the Camera/Pivot child its curve paths name.
    world_->create_object("Pivot", &world_->create_object("Camera", &anim.object()));
    anim.play("a");
    anim.play("dip");
    run(kFrame);
    EXPECT_FLOAT_EQ(probe_->pitch, 2.f);

    anim.cross_fade("b", 0.5f);
    // Half of the 0.5 s fade: 2 and 4 at equal weight read 3, and both states still count as
    // playing.
    run(0.25);
    EXPECT_TRUE(anim.is_playing("a"));
    EXPECT_TRUE(anim.is_playing("b"));
    EXPECT_FLOAT_EQ(probe_->pitch, 3.f);  // halfway
    // Takes the total to 0.625 s, one frame past the end of the fade. By then "a" must be stopped
    // and "b" alone at full weight.
    run(0.375);
    EXPECT_FALSE(anim.is_playing("a"));
    EXPECT_FLOAT_EQ(anim.state("b")->weight(), 1.f);
    EXPECT_FLOAT_EQ(probe_->pitch, 4.f);
    EXPECT_TRUE(anim.is_playing("dip"));

    // A plain play() switches without a fade, so "b" is stopped at once, before a frame runs.
    // Layer 1 is again left alone.
    anim.play("a");
    EXPECT_FALSE(anim.is_playing("b"));
    EXPECT_TRUE(anim.is_playing("dip"));
}

TEST_F(AnimationTest, StateValuesSurviveDeactivation) {
    Animation& anim = player({{"ramp", "animations/ramp.json", WrapMode::HoldEnd, 1, 0}});
    anim.play("ramp");
    run(0.25);
    // Time and speed are changed by hand just before the object goes inactive. A reset on
    // reactivation would lose them, and the four inactive frames must not use them either.
    anim.state("ramp")->set_normalized_time(1);
    anim.state("ramp")->set_speed(-2);
    anim.object().set_active(false);
    run(0.5);
    anim.object().set_active(true);
    EXPECT_TRUE(anim.is_playing("ramp"));
    EXPECT_FLOAT_EQ(anim.state("ramp")->normalized_time(), 1.f);
    EXPECT_FLOAT_EQ(anim.state("ramp")->speed(), -2.f);
    // One active frame at speed -2 moves time by -0.25, from 1 to 0.75, which shows that the kept
    // speed is really used.
    run(kFrame);
    EXPECT_FLOAT_EQ(anim.state("ramp")->normalized_time(), 0.75f);
}

TEST_F(AnimationTest, FieldCurveWritesOnlyWhileItsStatePlays) {
    Animation& anim = player({{"ramp", "animations/ramp.json", WrapMode::Loop, 1, 0}});
    anim.play("ramp");
    run(0.25);
    EXPECT_FLOAT_EQ(probe_->pitch, 2.5f);
    anim.stop("ramp");
    EXPECT_FLOAT_EQ(anim.state("ramp")->time(), 0.f);  // stopping rewinds
    // A value the ramp cannot produce, so a single late write from the stopped state would be
    // noticed.
    probe_->pitch = 99;
    run(0.25);
    EXPECT_FLOAT_EQ(probe_->pitch, 99.f);
}

// An int field takes the curve's value rounded toward zero; values beyond int
// range stop at its ends instead of wrapping around.
TEST_F(AnimationTest, IntFieldCurvesStayInsideIntRange) {
    struct Case {
        const char* value;
        int expected;
    };
    // 7.9 checks the rounding; 3e9 and -3e9 lie beyond the 32-bit range and must end at its
    // limits.
    const Case cases[] = {{"7.9", 7}, {"3e9", std::numeric_limits<int>::max()}, {"-3e9", std::numeric_limits<int>::min()}};
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        // Every case has its own file name, so no case can be handed a clip loaded for an earlier
        // one.
        const std::string path = "animations/count" + std::to_string(n++) + ".json";
        // The number is spliced in as text, so the parser sees it exactly as the case spells it.
        content_.write(path, std::string(R"({"length": 1, "curves": [{"path": "", "component": "AnimTestProbe",
            "field": "count", "keys": [[0, )") + c.value + "]]}]}");
        Animation& anim = player({{"count", path, WrapMode::Loop, 1, 0}});
        anim.play("count");
        run(0.25);
        EXPECT_EQ(probe_->count, c.expected);
    }
}

TEST_F(AnimationTest, TransformCurveFollowsTheChildPath) {
    Animation& anim = player({{"dip", "animations/pivot_dip.json", WrapMode::Once, 1, 0}});
    SceneObject& pivot = world_->create_object("Pivot", &world_->create_object("Camera", &anim.object()));
    // Starting values differ from anything the clip writes. The curve sets y outright, so 2
    // becomes -0.5 and not 1.5, while x and z keep 1 and 3.
    pivot.transform().set_local_position({1, 2, 3});
    pivot.transform().set_local_euler({0, 90, 0});
    anim.play("dip");
    run(0.5);
    EXPECT_EQ(pivot.transform().local_position(), Vec3(1, -0.5f, 3));
    const Vec3 euler = pivot.transform().local_euler();  // the unanimated yaw is kept
    // Angles are compared by their difference because the same rotation may read back as -20 or
    // 340. The tolerance covers the trip through the stored rotation.
    EXPECT_NEAR(delta_angle(euler.x, -20.f), 0.f, 1e-3f);
    EXPECT_NEAR(delta_angle(euler.y, 90.f), 0.f, 1e-3f);
    EXPECT_NEAR(delta_angle(euler.z, 10.f), 0.f, 1e-3f);
}

TEST_F(AnimationTest, EventsFireOncePerCrossingInBothDirections) {
    struct Case {
        const char* name;
        WrapMode wrap;
        float speed;
        float start;
        double seconds;
        std::size_t count;
    };
    // The event is at 0.5. Looping for 2.75 s crosses 0.5, 1.5 and 2.5, so three; backward for
    // 2.25 s from 0 it crosses -0.5 and -1.5, so two. HoldEnd runs on to 3.0 without looping and
    // must not fire again. A start exactly on the event counts as a crossing.
    const Case cases[] = {
        {"forward", WrapMode::Once, 1, 0, 0.75, 1},
        {"forward, then stopped", WrapMode::Once, 1, 0, 2.0, 1},
        {"held past the end", WrapMode::HoldEnd, 1, 0, 3.0, 1},
        {"backward", WrapMode::HoldEnd, -1, 1, 0.75, 1},
        {"each loop", WrapMode::Loop, 1, 0, 2.75, 3},
        {"each loop backward", WrapMode::Loop, -1, 0, 2.25, 2},
        {"starting on the event", WrapMode::Once, 1, 0.5f, 0.25, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Animation& anim = player({{"ramp", "animations/ramp.json", c.wrap, c.speed, 0}});
        anim.state("ramp")->set_normalized_time(c.start);
        anim.play("ramp");
        run(c.seconds);
        EXPECT_EQ(probe_->events.size(), c.count);
        world_->destroy(&anim.object());
        run(kFrame);
    }
}

TEST_F(AnimationTest, TimeScaleZeroFreezesEvaluation) {
    Animation& anim = player({{"ramp", "animations/ramp.json", WrapMode::Loop, 1, 0}});
    anim.play("ramp");
    run(0.25);
    world_->set_time_scale(0);
    // Written during the freeze: if frames at scale 0 still sampled the curve, it would go back to
    // 2.5.
    probe_->pitch = 42;
    run(1.0);
    EXPECT_FLOAT_EQ(anim.state("ramp")->time(), 0.25f);
    EXPECT_FLOAT_EQ(probe_->pitch, 42.f);
    EXPECT_TRUE(probe_->events.empty());
    world_->set_time_scale(1);
    // Continues from 0.25 to exactly 0.5, where the ramp reads 5 and the event fires for the first
    // time.
    run(0.25);
    EXPECT_FLOAT_EQ(probe_->pitch, 5.f);
    EXPECT_EQ(probe_->events.size(), 1u);
}

TEST_F(AnimationTest, MissingClipNameIsANoOpLoggedOnce) {
    // One entry is good and one names a file that does not exist, so a failed entry must not take
    // its neighbour down.
    Animation& anim = player({{"ramp", "animations/ramp.json", WrapMode::Once, 1, 0},
                              {"melee", "animations/no_such_clip.json", WrapMode::Once, 1, 0}});
    EXPECT_TRUE(anim.has("ramp"));
    EXPECT_FALSE(anim.has("melee"));  // its file does not exist
    // play(), cross_fade() and stop() all meet the unknown name, and together they may log one
    // line. The first two report failure through their result.
    EXPECT_FALSE(anim.play("Neutral"));
    EXPECT_FALSE(anim.cross_fade("Neutral", 0.1f));
    anim.stop("Neutral");
    EXPECT_FALSE(anim.is_playing());
    EXPECT_EQ(log_.count("no animation state 'Neutral'"), 1u);
    EXPECT_EQ(log_.count("no_such_clip.json"), 1u);
}

// ---- Loading ----

TEST_F(AnimationTest, InvalidClipsNameTheFileTheEntryAndTheField) {
    struct Case {
        const char* doc;
        std::vector<std::string> expected;
    };
    // Each document breaks one rule, and the expected parts are the pieces of text that lead an
    // author to it: the entry's index, the field and often the value. Indices count from 0, so the
    // unordered keys 0.5 and 0.2 in the second curve are reported as curve 1, key 1.
    const Case cases[] = {
        {R"({"length": 0})", {"field 'length'"}},
        {R"({"length": 1, "curves": [{"path": "", "property": "position.w", "keys": [[0, 0]]}]})",
         {"curve 0", "field 'property'", "position.w"}},
        {R"({"length": 1, "curves": [{"path": "", "property": "scale.x", "keys": [[0, 1]]},
                                      {"path": "", "property": "euler.y", "keys": [[0.5, 0], [0.2, 1]]}]})",
         {"curve 1", "field 'keys'", "key 1"}},
        {R"({"length": 1, "curves": [{"path": "", "property": "euler.y", "keys": [[2, 0]]}]})",
         {"curve 0", "field 'keys'", "outside"}},
        {R"({"length": 1, "curves": [{"path": "", "component": "NoSuchComp", "field": "x", "keys": [[0, 0]]}]})",
         {"curve 0", "field 'component'", "NoSuchComp"}},
        {R"({"length": 1, "curves": [{"path": "", "component": "AnimTestProbe", "field": "yaw", "keys": [[0, 0]]}]})",
         {"curve 0", "field 'field'", "no field 'yaw'"}},
        {R"({"length": 1, "curves": [{"path": "", "property": "position.x", "tangent": "smooth", "keys": [[0, 0]]}]})",
         {"curve 0", "field 'tangent'"}},
        {R"({"length": 1, "events": [{"time": 1.5, "name": "x"}]})", {"event 0", "field 'time'"}},
        {R"({"length": 1, "curves": [)", {"not valid JSON"}},
        // Finite as a double, infinite as the float a clip keeps.
        {R"({"length": 1e308})", {"field 'length'"}},
        {R"({"length": 1, "curves": [{"path": "", "property": "position.x", "keys": [[0, -1e308]]}]})",
         {"curve 0", "field 'keys'", "key 0"}},
        {R"({"length": 1, "events": [{"time": 1e-300, "name": "x"}, {"time": 1e300, "name": "y"}]})",
         {"event 1", "field 'time'"}},
    };
    // A library of its own on the same folder, so the error text comes back directly without a
    // component or a world in between.
    ClipLibrary lib(content_.path());
    int n = 0;
    for (const Case& c : cases) {
        const std::string path = "animations/bad" + std::to_string(n++) + ".json";
        SCOPED_TRACE(path);
        content_.write(path, c.doc);
        std::string error;
        EXPECT_EQ(lib.clip(path, &error), nullptr);
        EXPECT_NE(error.find(path), std::string::npos) << error;
        // The parts are searched for separately, so wording and order may change as long as each
        // piece is still there.
        for (const std::string& part : c.expected) EXPECT_NE(error.find(part), std::string::npos) << error;
    }
    std::string error;
    // A path that climbs out with ".." is refused, and the message must speak of relative paths.
    EXPECT_EQ(lib.clip("../animations/ramp.json", &error), nullptr);
    EXPECT_NE(error.find("relative paths"), std::string::npos) << error;
}

TEST_F(AnimationTest, InvalidControllersNameTheLayerAndTheEntry) {
    struct Case {
        const char* doc;
        std::vector<std::string> expected;
    };
    // In order: a target state that does not exist, a missing clip file, which shows that loading
    // a controller also checks its clips, an undeclared parameter under the "*" source, and a
    // transition with neither exit_time nor conditions, which would have nothing to trigger it.
    const Case cases[] = {
        {R"({"layers": [{"states": [{"name": "A", "clip": "animations/idle.json"}],
                         "transitions": [{"from": "A", "to": "B", "exit_time": 1}]}]})",
         {"layer 0", "transition 0", "field 'to'", "'B'"}},
        {R"({"layers": [{"states": [{"name": "A", "clip": "animations/idle.json"}]},
                        {"states": [{"name": "B", "clip": "animations/missing.json"}]}]})",
         {"layer 1", "state 0", "field 'clip'", "missing.json"}},
        {R"({"layers": [{"states": [{"name": "A", "clip": "animations/idle.json"}],
                         "transitions": [{"from": "*", "to": "A", "conditions": [{"param": "Run"}]}]}]})",
         {"transition 0", "unknown parameter 'Run'"}},
        {R"({"layers": [{"states": [{"name": "A", "clip": "animations/idle.json"}],
                         "transitions": [{"from": "A", "to": "A"}]}]})",
         {"transition 0", "exit_time or conditions"}},
    };
    ClipLibrary lib(content_.path());
    int n = 0;
    for (const Case& c : cases) {
        const std::string path = "animations/bad" + std::to_string(n++) + ".controller.json";
        SCOPED_TRACE(path);
        content_.write(path, c.doc);
        std::string error;
        EXPECT_EQ(lib.controller(path, &error), nullptr);
        EXPECT_NE(error.find(path), std::string::npos) << error;
        for (const std::string& part : c.expected) EXPECT_NE(error.find(part), std::string::npos) << error;
    }
}

}  // namespace
}  // namespace mf
