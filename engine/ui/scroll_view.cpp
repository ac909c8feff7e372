#include "engine/ui/scroll_view.hpp"

#include <algorithm>

#include "engine/ui/rect_transform.hpp"

namespace mf {

namespace {

// How far the content may shift along one axis so it still covers the
// viewport; `top_start` pins short content to the high edge.
float clamp_shift(float shift, float c_min, float c_max, float v_min, float v_max, bool top_start) {
    const float moved_min = c_min + shift;
    const float moved_max = c_max + shift;
    if (c_max - c_min <= v_max - v_min) return top_start ? shift + (v_max - moved_max) : shift + (v_min - moved_min);
    // Shifting must keep moved_min <= v_min and moved_max >= v_max.
    const float lo = v_max - c_max;
    const float hi = v_min - c_min;
    return std::clamp(shift, lo, hi);
}

}  // namespace

void ScrollView::reflect(TypeBuilder<ScrollView>& t) {
    t.field("content", &ScrollView::content);
    t.field("viewport", &ScrollView::viewport);
    t.field("horizontal", &ScrollView::horizontal);
    t.field("vertical", &ScrollView::vertical);
}

void ScrollView::set_content_position(Vec2 p) {
    RectTransform* c = content.get();
    const RectTransform* v = viewport.get();
    if (!c || !v) return;
    const Rect cr = c->world_rect();
    const Rect vr = v->world_rect();
    const Vec2 wanted = p - c->anchored_position;
    const Vec2 shift{clamp_shift(wanted.x, cr.min.x, cr.max.x, vr.min.x, vr.max.x, false),
                     clamp_shift(wanted.y, cr.min.y, cr.max.y, vr.min.y, vr.max.y, true)};
    c->anchored_position += shift;
}

void ScrollView::drag(Vec2 delta) {
    const RectTransform* c = content.get();
    if (!c) return;
    set_content_position(c->anchored_position + Vec2{horizontal ? delta.x : 0.f, vertical ? delta.y : 0.f});
}

}  // namespace mf
