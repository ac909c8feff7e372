#pragma once
// Position, rotation and scale of a scene object relative to its parent.
// World values are composed from the parent chain on demand and cached: a
// write or a reparent marks the object and everything below it stale, and
// the next read composes from the parent's (cached) values, one step a level.
#include <cstdint>

#include "engine/math/math.hpp"

namespace mf {

class SceneObject;

enum class Space { local, world };

// Bumped by every transform write, reparent, layer change and component
// coming or going anywhere in the process. Caches of scene state (physics
// sync) skip their per-object walk while it holds still.
std::uint64_t scene_revision();
void note_scene_change();

class Transform {
public:
    explicit Transform(SceneObject& owner) : owner_(owner), world_revision_(scene_revision()) {}

    Vec3 local_position() const { return local_position_; }
    Quat local_rotation() const { return local_rotation_; }
    Vec3 local_scale() const { return local_scale_; }
    Vec3 local_euler() const { return euler_from_quat(local_rotation_); }
    void set_local_position(Vec3 p);
    void set_local_rotation(Quat q);
    void set_local_euler(Vec3 deg) { set_local_rotation(quat_from_euler(deg)); }
    void set_local_scale(Vec3 s);

    Vec3 position() const;
    Quat rotation() const;
    Vec3 euler() const { return euler_from_quat(rotation()); }
    Vec3 lossy_scale() const;
    void set_position(Vec3 p);
    void set_rotation(Quat q);
    void set_euler(Vec3 deg) { set_rotation(quat_from_euler(deg)); }

    Vec3 forward() const { return rotate(rotation(), {0, 0, 1}); }
    Vec3 right() const { return rotate(rotation(), {1, 0, 0}); }
    Vec3 up() const { return rotate(rotation(), {0, 1, 0}); }

    Mat4 local_matrix() const;
    Mat4 world_matrix() const;
    Vec3 transform_point(Vec3 p) const;
    Vec3 transform_direction(Vec3 d) const { return rotate(rotation(), d); }
    Vec3 inverse_transform_point(Vec3 p) const;
    Vec3 inverse_transform_direction(Vec3 d) const { return rotate(quat_inverse(rotation()), d); }

    void translate(Vec3 v, Space space = Space::local);
    void rotate_by(Vec3 euler_deg, Space space = Space::local);
    void rotate_around(Vec3 point, Vec3 axis, float deg);
    void look_at(Vec3 target, Vec3 world_up = {0, 1, 0});

    // Bumped by every write; physics uses it to teleport bodies that were moved by code.
    std::uint32_t version() const { return version_; }
    // The scene revision at which this object's world pose last changed: its
    // own write, an ancestor's, or a new parent. Comparing it is how caches
    // of world poses (physics) learn that an object moved, in O(1).
    std::uint64_t world_revision() const {
        refresh_world();
        return world_revision_;
    }

    // Marks the world values of this object and its descendants stale (a
    // write here or a new parent); SceneObject calls it on reparenting.
    void world_changed();

private:
    void touched() {
        ++version_;
        note_scene_change();
        world_changed();
    }
    void refresh_world() const {
        if (!world_valid_) compose_world();
    }
    void compose_world() const;

    SceneObject& owner_;
    Vec3 local_position_{0.f};
    Quat local_rotation_{1.f, 0.f, 0.f, 0.f};
    Vec3 local_scale_{1.f};
    std::uint32_t version_ = 0;
    // World cache. Invariant: a valid entry's parent is valid, so a stale
    // object's whole subtree is stale and marking can stop there.
    mutable Mat4 world_matrix_{1.f};
    mutable Quat world_rotation_{1.f, 0.f, 0.f, 0.f};
    mutable Vec3 world_scale_{1.f};
    mutable bool world_valid_ = false;
    std::uint64_t world_revision_ = 0;
};

}  // namespace mf
