#pragma once
// The kit's per-name state: which names are held, which went down or up this
// frame, and each axis's raw and smoothed value. Every input source writes
// into a FrameInputs; resolve() turns that into this frame's readings once,
// so every reader in the frame sees the same edges.
#include <map>
#include <string>
#include <string_view>

namespace mf {

// What the sources report for one frame. One is kept and reset every frame:
// names stay in the maps (not held, axis 0), so a frame adds no entries
// once every name was seen.
struct FrameInputs {
    std::map<std::string, bool, std::less<>> held;        // keys, mouse, pad, script
    std::map<std::string, bool, std::less<>> touch_held;  // on-screen controls
    std::map<std::string, float, std::less<>> axes;       // summed raw values

    void reset();
    void hold(std::string_view name) { mark(held, name); }
    void touch_hold(std::string_view name) { mark(touch_held, name); }
    void add_axis(std::string_view name, float value);

private:
    static void mark(std::map<std::string, bool, std::less<>>& names, std::string_view name);
};

class ControlTable {
public:
    // Smoothed axes move toward their raw value, and back to rest, this fast.
    static constexpr float kAxisSpeed = 3.f;
    static constexpr float kAxisRestEpsilon = 0.001f;

    // `touch_muted`: the on-screen controls are hidden this frame, so names they
    // held are let go without an up edge.
    void resolve(const FrameInputs& in, float real_dt, bool touch_muted);

    bool held(std::string_view name) const;
    bool went_down(std::string_view name) const;
    bool went_up(std::string_view name) const;
    float axis(std::string_view name) const;
    float axis_raw(std::string_view name) const;

    // Per-frame deltas (mouse motion, wheel) are neither clamped nor smoothed:
    // a delta smoothed at 3/s would lose most of a wheel notch.
    static bool is_delta_axis(std::string_view name);

private:
    struct Button {
        bool held = false;
        bool down = false;
        bool up = false;
        bool touch_only = false;  // held last frame by on-screen controls alone
    };
    struct Axis {
        float raw = 0;
        float smooth = 0;
    };
    void resolve_button(Button& b, bool by_device, bool by_touch, bool touch_muted);
    static void resolve_axis(std::string_view name, Axis& a, float raw, float real_dt);

    std::map<std::string, Button, std::less<>> buttons_;
    std::map<std::string, Axis, std::less<>> axes_;
};

}  // namespace mf
