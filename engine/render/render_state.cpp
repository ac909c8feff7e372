/*
 * Keeps one world's render data and, on each present, publishes the queued screen draws and works
 * out which mesh and text renderers a camera sees. Render components enter and leave per-type
 * lists through the join and leave templates at the end, and the overlay query and the visibility
 * pass read those lists. The quality level itself is stored in the world, so it outlives this
 * object's own state.
 */
#include "engine/render/render_state.hpp"

#include <algorithm>
#include <utility>

#include "engine/base/log.hpp"
#include "engine/core/world.hpp"
#include "engine/core/object.hpp"
#include "engine/render/camera.hpp"
#include "engine/render/light.hpp"
#include "engine/render/mesh_renderer.hpp"
#include "engine/render/overlay_image.hpp"
#include "engine/render/skinned_mesh_renderer.hpp"
#include "engine/render/text_mesh.hpp"
#include "engine/render/texture_projector.hpp"

namespace mf {

RenderState::RenderState(World& world, const std::filesystem::path& content_dir) : world_(&world) {
    // This has to come before load_content, which scales the texture recipes by the quality level.
    // A level left at -1 would be clamped to 0, the fastest one.
    if (world_->quality_level() < 0) world_->set_quality_level(default_quality);
    load_content(content_dir);
}

void RenderState::load_content(const std::filesystem::path& content_dir) {
    if (content_dir.empty()) return;
    std::string error;
    materials_.load_dir((content_dir / "materials").string(), &error);
    textures_.load_recipes((content_dir / "textures").string(), quality_level().texture_scale, &error);
    if (!error.empty()) log_engine("render content: {}", error);
}

void RenderState::set_quality(int level, bool apply_expensive) {
    const int clamped = std::clamp(level, 0, static_cast<int>(quality_levels().size()) - 1);
    world_->set_quality_level(clamped);
    applied_expensive_ = apply_expensive;
}

int RenderState::quality() const {
    // The number is held by the world, so it is clamped on reading too; quality_level() indexes
    // the table with the result.
    return std::clamp(world_->quality_level(), 0, static_cast<int>(quality_levels().size()) - 1);
}

void RenderState::set_screen_size(Vec2 px) {
    // Refusing sizes under one pixel keeps the aspect division in update_visibility away from
    // zero.
    if (px.x >= 1 && px.y >= 1) screen_size_ = px;
}

void RenderState::draw_texture(Rect screen_rect, TexturePtr texture, Color tint) {
    queued_.push_back({screen_rect, std::move(texture), tint});
}

std::vector<OverlayImage*> RenderState::overlays() const {
    std::vector<OverlayImage*> out;
    for (OverlayImage* o : live<OverlayImage>())
        if (o->live() && o->object().layer() == OverlayImage::overlay_layer) out.push_back(o);
    std::stable_sort(out.begin(), out.end(), [](const OverlayImage* a, const OverlayImage* b) {
        return a->draw_order() != b->draw_order() ? a->draw_order() < b->draw_order() : a->seq() < b->seq();
    });
    return out;
}

void RenderState::present(World&) {
    ++presents_;
    // Draws queued since the last present become the visible list and stay so until the next one.
    // A frame that queues nothing therefore shows nothing.
    drawn_.swap(queued_);
    queued_.clear();
    update_visibility();
}

// A renderer that left its list was marked unseen on the way out.
void RenderState::update_visibility() {
    std::vector<const Camera*>& cameras = cameras_;
    cameras.clear();
    for (Camera* cam : live<Camera>()) {
        // The aspect is set before any intersects() call below, so the test uses the current
        // screen shape.
        cam->set_screen_aspect(screen_size_.x / screen_size_.y);
        if (cam->live()) cameras.push_back(cam);
    }
    const auto seen_by_any = [&](const auto& r) {
        if (!r.live()) return false;
        const Bounds b = r.bounds();
        const int layer = r.object().layer();
        return std::any_of(cameras.begin(), cameras.end(), [&](const Camera* cam) {
            return cam->culling_mask.contains(layer) && cam->intersects(b);
        });
    };
    for (MeshRenderer* r : live<MeshRenderer>()) r->set_visible(seen_by_any(*r));
    for (TextMesh* t : live<TextMesh>()) t->set_visible(seen_by_any(*t));
}

RenderState& render_state(World& world) {
    return world.require_subsystem<RenderState>();
}

template <class T>
void join_render_list(T& component) {
    render_state(component.object().world()).template live<T>().add(component);
}

template <class T>
void leave_render_list(T& component) {
    // Only kinds with a set_visible() compile this call; lights, for instance, need no such flag.
    if constexpr (requires { component.set_visible(false); }) component.set_visible(false);
    // Unlike joining, leaving uses the lookup that may yield null, so there may be no list left to
    // leave.
    if (RenderState* rs = component.object().world().template subsystem<RenderState>())
        rs->template live<T>().remove(component);
}

// The template bodies are visible only here, so a new component kind needs a line in both groups
// as well as a LiveList in the live_ tuple.
template void join_render_list(MeshRenderer&);
template void join_render_list(SkinnedMeshRenderer&);
template void join_render_list(TextMesh&);
template void join_render_list(Light&);
template void join_render_list(Camera&);
template void join_render_list(OverlayImage&);
template void join_render_list(TextureProjector&);
template void leave_render_list(MeshRenderer&);
template void leave_render_list(SkinnedMeshRenderer&);
template void leave_render_list(TextMesh&);
template void leave_render_list(Light&);
template void leave_render_list(Camera&);
template void leave_render_list(OverlayImage&);
template void leave_render_list(TextureProjector&);

}  // namespace mf
