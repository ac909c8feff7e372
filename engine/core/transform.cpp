/*
 * Keeps an object's pose relative to its parent and composes world values from the parent chain
 * when they are read. The local setters end in touched(), which advances the scene revision and
 * then marks the subtree stale; reads of the cached world values first recompose whatever is
 * stale. World-space setters convert their input to the parent's space and go through the local
 * setters, so the marking happens in one place.
 */
#include "engine/core/transform.hpp"

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/core/object.hpp"

namespace mf {

namespace {
std::uint64_t g_scene_revision = 1;
}  // namespace

std::uint64_t scene_revision() { return g_scene_revision; }
void note_scene_change() { ++g_scene_revision; }

void Transform::set_local_position(Vec3 p) {
    local_position_ = p;
    touched();
}

void Transform::set_local_rotation(Quat q) {
    local_rotation_ = glm::normalize(q);
    touched();
}

void Transform::set_local_scale(Vec3 s) {
    local_scale_ = s;
    touched();
}

Mat4 Transform::local_matrix() const {
    Mat4 m = glm::translate(Mat4(1.f), local_position_);
    m *= glm::mat4_cast(local_rotation_);
    return glm::scale(m, local_scale_);
}

void Transform::world_changed() {
    // touched() advances the revision first, so a write stamps a new number here. A descendant
    // skipped by the early return keeps its earlier stamp, which is still unread: world_revision()
    // makes the object valid whenever it reports one.
    world_revision_ = scene_revision();
    if (!world_valid_) return;  // the subtree is stale already
    world_valid_ = false;
    for (SceneObject* child : owner_.children()) child->transform().world_changed();
}

void Transform::compose_world() const {
    const SceneObject* p = owner_.parent();
    if (p) {
        const Transform& pt = p->transform();
        pt.refresh_world();
        world_matrix_ = pt.world_matrix_ * local_matrix();
        world_rotation_ = pt.world_rotation_ * local_rotation_;
        // A product per axis that ignores rotation: under a parent scaled (2, 1, 1), an unscaled
        // child turned 90 degrees about z reports x = 2, although the matrix stretches its y axis.
        world_scale_ = pt.world_scale_ * local_scale_;
    } else {
        world_matrix_ = local_matrix();
        world_rotation_ = local_rotation_;
        world_scale_ = local_scale_;
    }
    world_valid_ = true;
}

Mat4 Transform::world_matrix() const {
    refresh_world();
    return world_matrix_;
}

Vec3 Transform::position() const {
    refresh_world();
    return Vec3(world_matrix_[3]);
}

Quat Transform::rotation() const {
    refresh_world();
    return world_rotation_;
}

Vec3 Transform::lossy_scale() const {
    refresh_world();
    return world_scale_;
}

Vec3 Transform::transform_point(Vec3 p) const {
    refresh_world();
    return Vec3(world_matrix_ * Vec4(p, 1.f));
}

// Undoes the chain from the root down, each level in the reverse order of local_matrix(). With
// position (1, 0, 0), no rotation and scale 2, the point (5, 0, 0) becomes (4, 0, 0), then (2, 0,
// 0). An axis scaled to almost zero yields 0 instead of a huge or infinite value.
Vec3 Transform::inverse_transform_point(Vec3 p) const {
    const SceneObject* parent = owner_.parent();
    const Vec3 in_parent = parent ? parent->transform().inverse_transform_point(p) : p;
    const Vec3 v = rotate(quat_inverse(local_rotation_), in_parent - local_position_);
    auto safe_div = [](float a, float b) { return std::abs(b) < 1e-12f ? 0.f : a / b; };
    return {safe_div(v.x, local_scale_.x), safe_div(v.y, local_scale_.y), safe_div(v.z, local_scale_.z)};
}

void Transform::set_position(Vec3 p) {
    const SceneObject* parent = owner_.parent();
    set_local_position(parent ? parent->transform().inverse_transform_point(p) : p);
}

void Transform::set_rotation(Quat q) {
    const SceneObject* parent = owner_.parent();
    set_local_rotation(parent ? quat_inverse(parent->transform().rotation()) * q : q);
}

void Transform::translate(Vec3 v, Space space) {
    if (space == Space::world) {
        set_position(position() + v);
    } else {
        set_position(position() + transform_direction(v));
    }
}

void Transform::rotate_by(Vec3 euler_deg, Space space) {
    const Quat q = quat_from_euler(euler_deg);
    if (space == Space::local) {
        // Multiplying on the right turns about the object's own axes; the world branch multiplies
        // on the left to turn about the world's.
        set_local_rotation(local_rotation_ * q);
    } else {
        set_rotation(q * rotation());
    }
}

void Transform::rotate_around(Vec3 point, Vec3 axis, float deg) {
    const Quat q = quat_angle_axis(deg, axis);
    set_position(point + rotate(q, position() - point));
    set_rotation(q * rotation());
}

void Transform::look_at(Vec3 target, Vec3 world_up) { set_rotation(quat_look_rotation(target - position(), world_up)); }

}  // namespace mf
