/*
 * Places a screen overlay from its object's transform on each query, so moving the object moves or
 * restacks the image with no copy to refresh, and stays in the world's render list only while
 * enabled.
 */
#include "engine/render/overlay_image.hpp"

#include "engine/core/object.hpp"
#include "engine/render/render_state.hpp"

namespace mf {

void OverlayImage::reflect(TypeBuilder<OverlayImage>& t) {
    t.field("sprite", &OverlayImage::sprite).field("color", &OverlayImage::color).field("size", &OverlayImage::size);
}

Vec2 OverlayImage::screen_fraction() const {
    const Vec3 p = object().transform().position();
    return {p.x, p.y};
}

float OverlayImage::draw_order() const { return object().transform().position().z; }

void OverlayImage::on_enable() { join_render_list(*this); }
void OverlayImage::on_disable() { leave_render_list(*this); }

}  // namespace mf
