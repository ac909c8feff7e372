#pragma once
// Platform-neutral input events. The window backend turns SDL events into
// these; the touch-controls kit, the pointer router and the console overlay
// consume them; headless scripts can feed them directly.
#include <cstdint>
#include <string>

#include "engine/math/math.hpp"

namespace mf {

enum class KeyCode : std::uint16_t {
    unknown = 0,
    a, b, c, d, e, f, g, h, i, j, k, l, m, n, o, p, q, r, s, t, u, v, w, x, y, z,
    num0, num1, num2, num3, num4, num5, num6, num7, num8, num9,
    space, left_shift, right_shift, left_ctrl, escape, tab, backquote, enter, backspace,
    left_bracket, right_bracket, up, down, left, right,
    f1, f2, f3, f4, f5, f6, f7, f8, f9, f10, f11, f12,
};

enum class MouseButton : std::uint8_t { left = 1, middle = 2, right = 3 };

enum class PadAxis : std::uint8_t { left_x, left_y, right_x, right_y, trigger_left, trigger_right };
enum class PadButton : std::uint8_t { a, b, x, y, back, start, left_shoulder, right_shoulder, dpad_up, dpad_down, dpad_left, dpad_right };

struct InputEvent {
    enum class Kind : std::uint8_t {
        key_down, key_up,            // key
        text,                        // text (UTF-8), for the console overlay
        mouse_move,                  // position (window px, origin top-left), delta (px)
        mouse_down, mouse_up,        // button, position
        wheel,                       // value: notches, + away from the user
        touch_down, touch_move, touch_up,  // finger, position (window px)
        pad_axis,                    // pad_axis, value (-1..1, y down as SDL has it; triggers 0..1)
        pad_down, pad_up,            // pad_button
        window_resized,              // position = new size in px
        quit,
    };
    Kind kind = Kind::key_down;
    KeyCode key = KeyCode::unknown;
    bool repeat = false;
    MouseButton button = MouseButton::left;
    PadAxis pad_axis = PadAxis::left_x;
    PadButton pad_button = PadButton::a;
    std::int64_t finger = 0;
    Vec2 position{0.f};
    Vec2 delta{0.f};
    float value = 0;
    std::string text;
};

}  // namespace mf
