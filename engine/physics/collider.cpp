/*
 * Reports a shape's world box and its body to the physics world, and enters or leaves that world
 * as the component is enabled and disabled.
 */
#include "engine/physics/collider.hpp"

#include "engine/core/object.hpp"
#include "engine/core/world.hpp"
#include "engine/physics/physics_world.hpp"
#include "engine/physics/rigidbody.hpp"

namespace mf {

void Collider::reflect(TypeBuilder<Collider>& t) {
    t.field("is_trigger", &Collider::is_trigger).field("center", &Collider::center).field("material", &Collider::material);
}

Bounds Collider::bounds() const {
    const Bounds local = local_bounds();
    const Transform& tr = object().transform();
    Bounds out;
    for (int i = 0; i < 8; ++i) {
        // The three low bits of i choose min or max per axis: i = 5 takes max x, min y, max z. Any
        // corner can be the extreme one once the object is rotated.
        const Vec3 corner{(i & 1) ? local.max.x : local.min.x, (i & 2) ? local.max.y : local.min.y,
                          (i & 4) ? local.max.z : local.min.z};
        const Vec3 p = tr.transform_point(corner);
        if (i == 0) out = {p, p};
        else out.encapsulate(p);
    }
    return out;
}

Rigidbody* Collider::attached_body() const {
    for (SceneObject* o = &object(); o; o = o->parent())
        if (Rigidbody* b = o->get<Rigidbody>(); b && b->live()) return b;
    return nullptr;
}

void Collider::on_enable() { physics(object().world()).add_collider(*this); }

void Collider::on_disable() {
    // Parking takes the collider out of the Bullet world but keeps its entry for its return.
    if (PhysicsWorld* p = object().world().subsystem<PhysicsWorld>()) p->park_collider(*this);
}

}  // namespace mf
