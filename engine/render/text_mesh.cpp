/*
 * Keeps a world label in the render state's list while it is enabled, and estimates its box by
 * counting characters and lines instead of measuring glyphs.
 */
#include "engine/render/text_mesh.hpp"

#include <algorithm>

#include "engine/core/object.hpp"
#include "engine/render/mesh_renderer.hpp"
#include "engine/render/render_state.hpp"

namespace mf {

void TextMesh::reflect(TypeBuilder<TextMesh>& t) {
    t.field("text", &TextMesh::text)
        .field("color", &TextMesh::color)
        .field("character_size", &TextMesh::character_size)
        .field("alignment", &TextMesh::alignment);
}

void TextMesh::on_create() { render_state(object().world()); }
void TextMesh::on_enable() { join_render_list(*this); }
void TextMesh::on_disable() { leave_render_list(*this); }

Bounds TextMesh::bounds() const {
    std::size_t longest = 0, lines = 1, run = 0;
    // Counts bytes, so a multi-byte UTF-8 character widens the box. Empty text still has one line.
    for (const char c : text) {
        if (c == '\n') {
            ++lines;
            run = 0;
        } else {
            longest = std::max(longest, ++run);
        }
    }
    // Glyphs average about 0.6 of the line height; the box is generous on
    // every side so alignment never pushes ink outside it.
    const float w = 0.6f * character_size * static_cast<float>(longest);
    const float h = character_size * static_cast<float>(lines);
    // For "AB" over "C" at size 0.25, w is 0.3 and h is 0.5, giving half extents of 0.55, 0.75 and
    // 0.125.
    const Vec3 half{w + character_size, h + character_size, character_size * 0.5f};
    return transformed_bounds(object().transform().world_matrix(), -half, half);
}

}  // namespace mf
