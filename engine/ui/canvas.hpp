#pragma once
// Canvas: the root of a screen-space UI overlay. Widgets are laid out in
// canvas units: the reference resolution scaled onto the real screen, so the
// canvas spans the whole screen and edge anchors sit on its edges (inside the
// safe area). The renderer and pointer hit-testing share this one layout.
#include "engine/core/component.hpp"
#include "engine/core/types.hpp"
#include "engine/math/math.hpp"
#include "engine/ui/rect.hpp"
#include "engine/ui/ui_screen.hpp"

namespace mf {

class SceneObject;

// Which side of the screen decides the scale.
enum class ScreenMatch {
    width_or_height,  // blend of the two by `match` (0 width, 1 height), in log space
    expand,           // the side that is short for the reference: the reference area always fits
    shrink,           // the long side: the reference area always covers the screen
};

template <>
struct EnumNames<ScreenMatch> {
    static constexpr std::pair<const char*, int> values[] = {{"WidthOrHeight", 0}, {"Expand", 1}, {"Shrink", 2}};
};

// A canvas laid out on one screen. Rects are in canvas units, origin at the
// screen's bottom-left; screen pixels = units x scale.
struct CanvasFrame {
    float scale = 1.f;
    Rect full;  // the whole screen
    Rect safe;  // inside the safe-area insets; what children are laid out in
};

class Canvas : public Component {
public:
    static constexpr const char* type_name = "Canvas";
    static void reflect(TypeBuilder<Canvas>& t);

    // Higher orders draw on top and take presses first.
    int sorting_order = 0;
    Vec2 reference_size{1920.f, 1080.f};
    // On a phone in landscape the short side is the height; on a 4:3 tablet
    // the width is what the reference lacks. Expand follows whichever it is.
    ScreenMatch screen_match = ScreenMatch::expand;
    float match = 0.5f;

    // Screen pixels per canvas unit; 1 for a degenerate screen.
    float scale_factor(Vec2 screen_px) const;
    // The layout on a given screen. Each inset is cut to a quarter of the screen,
    // so at least half of it is left to lay out in.
    CanvasFrame frame(Vec2 screen_px, const SafeArea& inset) const;
    // The layout on the screen of the canvas's world (UiScreen).
    CanvasFrame frame() const;
    // The rect children are laid out in.
    Rect rect() const { return frame().safe; }

    // In the world's list of enabled canvases (the renderer draws from it) while enabled.
    void on_enable() override;
    void on_disable() override;
};

// The nearest canvas at or above `obj`, or nullptr.
const Canvas* canvas_of(const SceneObject& obj);

}  // namespace mf
