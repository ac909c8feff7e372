#pragma once
// ScrollView: moves a content rect behind a viewport. The content always
// covers the viewport; content smaller than the viewport is pinned to its
// start (top edge vertically, left edge horizontally).
#include "engine/core/component.hpp"
#include "engine/core/handle.hpp"
#include "engine/math/math.hpp"

namespace mf {

class RectTransform;

class ScrollView : public Component {
public:
    static constexpr const char* type_name = "ScrollView";
    static void reflect(TypeBuilder<ScrollView>& t);

    Handle<RectTransform> content;
    Handle<RectTransform> viewport;
    bool horizontal = true;
    bool vertical = true;

    // Sets content.anchored_position, clamped. No-op without both rects.
    void set_content_position(Vec2 p);
    // A finger drag in canvas pixels; locked axes ignore their part.
    void drag(Vec2 delta);
};

}  // namespace mf
