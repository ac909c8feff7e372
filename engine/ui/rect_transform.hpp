#pragma once
// RectTransform: where a UI element sits inside its parent rect. Layout is
// computed on demand from the parent chain, so nothing goes stale when a
// parent moves or an animation writes anchored_position.
#include "engine/core/component.hpp"
#include "engine/math/math.hpp"
#include "engine/ui/rect.hpp"

namespace mf {

class SceneObject;

class RectTransform : public Component {
public:
    static constexpr const char* type_name = "RectTransform";
    static void reflect(TypeBuilder<RectTransform>& t);

    // Anchors are fractions of the parent rect. `size` is added to the span
    // between the anchors: with coinciding anchors it is the rect's size,
    // with stretched anchors it grows (or, negative, shrinks) the span.
    Vec2 anchor_min{0.5f, 0.5f};
    Vec2 anchor_max{0.5f, 0.5f};
    Vec2 pivot{0.5f, 0.5f};
    // Offset of the pivot from the pivot-weighted anchor point.
    Vec2 anchored_position{0.f, 0.f};
    Vec2 size{100.f, 100.f};

    // In canvas units, origin at the screen's bottom-left.
    Rect world_rect() const;
    // The rect this one is laid out in (parent rect, or the canvas).
    Rect parent_rect() const;
    // The pivot in canvas pixels.
    Vec2 pivot_point() const;
    // A canvas point in `other`'s local space (origin at its pivot).
    static Vec2 to_local(Vec2 canvas_point, const RectTransform& other);
    // Layout is never cached; kept for callers that want to be explicit.
    void force_rebuild_layout() {}
};

// The rect an object occupies: its canvas for a canvas object, its own rect
// for a RectTransform, otherwise its parent's (the reference resolution at a
// root outside any canvas).
Rect layout_rect(const SceneObject& obj);

}  // namespace mf
