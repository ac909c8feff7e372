// The player's console commands: argument checks, the kit script they drive,
// and their effect on the code-built player rig.
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "engine/console/console.hpp"
#include "engine/core/world.hpp"
#include "engine/input/desktop_mapping.hpp"
#include "engine/input/touch_controls.hpp"
#include "engine/input/touch_widgets.hpp"
#include "engine/physics/rigidbody.hpp"
#include "game/player/FPSPlayer.hpp"
#include "game/player/FPSRigidBodyWalker.hpp"
#include "game/module.hpp"
#include "game/player/register.hpp"
#include "game/player/SmoothMouseLook.hpp"
#include "player_rig.hpp"
#include "support/test_world.hpp"

namespace game {
namespace {

// The outcome of one command line. Both streams are kept apart, so a test can show that a refusal
// wrote its error and left the normal output empty.
struct Result {
    bool ok = false;
    std::string out, err;
};

// Each call gets fresh streams, so nothing from an earlier command leaks into the result. Only the
// newlines at the end of out are cut, which lets a test compare it with plain text such as "70".
// Newlines inside the text stay, and state() counts on that for its one-line check. err is left as
// printed because the tests only search it.
Result run(mf::Console& console, std::string_view line) {
    std::ostringstream out, err;
    Result r;
    r.ok = console.execute(line, out, err);
    r.out = out.str();
    r.err = err.str();
    while (!r.out.empty() && r.out.back() == '\n') r.out.pop_back();
    return r;
}

class PlayerCommandsTest : public ::testing::Test {
protected:
    // The body runs after the members are built, so the console already exists when the commands
    // are added to it. No player is created here; a test that needs one builds it piece by piece.
    PlayerCommandsTest() {
        module().register_all_types();
        register_player_commands(console);
    }

    // Comparing this count before and after a command shows how many frames it ran.
    std::uint64_t frame() const { return w.clock().frame_count; }

    // Must stay the first member: kit and console are both initialised from it, and members are
    // destroyed in reverse order, so the world outlives the console.
    mf::test::TestWorld w;
    mf::TouchControls& kit = w.require_subsystem<mf::TouchControls>();
    mf::Console console{w};
};

TEST_F(PlayerCommandsTest, BadArgumentsPrintTheUsageAndRunNoFrames) {
    struct Case {
        const char* line;
        const char* message;
    };
    // The rows cover several kinds of refusal: too few or too many words, text that is no number,
    // and numbers out of range. "hold 2" fails because its one word cannot be both name and
    // seconds. 1e40 is more than a float can hold, while 1e38 fits in one and is still refused.
    const Case cases[] = {
        {"damage", "usage: damage N"},
        {"damage ten", "usage: damage N"},
        {"damage -5", "usage: damage N"},
        {"damage nan", "usage: damage N"},
        {"damage inf", "usage: damage N"},
        {"damage 1 2", "usage: damage N"},
        {"heal", "usage: heal N"},
        {"heal 1e40", "usage: heal N"},
        {"player now", "usage: player"},
        {"hold Fire", "usage: hold NAME SECONDS"},
        {"hold 2", "usage: hold NAME SECONDS"},
        {"hold Fire 0", "usage: hold NAME SECONDS"},
        {"hold Fire -1", "usage: hold NAME SECONDS"},
        {"hold Fire 600.5", "usage: hold NAME SECONDS"},
        {"hold Fire nan", "usage: hold NAME SECONDS"},
        {"hold Fire 1s", "usage: hold NAME SECONDS"},
        {"axis \"Joystick Move X\" 1", "usage: axis NAME VALUE SECONDS"},
        {"axis \"Joystick Move X\" inf 1", "usage: axis NAME VALUE SECONDS"},
        {"axis \"Joystick Move X\" 0.5 0", "usage: axis NAME VALUE SECONDS"},
        {"axis \"Joystick Move X\" half 1", "usage: axis NAME VALUE SECONDS"},
        {"tap", "usage: tap NAME"},
        {"look 1", "usage: look DX DY"},
        {"look 1 2 3", "usage: look DX DY"},
        {"look left up", "usage: look DX DY"},
        {"look nan 0", "usage: look DX DY"},
        {"look 1e38 1000", "usage: look DX DY"},  // the yaw would overflow to inf
        {"look 0 -3.4e38", "usage: look DX DY"},
        {"axis \"Joystick Look X\" 1e38 0.1", "usage: axis NAME VALUE SECONDS"},
        {"teleport 1 2", "usage: teleport X Y Z"},
        {"teleport 1 2 x", "usage: teleport X Y Z"},
        {"teleport 1 inf 2", "usage: teleport X Y Z"},
        {"teleport 1e30 0 0", "usage: teleport X Y Z"},  // float steps there are metres wide
        {"teleport 0 -3.4e38 0", "usage: teleport X Y Z"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        const auto before = frame();
        const Result r = run(console, c.line);
        EXPECT_FALSE(r.ok);
        EXPECT_NE(r.err.find(std::string("error: ") + c.message), std::string::npos) << r.err;
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(frame(), before);
    }
}

// The player is put together in stages, and the error has to name the piece lacking at each stage:
// first the object, then the vitals, then the walker.
TEST_F(PlayerCommandsTest, MissingPlayerPiecesAreReportedByName) {
    for (const char* line : {"player", "damage 10", "heal 5", "teleport 0 1 0"}) {
        SCOPED_TRACE(line);
        const Result r = run(console, line);
        EXPECT_FALSE(r.ok);
        EXPECT_NE(r.err.find("\"FPS Player\""), std::string::npos) << r.err;
    }
    mf::SceneObject& bare = w.create_object("FPS Player");
    // The object exists now, so the complaint moves from the quoted object name to the component
    // it lacks.
    const Result no_vitals = run(console, "damage 10");
    EXPECT_FALSE(no_vitals.ok);
    EXPECT_NE(no_vitals.err.find("no FPSPlayer"), std::string::npos) << no_vitals.err;

    bare.add_component<FPSPlayer>()->set_enabled(false);
    // "player" reports on the walker as well as the vitals, so with FPSPlayer added it still
    // fails, now over the walker.
    const Result no_walker = run(console, "player");
    EXPECT_FALSE(no_walker.ok);
    EXPECT_NE(no_walker.err.find("no FPSRigidBodyWalker"), std::string::npos) << no_walker.err;
}

// The frame count is the seconds divided by the console's step: 0.5 s at 1/60 gives 30, and at
// 0.02 gives 25. 0.001 s would be 0.06 of a frame and still runs one. The last row also shows that
// an axis name with blanks needs no quotes, since the final two words are the value and the
// seconds.
TEST_F(PlayerCommandsTest, HoldAndAxisRunTheirSecondsOfFramesAtTheConsoleStep) {
    struct Case {
        double frame_dt;
        const char* line;
        std::uint64_t frames;
    };
    const Case cases[] = {
        {1.0 / 60, "hold Fire 0.5", 30},
        {0.02, "hold Fire 0.5", 25},
        {1.0 / 60, "hold Fire 0.001", 1},  // never less than one frame
        {1.0 / 60, "axis \"Joystick Move X\" 0.5 0.25", 15},
        {1.0 / 30, "axis Joystick Move Y -1 1", 30},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        // The step stays set on the shared console, so each row sets its own before the command
        // runs.
        console.set_frame_dt(c.frame_dt);
        const auto before = frame();
        ASSERT_TRUE(run(console, c.line).ok);
        EXPECT_EQ(frame() - before, c.frames);
        console.step_frame();
        EXPECT_EQ(frame() - before, c.frames + 1);
    }
}

TEST_F(PlayerCommandsTest, ScriptedControlsReadAsHeldUntilTheirLastFrame) {
    ASSERT_TRUE(run(console, "hold Fire 0.1").ok);
    // The command returns with its last frame still current, so the control reads as held here.
    // The release only shows after one more step.
    EXPECT_TRUE(kit.held("Fire"));
    console.step_frame();
    EXPECT_TRUE(kit.went_up("Fire"));

    ASSERT_TRUE(run(console, "axis \"Joystick Move X\" 0.5 0.1").ok);
    EXPECT_FLOAT_EQ(kit.axis_raw("Joystick Move X"), 0.5f);
    console.step_frame();
    EXPECT_EQ(kit.axis_raw("Joystick Move X"), 0.f);

    ASSERT_TRUE(run(console, "tap Select Next Weapon").ok);  // blanks without quotes
    EXPECT_TRUE(kit.went_down("Select Next Weapon"));

    // A second tap straight after the first is a second press, not a longer hold.
    int presses = kit.went_down("Select Next Weapon") ? 1 : 0;
    // The first press was counted above, before this call moves the input on. Were the two taps
    // merged into one hold, went_down would be false here and the count would stop at 1.
    ASSERT_TRUE(run(console, "tap Select Next Weapon").ok);
    if (kit.went_down("Select Next Weapon")) ++presses;
    EXPECT_EQ(presses, 2);

    // A look lasts a single frame: both amounts can be read right after the command, and the next
    // step brings the axis back to 0.
    ASSERT_TRUE(run(console, "look 3 -2.5").ok);
    EXPECT_FLOAT_EQ(kit.axis_raw("Mouse X"), 3.f);
    EXPECT_FLOAT_EQ(kit.axis_raw("Mouse Y"), -2.5f);
    console.step_frame();
    EXPECT_EQ(kit.axis_raw("Mouse X"), 0.f);
}

// A misspelt control would press nothing while the script went on as if it had.
TEST_F(PlayerCommandsTest, ControlNamesNoSourceHasAreRefused) {
    // Names are case-sensitive, and buttons and axes are separate sets: an axis cannot be tapped,
    // and a button cannot be driven as an axis.
    for (const char* line : {"tap Fier", "tap fire", "hold Jmup 0.5", "tap Joystick Move X",
                             "axis Joystick Move Z 1 0.5", "axis Fire 1 0.5"}) {
        SCOPED_TRACE(line);
        const auto before = frame();
        const Result r = run(console, line);
        EXPECT_FALSE(r.ok);
        EXPECT_NE(r.err.find("error: unknown "), std::string::npos) << r.err;
        EXPECT_EQ(frame(), before);
    }
    // Every name a device or an on-screen control provides is taken.
    std::vector<std::string> lines;
    // The lines are built from the binding tables themselves, so a binding added later is tested
    // without touching this test.
    for (const mf::KeyBinding& b : mf::desktop_key_bindings()) lines.push_back("tap " + std::string(b.control));
    for (const mf::PadBinding& b : mf::desktop_pad_bindings()) lines.push_back("tap " + std::string(b.control));
    for (std::string_view b : mf::desktop_mouse_buttons()) lines.push_back("hold " + std::string(b) + " 0.01");
    for (std::string_view a : mf::desktop_axes()) lines.push_back("axis " + std::string(a) + " 0.5 0.01");
    mf::SceneObject& pad = w.create_object("Pad");
    pad.add_component<mf::TouchButton>()->control = "Bullet Time Pad";
    pad.add_component<mf::TouchStick>()->axis_x = "Aim Stick X";
    pad.set_active(false);  // the layout may be hidden (keyboard play)
    lines.push_back("tap Bullet Time Pad");
    lines.push_back("axis Aim Stick X 1 0.01");
    // The lines run only now, after the pad's controls exist. EXPECT carries on after a failure,
    // so one run lists each refused name.
    for (const std::string& line : lines) EXPECT_TRUE(run(console, line).ok) << line;
}

// ---- On the whole player ------------------------------------------------------

class PlayerCommandsRigTest : public ::testing::Test {
protected:
    PlayerCommandsRigTest() {
        module().register_all_types();
        register_player_commands(console);
    }

    // Uses EXPECT because ASSERT cannot be used in a function that returns a value. With
    // exceptions turned off, parse gives back a discarded value for bad text, which a caller can
    // catch with is_object().
    nlohmann::json state() {
        const Result r = run(console, "player");
        EXPECT_TRUE(r.ok) << r.err;
        EXPECT_EQ(r.out.find('\n'), std::string::npos);  // one line
        return nlohmann::json::parse(r.out, nullptr, false);
    }

    // Declared before the console, which is built on the rig's world.
    test::PlayerRig rig{"fixture_flat"};
    mf::Console console{rig.world()};
};

TEST_F(PlayerCommandsRigTest, PlayerPrintsTheWalkerVitalsAndView) {
    const nlohmann::json j = state();
    ASSERT_TRUE(j.is_object());
    for (const char* key : {"position", "velocity", "grounded", "crouched", "prone", "sprinting", "jumping",
                            "climbing", "swimming", "capsule_height", "midPos", "hitPoints", "maximumHitPoints",
                            "zoomed", "camera", "yaw", "pitch", "dead"})
        EXPECT_TRUE(j.contains(key)) << key;
    const mf::Vec3 pos = rig.position();
    // Stops the test before the three elements are indexed if the array has another size.
    ASSERT_EQ(j["position"].size(), 3u);
    EXPECT_NEAR(j["position"][0].get<float>(), pos.x, 1e-4f);
    EXPECT_NEAR(j["position"][1].get<float>(), pos.y, 1e-4f);
    EXPECT_NEAR(j["position"][2].get<float>(), pos.z, 1e-4f);
    EXPECT_EQ(j["grounded"], true);
    EXPECT_EQ(j["crouched"], false);
    EXPECT_EQ(j["camera"], "first");
    EXPECT_EQ(j["hitPoints"], 100);
    EXPECT_EQ(j["dead"], false);
}

TEST(PlayerCommandsSprintTest, SprintingIsTheRealRunNotTheWish) {
    // Crouched under a roof the stick pushed to its rim wishes for a sprint
    // the body has no room to stand up for: it moves at crouch speed.
    test::PlayerRig rig{"fixture_ceiling"};
    mf::Console console{rig.world()};
    register_player_commands(console);
    // Runs the command afresh on each call. The auto return type copies the value out of the
    // temporary JSON document, so nothing dangles.
    const auto sprinting = [&] { return nlohmann::json::parse(run(console, "player").out)["sprinting"]; };
    // The baseline: standing in the open, a full stick does give a real sprint, so the false at
    // the end comes from the crouch under the roof.
    ASSERT_TRUE(run(console, "axis Joystick Move Y 1 1").ok);
    EXPECT_EQ(sprinting(), true);
    ASSERT_TRUE(run(console, "tap Crouch").ok);
    console.step_frames(60);
    const mf::Vec3 roof = rig.point("Ceiling");
    // Done only after the crouch has had its 60 frames, as there is no room to stand here. The
    // spot is 1 m short of the ceiling's point along z, at a height of 0.7.
    ASSERT_TRUE(run(console, "teleport " + std::to_string(roof.x) + " 0.7 " + std::to_string(roof.z - 1)).ok);
    ASSERT_TRUE(run(console, "axis Joystick Move Y 1 1").ok);
    // Both conditions are asserted first; without them a false "sprinting" could simply mean that
    // no sprint was asked for.
    ASSERT_TRUE(rig.walker().crouched);
    ASSERT_TRUE(rig.walker().sprintActive) << "the wish is there";
    EXPECT_EQ(sprinting(), false);
}

// The hit points run from 100 to 70, then to 82.5. The printed text is compared exactly, so a
// whole number must come without decimals. Damage beyond what is left is accepted and leaves the
// player dead.
TEST_F(PlayerCommandsRigTest, DamageAndHealPrintTheNewHitPoints) {
    FPSPlayer& vitals = rig.vitals();
    Result r = run(console, "damage 30");
    ASSERT_TRUE(r.ok) << r.err;
    EXPECT_FLOAT_EQ(vitals.hitPoints, 70.f);
    EXPECT_EQ(r.out, "70");
    r = run(console, "heal 12.5");
    ASSERT_TRUE(r.ok) << r.err;
    EXPECT_FLOAT_EQ(vitals.hitPoints, 82.5f);
    EXPECT_EQ(r.out, "82.5");

    ASSERT_TRUE(run(console, "damage 200").ok);
    EXPECT_EQ(state()["dead"], true);
}

TEST_F(PlayerCommandsRigTest, TeleportStopsTheBodyAndTellsTheViewNotToSmooth) {
    ASSERT_TRUE(run(console, "hold Forward 0.5").ok);
    // The body has to be moving beforehand, or the zero velocity after the teleport would prove
    // nothing.
    ASSERT_GT(glm::length(rig.body().velocity()), 0.5f);
    ASSERT_TRUE(run(console, "teleport 2 3.5 -4").ok);
    const mf::Vec3 pos = rig.position();
    EXPECT_FLOAT_EQ(pos.x, 2.f);
    EXPECT_FLOAT_EQ(pos.y, 3.5f);
    EXPECT_FLOAT_EQ(pos.z, -4.f);
    EXPECT_EQ(rig.body().velocity(), mf::Vec3(0.f));
    // The view's stamp must equal the world's current time, so this is read before another frame
    // moves the clock.
    EXPECT_FLOAT_EQ(rig.look().playerMovedTime, static_cast<float>(rig.world().clock().now));
}

// Forward is +z at the rig's starting yaw, so walking shows as a growing z.
TEST_F(PlayerCommandsRigTest, HoldForwardWalksAndLookTurns) {
    const float z0 = rig.position().z;
    ASSERT_TRUE(run(console, "hold Forward 1").ok);
    EXPECT_GT(rig.position().z, z0 + 1.f);

    const float yaw0 = rig.look().rotationX;
    ASSERT_TRUE(run(console, "look 5 0").ok);
    // The turn is read after ten more frames, and only its direction and a minimum of 1 are
    // checked, not an exact angle.
    console.step_frames(10);
    EXPECT_GT(state()["yaw"].get<float>(), yaw0 + 1.f);
}

}  // namespace
}  // namespace game
