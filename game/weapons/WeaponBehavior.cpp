#include "game/weapons/WeaponBehavior.hpp"

#include "engine/core/reflect.hpp"

namespace game {

void WeaponBehavior::reflect(mf::TypeBuilder<WeaponBehavior>& t) {
    t.field("weaponNumber", &WeaponBehavior::weaponNumber)
        .field("haveWeapon", &WeaponBehavior::haveWeapon)
        .field("unarmed", &WeaponBehavior::unarmed)
        .field("weaponMesh", &WeaponBehavior::weaponMesh)
        .field("ammo", &WeaponBehavior::ammo)
        .field("bulletsLeft", &WeaponBehavior::bulletsLeft)
        .field("bulletsPerClip", &WeaponBehavior::bulletsPerClip)
        .field("bulletsToReload", &WeaponBehavior::bulletsToReload)
        .field("maxAmmo", &WeaponBehavior::maxAmmo)
        .field("doReload", &WeaponBehavior::doReload)
        .field("reloadLastTime", &WeaponBehavior::reloadLastTime)
        .field("reloadLastStartTime", &WeaponBehavior::reloadLastStartTime)
        .field("fireRate", &WeaponBehavior::fireRate)
        .field("shooting", &WeaponBehavior::shooting)
        .field("shootStartTime", &WeaponBehavior::shootStartTime)
        .field("silentShots", &WeaponBehavior::silentShots)
        .field("readyTime", &WeaponBehavior::readyTime)
        .field("origin", &WeaponBehavior::origin)
        .field("weaponLookDirection", &WeaponBehavior::weaponLookDirection)
        .field("meleeSwingDelay", &WeaponBehavior::meleeSwingDelay)
        .field("meleeActive", &WeaponBehavior::meleeActive)
        .field("canZoom", &WeaponBehavior::canZoom)
        .field("canJumpZoom", &WeaponBehavior::canJumpZoom)
        .field("zoomIsBlock", &WeaponBehavior::zoomIsBlock)
        .field("blockDefenseAmt", &WeaponBehavior::blockDefenseAmt)
        .field("onlyBlockMelee", &WeaponBehavior::onlyBlockMelee)
        .field("blockCoverage", &WeaponBehavior::blockCoverage)
        .field("blockSound", &WeaponBehavior::blockSound)
        .field("hitCancelsBlock", &WeaponBehavior::hitCancelsBlock)
        .field("showZoomedCrosshair", &WeaponBehavior::showZoomedCrosshair)
        .field("showAimingCrosshair", &WeaponBehavior::showAimingCrosshair)
        .field("zoomFOV", &WeaponBehavior::zoomFOV)
        .field("zoomFOVDz", &WeaponBehavior::zoomFOVDz)
        .field("zoomSensitivity", &WeaponBehavior::zoomSensitivity)
        .field("PistolSprintAnim", &WeaponBehavior::PistolSprintAnim)
        .field("pivotBob", &WeaponBehavior::pivotBob)
        .field("pivotBobSpeed", &WeaponBehavior::pivotBobSpeed);
    t.method("CheckForReload", &WeaponBehavior::CheckForReload);
}

// There is no ammunition yet, so there is never a reload to start.
bool WeaponBehavior::CheckForReload() { return false; }

}  // namespace game
