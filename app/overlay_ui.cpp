/*
 * Creates the UI objects the overlays are made of. make_text builds on make_ui_child, and objects
 * are placed by copying a RectSpec into their RectTransform; the overlays keep the results they
 * need later as handles.
 */
#include "app/overlay_ui.hpp"

#include "engine/core/world.hpp"
#include "engine/ui/canvas.hpp"
#include "engine/ui/image.hpp"
#include "engine/ui/rect_transform.hpp"
#include "engine/ui/text.hpp"

namespace mf::app {

namespace {

void apply(RectTransform& rt, const RectSpec& spec) {
    rt.anchor_min = spec.anchor_min;
    rt.anchor_max = spec.anchor_max;
    rt.pivot = spec.pivot;
    rt.anchored_position = spec.position;
    rt.size = spec.size;
}

}  // namespace

SceneObject& make_overlay_canvas(World& world, std::string name, int sorting_order) {
    SceneObject& root = world.create_object(std::move(name));
    root.set_keep_across_loads(true);
    // Hidden until the owner has added its children and activates it.
    root.set_active(false);
    root.add_component<Canvas>()->sorting_order = sorting_order;
    // The default RectSpec has anchors from 0 to 1 and no size offset, so the root is not inset
    // from its full area.
    apply(*root.add_component<RectTransform>(), RectSpec{});
    return root;
}

SceneObject& make_ui_child(World& world, SceneObject& parent, std::string name, const RectSpec& rect) {
    SceneObject& obj = world.create_object(std::move(name), &parent);
    apply(*obj.add_component<RectTransform>(), rect);
    return obj;
}

Text& make_text(World& world, SceneObject& parent, std::string name, const RectSpec& rect, int font_size) {
    SceneObject& obj = make_ui_child(world, parent, std::move(name), rect);
    Text& text = *obj.add_component<Text>();
    text.font_size = font_size;
    return text;
}

void add_panel(SceneObject& obj, Color color) {
    Image& image = *obj.add_component<Image>();
    image.color = color;
    image.hit_target = true;
}

}  // namespace mf::app
