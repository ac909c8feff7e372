// AppleFall: the apple lets go of its tree on the first hit.
#include "game/weapons/AppleFall.hpp"

#include "engine/core/reflect.hpp"
#include "engine/physics/rigidbody.hpp"
#include "game/weapons/blast_damage.hpp"

namespace game {

void AppleFall::reflect(mf::TypeBuilder<AppleFall>& t) {
    t.field("apple", &AppleFall::apple)
        .field("fallen", &AppleFall::fallen)
        .method("ApplyDamage", &AppleFall::ApplyDamage, mf::expose_message);
}

void AppleFall::on_create() { warn_doubled_props(object()); }

void AppleFall::on_first_frame() {
    if (apple) return;
    for (mf::SceneObject* child : object().children())
        if (child->get<mf::Rigidbody>()) {
            apple = child;
            return;
        }
}

void AppleFall::ApplyDamage(float /*damage*/) {
    if (fallen) return;
    mf::SceneObject* a = apple.get();
    mf::Rigidbody* body = a ? a->get<mf::Rigidbody>() : nullptr;
    if (!body) return;
    fallen = true;
    // Off the tree (whichever part of it was hit), into the level beside it, as a body that falls.
    mf::SceneObject* tree = a->parent();
    a->set_parent(tree ? tree->parent() : nullptr, true);
    body->is_kinematic = false;
    body->use_gravity = true;
}

}  // namespace game
