// The runner's blast relay.
#include "game/enemies/Sample.hpp"

#include "engine/core/world.hpp"
#include "game/enemies/AI_For_Zombie.hpp"

namespace game {

// Passes explosion damage from a collider's object to the runner component on its root, through a
// message or through the hit interface.
void Sample::reflect(mf::TypeBuilder<Sample>& t) {
    t.method("applyDamage", &Sample::applyDamage, mf::expose_message);
}

void Sample::applyDamage(float damage) {
    if (AI_For_Zombie* runner = object().root()->get<AI_For_Zombie>()) runner->ApplyDemange(damage);
}

bool Sample::ApplyDamage(const ShotHit& hit) {
    if (!hit.isExplosion) return false;
    const AI_For_Zombie* runner = object().root()->get<AI_For_Zombie>();
    // A runner that is missing or already killed reports the hit as not taken, and no damage is
    // passed on.
    if (!runner || runner->killed()) return false;
    applyDamage(hit.damage);
    return true;
}

}  // namespace game
