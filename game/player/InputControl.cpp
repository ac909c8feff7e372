/*
 * Turns the touch kit's named buttons and axes into action flags and axis values once a frame,
 * through a fixed chain of polls run by on_frame. A table maps control names to flags for the
 * plain buttons, while the fire and zoom holds, the d-pad, grenades and use have code of their
 * own. Grenade and use requests outlive the frame that raised them: delayed calls end them, found
 * by the names registered in reflect. The chain is skipped while the player is missing or
 * restarting.
 */
#include "game/player/InputControl.hpp"

#include <algorithm>
#include <cmath>

#include "engine/core/object.hpp"
#include "engine/core/world.hpp"
#include "engine/input/touch_controls.hpp"
#include "engine/render/camera.hpp"
#include "game/mission/GP_manager.hpp"
#include "game/player/FPSPlayer.hpp"
#include "game/profile/PlayerPref.hpp"

namespace game {

namespace {

// Used only when the dead zone is NaN at start. It repeats the field's default in the header, so
// change both together.
constexpr float kDefaultDeadzone = 0.15f;
// The move stick's gain: full walking speed at a fifth of its travel.
constexpr float kMoveGain = 5.f;
// Sprint in the outer 4 % of the rescaled travel.
constexpr float kSprintLength = 4.8f;
// Shared by both triggers; the test is strict, so a reading of exactly 0.1 is not yet a pull.
constexpr float kTriggerThreshold = 0.1f;
// Long enough for several frames to see the request: about four at 60 frames a second.
constexpr double kPickupPulse = 0.07002;
// Counted from the end of the pulse, not from the tap, so the use button works again about 1.07 s
// after it was pressed.
constexpr double kPickupLockout = 1.0;
constexpr double kGrenadePulse = 0.1;

// Below the dead zone the stick reads nothing; above it the remaining travel
// is stretched back to 0..1 so there is no jump at the edge.
mf::Vec2 rescale_deadzone(mf::Vec2 stick, float deadzone) {
    // Clamped again here because the public field can change after on_first_frame. With dz at most
    // 0.95 the divisor below is at least 0.05.
    const float dz = std::clamp(deadzone, 0.f, InputControl::kMaxDeadzone);
    const float length = glm::length(stick);
    // Written as a negation so that a NaN length also reads as no input. The second test covers a
    // dead zone of 0 with the stick at rest, which would divide 0 by 0.
    if (!(length >= dz) || length <= 0.f) return mf::Vec2{0.f};
    // Dividing by the length keeps the direction and replaces only the magnitude. With a dead zone
    // of 0.15, a length of 0.575 becomes 0.425 / 0.85 = 0.5.
    return stick / length * ((length - dz) / (1.f - dz));
}

// One d-pad direction's state: held, pressed this frame, and its edge memory.
struct DpadSide {
    // References to the component's own fields, so a DpadSide can be passed by value and still
    // write through to them.
    bool& hold;
    bool& press;
    bool& state;
};

// Taking one direction lets go of the other, press flag included: a smoothed
// axis can cross from one side to the other without ever reading exactly 0.
void take_side(DpadSide on, DpadSide off) {
    on.hold = true;
    // Has to read the edge memory before the next line sets it: press is true on the first frame
    // on this side and false on the following ones until the side is let go.
    on.press = !on.state;
    on.state = true;
    off.hold = false;
    off.press = false;
    off.state = false;
}

// The loop copies the structs, but the copies refer to the same fields. Clearing state as well is
// what lets the next push count as a new press.
void release_sides(DpadSide a, DpadSide b) {
    for (DpadSide s : {a, b}) s.hold = s.press = s.state = false;
}

// There is no threshold: the smallest non-zero value takes a side. NaN fails both comparisons and
// releases the two sides.
void poll_dpad_axis(float value, DpadSide positive, DpadSide negative) {
    if (value > 0) take_side(positive, negative);
    else if (value < 0) take_side(negative, positive);
    else release_sides(positive, negative);
}

// Opposite buttons held together cancel out to 0, the same as neither being held.
float button_axis(bool positive, bool negative) {
    if (positive == negative) return 0.f;
    return positive ? 1.f : -1.f;
}

}  // namespace

void InputControl::reflect(mf::TypeBuilder<InputControl>& t) {
    using I = InputControl;
    t.order(-50);
    t.field("FPSPlayerComponent", &I::FPSPlayerComponent)
        .field("fireHold", &I::fireHold)
        .field("firePress", &I::firePress)
        .field("reloadPress", &I::reloadPress)
        .field("fireModePress", &I::fireModePress)
        .field("jumpHold", &I::jumpHold)
        .field("jumpPress", &I::jumpPress)
        .field("crouchHold", &I::crouchHold)
        .field("proneHold", &I::proneHold)
        .field("sprintHold", &I::sprintHold)
        .field("zoomHold", &I::zoomHold)
        .field("zoomPress", &I::zoomPress)
        .field("leanLeftHold", &I::leanLeftHold)
        .field("leanRightHold", &I::leanRightHold)
        .field("useHold", &I::useHold)
        .field("usePress", &I::usePress)
        .field("usePressUp", &I::usePressUp)
        .field("toggleCameraHold", &I::toggleCameraHold)
        .field("toggleCameraDown", &I::toggleCameraDown)
        .field("grenadeHold", &I::grenadeHold)
        .field("deadzonePress", &I::deadzonePress)
        .field("meleePress", &I::meleePress)
        .field("flashlightPress", &I::flashlightPress)
        .field("holsterPress", &I::holsterPress)
        .field("dropPress", &I::dropPress)
        .field("bulletTimePress", &I::bulletTimePress)
        .field("moveHold", &I::moveHold)
        .field("movePress", &I::movePress)
        .field("throwHold", &I::throwHold)
        .field("helpPress", &I::helpPress)
        .field("menuPress", &I::menuPress)
        .field("pausePress", &I::pausePress)
        .field("selectNextPress", &I::selectNextPress)
        .field("selectPrevPress", &I::selectPrevPress)
        .field("selectGrenPress", &I::selectGrenPress)
        .field("selectWeap1Press", &I::selectWeap1Press)
        .field("selectWeap2Press", &I::selectWeap2Press)
        .field("selectWeap3Press", &I::selectWeap3Press)
        .field("selectWeap4Press", &I::selectWeap4Press)
        .field("selectWeap5Press", &I::selectWeap5Press)
        .field("selectWeap6Press", &I::selectWeap6Press)
        .field("selectWeap7Press", &I::selectWeap7Press)
        .field("selectWeap8Press", &I::selectWeap8Press)
        .field("selectWeap9Press", &I::selectWeap9Press)
        .field("selectWeap0Press", &I::selectWeap0Press)
        .field("mouseWheel", &I::mouseWheel)
        .field("leftHold", &I::leftHold)
        .field("rightHold", &I::rightHold)
        .field("forwardHold", &I::forwardHold)
        .field("backHold", &I::backHold)
        .field("moveXButton", &I::moveXButton)
        .field("moveYButton", &I::moveYButton)
        .field("deadzone", &I::deadzone)
        .field("moveInput", &I::moveInput)
        .field("lookInput", &I::lookInput)
        .field("moveX", &I::moveX)
        .field("moveY", &I::moveY)
        .field("lookX", &I::lookX)
        .field("lookY", &I::lookY)
        .field("xboxDpadLeftHold", &I::xboxDpadLeftHold)
        .field("xboxDpadRightHold", &I::xboxDpadRightHold)
        .field("xboxDpadUpHold", &I::xboxDpadUpHold)
        .field("xboxDpadDownHold", &I::xboxDpadDownHold)
        .field("xboxDpadLeftPress", &I::xboxDpadLeftPress)
        .field("xboxDpadRightPress", &I::xboxDpadRightPress)
        .field("xboxDpadUpPress", &I::xboxDpadUpPress)
        .field("xboxDpadDownPress", &I::xboxDpadDownPress)
        .field("xbdpLstate", &I::xbdpLstate)
        .field("xbdpRstate", &I::xbdpRstate)
        .field("xbdpUstate", &I::xbdpUstate)
        .field("xbdpDstate", &I::xbdpDstate)
        .field("Ob_GPmanaer", &I::Ob_GPmanaer)
        .field("range", &I::range)
        .field("mainCamera", &I::mainCamera)
        .field("wait", &I::wait);
    constexpr unsigned widget_calls = mf::expose_widget | mf::expose_message | mf::expose_timed;
    // call_later finds its target by these strings, so renaming one means changing the matching
    // call in pickup, smalldelay or poll_grenade too. The methods reached only by timer are
    // exposed as timed and not to widgets.
    t.method("pickup", &I::pickup, widget_calls)
        .method("smalldelay", &I::smalldelay, mf::expose_timed)
        .method("ordalay", &I::ordalay, mf::expose_timed)
        .method("delayfirefalse", &I::delayfirefalse, widget_calls)
        .method("delyfiretrue", &I::delyfiretrue, widget_calls)
        .method("grenadethrougDelay", &I::grenadethrougDelay, mf::expose_timed);
}

void InputControl::on_first_frame() {
    // A dead zone of 1 or more would divide the stick by zero; NaN falls back
    // to the usual value.
    deadzone = std::isnan(deadzone) ? kDefaultDeadzone : std::clamp(deadzone, 0.f, kMaxDeadzone);
    // If the object has no FPSPlayer the handle stays empty, and on_frame then stops before
    // polling anything.
    FPSPlayerComponent = mf::Handle<FPSPlayer>(object().get<FPSPlayer>());
    // The manager is looked up only when this flag is already set on the first frame; otherwise
    // Ob_GPmanaer keeps the value it had.
    if (PlayerPref::is_apply_chang) {
        mf::SceneObject* manager = mf::find("GP_Manager");
        Ob_GPmanaer = mf::Handle<GP_manager>(manager ? manager->get<GP_manager>() : nullptr);
    }
}

void InputControl::on_frame() {
    // Published ahead of the early return, so the setting stays current during a restart as well.
    PlayerPref::Range_AutoFire = range;
    const FPSPlayer* player = FPSPlayerComponent.get();
    if (!player || player->restarting) {
        // Nothing keeps firing while the level restarts; the rest keeps its values.
        fireHold = false;
        return;
    }
    poll_move_buttons();
    poll_sticks();
    poll_triggers();
    poll_dpad();
    poll_buttons();
}

void InputControl::poll_move_buttons() {
    const mf::TouchControls& kit = mf::touch_controls();
    leftHold = kit.held("Left");
    rightHold = kit.held("Right");
    forwardHold = kit.held("Forward");
    backHold = kit.held("Back");
    moveXButton = button_axis(rightHold, leftHold);
    moveYButton = button_axis(forwardHold, backHold);
}

void InputControl::poll_sticks() {
    const mf::TouchControls& kit = mf::touch_controls();
    // The gain is applied after rescaling: at a dead zone of 0.15 a raw length of 0.32 becomes
    // 0.2, then 1.0. Full travel gives a length of 5, well above the walking range.
    moveInput = rescale_deadzone({kit.axis("Joystick Move X"), kit.axis("Joystick Move Y")}, deadzone) * kMoveGain;
    // Measured on the unclamped vector, since moveX and moveY stop at 1 and could not tell a run
    // from a walk. At a dead zone of 0.15 sprint starts near a raw length of 0.966.
    sprintHold = glm::length(moveInput) >= kSprintLength;
    lookInput = rescale_deadzone({kit.axis("Joystick Look X"), kit.axis("Joystick Look Y")}, deadzone);

    // Buttons and stick add up, so this needs poll_move_buttons to have run first in the frame.
    // Right held (1) with the stick at -0.4 gives 0.6. Each axis is clamped by itself, so a
    // diagonal can be longer than 1.
    moveX = std::clamp(moveXButton + moveInput.x, -1.f, 1.f);
    moveY = std::clamp(moveYButton + moveInput.y, -1.f, 1.f);
    // Mouse movement is added as it is; only the stick passes through the response curve and its
    // frame-time scaling.
    lookX = kit.axis_raw("Mouse X") + AccelerateInput(lookInput.x);
    lookY = kit.axis_raw("Mouse Y") + AccelerateInput(lookInput.y);
}

void InputControl::poll_triggers() {
    const mf::TouchControls& kit = mf::touch_controls();
    fireHold = kit.axis_raw("Xbox R Trigger") > kTriggerThreshold || kit.held("Fire");
    zoomHold = kit.axis_raw("Xbox L Trigger") > kTriggerThreshold || kit.held("Zoom");
}

void InputControl::poll_dpad() {
    const mf::TouchControls& kit = mf::touch_controls();
    // The side passed first is the one a positive reading takes: right on X, up on Y. Swapping the
    // arguments would mirror the pad.
    poll_dpad_axis(kit.axis("Xbox Dpad X"), {xboxDpadRightHold, xboxDpadRightPress, xbdpRstate},
                   {xboxDpadLeftHold, xboxDpadLeftPress, xbdpLstate});
    poll_dpad_axis(kit.axis("Xbox Dpad Y"), {xboxDpadUpHold, xboxDpadUpPress, xbdpUstate},
                   {xboxDpadDownHold, xboxDpadDownPress, xbdpDstate});
}

void InputControl::poll_buttons() {
    const mf::TouchControls& kit = mf::touch_controls();
    mouseWheel = kit.axis("Mouse Scroll Wheel");
    // Each row writes through a pointer to member, so a new button needs only a field and a row in
    // the table.
    for (const Button& b : buttons()) this->*b.field = b.held ? kit.held(b.control) : kit.went_down(b.control);
    poll_grenade();
    // A key or pad press of "Use" is a tap of the on-screen pick-up button.
    if (kit.went_down("Use")) pickup();
}

std::span<const InputControl::Button> InputControl::buttons() {
    using I = InputControl;
    // Static storage keeps the returned span valid after the call. A control may have two rows, as
    // Jump does, one for the hold and one for the press, but each flag belongs to a single row.
    static constexpr Button table[] = {
        {"Fire", &I::firePress, false},
        {"Zoom", &I::zoomPress, false},
        {"Reload", &I::reloadPress, false},
        {"Fire Mode", &I::fireModePress, false},
        {"Jump", &I::jumpHold, true},
        {"Jump", &I::jumpPress, false},
        {"Crouch", &I::crouchHold, true},
        {"Prone", &I::proneHold, true},
        {"Lean Left", &I::leanLeftHold, true},
        {"Lean Right", &I::leanRightHold, true},
        {"Toggle Camera", &I::toggleCameraHold, true},
        {"Toggle Camera", &I::toggleCameraDown, false},
        {"Melee Attack", &I::meleePress, false},
        {"Toggle Flashlight", &I::flashlightPress, false},
        {"Holster Weapon", &I::holsterPress, false},
        {"Drop Weapon", &I::dropPress, false},
        {"Bullet Time", &I::bulletTimePress, false},
        {"Toggle Deadzone Aiming", &I::deadzonePress, false},
        {"Help", &I::helpPress, false},
        {"Main Menu", &I::menuPress, false},
        {"Pause", &I::pausePress, false},
        {"Select Next Weapon", &I::selectNextPress, false},
        {"Select Previous Weapon", &I::selectPrevPress, false},
        {"Select Next Grenade", &I::selectGrenPress, false},
        {"Select Weapon 1", &I::selectWeap1Press, false},
        {"Select Weapon 2", &I::selectWeap2Press, false},
        {"Select Weapon 3", &I::selectWeap3Press, false},
        {"Select Weapon 4", &I::selectWeap4Press, false},
        {"Select Weapon 5", &I::selectWeap5Press, false},
        {"Select Weapon 6", &I::selectWeap6Press, false},
        {"Select Weapon 7", &I::selectWeap7Press, false},
        {"Select Weapon 8", &I::selectWeap8Press, false},
        {"Select Weapon 9", &I::selectWeap9Press, false},
        {"Select Weapon 0", &I::selectWeap0Press, false},
    };
    return table;
}

// A throw request is a fixed 0.1 s pulse however long the button is held, and
// only while the player has a grenade to throw.
void InputControl::poll_grenade() {
    // Leaves grenadeHold alone, so a pulse already running still ends by its timer when the count
    // drops to 0.
    if (PlayerPref::TotalGrenade < 1) return;
    if (!mf::touch_controls().went_down("Throw Grenade")) return;
    grenadeHold = true;
    mf::call_later(*this, "grenadethrougDelay", kGrenadePulse);
}

void InputControl::pickup() {
    // Here wait being true means ready. Taps during the lock-out are dropped, not queued.
    if (!wait) return;
    useHold = true;
    usePress = true;
    mf::call_later(*this, "smalldelay", kPickupPulse);
}

// Ends the use pulse and starts the lock-out; ordalay then reopens pickup by setting wait back to
// true.
void InputControl::smalldelay() {
    useHold = false;
    usePress = false;
    wait = false;
    usePressUp = true;
    mf::call_later(*this, "ordalay", kPickupLockout);
}

void InputControl::ordalay() { wait = true; }

// Goes against its name: this one sets the fire flags and delyfiretrue clears them, so wire
// widgets by effect.
void InputControl::delayfirefalse() {
    fireHold = true;
    firePress = true;
}

void InputControl::delyfiretrue() {
    fireHold = false;
    firePress = false;
}

void InputControl::grenadethrougDelay() { grenadeHold = false; }

// Multiplying by the absolute value squares the input but keeps its sign: -0.5 gives -0.25. The
// frame factor is 1 at 60 frames a second and 2 at 30, so a held stick turns equally far per
// second.
float InputControl::AccelerateInput(float value) { return value * std::fabs(value) * mf::smooth_dt() * 60.f; }

}  // namespace game
