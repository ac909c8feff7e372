/*
 * Computes UI rects by recursion up the parent chain. layout_rect() on an element asks
 * parent_rect(), which calls layout_rect() on the parent, until a Canvas supplies its own rect or
 * a root falls back to the fixed reference rect. Each query therefore costs one walk up the
 * hierarchy.
 */
#include "engine/ui/rect_transform.hpp"

#include "engine/core/object.hpp"
#include "engine/ui/canvas.hpp"

namespace mf {

namespace {

Rect reference_canvas_rect() { return Rect{Vec2{0.f}, Vec2{1920.f, 1080.f}}; }

Rect layout_in(const RectTransform& rt, Rect parent) {
    const Vec2 span = parent.size();
    const Vec2 a_min = parent.min + rt.anchor_min * span;
    const Vec2 a_max = parent.min + rt.anchor_max * span;
    // In a 1920-wide parent, anchors 0 to 1 with size.x = -40 give a width of 1880; a centred
    // pivot at 960 then puts the edges at 20 and 1900.
    const Vec2 rect_size = (a_max - a_min) + rt.size;
    const Vec2 pivot_at = a_min + (a_max - a_min) * rt.pivot + rt.anchored_position;
    const Vec2 min = pivot_at - rt.pivot * rect_size;
    return Rect{min, min + rect_size};
}

}  // namespace

void RectTransform::reflect(TypeBuilder<RectTransform>& t) {
    t.field("anchor_min", &RectTransform::anchor_min);
    t.field("anchor_max", &RectTransform::anchor_max);
    t.field("pivot", &RectTransform::pivot);
    t.field("anchored_position", &RectTransform::anchored_position);
    t.field("size", &RectTransform::size);
}

Rect layout_rect(const SceneObject& obj) {
    // Canvas is tested first, so it wins over a RectTransform on the same object and ends the
    // walk.
    if (const Canvas* c = obj.get<Canvas>()) return c->rect();
    if (const RectTransform* rt = obj.get<RectTransform>()) return layout_in(*rt, rt->parent_rect());
    return obj.parent() ? layout_rect(*obj.parent()) : reference_canvas_rect();
}

Rect RectTransform::parent_rect() const {
    const SceneObject* parent = object().parent();
    return parent ? layout_rect(*parent) : reference_canvas_rect();
}

Rect RectTransform::world_rect() const { return layout_rect(object()); }

Vec2 RectTransform::pivot_point() const {
    const Rect r = world_rect();
    return r.min + r.size() * pivot;
}

// Only shifts the origin; rotation and scale play no part.
Vec2 RectTransform::to_local(Vec2 canvas_point, const RectTransform& other) {
    return canvas_point - other.pivot_point();
}

}  // namespace mf
