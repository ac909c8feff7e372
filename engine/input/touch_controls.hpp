#pragma once
// TouchControls: the game's named virtual buttons and axes ("Fire", "Jump",
// "Joystick Move X", ...). Keyboard, mouse, gamepad, the on-screen controls
// and a headless per-frame script all feed the same names.
//
// Timing: platform events are fed between frames and latched; the input
// phase resolves them once, so down and up edges last exactly one frame and
// read the same for every reader. A press and release between two frames
// reads down + held in that frame and up in the next. Unknown names read
// released / 0.
//
// Pointers: the kit also hands pointer events to the world's PointerRouter
// (it decides per press whether a touch control, a UI widget or the look
// area owns it), so the window backend feeds every event here and nowhere else.
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/handle.hpp"
#include "engine/core/subsystem.hpp"
#include "engine/input/control_table.hpp"
#include "engine/input/desktop_mapping.hpp"
#include "engine/input/input_event.hpp"
#include "engine/input/pointer_controls.hpp"

namespace mf {

class Canvas;

class TouchControls : public Subsystem {
public:
    // Ahead of everything else in the input phase: this frame's readings are
    // ready before any UI or game code looks at them.
    int order() const override { return -100; }

    // ---- Queries (this frame) ----
    bool held(std::string_view name) const { return table_.held(name); }
    bool went_down(std::string_view name) const { return table_.went_down(name); }
    bool went_up(std::string_view name) const { return table_.went_up(name); }
    // Moves toward the raw value at 3/s on unscaled time; below 0.001 it is 0.
    float axis(std::string_view name) const { return table_.axis(name); }
    float axis_raw(std::string_view name) const { return table_.axis_raw(name); }

    // Platform requests, one frame each.
    bool back_pressed() const { return edges_.back; }
    bool fullscreen_toggle_pressed() const { return edges_.fullscreen; }
    bool console_toggle_pressed() const { return edges_.console; }
    bool perf_overlay_toggle_pressed() const { return edges_.perf_overlay; }

    // ---- Sources ----
    // Every platform event, in arrival order; used at the next input phase.
    void feed(const InputEvent& e) { pending_.push_back(e); }
    // The mouse is captured while a mission runs: motion looks, buttons fire.
    // Otherwise it is a pointer like a finger.
    void set_relative_mouse(bool on) { relative_mouse_ = on; }
    bool relative_mouse() const { return relative_mouse_; }
    // Window size in pixels; window_resized events update it too.
    void set_screen_size(Vec2 px) { screen_px_ = px; }
    Vec2 screen_size() const { return screen_px_; }

    // The kit's canvas object. Without one set, the first object with a
    // TouchControlsCanvas is used.
    void set_canvas(SceneObject& canvas) { canvas_ = Handle<SceneObject>(&canvas); }
    SceneObject* canvas() const { return canvas_.get(); }
    // Whether the on-screen controls took part in this frame.
    bool controls_shown() const { return controls_shown_; }

    // Headless play: holds a name for the next `frames` frames, or adds a raw
    // value to an axis for that long. A tap is a one-frame hold.
    void script_hold(std::string name, int frames);
    void script_axis(std::string name, float value, int frames);
    void script_tap(std::string name) { script_hold(std::move(name), 1); }
    void clear_script();
    // Whether a source can press this button or move this axis: the desktop
    // bindings, or an on-screen control in the world (shown or not). Slow
    // (walks the scene): for commands, not for frames.
    static bool knows_button(const World& world, std::string_view name);
    static bool knows_axis(const World& world, std::string_view name);

    void input(World& world) override;
    void scene_unloading(World&) override;

    // Window pixels (origin top-left) to canvas units (origin bottom-left),
    // undoing the canvas's uniform scale.
    static Vec2 window_to_canvas(Vec2 window_px, Vec2 screen_px, const Canvas& canvas);

    // Focus lost: nothing stays held (the keys' ups will never arrive).
    void release_all();

private:
    struct ScriptAxis {
        float value = 0;
        int frames = 0;
    };
    SceneObject* find_canvas(World& world);
    void dispatch(World& world, const InputEvent& e, SceneObject* shown_canvas);
    void dispatch_pointer(const PointerControls::Context& ctx, const InputEvent& e);
    int pointer_for_finger(std::int64_t finger);
    void contribute_script(FrameInputs& out) const;
    void advance_script();

    ControlTable table_;
    FrameInputs frame_inputs_;  // refilled every frame
    DesktopDevices devices_;
    PointerControls pointers_;
    PlatformEdges edges_;
    std::vector<InputEvent> pending_;
    std::map<std::string, int, std::less<>> script_holds_;
    std::map<std::string, ScriptAxis, std::less<>> script_axes_;
    std::map<std::int64_t, int> fingers_;  // touch finger -> router pointer id
    int next_pointer_ = 1;                 // 0 is the mouse
    Handle<SceneObject> canvas_;
    std::size_t searched_at_count_ = static_cast<std::size_t>(-1);
    std::uint64_t searched_at_scene_ = 0;
    Vec2 screen_px_{1280.f, 720.f};
    bool relative_mouse_ = false;
    bool mouse_pointer_down_ = false;
    bool controls_shown_ = false;
};

// The running world's kit.
TouchControls& touch_controls();

}  // namespace mf
