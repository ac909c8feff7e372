// Joint: which bodies it joins; the constraint itself lives in PhysicsWorld.
#include "engine/physics/joint.hpp"

#include "engine/core/object.hpp"
#include "engine/core/reflect.hpp"
#include "engine/core/world.hpp"
#include "engine/physics/physics_world.hpp"
#include "engine/physics/rigidbody.hpp"

namespace mf {

void Joint::reflect(TypeBuilder<Joint>& t) {
    t.field("connected_body", &Joint::connected_body)
        .field("anchor", &Joint::anchor)
        .field("axis", &Joint::axis)
        .field("swing_limit", &Joint::swing_limit)
        .field("twist_limit", &Joint::twist_limit)
        .field("enable_collision", &Joint::enable_collision);
}

// Looks at this object only, without climbing to its parents; a body that is not live counts as
// missing.
Rigidbody* Joint::own_body() const {
    Rigidbody* b = object().get<Rigidbody>();
    return b && b->live() ? b : nullptr;
}

Rigidbody* Joint::other_body() const {
    // A connected body that resolves decides the answer: when it is not live the result is null,
    // with no fallback to the ancestors.
    if (Rigidbody* b = connected_body.get()) return b->live() ? b : nullptr;
    // Starts at the parent, so an empty connected_body does not find the joint's own object.
    for (SceneObject* o = object().parent(); o; o = o->parent())
        if (Rigidbody* b = o->get<Rigidbody>(); b && b->live()) return b;
    return nullptr;
}

bool Joint::simulated() const {
    // Without a PhysicsWorld subsystem the joint counts as not simulated.
    const PhysicsWorld* p = object().world().subsystem<PhysicsWorld>();
    return p && p->joint_simulated(*this);
}

void Joint::on_enable() { physics(object().world()).add_joint(*this); }

void Joint::on_disable() {
    if (PhysicsWorld* p = object().world().subsystem<PhysicsWorld>()) p->remove_joint(*this);
}

}  // namespace mf
