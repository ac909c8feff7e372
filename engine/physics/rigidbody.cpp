/*
 * Holds a rigid body's motion requests until the physics world takes them up. Velocity setters
 * store the value and raise a flag, while forces and torques add up in a pending record with one
 * sum per force mode, so nothing here moves the body. A blast finds the nearest point among the
 * body's own colliders and feeds the same sums through add_force_at. Enabling and disabling
 * register the body with the physics world or park it there.
 */
#include "engine/physics/rigidbody.hpp"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cmath>

#include "engine/base/log.hpp"
#include "engine/core/object.hpp"
#include "engine/core/world.hpp"
#include "engine/physics/physics_world.hpp"
#include "engine/physics/shapes.hpp"

namespace mf {

namespace {

// The point of a collider nearest to `p` (p itself when inside), in world space.
Vec3 closest_point(const Collider& c, Vec3 p) {
    const Transform& tr = c.object().transform();
    // Taken relative to the collider's centre, so each shape below is tested around the origin in
    // its own unscaled dimensions.
    const Vec3 local = tr.inverse_transform_point(p) - c.center;
    Vec3 q = local;
    if (const auto* box = dynamic_cast<const BoxCollider*>(&c)) {
        const Vec3 h = box->size * 0.5f;
        // A box of size 2 has h = 1, so local (3, 0.5, 0) becomes (1, 0.5, 0).
        q = glm::clamp(local, -h, h);
    } else if (const auto* sphere = dynamic_cast<const SphereCollider*>(&c)) {
        const float d = length(local);
        if (d > sphere->radius) q = local * (sphere->radius / d);
    } else if (const auto* cap = dynamic_cast<const CapsuleCollider*>(&c)) {
        // Half the length of the core segment along local y. With height 2 and radius 0.5 it is
        // 0.5; a capsule shorter than its two caps gets 0 and acts as a sphere.
        const float half = std::max(0.f, cap->height * 0.5f - cap->radius);
        const Vec3 axis{0.f, std::clamp(local.y, -half, half), 0.f};
        const Vec3 off = local - axis;
        const float d = length(off);
        if (d > cap->radius) q = axis + off * (cap->radius / d);
    } else {
        // Other shapes are approximated by their local box, shifted by the centre to match
        // `local`.
        const Bounds b = c.local_bounds();
        q = glm::clamp(local, b.min - c.center, b.max - c.center);
    }
    return tr.transform_point(q + c.center);
}

// Tiny masses are raised to a floor; an enormous one would overflow its
// forces to inf within a step.
constexpr float kMinMass = 1e-4f;
constexpr float kMaxMass = 1e9f;

}  // namespace

float Rigidbody::effective_mass() const {
    // NaN fails both comparisons and so is refused along with negative and oversized masses; 0
    // passes and is raised to the floor.
    if (mass >= 0.f && mass <= kMaxMass) return std::max(mass, kMinMass);
    // Said once per body and value, wherever the body moves in the hierarchy.
    const auto bits = std::bit_cast<std::uint32_t>(mass);
    // Bits are compared because NaN never equals itself, which would log on every call.
    if (!refused_mass_said_ || bits != refused_mass_bits_) {
        refused_mass_said_ = true;
        refused_mass_bits_ = bits;
        log_engine("{}: Rigidbody.mass {} is out of range; 1 is used", object().path(), mass);
    }
    return 1.f;
}

void Rigidbody::reflect(TypeBuilder<Rigidbody>& t) {
    t.field("mass", &Rigidbody::mass)
        .field("use_gravity", &Rigidbody::use_gravity)
        .field("is_kinematic", &Rigidbody::is_kinematic)
        .field("freeze_rotation", &Rigidbody::freeze_rotation)
        .field("max_angular_velocity", &Rigidbody::max_angular_velocity)
        .field("drag", &Rigidbody::drag)
        .field("angular_drag", &Rigidbody::angular_drag)
        .field("continuous", &Rigidbody::continuous);
}

void Rigidbody::set_velocity(Vec3 v) {
    velocity_ = v;
    // Both setters share this flag, so it does not tell which of the two velocities was written.
    velocity_written_ = true;
}

void Rigidbody::set_angular_velocity(Vec3 w) {
    angular_velocity_ = w;
    velocity_written_ = true;
}

void Rigidbody::accumulate_linear(Vec3 v, ForceMode mode) {
    switch (mode) {
    case ForceMode::force: pending_.force += v; break;
    case ForceMode::impulse: pending_.impulse += v; break;
    case ForceMode::velocity_change: pending_.velocity_change += v; break;
    case ForceMode::acceleration: pending_.acceleration += v; break;
    }
    // Raised even for a zero vector. Mass is not applied here; the separate sums keep the modes
    // apart.
    pending_.any = true;
}

void Rigidbody::accumulate_angular(Vec3 v, ForceMode mode) {
    switch (mode) {
    case ForceMode::force: pending_.torque += v; break;
    case ForceMode::impulse: pending_.angular_impulse += v; break;
    case ForceMode::velocity_change: pending_.angular_velocity_change += v; break;
    case ForceMode::acceleration: pending_.angular_acceleration += v; break;
    }
    pending_.any = true;
}

void Rigidbody::add_force(Vec3 v, ForceMode mode) { accumulate_linear(v, mode); }

void Rigidbody::add_force_at(Vec3 v, Vec3 point, ForceMode mode) {
    accumulate_linear(v, mode);
    // The lever arm turns the push into a spin: an offset of (1, 0, 0) with v = (0, 2, 0) gives
    // (0, 0, 2), and a push through the centre of mass gives none.
    accumulate_angular(cross(point - world_center_of_mass(), v), mode);
}

void Rigidbody::add_torque(Vec3 v, ForceMode mode, Space space) {
    // A local torque is converted at the time of the call, so turning the body afterwards does not
    // redirect it.
    accumulate_angular(space == Space::local ? object().transform().transform_direction(v) : v, mode);
}

Vec3 Rigidbody::world_center_of_mass() const { return object().transform().position(); }

void Rigidbody::add_blast_impulse(float force, Vec3 centre, float radius, float upward_mod, ForceMode mode) {
    if (!live() || is_kinematic) return;
    const Vec3 com = world_center_of_mass();
    bool any = false, inside = false;
    Vec3 nearest = com;
    float best = 0.f;
    // Walked in place: a blast pushing many bodies in one frame allocates nothing.
    auto visit = [&](auto& self, const SceneObject& o) -> void {
        // An inactive object ends the walk for its whole subtree.
        if (!o.active_in_hierarchy()) return;
        for (const auto& comp : o.components()) {
            auto* c = dynamic_cast<Collider*>(comp.get());
            // Child objects may carry colliders that belong to another body; those must not
            // attract this body's push.
            if (!c || !c->live() || c->attached_body() != this) continue;
            const Vec3 q = closest_point(*c, centre);
            const float d = distance(q, centre);
            // closest_point returns the centre itself when a collider contains it; the tolerance
            // absorbs rounding from the trip through local space.
            if (d < 1e-6f) inside = true;
            if (!any || d < best) {
                best = d;
                nearest = q;
                any = true;
            }
        }
        for (const SceneObject* child : o.children()) self(self, *child);
    };
    visit(visit, object());
    // Inside the body the push starts at the centre of mass with no falloff.
    const Vec3 point = (any && !inside) ? nearest : com;
    // A body with no matching collider also lands here, and is pushed at its centre of mass with
    // full force.
    const float dist = (any && !inside) ? best : 0.f;
    float scale = 1.f;
    // A radius of 0 or less means no range limit and no falloff. Otherwise the push fades
    // linearly: distance 4 in radius 10 leaves 0.6.
    if (radius > 0.f) {
        if (dist >= radius) return;
        scale = 1.f - dist / radius;
    }
    // Lowering the centre by upward_mod tilts only the direction; range and falloff above used the
    // real centre. A point 2 units away at the same height with upward_mod 2 is pushed 45 degrees
    // upward.
    const Vec3 dir = normalized(point - (centre - Vec3{0.f, 1.f, 0.f} * upward_mod));
    add_force_at(dir * (force * scale), point, mode);
}

void Rigidbody::on_enable() { physics(object().world()).add_body(*this); }

void Rigidbody::on_disable() {
    // The lookup may find no physics subsystem, in which case there is nothing to park.
    if (PhysicsWorld* p = object().world().subsystem<PhysicsWorld>()) p->park_body(*this);
}

}  // namespace mf
