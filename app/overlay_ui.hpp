#pragma once
// Building blocks for the tester overlays (console, performance): plain UI
// objects made at run time and kept across scene loads, so the renderer
// draws them like any other canvas.
#include <string>

#include "engine/math/math.hpp"

namespace mf {
class SceneObject;
class Text;
class World;
}  // namespace mf

namespace mf::app {

struct RectSpec {
    Vec2 anchor_min{0.f};
    Vec2 anchor_max{1.f};
    Vec2 pivot{0.5f};
    Vec2 position{0.f};
    Vec2 size{0.f};
};

// A root canvas drawn above the game's own canvases; it starts inactive.
SceneObject& make_overlay_canvas(World& world, std::string name, int sorting_order);
SceneObject& make_ui_child(World& world, SceneObject& parent, std::string name, const RectSpec& rect);
// A text object filling `rect` of its parent.
Text& make_text(World& world, SceneObject& parent, std::string name, const RectSpec& rect, int font_size);
// A flat panel; it also blocks presses from reaching the game below.
void add_panel(SceneObject& obj, Color color);

}  // namespace mf::app
