#pragma once
// Canvas: the root of a screen-space UI overlay. Layout happens in a fixed
// reference resolution; the window scales it to the real screen.
#include "engine/core/component.hpp"
#include "engine/math/math.hpp"
#include "engine/ui/rect.hpp"

namespace mf {

class SceneObject;

class Canvas : public Component {
public:
    static constexpr const char* type_name = "Canvas";
    static void reflect(TypeBuilder<Canvas>& t);

    // Higher orders draw on top and take presses first.
    int sorting_order = 0;
    Vec2 reference_size{1920.f, 1080.f};
    // 0 matches the screen width, 1 the height; in between blends in log space.
    float match = 0.5f;

    // Screen pixels per reference pixel; 1 for a degenerate screen.
    float scale_factor(Vec2 screen_px) const;
    Rect rect() const { return Rect{Vec2{0.f}, reference_size}; }
};

// The nearest canvas at or above `obj`, or nullptr.
const Canvas* canvas_of(const SceneObject& obj);

}  // namespace mf
