#pragma once
// The on-screen controls. They live under the object marked with
// TouchControlsCanvas (a Canvas) and need a RectTransform for their area.
// The kit owns the pointers that press them; these components only hold
// what the renderer needs to draw them (pressed tint, knob position).
#include <string>

#include "engine/core/component.hpp"
#include "engine/math/math.hpp"

namespace mf {

// Marks the kit's own canvas. Hiding this object hides every on-screen
// control and makes them read released.
class TouchControlsCanvas : public Component {
public:
    static constexpr const char* type_name = "TouchControlsCanvas";
    static void reflect(TypeBuilder<TouchControlsCanvas>& t);
};

// Holds `control` while a pointer that went down on it stays down, even if
// the finger slides off.
class TouchButton : public Component {
public:
    static constexpr const char* type_name = "TouchButton";
    static void reflect(TypeBuilder<TouchButton>& t);

    std::string control;

    bool pressed() const { return pressed_; }
    void set_pressed(bool on) { pressed_ = on; }
    void on_disable() override { pressed_ = false; }

private:
    bool pressed_ = false;
};

// A fixed stick centred on its rect: the pointer's offset from the centre,
// divided by `radius` (canvas pixels) and capped at length 1, is written to
// `axis_x` / `axis_y` (up is positive).
class TouchStick : public Component {
public:
    static constexpr const char* type_name = "TouchStick";
    static void reflect(TypeBuilder<TouchStick>& t);

    std::string axis_x = "Joystick Move X";
    std::string axis_y = "Joystick Move Y";
    float radius = 100;
    // Optional knob graphic (a child RectTransform centred on the stick);
    // it follows the finger so the stick is drawn where it points.
    Handle<SceneObject> knob;

    // Where the knob sits, in stick units (length <= 1); zero at rest.
    Vec2 value() const { return value_; }
    void set_value(Vec2 v);
    // The stick's value for a pointer at `canvas_point`.
    Vec2 value_at(Vec2 canvas_point) const;
    void on_disable() override { set_value(Vec2{0.f}); }

private:
    Vec2 value_{0.f};
};

// Drags that start on it (or on empty space inside it) turn the camera:
// window pixels moved x 0.1 per frame into "Mouse X/Y". Without a
// RectTransform it covers its whole canvas.
class TouchLookArea : public Component {
public:
    static constexpr const char* type_name = "TouchLookArea";
    static void reflect(TypeBuilder<TouchLookArea>& t);
};

}  // namespace mf
