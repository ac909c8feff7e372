/*
 * Does the camera's maths: it guards the lens values, projects world points to pixels, tests
 * points and boxes against the view volume, and builds the GL matrices. The maths reads the lens
 * through fov(), near_clip() and far_clip(), never the raw fields, so bad scene data cannot reach
 * it. Point and box tests go through to_view, where +Z is ahead; view_matrix repeats that
 * transform as a matrix and then flips Z for GL. Enabling and disabling the component adds it to
 * and removes it from the render list.
 */
#include "engine/render/camera.hpp"

#include <algorithm>
#include <cmath>
#include <typeindex>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/base/log.hpp"
#include "engine/core/world.hpp"
#include "engine/render/render_state.hpp"

namespace mf {

// screen_aspect_ is left out: it comes from the running screen, not from scene data.
void Camera::reflect(TypeBuilder<Camera>& t) {
    t.field("fov", &Camera::fov_)
        .field("near_clip", &Camera::near_clip_)
        .field("far_clip", &Camera::far_clip_)
        .field("depth", &Camera::depth)
        .field("culling_mask", &Camera::culling_mask)
        .field("clear_depth_only", &Camera::clear_depth_only)
        .field("viewport", &Camera::viewport)
        .field("background", &Camera::background);
}

// The finite test comes first because clamp would let NaN through. 200 reads as 179, NaN as 60.
float Camera::fov() const { return std::isfinite(fov_) ? std::clamp(fov_, min_fov, max_fov) : default_fov; }

float Camera::near_clip() const { return std::isfinite(near_clip_) ? std::max(near_clip_, min_near_clip) : 0.3f; }

// Measured from the guarded near plane: with near 0.3, a far of 0.1 reads as 0.31 and an infinite
// one as 1000.3.
float Camera::far_clip() const {
    const float near_plane = near_clip();
    return std::isfinite(far_clip_) ? std::max(far_clip_, near_plane + min_clip_gap) : near_plane + 1000;
}

void Camera::set_fov(float deg) {
    // Stored raw first so that fov() can judge it; the guarded value then replaces it. NaN differs
    // from itself, so it is logged too.
    fov_ = deg;
    if (fov() != deg) log_engine("camera '{}': fov {} out of range; {} is used", object().name(), deg, fov());
    fov_ = fov();
}

void Camera::set_near_clip(float d) { near_clip_ = std::isfinite(d) ? std::max(d, min_near_clip) : near_clip_; }

// Judged against the current near plane, so set the near plane first: a far of 5 with near at 10
// is stored as 10.01, and lowering near later does not bring 5 back.
void Camera::set_far_clip(float d) {
    far_clip_ = d;
    if (far_clip() != d)
        log_engine("camera '{}': far clip {} is not beyond the near clip {}; {} is used", object().name(), d,
                   near_clip(), far_clip());
    far_clip_ = far_clip();
}

void Camera::set_screen_aspect(float aspect) {
    if (std::isfinite(aspect) && aspect > 0) screen_aspect_ = aspect;
}

float Camera::rect_aspect(float screen_aspect) const {
    // On a 16:9 screen a half-width viewport gives 1.78 * 0.5 = 0.89. A zero height gives infinity
    // or NaN, and the next line turns it into 1.
    const float a = screen_aspect * viewport.z / viewport.w;
    return std::isfinite(a) && a > 0 ? a : 1.f;
}

// Position and rotation only: a scaled camera object must not skew the view.
Vec3 Camera::to_view(Vec3 p) const {
    const Transform& tr = object().transform();
    return rotate(quat_inverse(tr.rotation()), p - tr.position());
}

Vec3 Camera::world_to_screen(Vec3 p, Vec2 screen_px) const {
    const Vec3 v = to_view(p);
    const float tan_half = std::tan(glm::radians(fov()) * 0.5f);
    const float a = rect_aspect(screen_px.x / screen_px.y);
    // A point in the camera plane would divide by zero; keep it finite.
    constexpr float kTiny = 1e-6f;
    const float z = std::fabs(v.z) < kTiny ? (v.z < 0 ? -kTiny : kTiny) : v.z;
    // With a 90 degree fov and aspect 1, tan_half is 1, so a view point (1, 0, 2) has ndc_x 0.5
    // and lands at 0.75 of the width, pixel 600 of 800.
    const float ndc_x = v.x / (z * tan_half * a);
    const float ndc_y = v.y / (z * tan_half);
    // Returns the true v.z, not the nudged z, so callers can test its sign.
    return {(viewport.x + (ndc_x * 0.5f + 0.5f) * viewport.z) * screen_px.x,
            (viewport.y + (ndc_y * 0.5f + 0.5f) * viewport.w) * screen_px.y, v.z};
}

bool Camera::in_frustum(Vec3 p) const {
    const Vec3 v = to_view(p);
    if (v.z < near_clip() || v.z > far_clip()) return false;
    const float half_h = v.z * std::tan(glm::radians(fov()) * 0.5f);
    const float half_w = half_h * aspect();
    return std::fabs(v.y) <= half_h && std::fabs(v.x) <= half_w;
}

bool Camera::intersects(const Bounds& b) const {
    // Corners in view space, then the separating-plane test against the five
    // planes through the eye and the far plane.
    Vec3 v[8];
    // The bits of i pick min or max per axis: 5 is max x, min y, max z.
    for (int i = 0; i < 8; ++i)
        v[i] = to_view({i & 1 ? b.max.x : b.min.x, i & 2 ? b.max.y : b.min.y, i & 4 ? b.max.z : b.min.z});
    const float ty = std::tan(glm::radians(fov()) * 0.5f);
    const float tx = ty * aspect();
    // One plane must have all eight corners outside it to reject the box. Corners outside
    // different planes prove nothing, so the box then counts as visible.
    auto all_outside = [&](auto outside) {
        for (const Vec3& p : v)
            if (!outside(p)) return false;
        return true;
    };
    if (all_outside([&](Vec3 p) { return p.z < near_clip(); })) return false;
    if (all_outside([&](Vec3 p) { return p.z > far_clip(); })) return false;
    if (all_outside([&](Vec3 p) { return p.x > p.z * tx; })) return false;
    if (all_outside([&](Vec3 p) { return p.x < -p.z * tx; })) return false;
    if (all_outside([&](Vec3 p) { return p.y > p.z * ty; })) return false;
    if (all_outside([&](Vec3 p) { return p.y < -p.z * ty; })) return false;
    return true;
}

Mat4 Camera::view_matrix() const {
    const Transform& tr = object().transform();
    // Read right to left: move the camera to the origin, then undo its rotation.
    const Mat4 world_to_local = glm::mat4_cast(quat_inverse(tr.rotation())) * glm::translate(Mat4(1.f), -tr.position());
    // A point 5 ahead ends at z = -5, the side glm::perspective looks towards.
    return glm::scale(Mat4(1.f), Vec3(1.f, 1.f, -1.f)) * world_to_local;
}

Mat4 Camera::projection_matrix(float aspect_ratio) const {
    const float a = std::isfinite(aspect_ratio) && aspect_ratio > 0 ? aspect_ratio : 1.f;
    return glm::perspective(glm::radians(fov()), a, near_clip(), far_clip());
}

void Camera::on_enable() { join_render_list(*this); }
void Camera::on_disable() { leave_render_list(*this); }

Camera* main_camera(World& world) {
    const std::string& name = world.config().main_camera;
    if (name.empty()) return nullptr;
    SceneObject* obj = world.find(name);
    if (!obj) return nullptr;
    // The first live camera on it, without building the list of them.
    for (const auto& c : obj->components())
        if (c->type().is_a(std::type_index(typeid(Camera))) && c->live()) return static_cast<Camera*>(c.get());
    return nullptr;
}

}  // namespace mf
