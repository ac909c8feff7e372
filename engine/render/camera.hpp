#pragma once
// Camera: the view the renderer draws from. Headless runs keep only its state
// and the projection maths, which gameplay uses for aiming and HUD markers.
// Left-handed, Y up: the camera looks along its transform's forward (+Z).
#include "engine/core/component.hpp"
#include "engine/core/types.hpp"
#include "engine/math/math.hpp"

namespace mf {

class World;

class Camera : public Component {
public:
    static constexpr const char* type_name = "Camera";
    static void reflect(TypeBuilder<Camera>& t);

    static constexpr float default_fov = 60;
    static constexpr float min_fov = 1;
    static constexpr float max_fov = 179;
    static constexpr float min_near_clip = 0.01f;
    static constexpr float min_clip_gap = 0.01f;

    float depth = 0;  // draw order among cameras, lowest first
    LayerMask culling_mask;
    bool clear_depth_only = false;
    Vec4 viewport{0, 0, 1, 1};  // x, y, width, height as fractions of the screen
    // Cleared to this where there is no fog; with fog on, the sky is the fog.
    Color background{0.2f, 0.22f, 0.24f, 1.f};

    // Scene data and the console write the fields directly, so the guards
    // are applied when reading as well as in the setters.
    float fov() const;  // vertical, degrees, in [1, 179]
    float near_clip() const;
    float far_clip() const;  // always beyond the near plane
    void set_fov(float deg);
    void set_near_clip(float d);
    void set_far_clip(float d);

    // Width over height of the whole screen; the renderer keeps it current.
    float screen_aspect() const { return screen_aspect_; }
    void set_screen_aspect(float aspect);
    // Width over height of this camera's viewport rectangle.
    float aspect() const { return rect_aspect(screen_aspect_); }

    // Pixels from the bottom-left of the screen; z is the distance along the
    // forward axis (negative behind the camera, where x and y mirror).
    Vec3 world_to_screen(Vec3 p, Vec2 screen_px) const;
    // Inside the view volume, near and far planes included.
    bool in_frustum(Vec3 p) const;
    // The box touches the view volume (conservative: a box near a corner may count).
    bool intersects(const Bounds& b) const;

    // GL matrices. The world is left-handed and GL's clip space right-handed;
    // the view matrix flips Z, and this is the only place that does.
    Mat4 view_matrix() const;
    // For a viewport of the given width over height.
    Mat4 projection_matrix(float aspect) const;

    // In the render state's list while enabled.
    void on_enable() override;
    void on_disable() override;

private:
    float rect_aspect(float screen_aspect) const;
    Vec3 to_view(Vec3 p) const;

    float fov_ = default_fov;
    float near_clip_ = 0.3f;
    float far_clip_ = 1000;
    float screen_aspect_ = 16.f / 9.f;
};

// The enabled Camera on the object the world's config names as the main camera, or nullptr.
Camera* main_camera(World& world);

}  // namespace mf
