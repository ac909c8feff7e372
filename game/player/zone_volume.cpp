// The player behind a trigger contact, shared by the movement volumes.
#include "game/player/zone_volume.hpp"

#include "engine/core/object.hpp"
#include "engine/physics/collider.hpp"
#include "engine/physics/shapes.hpp"
#include "game/player/FPSRigidBodyWalker.hpp"

namespace game {

FPSRigidBodyWalker* player_walker(const mf::Collider& other) {
    mf::SceneObject& obj = other.object();
    if (!obj.compare_tag("Player")) return nullptr;
    FPSRigidBodyWalker* walker = obj.get<FPSRigidBodyWalker>();
    if (!walker) return nullptr;
    const mf::CapsuleCollider* body = walker->capsule.get();
    // Before the walker's first frame its capsule is not known yet: the first capsule stands in.
    if (!body) body = obj.get<mf::CapsuleCollider>();
    return body == &other ? walker : nullptr;
}

}  // namespace game
