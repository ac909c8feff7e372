#pragma once
// The desktop's keyboard, mouse and gamepad, mapped onto the kit's names.
// Events update the physical state as they arrive; contribute() then reports
// what the frame saw: a key pressed and released between two frames still
// counts as held for that frame, so short taps are never lost.
#include <array>
#include <set>
#include <span>
#include <string_view>

#include "engine/input/input_event.hpp"

namespace mf {

struct FrameInputs;

struct KeyBinding {
    KeyCode key;
    std::string_view control;
};

// Keys that hold a named button (movement, actions, weapon slots).
std::span<const KeyBinding> desktop_key_bindings();

struct PadBinding {
    PadButton button;
    std::string_view control;
};

// Gamepad face, shoulder and menu buttons (sticks, triggers and the d-pad are axes).
std::span<const PadBinding> desktop_pad_bindings();

// Buttons the captured mouse holds, and every axis the desktop devices move.
std::span<const std::string_view> desktop_mouse_buttons();
std::span<const std::string_view> desktop_axes();

// Platform requests that are not kit names; each lasts one frame.
struct PlatformEdges {
    bool back = false;           // Escape released: the phone's back key
    bool fullscreen = false;     // F pressed
    bool console = false;        // backquote pressed
    bool perf_overlay = false;   // F3 pressed
};

class DesktopDevices {
public:
    // Mouse pixels to "Mouse X/Y" units, and wheel notches to "Mouse Scroll Wheel".
    static constexpr float kMouseScale = 0.1f;
    static constexpr float kWheelPerNotch = 0.1f;
    // Sticks rest a little off centre on real pads; below this they read 0.
    static constexpr float kStickDeadzone = 0.1f;

    // Keyboard, wheel, pad and (in relative mode) mouse events. Returns false
    // for events it leaves to others (pointers, text, window).
    bool handle(const InputEvent& e, bool relative_mouse, PlatformEdges& edges);
    void contribute(FrameInputs& out) const;
    // Forgets what only this frame saw (taps, motion, wheel).
    void end_frame();
    // Window focus lost or scene torn down: nothing stays stuck down.
    void release_all();

private:
    static int key_id(KeyCode k) { return 0x10000 | static_cast<int>(k); }
    static int mouse_id(MouseButton b) { return 0x20000 | static_cast<int>(b); }
    static int pad_id(PadButton b) { return 0x30000 | static_cast<int>(b); }
    void press(int id);
    void release(int id) { down_.erase(id); }
    bool on(int id) const { return down_.contains(id) || pressed_.contains(id); }
    bool key_on(KeyCode k) const { return on(key_id(k)); }
    void contribute_sticks(FrameInputs& out) const;
    void contribute_sprint(FrameInputs& out) const;
    void contribute_dpad(FrameInputs& out) const;

    std::set<int> down_;     // held right now
    std::set<int> pressed_;  // went down since the last frame
    std::array<float, 6> pad_axes_{};
    Vec2 mouse_delta_{0.f};
    float wheel_ = 0;
};

}  // namespace mf
