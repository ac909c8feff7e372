#pragma once
// The one all-hits ray NPCs see and strike along: nearest hit first, trigger
// volumes left out (a water surface or a zone does not hide the player),
// and what counts as part of a body.
#include <vector>

#include "engine/core/object.hpp"
#include "engine/math/math.hpp"
#include "engine/physics/collider.hpp"
#include "engine/physics/collision.hpp"
#include "engine/physics/physics_types.hpp"
#include "engine/physics/physics_world.hpp"

namespace game {

// Whether `o` is `root` or lies below it (an NPC's own body parts, the player's colliders).
inline bool in_hierarchy(const mf::SceneObject* o, const mf::SceneObject* root) {
    for (; o; o = o->parent())
        if (o == root) return true;
    return false;
}

inline std::vector<mf::RaycastHit> sight_hits(mf::Vec3 from, mf::Vec3 dir, float distance, mf::LayerMask mask) {
    return mf::physics().ray_cast_all(from, dir, distance, {.mask = mask, .triggers = mf::TriggerMode::exclude});
}

}  // namespace game
