#pragma once
// RenderState: the render data every run keeps, with or without a window:
// render settings, the quality level, shared materials and procedural
// textures, the screen size, GUI-pass screen drawing, the lists of live
// renderers, lights and cameras, and the visibility pass that answers
// MeshRenderer::is_visible(). The GL renderer draws from it.
#include <filesystem>
#include <tuple>
#include <vector>

#include "engine/core/handle.hpp"
#include "engine/core/live_list.hpp"
#include "engine/core/subsystem.hpp"
#include "engine/math/math.hpp"
#include "engine/render/material_library.hpp"
#include "engine/render/render_settings.hpp"
#include "engine/render/texture.hpp"
#include "engine/ui/rect.hpp"

namespace mf {

class Camera;
class Light;
class MeshRenderer;
class OverlayImage;
class SceneObject;
class SkinnedMeshRenderer;
class TextMesh;
class TextureProjector;

struct ScreenDraw {
    Rect rect;  // screen pixels, origin bottom-left
    TexturePtr texture;  // nullptr = plain colour
    Color tint;
};

class RenderState : public Subsystem {
public:
    // content_dir holds materials/ and textures/.
    RenderState(World& world, const std::filesystem::path& content_dir);

    int order() const override { return -10; }  // before the GL renderer draws

    RenderSettings& settings() { return settings_; }
    const RenderSettings& settings() const { return settings_; }

    // A world given no quality level starts at this one.
    static constexpr int default_quality = 3;

    // Quality: the level persists across scene loads. Both the cheap and the
    // expensive parts apply at once; the flag is recorded for callers.
    void set_quality(int level, bool apply_expensive = true);
    int quality() const;
    const QualityLevel& quality_level() const { return quality_levels()[static_cast<std::size_t>(quality())]; }
    bool last_quality_applied_expensive() const { return applied_expensive_; }

    // The screen the visibility pass and world_to_screen callers assume
    // (1280x720 headless; the window keeps it at the drawable size).
    Vec2 screen_size() const { return screen_size_; }
    void set_screen_size(Vec2 px);

    MaterialLibrary& materials() { return materials_; }
    const MaterialLibrary& materials() const { return materials_; }
    TextureLibrary& textures() { return textures_; }
    const TextureLibrary& textures() const { return textures_; }

    // GUI-pass drawing: queued during the frame, drawn above the UI.
    void draw_texture(Rect screen_rect, TexturePtr texture, Color tint = Color::white());
    const std::vector<ScreenDraw>& screen_draws() const { return drawn_; }

    // The enabled components of each render kind, in creation order; each
    // joins in its on_enable and leaves in its on_disable.
    template <class T>
    LiveList<T>& live() { return std::get<LiveList<T>>(live_); }
    template <class T>
    const LiveList<T>& live() const { return std::get<LiveList<T>>(live_); }
    // The object the views centre on (the minimap's middle); the game sets it.
    // Without one the main camera stands in.
    void set_player(const SceneObject* player) { player_ = Handle<SceneObject>(player); }
    SceneObject* player() const { return player_.get(); }

    // Live overlays on the overlay layer, lowest z first (creation order on ties).
    std::vector<OverlayImage*> overlays() const;

    std::uint64_t presents() const { return presents_; }
    void present(World& world) override;

private:
    void load_content(const std::filesystem::path& content_dir);
    void update_visibility();

    World* world_;
    RenderSettings settings_;
    bool applied_expensive_ = true;
    Handle<SceneObject> player_;
    Vec2 screen_size_{1280.f, 720.f};
    MaterialLibrary materials_;
    TextureLibrary textures_;
    std::vector<ScreenDraw> queued_;
    std::vector<ScreenDraw> drawn_;
    std::uint64_t presents_ = 0;
    std::vector<const Camera*> cameras_;  // update_visibility's, kept between frames
    std::tuple<LiveList<MeshRenderer>, LiveList<SkinnedMeshRenderer>, LiveList<TextMesh>, LiveList<Light>,
               LiveList<Camera>, LiveList<OverlayImage>, LiveList<TextureProjector>>
        live_;
};

// The world's RenderState.
RenderState& render_state(World& world);

// For the render components' on_enable and on_disable: join the world's list
// of their kind, leave it (leaving also marks a renderer unseen).
template <class T>
void join_render_list(T& component);
template <class T>
void leave_render_list(T& component);

}  // namespace mf
