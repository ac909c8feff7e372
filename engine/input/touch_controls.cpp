/*
 * Turns the platform events queued by feed() into one set of named button and axis readings per
 * frame. input() offers each event to the desktop devices first and passes what they leave, plus
 * mouse releases, on as pointer events. Devices, pointers and the script then add to the same
 * cleared FrameInputs, which the control table resolves once. Only after that may each source
 * forget its one-frame state, or short taps would be lost.
 */
#include "engine/input/touch_controls.hpp"

#include "engine/core/world.hpp"
#include "engine/input/touch_widgets.hpp"
#include "engine/ui/canvas.hpp"
#include "engine/ui/pointer_router.hpp"

namespace mf {

namespace {

// Finger ids start at 1 (next_pointer_), so they cannot collide with the mouse.
constexpr int kMousePointer = 0;

bool shown(const SceneObject* o) { return o && o->active_in_hierarchy() && !o->destroy_requested(); }

}  // namespace

Vec2 TouchControls::window_to_canvas(Vec2 window_px, Vec2 screen_px, const Canvas& canvas) {
    // The canvas spans the window; its units only depend on the window's shape,
    // so window pixels and drawable pixels give the same point.
    const Vec2 from_bottom{window_px.x, screen_px.y - window_px.y};
    // In a 1280 by 720 window with a scale factor of 2, pixel (640, 180) lies 540 above the bottom
    // and maps to (320, 270).
    return from_bottom / canvas.scale_factor(screen_px);
}

// Script holds and axes are left running; clear_script() ends those.
void TouchControls::release_all() {
    devices_.release_all();
    pointers_.drop_all();
    fingers_.clear();
    mouse_pointer_down_ = false;
}

bool TouchControls::knows_button(const World& world, std::string_view name) {
    for (const KeyBinding& b : desktop_key_bindings())
        if (b.control == name) return true;
    for (const PadBinding& b : desktop_pad_bindings())
        if (b.control == name) return true;
    for (std::string_view b : desktop_mouse_buttons())
        if (b == name) return true;
    for (const TouchButton* b : world.find_all<TouchButton>(true))
        if (b->control == name) return true;
    return false;
}

bool TouchControls::knows_axis(const World& world, std::string_view name) {
    for (std::string_view a : desktop_axes())
        if (a == name) return true;
    for (const TouchStick* s : world.find_all<TouchStick>(true))
        if (s->axis_x == name || s->axis_y == name) return true;
    return false;
}

void TouchControls::script_hold(std::string name, int frames) {
    if (frames <= 0) return;
    int& left = script_holds_[std::move(name)];
    // A new name starts at 0. Overlapping holds keep the longer one: a tap during a hold with 10
    // frames left does not cut it short.
    left = std::max(left, frames);
}

void TouchControls::script_axis(std::string name, float value, int frames) {
    if (frames <= 0) return;
    // Unlike a hold, a second call replaces both the value and the remaining frames.
    script_axes_[std::move(name)] = ScriptAxis{value, frames};
}

void TouchControls::clear_script() {
    script_holds_.clear();
    script_axes_.clear();
}

void TouchControls::contribute_script(FrameInputs& out) const {
    for (const auto& [name, frames] : script_holds_) out.hold(name);
    for (const auto& [name, a] : script_axes_) out.add_axis(name, a.value);
}

// Runs after the frame is resolved, so a count of 1 is seen by exactly one input phase before it
// is erased.
void TouchControls::advance_script() {
    for (auto& [name, frames] : script_holds_) --frames;
    for (auto& [name, a] : script_axes_) --a.frames;
    std::erase_if(script_holds_, [](const auto& kv) { return kv.second <= 0; });
    std::erase_if(script_axes_, [](const auto& kv) { return kv.second.frames <= 0; });
}

// A canvas set by code wins; otherwise look for the marker, but only when
// the scene changed since the last look (the walk is not free).
SceneObject* TouchControls::find_canvas(World& world) {
    if (SceneObject* c = canvas_.get()) return c;
    // The stored count starts at the largest value, so the first call searches. A failed search is
    // remembered as well and repeated only once either number changes.
    if (world.object_count() == searched_at_count_ && world.scenes_loaded() == searched_at_scene_) return nullptr;
    searched_at_count_ = world.object_count();
    searched_at_scene_ = world.scenes_loaded();
    if (auto* marker = world.find_first<TouchControlsCanvas>(true)) canvas_ = marker->object().handle();
    return canvas_.get();
}

int TouchControls::pointer_for_finger(std::int64_t finger) {
    // A finger keeps its id for the whole touch; next_pointer_ moves on only when the finger is
    // new.
    const auto [it, added] = fingers_.try_emplace(finger, next_pointer_);
    if (added) ++next_pointer_;
    return it->second;
}

void TouchControls::dispatch_pointer(const PointerControls::Context& ctx, const InputEvent& e) {
    using Kind = InputEvent::Kind;
    const Canvas* c = ctx.canvas ? ctx.canvas->get<Canvas>() : nullptr;
    const Canvas fallback;
    // Without a shown canvas the point is computed with a default Canvas, since UI widgets can
    // still receive the pointer through the router.
    const Vec2 point = window_to_canvas(e.position, screen_px_, c ? *c : fallback);
    switch (e.kind) {
        case Kind::touch_down:
            pointers_.press(ctx, pointer_for_finger(e.finger), e.position, point);
            break;
        case Kind::touch_move:
            pointers_.move(ctx, pointer_for_finger(e.finger), e.position, point);
            break;
        case Kind::touch_up:
            pointers_.release(ctx, pointer_for_finger(e.finger), point);
            // Forgetting the finger gives its next touch a new id, even if the platform reuses the
            // finger number.
            fingers_.erase(e.finger);
            break;
        case Kind::mouse_down:
            if (e.button != MouseButton::left) break;
            mouse_pointer_down_ = true;
            pointers_.press(ctx, kMousePointer, e.position, point);
            break;
        case Kind::mouse_move:
            // Motion without a left press is dropped, so the mouse acts like a finger and sends no
            // hover moves.
            if (mouse_pointer_down_) pointers_.move(ctx, kMousePointer, e.position, point);
            break;
        case Kind::mouse_up:
            // A release counts only if its press came through here; a press taken by the captured
            // mouse never set the flag.
            if (e.button != MouseButton::left || !mouse_pointer_down_) break;
            mouse_pointer_down_ = false;
            pointers_.release(ctx, kMousePointer, point);
            break;
        default:
            break;
    }
}

void TouchControls::dispatch(World& world, const InputEvent& e, SceneObject* shown_canvas) {
    if (e.kind == InputEvent::Kind::window_resized) {
        screen_px_ = e.position;
        return;
    }
    // A mouse button let go after relative mode began still ends its pointer.
    const bool used = devices_.handle(e, relative_mouse_, edges_);
    if (used && e.kind != InputEvent::Kind::mouse_up) return;
    dispatch_pointer(PointerControls::Context{world, shown_canvas, world.subsystem<PointerRouter>()}, e);
}

void TouchControls::input(World& world) {
    // Cleared before the events run, because dispatch() sets these flags for this frame.
    edges_ = PlatformEdges{};
    SceneObject* canvas = find_canvas(world);
    controls_shown_ = shown(canvas);
    SceneObject* shown_canvas = controls_shown_ ? canvas : nullptr;
    if (!controls_shown_) pointers_.drop_all();

    std::vector<InputEvent> events;
    // The swap empties the queue before dispatch, so an event fed by a handler waits for the next
    // frame and does not disturb the loop.
    events.swap(pending_);
    for (const InputEvent& e : events) dispatch(world, e, shown_canvas);
    // Handling the events may have hidden or destroyed a control, so its pointers are let go
    // before anything is contributed.
    pointers_.prune();

    FrameInputs& frame = frame_inputs_;
    frame.reset();
    devices_.contribute(frame);
    pointers_.contribute(frame);
    contribute_script(frame);
    table_.resolve(frame, static_cast<float>(world.clock().real_dt), !controls_shown_);

    devices_.end_frame();
    pointers_.end_frame();
    advance_script();
}

// Held keys and pad buttons stay as they are; only the pointers go, since the controls they press
// belong to the scene.
void TouchControls::scene_unloading(World&) {
    pointers_.drop_all();
    fingers_.clear();
    mouse_pointer_down_ = false;
}

TouchControls& touch_controls() {
    return world().require_subsystem<TouchControls>();
}

}  // namespace mf
