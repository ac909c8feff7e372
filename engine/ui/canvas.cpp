/*
 * Computes how much a canvas is enlarged on a given screen and finds the canvas an object belongs
 * to by climbing its parents.
 */
#include "engine/ui/canvas.hpp"

#include <cmath>

#include "engine/core/object.hpp"

namespace mf {

void Canvas::reflect(TypeBuilder<Canvas>& t) {
    t.field("sorting_order", &Canvas::sorting_order);
    t.field("reference_size", &Canvas::reference_size);
    t.field("match", &Canvas::match);
}

float Canvas::scale_factor(Vec2 screen_px) const {
    // The negated comparisons also catch NaN, so the logarithms below get positive ratios.
    if (!(screen_px.x > 0) || !(screen_px.y > 0) || !(reference_size.x > 0) || !(reference_size.y > 0)) return 1.f;
    const float log_w = std::log(screen_px.x / reference_size.x);
    const float log_h = std::log(screen_px.y / reference_size.y);
    // Averaging logs makes opposite ratios cancel: 2 and 0.5 at match 0.5 give 1, not 1.25.
    return std::exp(lerp_unclamped(log_w, log_h, clamp01(match)));
}

const Canvas* canvas_of(const SceneObject& obj) {
    for (const SceneObject* o = &obj; o; o = o->parent())
        if (const Canvas* c = o->get<Canvas>()) return c;
    return nullptr;
}

}  // namespace mf
