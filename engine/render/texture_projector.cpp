// TextureProjector: the downward texture projector's fields and its render list.
#include "engine/render/texture_projector.hpp"

#include <algorithm>

#include "engine/core/object.hpp"
#include "engine/render/render_state.hpp"

namespace mf {

// The names given here are the keys a scene file uses for these fields; SceneBuilder reports a key
// that is not registered as an unknown field.
void TextureProjector::reflect(TypeBuilder<TextureProjector>& t) {
    t.field("texture", &TextureProjector::texture)
        .field("color", &TextureProjector::color)
        .field("intensity", &TextureProjector::intensity)
        .field("size", &TextureProjector::size)
        .field("range", &TextureProjector::range)
        .field("tiling", &TextureProjector::tiling);
}

// Negative size or range counts as 0, so the box never turns inside out. size.y spans world z.
// With size {4, 4}, range 10 and the object at (1, 5, 0), it runs from (-1, -5, -2) to (3, 5, 2).
Bounds TextureProjector::footprint() const {
    const Vec3 p = object().transform().position();
    const float hx = std::max(size.x, 0.f) * 0.5f, hz = std::max(size.y, 0.f) * 0.5f;
    return {{p.x - hx, p.y - std::max(range, 0.f), p.z - hz}, {p.x + hx, p.y, p.z + hz}};
}

void TextureProjector::on_enable() { join_render_list(*this); }
void TextureProjector::on_disable() { leave_render_list(*this); }

}  // namespace mf
