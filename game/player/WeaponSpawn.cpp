// The weapon pickup respawner.
#include "game/player/WeaponSpawn.hpp"

#include "engine/core/reflect.hpp"
#include "engine/core/world.hpp"

namespace game {

void WeaponSpawn::reflect(mf::TypeBuilder<WeaponSpawn>& t) {
    using S = WeaponSpawn;
    t.field("weaponPickup", &S::weaponPickup)
        .field("spawnTime", &S::spawnTime)
        .field("gunInstance", &S::gunInstance)
        .field("timeLeft", &S::timeLeft);
}

// While the spawned copy exists the timer is held at full, so the countdown starts from spawnTime
// on the first frame it is gone.
void WeaponSpawn::on_frame() {
    const mf::SceneObject* gun = gunInstance.get();
    // A copy already marked for destruction counts as gone.
    if (gun && !gun->pending_destroy()) {
        timeLeft = spawnTime;
        return;
    }
    timeLeft -= mf::dt();
    if (timeLeft > 0 || !weaponPickup) return;
    const mf::Transform& at = object().transform();
    mf::SceneObject* copy = mf::world().instantiate(weaponPickup, at.position(), at.rotation());
    // A failed copy leaves an empty handle, and the next try waits a full spawnTime.
    gunInstance = copy ? copy->handle() : mf::Handle<mf::SceneObject>();
    timeLeft = spawnTime;
}

}  // namespace game
