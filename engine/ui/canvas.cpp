// Canvas: the canvas scaler (reference resolution onto the real screen) and the safe-area layout rect.
#include "engine/ui/canvas.hpp"

#include <algorithm>
#include <cmath>

#include "engine/core/component_list.hpp"
#include "engine/core/object.hpp"
#include "engine/core/world.hpp"

namespace mf {

void Canvas::reflect(TypeBuilder<Canvas>& t) {
    t.field("sorting_order", &Canvas::sorting_order);
    t.field("reference_size", &Canvas::reference_size);
    t.field("screen_match", &Canvas::screen_match);
    t.field("match", &Canvas::match);
}

float Canvas::scale_factor(Vec2 screen_px) const {
    // Written as negated comparisons so that a NaN size also ends here, before the divisions and
    // logarithms below.
    if (!(screen_px.x > 0) || !(screen_px.y > 0) || !(reference_size.x > 0) || !(reference_size.y > 0)) return 1.f;
    const float by_width = screen_px.x / reference_size.x;
    const float by_height = screen_px.y / reference_size.y;
    switch (screen_match) {
        // On a 2400x1080 screen with a 1920x1080 reference the ratios are 1.25 and 1: expand takes
        // 1, shrink 1.25.
        case ScreenMatch::expand: return std::min(by_width, by_height);
        case ScreenMatch::shrink: return std::max(by_width, by_height);
        case ScreenMatch::width_or_height: break;
    }
    // Blending logarithms gives a geometric mean: ratios 2 and 0.5 at match 0.5 cancel out to 1,
    // where a plain average would give 1.25.
    return std::exp(lerp_unclamped(std::log(by_width), std::log(by_height), clamp01(match)));
}

CanvasFrame Canvas::frame(Vec2 screen_px, const SafeArea& inset) const {
    const bool usable = screen_px.x > 0 && screen_px.y > 0;
    // With an unusable screen the reference size stands in for it, which makes the scale 1.
    const Vec2 screen = usable ? screen_px : reference_size;
    const float k = scale_factor(screen);
    CanvasFrame f;
    f.scale = k;
    f.full = Rect{Vec2{0.f}, screen / k};
    const Vec2 half = screen * 0.25f;
    // Insets are cut while still in screen pixels, then divided by the scale. On a screen 1080
    // high a top inset of 300 becomes 270.
    const Vec2 lo{std::min(inset.left, half.x), std::min(inset.bottom, half.y)};
    const Vec2 hi{std::min(inset.right, half.x), std::min(inset.top, half.y)};
    f.safe = Rect{lo / k, (screen - hi) / k};
    return f;
}

CanvasFrame Canvas::frame() const {
    if (const UiScreen* s = object().world().subsystem<UiScreen>()) return frame(s->size(), s->safe_area());
    return frame(UiScreen::default_size, SafeArea{});
}

const Canvas* canvas_of(const SceneObject& obj) {
    for (const SceneObject* o = &obj; o; o = o->parent())
        if (const Canvas* c = o->get<Canvas>()) return c;
    return nullptr;
}

void Canvas::on_enable() { join_component_list(*this); }
void Canvas::on_disable() { leave_component_list(*this); }

}  // namespace mf
