// WeaponEffects: the impact entries the weapons call for every hit.
#include "game/weapons/WeaponEffects.hpp"

#include "engine/core/reflect.hpp"
#include "game/player/FPSRigidBodyWalker.hpp"
#include "game/weapons/PlayerWeapons.hpp"
#include "game/weapons/WeaponBehavior.hpp"

namespace game {

void WeaponEffects::reflect(mf::TypeBuilder<WeaponEffects>& t) {
    t.field("PlayerWeaponsComponent", &WeaponEffects::PlayerWeaponsComponent)
        .field("WeaponBehaviorComponent", &WeaponEffects::WeaponBehaviorComponent)
        .field("FPSWalkerComponent", &WeaponEffects::FPSWalkerComponent)
        .field("weaponObj", &WeaponEffects::weaponObj)
        .field("waterSplash", &WeaponEffects::waterSplash)
        .field("rippleEffect", &WeaponEffects::rippleEffect)
        .field("bubblesEffect", &WeaponEffects::bubblesEffect)
        .field("splashTrail", &WeaponEffects::splashTrail)
        .field("hitSound", &WeaponEffects::hitSound)
        .field("hitVolumeAmt", &WeaponEffects::hitVolumeAmt);
}

void WeaponEffects::on_first_frame() {
    if (!weaponObj) weaponObj = object().handle();
    if (!PlayerWeaponsComponent) PlayerWeaponsComponent = object().get<PlayerWeapons>();
}

void WeaponEffects::ImpactEffects(const mf::Handle<mf::Collider>&, mf::Vec3, bool, bool, mf::Vec3) { ++impacts_; }

void WeaponEffects::BulletMarks(const mf::RaycastHit&, bool) { ++marks_; }

}  // namespace game
