/*
 * Turns the names and sums collected in a FrameInputs into button and axis state that can be
 * queried. resolve() compares what is held now with what the previous call stored, so it belongs
 * once per frame, after the sources have written: a second call with the same input would wipe the
 * down and up edges. The query functions only look up stored state, and a name that was never seen
 * reads as not held or 0.
 */
#include "engine/input/control_table.hpp"

#include <algorithm>
#include <cmath>

#include "engine/math/math.hpp"

namespace mf {

void FrameInputs::reset() {
    for (auto& [name, on] : held) on = false;
    for (auto& [name, on] : touch_held) on = false;
    for (auto& [name, v] : axes) v = 0.f;
}

void FrameInputs::mark(std::map<std::string, bool, std::less<>>& names, std::string_view name) {
    const auto it = names.find(name);
    if (it == names.end()) names.emplace(std::string(name), true);
    else it->second = true;
}

// Sources sharing an axis add up, so opposite pushes cancel; the sum may pass 1 here, as
// resolve_axis() does the clamping.
void FrameInputs::add_axis(std::string_view name, float value) {
    const auto it = axes.find(name);
    if (it == axes.end()) axes.emplace(std::string(name), value);
    else it->second += value;
}

bool ControlTable::is_delta_axis(std::string_view name) {
    return name == "Mouse X" || name == "Mouse Y" || name == "Mouse Scroll Wheel";
}

void ControlTable::resolve_button(Button& b, bool by_device, bool by_touch, bool touch_muted) {
    const bool now = by_device || by_touch;
    // Both edges need last frame's b.held and b.touch_only, so those two are overwritten only
    // after the edges are worked out.
    b.down = now && !b.held;
    // Hiding the controls is not a release the game should act on.
    b.up = !now && b.held && !(touch_muted && b.touch_only);
    b.held = now;
    b.touch_only = by_touch && !by_device;
}

void ControlTable::resolve_axis(std::string_view name, Axis& a, float raw, float real_dt) {
    if (is_delta_axis(name)) {
        a.raw = a.smooth = raw;
        return;
    }
    a.raw = clamp(raw, -1.f, 1.f);
    // The step is 3 per second: at 0.02 s a frame, smooth moves 0.06, and going from 0 to 1 takes
    // about a third of a second. The max() keeps a negative time from giving a negative step.
    a.smooth = move_towards(a.smooth, a.raw, kAxisSpeed * std::max(real_dt, 0.f));
}

void ControlTable::resolve(const FrameInputs& in, float real_dt, bool touch_muted) {
    // Names seen once stay in the table, so a release always has an entry to clear.
    const auto holds = [](const std::map<std::string, bool, std::less<>>& names, std::string_view name) {
        const auto it = names.find(name);
        return it != names.end() && it->second;
    };
    for (const auto& [name, on] : in.held)
        if (on) buttons_.try_emplace(name);
    if (!touch_muted)
        for (const auto& [name, on] : in.touch_held)
            if (on) buttons_.try_emplace(name);
    for (auto& [name, b] : buttons_) {
        const bool by_device = holds(in.held, name);
        const bool by_touch = !touch_muted && holds(in.touch_held, name);
        resolve_button(b, by_device, by_touch, touch_muted);
    }
    for (const auto& [name, v] : in.axes) axes_.try_emplace(name);
    // Walks the stored axes rather than the reported ones, so an axis missing from this frame's
    // input gets 0 and eases back to rest.
    for (auto& [name, a] : axes_) {
        const auto it = in.axes.find(name);
        resolve_axis(name, a, it == in.axes.end() ? 0.f : it->second, real_dt);
    }
}

bool ControlTable::held(std::string_view name) const {
    const auto it = buttons_.find(name);
    return it != buttons_.end() && it->second.held;
}

bool ControlTable::went_down(std::string_view name) const {
    const auto it = buttons_.find(name);
    return it != buttons_.end() && it->second.down;
}

bool ControlTable::went_up(std::string_view name) const {
    const auto it = buttons_.find(name);
    return it != buttons_.end() && it->second.up;
}

float ControlTable::axis(std::string_view name) const {
    const auto it = axes_.find(name);
    if (it == axes_.end()) return 0.f;
    const float v = it->second.smooth;
    // Only the returned value snaps to 0; the stored one keeps easing.
    return std::fabs(v) < kAxisRestEpsilon ? 0.f : v;
}

float ControlTable::axis_raw(std::string_view name) const {
    const auto it = axes_.find(name);
    return it == axes_.end() ? 0.f : it->second.raw;
}

}  // namespace mf
