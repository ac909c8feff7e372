/*
 * Binds the widgets' authored fields by name and converts between pointer positions, stick values
 * and knob placement.
 */
#include "engine/input/touch_widgets.hpp"

#include "engine/core/object.hpp"
#include "engine/ui/rect_transform.hpp"

namespace mf {

void TouchControlsCanvas::reflect(TypeBuilder<TouchControlsCanvas>&) {}

void TouchButton::reflect(TypeBuilder<TouchButton>& t) { t.field("control", &TouchButton::control); }

void TouchStick::reflect(TypeBuilder<TouchStick>& t) {
    t.field("axis_x", &TouchStick::axis_x);
    t.field("axis_y", &TouchStick::axis_y);
    t.field("radius", &TouchStick::radius);
    t.field("knob", &TouchStick::knob);
}

void TouchStick::set_value(Vec2 v) {
    value_ = v;
    // The knob is optional; the value is stored even when there is none to move.
    if (SceneObject* k = knob.get())
        if (auto* rt = k->get<RectTransform>()) rt->anchored_position = v * radius;
}

Vec2 TouchStick::value_at(Vec2 canvas_point) const {
    // Written as a negation so that a NaN radius also yields zero.
    if (!(radius > 0)) return Vec2{0.f};
    const Vec2 v = (canvas_point - layout_rect(object()).center()) / radius;
    const float len = glm::length(v);
    // With radius 100, an offset of (30, 40) gives (0.3, 0.4), while (300, 400) is capped to (0.6,
    // 0.8).
    return len > 1.f ? v / len : v;
}

void TouchLookArea::reflect(TypeBuilder<TouchLookArea>&) {}

}  // namespace mf
