// InputControl driven through the kit's scripted input on a headless world.
#include <cmath>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/world.hpp"
#include "engine/input/touch_controls.hpp"
#include "game/player/FPSPlayer.hpp"
#include "game/player/InputControl.hpp"
#include "game/player/register.hpp"
#include "game/profile/PlayerPref.hpp"
#include "game/module.hpp"
#include "support/test_world.hpp"

namespace game {
namespace {

// At 3/s a smoothed axis moves 0.05 in one such frame, so going from 0 to 1 takes 20 frames and
// kSettle leaves 5 to spare.
constexpr double kFrame = 1.0 / 60;
// Smoothed axes move at 3/s: this many frames reach any value in [-1, 1].
constexpr int kSettle = 25;

// A fresh world for each test with one player object that carries both components. Tests script
// the kit, step the world and read the public flags of InputControl; the kit's scripted values
// take effect only in the frames stepped afterwards.
class InputControlTest : public ::testing::Test {
protected:
    InputControlTest() {
        // PlayerPref is static and shared between tests, so it is reset here and again in the
        // destructor. A grenade count or range left behind would change the outcome of other
        // tests.
        PlayerPref::reset_for_tests();
        module().register_all_types();
        // The vitals component only has to be there; its own behaviour stays out of these tests.
        player.add_component<FPSPlayer>()->set_enabled(false);
        input = player.add_component<InputControl>();
    }
    ~InputControlTest() override { PlayerPref::reset_for_tests(); }

    // A test may pass a longer frame through dt, which moves a smoothed axis further in one step.
    void step(int frames = 1, double dt = kFrame) {
        for (int i = 0; i < frames; ++i) w.step_frame(dt);
    }
    // Holds the buttons and drives the axes for `frames` frames, and steps them.
    void drive(const std::vector<std::string>& buttons, const std::vector<std::pair<std::string, float>>& axes,
               int frames) {
        // The script lasts exactly as many frames as are stepped, so it is used up when drive
        // returns, and the next frame reads the controls as released unless they are scripted
        // again.
        for (const std::string& b : buttons) kit.script_hold(b, frames);
        for (const auto& [name, v] : axes) kit.script_axis(name, v, frames);
        step(frames);
    }

    // The order of these members matters: the kit and the player are taken from the world, so it
    // has to be declared, and thereby built, before them.
    mf::test::TestWorld w;
    mf::TouchControls& kit = w.require_subsystem<mf::TouchControls>();
    mf::SceneObject& player = w.create_object("FPS Player");
    InputControl* input = nullptr;
};

TEST_F(InputControlTest, MovementButtonsAndStickCombineIntoMoveAxes) {
    // button_x and button_y are what the buttons alone give, and move_x and move_y are the sum
    // with the rescaled stick, limited to the range from -1 to 1.
    struct Case {
        const char* what;
        std::vector<std::string> buttons;
        float stick_x, stick_y;
        float button_x, button_y;  // moveXButton, moveYButton
        float move_x, move_y;
        bool sprint;
    };
    // The stick is measured from the edge of the dead zone and multiplied by 5, so 0.2 gives about
    // 0.29. A stick at 0.3 gives about 0.88, which together with a button's 1 is cut back to 1.
    const float rescaled_02 = (0.2f - 0.15f) / 0.85f * 5.f;
    const std::vector<Case> cases = {
        {"nothing", {}, 0, 0, 0, 0, 0, 0, false},
        {"left only", {"Left"}, 0, 0, -1, 0, -1, 0, false},
        {"forward only", {"Forward"}, 0, 0, 0, 1, 0, 1, false},
        {"left and right cancel", {"Left", "Right"}, 0, 0, 0, 0, 0, 0, false},
        {"left and right cancel, the stick still moves", {"Left", "Right"}, 0.2f, 0, 0, 0, rescaled_02, 0, false},
        {"forward and back cancel", {"Forward", "Back"}, 0, 0, 0, 0, 0, 0, false},
        {"just below the dead zone", {}, 0.149f, 0, 0, 0, 0, 0, false},
        {"exactly at the dead zone", {}, 0, -0.15f, 0, 0, 0, 0, false},
        {"stick and button together stop at 1", {"Right"}, 0.3f, 0, 1, 0, 1, 0, false},
        {"stick and button backwards stop at -1", {"Back"}, 0, -0.5f, 0, -1, 0, -1, false},
        {"buttons alone never sprint", {"Forward", "Right"}, 0, 0, 1, 1, 1, 1, false},
        {"stick short of the sprint band", {}, 0, 0.96f, 0, 0, 0, 1, false},
        {"stick in the sprint band", {}, 0, 0.97f, 0, 0, 0, 1, true},
        {"stick fully forward with the button", {"Forward"}, 0, 1, 0, 1, 0, 1, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        drive(c.buttons, {{"Joystick Move X", c.stick_x}, {"Joystick Move Y", c.stick_y}}, kSettle);
        EXPECT_FLOAT_EQ(input->moveXButton, c.button_x);
        EXPECT_FLOAT_EQ(input->moveYButton, c.button_y);
        EXPECT_NEAR(input->moveX, c.move_x, 1e-5f);
        EXPECT_NEAR(input->moveY, c.move_y, 1e-5f);
        EXPECT_EQ(input->sprintHold, c.sprint);
        kit.clear_script();
        step(kSettle);  // the sticks return to rest
    }
}

// The desktop's Shift turns the movement keys into a full-length stick.
TEST_F(InputControlTest, KeyboardSprintsOnlyWithShift) {
    // Unlike the scripted holds, a fed key stays down until its key_up event arrives, so W is
    // still held when Shift and D join it.
    const auto key = [](mf::KeyCode k, bool down) {
        mf::InputEvent e;
        e.kind = down ? mf::InputEvent::Kind::key_down : mf::InputEvent::Kind::key_up;
        e.key = k;
        return e;
    };
    kit.feed(key(mf::KeyCode::w, true));
    step(kSettle);
    // The keys alone already move at full speed; what Shift adds is the sprint, so moveY is 1 both
    // before and after.
    EXPECT_FLOAT_EQ(input->moveY, 1.f);
    EXPECT_FALSE(input->sprintHold);
    kit.feed(key(mf::KeyCode::left_shift, true));
    kit.feed(key(mf::KeyCode::d, true));
    step(kSettle);
    EXPECT_TRUE(input->sprintHold);  // diagonal too
    EXPECT_FLOAT_EQ(input->moveX, 1.f);
    EXPECT_FLOAT_EQ(input->moveY, 1.f);
}

TEST_F(InputControlTest, LookIsRawMouseDeltaPlusTheSquaredLookStick) {
    // The dead zone applies to the stick's length, not to each axis.
    drive({}, {{"Joystick Look X", 0.1f}, {"Joystick Look Y", -0.1f}}, kSettle);
    // The stick's length here is about 0.141, just under the dead zone of 0.15, so both axes read
    // exactly zero.
    EXPECT_EQ(input->lookInput, mf::Vec2(0.f));
    EXPECT_EQ(input->lookX, 0.f);
    EXPECT_EQ(input->lookY, 0.f);

    // Full stick: 1 × |1| × smoothed frame time × 60 = 1 per frame at a steady frame rate.
    drive({}, {{"Joystick Look X", 1.f}}, kSettle);
    // drive has used up its script, so the stick is held for one more frame together with the
    // mouse. The mouse axes are not smoothed and arrive in full within that frame.
    kit.script_axis("Joystick Look X", 1.f, 1);
    kit.script_axis("Mouse X", 2.5f, 1);
    kit.script_axis("Mouse Y", -0.5f, 1);
    step();
    EXPECT_NEAR(input->lookX, 2.5f + 1.f, 1e-4f);
    EXPECT_NEAR(input->lookY, -0.5f, 1e-6f);
    // The input is multiplied by its own size, which keeps the sign: -0.5 × 0.5 = -0.25.
    EXPECT_NEAR(input->AccelerateInput(-0.5f), -0.25f, 1e-4f);
}

TEST_F(InputControlTest, TriggersFireAndZoomAboveATenth) {
    struct Case {
        float right, left;
        bool fire, zoom;
    };
    // Exactly 0.1 does not count as pulled, while 0.11 does.
    for (const Case& c : {Case{0.1f, 0.1f, false, false}, Case{0.11f, 0.f, true, false}, Case{0.f, 0.5f, false, true}}) {
        SCOPED_TRACE(c.right);
        // One frame is enough because the triggers are read without smoothing; a smoothed axis
        // would have reached only 0.05 by now.
        drive({}, {{"Xbox R Trigger", c.right}, {"Xbox L Trigger", c.left}}, 1);
        EXPECT_EQ(input->fireHold, c.fire);
        EXPECT_EQ(input->zoomHold, c.zoom);
    }
    drive({"Fire", "Zoom"}, {}, 1);
    EXPECT_TRUE(input->fireHold);
    EXPECT_TRUE(input->zoomHold);
}

TEST_F(InputControlTest, EachButtonWritesItsOwnFlagsForOneTap) {
    // The table pairs a control's name with the InputControl flag it writes. Several entries may
    // share one control, so the checks below compare names and not positions.
    const auto buttons = InputControl::buttons();
    step();
    for (const InputControl::Button& b : buttons) {
        SCOPED_TRACE(b.control);
        kit.script_tap(b.control);
        step();
        // Every flag of the tapped control is set (a hold reads as held on the
        // press frame) and no flag of another control is.
        for (const InputControl::Button& other : buttons)
            EXPECT_EQ(input->*other.field, std::string_view(other.control) == b.control) << other.control;
        // One frame after the tap the flags must all be clear again, which also gives the next
        // control in the loop a clean start.
        step();
        for (const InputControl::Button& other : buttons) EXPECT_FALSE(input->*other.field) << other.control;
    }
}

TEST_F(InputControlTest, HeldButtonsPressOnlyOnTheirFirstFrame) {
    drive({"Jump", "Toggle Camera", "Fire"}, {}, 1);
    EXPECT_TRUE(input->jumpPress && input->toggleCameraDown && input->firePress);
    // No frame runs between the two calls, so the buttons read as one unbroken hold: the hold
    // flags stay set while the press flags drop.
    drive({"Jump", "Toggle Camera", "Fire"}, {}, 1);
    EXPECT_TRUE(input->jumpHold && input->toggleCameraHold && input->fireHold);
    EXPECT_FALSE(input->jumpPress || input->toggleCameraDown || input->firePress);
}

TEST_F(InputControlTest, DpadDirectionsPressOnceAndRelease) {
    drive({}, {{"Xbox Dpad X", 1.f}}, 1);
    EXPECT_TRUE(input->xboxDpadRightHold);
    EXPECT_TRUE(input->xboxDpadRightPress);
    drive({}, {{"Xbox Dpad X", 1.f}}, 3);
    EXPECT_TRUE(input->xboxDpadRightHold);
    EXPECT_FALSE(input->xboxDpadRightPress);
    // The axis is smoothed and needs these frames to fall back to 0; only then are the hold and
    // its state flag cleared.
    step(kSettle);
    EXPECT_FALSE(input->xboxDpadRightHold || input->xbdpRstate);

    drive({}, {{"Xbox Dpad Y", -1.f}}, 1);
    EXPECT_TRUE(input->xboxDpadDownHold && input->xboxDpadDownPress);
    EXPECT_FALSE(input->xboxDpadUpHold || input->xboxDpadUpPress);
}

// The smoothed axis can cross from left to right between two frames without
// reading exactly 0; the left press must not stay set ("previous weapon" every frame).
TEST_F(InputControlTest, DpadCrossingSidesWithoutZeroClearsTheOtherPress) {
    // Pointers to members let one loop check both axes; the first press belongs to the negative
    // side and the second to the positive side.
    struct Case {
        const char* axis;
        bool InputControl::*first_press;
        bool InputControl::*second_press;
    };
    const Case cases[] = {
        {"Xbox Dpad X", &InputControl::xboxDpadLeftPress, &InputControl::xboxDpadRightPress},
        {"Xbox Dpad Y", &InputControl::xboxDpadDownPress, &InputControl::xboxDpadUpPress},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.axis);
        kit.script_axis(c.axis, -1.f, 1);
        step(1, kFrame);  // smoothed to -0.05
        ASSERT_LT(kit.axis(c.axis), 0.f);
        EXPECT_TRUE(input->*c.first_press);
        kit.script_axis(c.axis, 1.f, 1);
        // The axis moves 3 × 0.05 = 0.15 in this frame, from -0.05 to +0.1, so no frame ever reads
        // it at zero.
        step(1, 0.05);  // a longer frame: straight to +0.1
        ASSERT_GT(kit.axis(c.axis), 0.f);
        EXPECT_TRUE(input->*c.second_press);
        EXPECT_FALSE(input->*c.first_press);
        step(kSettle);
    }
}

TEST_F(InputControlTest, GrenadeRequestNeedsAGrenadeAndLastsATenthOfASecond) {
    // The reset preferences hold no grenade, so even half a second of holding the button gives no
    // request.
    drive({"Throw Grenade"}, {}, 30);
    EXPECT_FALSE(input->grenadeHold);

    PlayerPref::TotalGrenade = 1;
    // Two frames with the button up end the earlier hold, so the loop below begins with a new
    // press.
    step(2);
    int frames_on = 0;
    for (int i = 0; i < 60; ++i) {  // held for a whole second
        kit.script_hold("Throw Grenade", 1);
        step();
        if (i == 0) {
            EXPECT_TRUE(input->grenadeHold);
        }
        frames_on += input->grenadeHold ? 1 : 0;
    }
    EXPECT_FALSE(input->grenadeHold);
    // A tenth of a second is 6 frames at 60 per second; one frame either way allows for rounding
    // of the summed time.
    EXPECT_GE(frames_on, 5);
    EXPECT_LE(frames_on, 7);
}

TEST_F(InputControlTest, PickupPulsesThenLocksOutForASecond) {
    step();
    // Called by name with the widget exposure, the way an on-screen button reaches it, which also
    // proves that the method is exposed.
    ASSERT_TRUE(w.invoke(*input, "pickup", {}, mf::expose_widget));
    EXPECT_TRUE(input->useHold && input->usePress);
    step(6);  // 0.1 s: the pulse is over
    EXPECT_FALSE(input->useHold || input->usePress || input->wait);
    EXPECT_TRUE(input->usePressUp);

    // 36 frames, or 0.6 s, have now passed since the first call, so the second one falls inside
    // the lockout.
    step(30);
    input->pickup();  // within 1.07 s of the first: ignored
    EXPECT_FALSE(input->useHold || input->usePress);
    // 72 frames make 1.2 s since the first call. wait turning true again is the sign that a new
    // pickup is accepted.
    step(36);  // past 1.07 s
    EXPECT_TRUE(input->wait);
    input->pickup();
    EXPECT_TRUE(input->useHold && input->usePress);
}

TEST_F(InputControlTest, RestartingReleasesFireEvenWhileHeld) {
    FPSPlayer& vitals = *player.get<FPSPlayer>();
    drive({"Fire", "Crouch"}, {}, 1);
    ASSERT_TRUE(input->fireHold && input->crouchHold);
    vitals.restarting = true;
    drive({"Fire"}, {}, 2);
    EXPECT_FALSE(input->fireHold);
    EXPECT_TRUE(input->crouchHold);  // the rest keeps its last value
    vitals.restarting = false;
    // With polling back on, the held fire button registers again, and crouch, which nobody holds
    // now, finally drops.
    drive({"Fire"}, {}, 1);
    EXPECT_TRUE(input->fireHold);
    EXPECT_FALSE(input->crouchHold);
}

TEST_F(InputControlTest, WithoutThePlayerOnlyFireIsReleased) {
    mf::SceneObject& bare = w.create_object("Bare");
    InputControl& lone = *bare.add_component<InputControl>();
    step();
    // Set by hand so the test can tell a flag that is left alone from one that is polled: polling
    // would clear it, since no jump is scripted.
    lone.jumpHold = true;
    lone.range = 320;
    drive({"Fire", "Forward"}, {}, 1);
    EXPECT_FALSE(lone.fireHold);
    EXPECT_TRUE(lone.jumpHold);       // keeps its last value
    EXPECT_FALSE(lone.forwardHold);   // not polled
    // The range is copied to PlayerPref even though the buttons are not read.
    EXPECT_EQ(PlayerPref::Range_AutoFire, 320);
}

// An authored dead zone of 1 or more would divide the stick by zero.
TEST_F(InputControlTest, DeadzoneIsClampedBeforeTheFirstFrame) {
    struct Case {
        float authored, used;
    };
    // The stick is rescaled by 1 minus the dead zone, so the upper limit of 0.95 keeps that
    // divisor at 0.05 or more, and negative values become 0.
    for (const Case& c : {Case{1.f, 0.95f}, Case{3.f, 0.95f}, Case{-0.2f, 0.f}, Case{0.3f, 0.3f}}) {
        SCOPED_TRACE(c.authored);
        // Each case needs a new object, because the clamp happens once, before the component's
        // first frame, and deadzone has to be set by then.
        mf::SceneObject& o = w.create_object("Player " + std::to_string(c.authored));
        o.add_component<FPSPlayer>()->set_enabled(false);
        InputControl& ic = *o.add_component<InputControl>();
        ic.deadzone = c.authored;
        drive({}, {{"Joystick Move X", 1.f}}, kSettle);
        EXPECT_FLOAT_EQ(ic.deadzone, c.used);
        EXPECT_TRUE(std::isfinite(ic.moveX));
        EXPECT_TRUE(std::isfinite(ic.moveInput.x));
        // A full stick gives (1 - d) / (1 - d) × 5 = 5 for any of these dead zones, which is then
        // limited to 1.
        EXPECT_FLOAT_EQ(ic.moveX, 1.f);
        kit.clear_script();
        step(kSettle);
    }
}

}  // namespace
}  // namespace game
