/*
 * Translates keyboard, mouse and pad events into the named buttons and axes of a FrameInputs.
 * handle() records each event as device state, contribute() reads that state through the binding
 * tables and adds it to the frame, and end_frame() drops what counts for one frame only. The calls
 * therefore have to come in that order: ending the frame before contributing would lose the mouse
 * motion and wheel turns.
 */
#include "engine/input/desktop_mapping.hpp"

#include "engine/input/control_table.hpp"
#include "engine/math/math.hpp"

namespace mf {

namespace {

// Two keys may name the same control, as C and left Ctrl do for Crouch: either one holds it. Left
// Shift and the arrow keys are absent because contribute_sprint() and contribute_dpad() read them
// directly.
constexpr KeyBinding kKeyBindings[] = {
    {KeyCode::w, "Forward"},
    {KeyCode::s, "Back"},
    {KeyCode::a, "Left"},
    {KeyCode::d, "Right"},
    {KeyCode::r, "Reload"},
    {KeyCode::b, "Fire Mode"},
    {KeyCode::space, "Jump"},
    {KeyCode::c, "Crouch"},
    {KeyCode::left_ctrl, "Crouch"},
    {KeyCode::z, "Prone"},
    {KeyCode::q, "Lean Left"},
    {KeyCode::e, "Lean Right"},
    {KeyCode::t, "Toggle Camera"},
    {KeyCode::g, "Throw Grenade"},
    {KeyCode::u, "Use"},
    {KeyCode::v, "Melee Attack"},
    {KeyCode::l, "Toggle Flashlight"},
    {KeyCode::h, "Holster Weapon"},
    {KeyCode::k, "Drop Weapon"},
    {KeyCode::x, "Bullet Time"},
    {KeyCode::n, "Toggle Deadzone Aiming"},
    {KeyCode::f1, "Help"},
    {KeyCode::m, "Main Menu"},
    {KeyCode::p, "Pause"},
    {KeyCode::right_bracket, "Select Next Weapon"},
    {KeyCode::left_bracket, "Select Previous Weapon"},
    {KeyCode::tab, "Select Next Grenade"},
    {KeyCode::num1, "Select Weapon 1"},
    {KeyCode::num2, "Select Weapon 2"},
    {KeyCode::num3, "Select Weapon 3"},
    {KeyCode::num4, "Select Weapon 4"},
    {KeyCode::num5, "Select Weapon 5"},
    {KeyCode::num6, "Select Weapon 6"},
    {KeyCode::num7, "Select Weapon 7"},
    {KeyCode::num8, "Select Weapon 8"},
    {KeyCode::num9, "Select Weapon 9"},
    {KeyCode::num0, "Select Weapon 0"},
    {KeyCode::enter, "UI Submit"},
};

// contribute() goes through the whole table without stopping at a match, so one press of A holds
// both Jump and UI Submit in the same frame.
constexpr PadBinding kPadBindings[] = {
    {PadButton::a, "Jump"},
    {PadButton::b, "Crouch"},
    // Menus: A presses the focused widget, B goes back.
    {PadButton::a, "UI Submit"},
    {PadButton::b, "UI Cancel"},
    {PadButton::x, "Reload"},
    {PadButton::y, "Select Next Weapon"},
    {PadButton::left_shoulder, "Throw Grenade"},
    {PadButton::right_shoulder, "Melee Attack"},
    {PadButton::start, "Pause"},
    {PadButton::back, "Toggle Camera"},
};

// The order matters: contribute() takes index 0 for the left button and index 1 for the right.
constexpr std::string_view kMouseButtons[] = {"Fire", "Zoom"};  // left, right

// These have to match the strings passed to add_axis() below. The three mouse names must also
// match ControlTable::is_delta_axis(), or their deltas would be clamped and smoothed.
constexpr std::string_view kAxes[] = {
    "Mouse X",         "Mouse Y",         "Mouse Scroll Wheel", "Joystick Move X", "Joystick Move Y",
    "Joystick Look X", "Joystick Look Y", "Xbox R Trigger",     "Xbox L Trigger",  "Xbox Dpad X",
    "Xbox Dpad Y",
};

float signed_pair(bool positive, bool negative) { return (positive ? 1.f : 0.f) - (negative ? 1.f : 0.f); }

// Tests the length of the whole stick vector, not each axis, so a small sideways part survives
// when the stick is pushed far forward. Past the limit the value is passed on unscaled.
Vec2 dead_zoned(Vec2 stick) { return glm::length(stick) < DesktopDevices::kStickDeadzone ? Vec2{0.f} : stick; }

}  // namespace

std::span<const KeyBinding> desktop_key_bindings() { return kKeyBindings; }
std::span<const PadBinding> desktop_pad_bindings() { return kPadBindings; }
std::span<const std::string_view> desktop_mouse_buttons() { return kMouseButtons; }
std::span<const std::string_view> desktop_axes() { return kAxes; }

// The id goes into both sets because they live differently: end_frame() empties pressed_, while
// down_ carries a held key over to the next frame.
void DesktopDevices::press(int id) {
    down_.insert(id);
    pressed_.insert(id);
}

// Returns true when the event was taken here and false when it is left to others. Flags in `edges`
// are only ever set, never cleared, so several events can add to the same struct and resetting it
// is up to the caller.
bool DesktopDevices::handle(const InputEvent& e, bool relative_mouse, PlatformEdges& edges) {
    using Kind = InputEvent::Kind;
    switch (e.kind) {
        case Kind::key_down:
            if (e.repeat) return true;  // auto-repeat is not a new press
            press(key_id(e.key));
            edges.fullscreen |= e.key == KeyCode::f;
            edges.console |= e.key == KeyCode::backquote;
            edges.perf_overlay |= e.key == KeyCode::f3;
            return true;
        case Kind::key_up:
            release(key_id(e.key));
            // Back fires when Escape is let go, unlike the other edges, which fire on the press.
            edges.back |= e.key == KeyCode::escape;
            return true;
        case Kind::mouse_down:
            if (!relative_mouse) return false;  // a pointer on the UI instead
            press(mouse_id(e.button));
            return true;
        case Kind::mouse_up:
            // Released in either mouse mode, so a button pressed in relative mode does not stay
            // held if the mode changes before it comes up.
            release(mouse_id(e.button));
            return relative_mouse;
        case Kind::mouse_move:
            if (!relative_mouse) return false;
            // Summed, since several moves can arrive within one frame.
            mouse_delta_ += e.delta;
            return true;
        case Kind::wheel:
            wheel_ += e.value;
            return true;
        case Kind::pad_axis:
            // Keeps the latest position instead of a sum, and end_frame() leaves it alone, so a
            // stick held still goes on reporting without new events. at() throws on an index
            // outside the array.
            pad_axes_.at(static_cast<std::size_t>(e.pad_axis)) = e.value;
            return true;
        case Kind::pad_down:
            press(pad_id(e.pad_button));
            return true;
        case Kind::pad_up:
            release(pad_id(e.pad_button));
            return true;
        default:
            return false;
    }
}

// Changes no device state, but axes are summed: calling it twice on the same FrameInputs would
// double them.
void DesktopDevices::contribute(FrameInputs& out) const {
    for (const KeyBinding& b : kKeyBindings)
        if (key_on(b.key)) out.hold(b.control);
    for (const PadBinding& b : kPadBindings)
        if (on(pad_id(b.button))) out.hold(b.control);
    if (on(mouse_id(MouseButton::left))) out.hold(kMouseButtons[0]);
    if (on(mouse_id(MouseButton::right))) out.hold(kMouseButtons[1]);
    contribute_sprint(out);
    contribute_sticks(out);
    contribute_dpad(out);
    // Window y grows downwards; looking up is positive.
    out.add_axis("Mouse X", mouse_delta_.x * kMouseScale);
    out.add_axis("Mouse Y", -mouse_delta_.y * kMouseScale);
    out.add_axis("Mouse Scroll Wheel", wheel_ * kWheelPerNotch);
}

// Shift turns the movement keys into a full-length stick, which the player
// reads as a sprint; plain WASD are buttons only.
void DesktopDevices::contribute_sprint(FrameInputs& out) const {
    if (!down_.contains(key_id(KeyCode::left_shift))) return;
    const Vec2 dir{signed_pair(key_on(KeyCode::d), key_on(KeyCode::a)),
                   signed_pair(key_on(KeyCode::w), key_on(KeyCode::s))};
    // Opposite keys cancel to zero, and normalizing a zero vector would divide by zero.
    if (dir == Vec2{0.f}) return;
    // W and D together give (1, 1), which becomes about (0.71, 0.71), so a diagonal is no longer
    // than a straight push.
    const Vec2 unit = glm::normalize(dir);
    // Lands on the same axes as the pad's left stick; if both push forward the sum can reach 2,
    // which ControlTable cuts back to 1.
    out.add_axis("Joystick Move X", unit.x);
    out.add_axis("Joystick Move Y", unit.y);
}

void DesktopDevices::contribute_sticks(FrameInputs& out) const {
    const auto axis = [this](PadAxis a) { return pad_axes_.at(static_cast<std::size_t>(a)); };
    // Pads report y growing downwards, like the window; pushing forward is positive.
    const Vec2 move = dead_zoned({axis(PadAxis::left_x), -axis(PadAxis::left_y)});
    const Vec2 look = dead_zoned({axis(PadAxis::right_x), -axis(PadAxis::right_y)});
    out.add_axis("Joystick Move X", move.x);
    out.add_axis("Joystick Move Y", move.y);
    out.add_axis("Joystick Look X", look.x);
    out.add_axis("Joystick Look Y", look.y);
    out.add_axis("Xbox R Trigger", clamp01(axis(PadAxis::trigger_right)));
    out.add_axis("Xbox L Trigger", clamp01(axis(PadAxis::trigger_left)));
}

// Pad and arrow keys are joined with "or" before the subtraction, so pressing right on both gives
// 1, not 2, and right on one with left on the other gives 0.
void DesktopDevices::contribute_dpad(FrameInputs& out) const {
    const bool right = on(pad_id(PadButton::dpad_right)) || key_on(KeyCode::right);
    const bool left = on(pad_id(PadButton::dpad_left)) || key_on(KeyCode::left);
    const bool up = on(pad_id(PadButton::dpad_up)) || key_on(KeyCode::up);
    const bool down = on(pad_id(PadButton::dpad_down)) || key_on(KeyCode::down);
    out.add_axis("Xbox Dpad X", signed_pair(right, left));
    out.add_axis("Xbox Dpad Y", signed_pair(up, down));
}

void DesktopDevices::end_frame() {
    pressed_.clear();
    mouse_delta_ = Vec2{0.f};
    wheel_ = 0;
}

// Unlike end_frame(), this also forgets held keys and stick positions. A key still physically down
// counts again only after a fresh key_down, because handle() ignores repeats.
void DesktopDevices::release_all() {
    down_.clear();
    pressed_.clear();
    pad_axes_.fill(0.f);
    mouse_delta_ = Vec2{0.f};
    wheel_ = 0;
}

}  // namespace mf
