/*
 * Turns enabled markers into positions on a round map that turns with the player. Markers join a
 * per-world list while enabled; each call to markers_relative_to walks that list afresh, drops the
 * hidden, removed or dying ones and has place() work out the rest, so no view is kept between
 * calls.
 */
#include "engine/ui/minimap.hpp"

#include "engine/core/component_list.hpp"
#include "engine/core/object.hpp"
#include "engine/core/world.hpp"

namespace mf {

void MinimapMarker::reflect(TypeBuilder<MinimapMarker>& t) {
    t.field("icon", &MinimapMarker::icon);
    t.field("color", &MinimapMarker::color);
    t.method("hide", &MinimapMarker::hide, expose_calls);
    t.method("show", &MinimapMarker::show, expose_calls);
    t.method("remove", &MinimapMarker::remove, expose_calls);
}

void Minimap::reflect(TypeBuilder<Minimap>& t) {
    t.field("range", &Minimap::range);
    t.field("size", &Minimap::size);
}

void MinimapMarker::on_enable() { join_component_list(*this); }
void MinimapMarker::on_disable() { leave_component_list(*this); }

namespace {

// The player's heading on the ground plane; straight up or down looks ahead along +Z.
Vec2 heading_of(const SceneObject& player) {
    const Vec3 f = player.transform().forward();
    const Vec2 flat{f.x, f.z};
    const float len = glm::length(flat);
    return len < 1e-5f ? Vec2{0.f, 1.f} : flat / len;
}

}  // namespace

MarkerView Minimap::place(Vec3 world_pos, const SceneObject& player) const {
    const Vec3 d = world_pos - player.transform().position();
    const Vec2 fwd = heading_of(player);
    // A quarter turn of the heading: facing +Z (0, 1), right is +X (1, 0).
    const Vec2 right{fwd.y, -fwd.x};
    MarkerView v;
    v.offset = Vec2{d.x * right.x + d.z * right.y, d.x * fwd.x + d.z * fwd.y};
    const float radius_px = size * 0.5f;
    const float dist = glm::length(v.offset);
    // Also catches a NaN range; the offset is already filled in, while the position stays at the
    // centre and unpinned.
    if (!(range > 0)) return v;
    v.pinned = dist > range;
    // With range 50 and size 256 the radius is 128 pixels: offset (3, 4) maps to (7.68, 10.24),
    // while (60, 80), 100 metres off, is pinned at (76.8, 102.4).
    v.position = v.pinned ? v.offset / dist * radius_px : v.offset * (radius_px / range);
    return v;
}

std::vector<MarkerView> Minimap::markers_relative_to(const SceneObject& player) const {
    std::vector<MarkerView> out;
    for (MinimapMarker* m : component_list<MinimapMarker>(object().world())) {
        if (!m->live() || !m->visible() || m->object().destroy_requested()) continue;
        MarkerView v = place(m->object().transform().position(), player);
        v.marker = Handle<MinimapMarker>(m);
        v.icon = m->icon;
        v.color = m->color;
        out.push_back(std::move(v));
    }
    return out;
}

void register_minimap_types() {
    register_type<MinimapMarker>();
    register_type<Minimap>();
}

}  // namespace mf
