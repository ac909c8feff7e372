/*
 * Blends two materials' friction into the value the physics world stores on each new contact, and
 * also builds layer masks and registers the physics component types.
 */
#include "engine/physics/physics_types.hpp"

#include <algorithm>

#include "engine/physics/joint.hpp"
#include "engine/physics/rigidbody.hpp"
#include "engine/physics/shapes.hpp"

namespace mf {

void PhysicMaterial::reflect(RecordBuilder<PhysicMaterial>& r) {
    r.field("static_friction", &PhysicMaterial::static_friction)
        .field("dynamic_friction", &PhysicMaterial::dynamic_friction)
        .field("friction_combine", &PhysicMaterial::friction_combine);
}

float combined_friction(const PhysicMaterial& a, const PhysicMaterial& b, float relative_speed) {
    // One speed decides for both materials, so static never mixes with dynamic; exactly 0.01
    // already counts as sliding.
    const bool still = relative_speed < kStaticFrictionSpeed;
    const float fa = still ? a.static_friction : a.dynamic_friction;
    const float fb = still ? b.static_friction : b.dynamic_friction;
    // Modes compare by enumerator order, so reordering FrictionCombine changes which wins: 0.6
    // average against 0.5 multiply gives 0.3, in either argument order.
    switch (std::max(a.friction_combine, b.friction_combine)) {
    case FrictionCombine::average: return 0.5f * (fa + fb);
    case FrictionCombine::minimum: return std::min(fa, fb);
    case FrictionCombine::multiply: return fa * fb;
    case FrictionCombine::maximum: return std::max(fa, fb);
    }
    // Reached only when the winning mode is none of the four enumerators.
    return 0.5f * (fa + fb);
}

LayerMask mask_of(std::initializer_list<int> layers) {
    LayerMask m = LayerMask::none();
    // Bits are ORed, so repeated layers do no harm and an empty list returns none().
    for (int l : layers) m.bits |= LayerMask::of(l).bits;
    return m;
}

void register_physics_types() {
    register_type<Rigidbody>();
    register_type<Collider>();
    register_type<BoxCollider>();
    register_type<SphereCollider>();
    register_type<CapsuleCollider>();
    register_type<MeshCollider>();
    register_type<Joint>();
}

}  // namespace mf
