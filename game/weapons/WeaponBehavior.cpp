// WeaponBehavior: set-up before the first frame (upgrades, clamps, cached
// parts) and the per-frame order: look ray, counts, reload triggers, lowering,
// the empty click, fire modes, sprint animation, the trigger and bursts.
#include "game/weapons/WeaponBehavior.hpp"

#include <algorithm>
#include <cmath>

#include "engine/animation/animation.hpp"
#include "engine/audio/audio_source.hpp"
#include "engine/core/reflect.hpp"
#include "engine/core/world.hpp"
#include "engine/render/camera.hpp"
#include "engine/particles/particle_system.hpp"
#include "engine/physics/rigidbody.hpp"
#include "engine/render/light.hpp"
#include "engine/render/material.hpp"
#include "engine/render/mesh_renderer.hpp"
#include "game/mission/GP_manager.hpp"
#include "game/player/CameraControl.hpp"
#include "game/player/FPSPlayer.hpp"
#include "game/player/FPSRigidBodyWalker.hpp"
#include "game/player/InputControl.hpp"
#include "game/player/SmoothMouseLook.hpp"
#include "game/profile/PlayerPref.hpp"
#include "game/profile/Profile.hpp"
#include "game/profile/ProfileKeys.hpp"
#include "game/weapons/AmmoText.hpp"
#include "game/weapons/Ironsights.hpp"
#include "game/weapons/PlayerWeapons.hpp"
#include "game/weapons/WeaponPivot.hpp"

namespace game {

using W = WeaponBehavior;

// The string names and the members must stay paired, since this list is the only link between them
// here. W is the file's short alias for the class.
void WeaponBehavior::reflect(mf::TypeBuilder<WeaponBehavior>& t) {
    t.field("weaponNumber", &W::weaponNumber)
        .field("haveWeapon", &W::haveWeapon)
        .field("cycleSelect", &W::cycleSelect)
        .field("droppable", &W::droppable)
        .field("addsToTotalWeaps", &W::addsToTotalWeaps)
        .field("dropWillDupe", &W::dropWillDupe)
        .field("IsGarnade", &W::IsGarnade)
        .field("unarmed", &W::unarmed)
        .field("weaponDropObj", &W::weaponDropObj)
        .field("weaponMesh", &W::weaponMesh)
        .field("ammo", &W::ammo)
        .field("bulletsLeft", &W::bulletsLeft)
        .field("bulletsPerClip", &W::bulletsPerClip)
        .field("bulletsToReload", &W::bulletsToReload)
        .field("maxAmmo", &W::maxAmmo)
        .field("doReload", &W::doReload)
        .field("nonReloadWeapon", &W::nonReloadWeapon)
        .field("bulletsNeeded", &W::bulletsNeeded)
        .field("bulletsReloaded", &W::bulletsReloaded)
        .field("reloadTime", &W::reloadTime)
        .field("reloadStartTime", &W::reloadStartTime)
        .field("reloadEndTime", &W::reloadEndTime)
        .field("reloadLastTime", &W::reloadLastTime)
        .field("reloadLastStartTime", &W::reloadLastStartTime)
        .field("lastReload", &W::lastReload)
        .field("sprintReloadState", &W::sprintReloadState)
        .field("damage", &W::damage)
        .field("damageAmt", &W::damageAmt)
        .field("force", &W::force)
        .field("range", &W::range)
        .field("rangeAmt", &W::rangeAmt)
        .field("hitCount", &W::hitCount)
        .field("bulletMask", &W::bulletMask)
        .field("liquidMask", &W::liquidMask)
        .field("projectileCount", &W::projectileCount)
        .field("shotSpread", &W::shotSpread)
        .field("shotSpreadAmt", &W::shotSpreadAmt)
        .field("fireRate", &W::fireRate)
        .field("semiAuto", &W::semiAuto)
        .field("semiState", &W::semiState)
        .field("burstFire", &W::burstFire)
        .field("burstAndAuto", &W::burstAndAuto)
        .field("burstShots", &W::burstShots)
        .field("burstState", &W::burstState)
        .field("burstShotsFired", &W::burstShotsFired)
        .field("burstHold", &W::burstHold)
        .field("fireModeSelectable", &W::fireModeSelectable)
        .field("fireModeState", &W::fireModeState)
        .field("canShoot", &W::canShoot)
        .field("shooting", &W::shooting)
        .field("shootStartTime", &W::shootStartTime)
        .field("recoveryTime", &W::recoveryTime)
        .field("recoveryTimeAmt", &W::recoveryTimeAmt)
        .field("startTime", &W::startTime)
        .field("readyTime", &W::readyTime)
        .field("readyTimeAmt", &W::readyTimeAmt)
        .field("offhandThrowReadyMod", &W::offhandThrowReadyMod)
        .field("fireableUnderwater", &W::fireableUnderwater)
        .field("waterFireState", &W::waterFireState)
        .field("cantFireState", &W::cantFireState)
        .field("silentShots", &W::silentShots)
        .field("initialSilentShots", &W::initialSilentShots)
        .field("bulletsJustFired", &W::bulletsJustFired)
        .field("sprintState", &W::sprintState)
        .field("verticalWeapon", &W::verticalWeapon)
        .field("isOffhandThrow", &W::isOffhandThrow)
        .field("oldTimeChecked", &W::oldTimeChecked)
        .field("audioDisabled", &W::audioDisabled)
        .field("firePitch", &W::firePitch)
        .field("fireVol", &W::fireVol)
        .field("curAutofireAsource", &W::curAutofireAsource)
        .field("fireSnd", &W::fireSnd)
        .field("meleeSnd", &W::meleeSnd)
        .field("noammoSnd", &W::noammoSnd)
        .field("pullSnd", &W::pullSnd)
        .field("reloadSnd", &W::reloadSnd)
        .field("reloadLastSnd", &W::reloadLastSnd)
        .field("readySnd", &W::readySnd)
        .field("shotOrigin", &W::shotOrigin)
        .field("origin", &W::origin)
        .field("shotOriginDist", &W::shotOriginDist)
        .field("direction", &W::direction)
        .field("weaponLookDirection", &W::weaponLookDirection)
        .field("lookDirection", &W::lookDirection)
        .field("useWeaponKick", &W::useWeaponKick)
        .field("kickUp", &W::kickUp)
        .field("kickSide", &W::kickSide)
        .field("kickRoll", &W::kickRoll)
        .field("kickUpAmt", &W::kickUpAmt)
        .field("kickSideAmt", &W::kickSideAmt)
        .field("kickRollAmt", &W::kickRollAmt)
        .field("randZkick", &W::randZkick)
        .field("useViewClimb", &W::useViewClimb)
        .field("viewClimbUp", &W::viewClimbUp)
        .field("viewClimbSide", &W::viewClimbSide)
        .field("viewClimbRight", &W::viewClimbRight)
        .field("useRecoilIncrease", &W::useRecoilIncrease)
        .field("shotsBeforeRecoil", &W::shotsBeforeRecoil)
        .field("viewKickIncrease", &W::viewKickIncrease)
        .field("aimDirRecoilIncrease", &W::aimDirRecoilIncrease)
        .field("projectilePoolIndex", &W::projectilePoolIndex)
        .field("projSpawnForward", &W::projSpawnForward)
        .field("projectileForce", &W::projectileForce)
        .field("pullProjectileForce", &W::pullProjectileForce)
        .field("minimumProjForce", &W::minimumProjForce)
        .field("fireOnRelease", &W::fireOnRelease)
        .field("fireOnReleaseState", &W::fireOnReleaseState)
        .field("doReleaseFire", &W::doReleaseFire)
        .field("pullTime", &W::pullTime)
        .field("pullTimer", &W::pullTimer)
        .field("releaseTime", &W::releaseTime)
        .field("releaseTimer", &W::releaseTimer)
        .field("maxHoldTime", &W::maxHoldTime)
        .field("fireHoldTimer", &W::fireHoldTimer)
        .field("fireHoldMult", &W::fireHoldMult)
        .field("pullAnimState", &W::pullAnimState)
        .field("releaseAnimState", &W::releaseAnimState)
        .field("fuseTime", &W::fuseTime)
        .field("PullAnimSpeed", &W::PullAnimSpeed)
        .field("meleeSwingDelay", &W::meleeSwingDelay)
        .field("offhandMeleeAttack", &W::offhandMeleeAttack)
        .field("meleeAttackTime", &W::meleeAttackTime)
        .field("offhandMeleeDelay", &W::offhandMeleeDelay)
        .field("offhandMeleeRange", &W::offhandMeleeRange)
        .field("offhandMeleeDamage", &W::offhandMeleeDamage)
        .field("allowDownwardMelee", &W::allowDownwardMelee)
        .field("meleeIfNoAmmo", &W::meleeIfNoAmmo)
        .field("lastMeleeTime", &W::lastMeleeTime)
        .field("meleeBlendState", &W::meleeBlendState)
        .field("meleeActive", &W::meleeActive)
        .field("swingSide", &W::swingSide)
        .field("muzzleFlash", &W::muzzleFlash)
        .field("muzzleFlashReduction", &W::muzzleFlashReduction)
        .field("useTracers", &W::useTracers)
        .field("tracerOffset", &W::tracerOffset)
        .field("tracerDist", &W::tracerDist)
        .field("tracerSwimDist", &W::tracerSwimDist)
        .field("tracerDistTp", &W::tracerDistTp)
        .field("smokeForward", &W::smokeForward)
        .field("spawnShell", &W::spawnShell)
        .field("muzzleFlashColor", &W::muzzleFlashColor)
        .field("muzzleLightObj", &W::muzzleLightObj)
        .field("muzzleLightDelay", &W::muzzleLightDelay)
        .field("muzzleLightReduction", &W::muzzleLightReduction)
        .field("useMuzzleSmoke", &W::useMuzzleSmoke)
        .field("muzzleSmokeParticles", &W::muzzleSmokeParticles)
        .field("muzzleSmokeOffset", &W::muzzleSmokeOffset)
        .field("muzzleSmokeColor", &W::muzzleSmokeColor)
        .field("muzzleSmokeAlpha", &W::muzzleSmokeAlpha)
        .field("useBarrelSmoke", &W::useBarrelSmoke)
        .field("barrelSmokeShots", &W::barrelSmokeShots)
        .field("barrelSmokeParticles", &W::barrelSmokeParticles)
        .field("barrelSmokeOffset", &W::barrelSmokeOffset)
        .field("barrelSmokeDuration", &W::barrelSmokeDuration)
        .field("barrelSmokeActive", &W::barrelSmokeActive)
        .field("shellRBPoolIndex", &W::shellRBPoolIndex)
        .field("shell", &W::shell)
        .field("shellEjectDirection", &W::shellEjectDirection)
        .field("shellEjectPosition", &W::shellEjectPosition)
        .field("shellEjectPositionZoom", &W::shellEjectPositionZoom)
        .field("shellEjectPos", &W::shellEjectPos)
        .field("shellScale", &W::shellScale)
        .field("shellEjectDelay", &W::shellEjectDelay)
        .field("shellForce", &W::shellForce)
        .field("shellUp", &W::shellUp)
        .field("shellSide", &W::shellSide)
        .field("shellForward", &W::shellForward)
        .field("shellRotateUp", &W::shellRotateUp)
        .field("shellRotateSide", &W::shellRotateSide)
        .field("shellDuration", &W::shellDuration)
        .field("projectile", &W::projectile)
        .field("projectileForceAmt", &W::projectileForceAmt)
        .field("projRotUp", &W::projRotUp)
        .field("projRotSide", &W::projRotSide)
        .field("fireAnimSpeed", &W::fireAnimSpeed)
        .field("fireAnimFadeSpeed", &W::fireAnimFadeSpeed)
        .field("meleeAnimSpeed", &W::meleeAnimSpeed)
        .field("readyAnimSpeed", &W::readyAnimSpeed)
        .field("reloadAnimSpeed", &W::reloadAnimSpeed)
        .field("shellRldAnimSpeed", &W::shellRldAnimSpeed)
        .field("canZoom", &W::canZoom)
        .field("canJumpZoom", &W::canJumpZoom)
        .field("zoomIsBlock", &W::zoomIsBlock)
        .field("blockDefenseAmt", &W::blockDefenseAmt)
        .field("onlyBlockMelee", &W::onlyBlockMelee)
        .field("blockCoverage", &W::blockCoverage)
        .field("blockSound", &W::blockSound)
        .field("hitCancelsBlock", &W::hitCancelsBlock)
        .field("showZoomedCrosshair", &W::showZoomedCrosshair)
        .field("showAimingCrosshair", &W::showAimingCrosshair)
        .field("zoomFOV", &W::zoomFOV)
        .field("zoomFOVDz", &W::zoomFOVDz)
        .field("zoomSensitivity", &W::zoomSensitivity)
        .field("PistolSprintAnim", &W::PistolSprintAnim)
        .field("pivotBob", &W::pivotBob)
        .field("pivotBobSpeed", &W::pivotBobSpeed)
        .field("useLight", &W::useLight)
        .field("weaponUnzoomXPosition", &W::weaponUnzoomXPosition)
        .field("weaponUnzoomYPosition", &W::weaponUnzoomYPosition)
        .field("weaponUnzoomZPosition", &W::weaponUnzoomZPosition)
        .field("weaponZoomXPosition", &W::weaponZoomXPosition)
        .field("weaponZoomYPosition", &W::weaponZoomYPosition)
        .field("weaponZoomZPosition", &W::weaponZoomZPosition)
        .field("weaponBackstabXPosition", &W::weaponBackstabXPosition)
        .field("weaponBackstabYPosition", &W::weaponBackstabYPosition)
        .field("weaponBackstabZPosition", &W::weaponBackstabZPosition)
        .field("crouchWalkYPosition", &W::crouchWalkYPosition)
        .field("weaponCrouchYPosition", &W::weaponCrouchYPosition)
        .field("weaponWalkYPosition", &W::weaponWalkYPosition)
        .field("weaponSprintXPosition", &W::weaponSprintXPosition)
        .field("weaponSprintYPosition", &W::weaponSprintYPosition)
        .field("weaponSprintZPosition", &W::weaponSprintZPosition)
        .field("swayAmountUnzoomed", &W::swayAmountUnzoomed)
        .field("swayAmountZoomed", &W::swayAmountZoomed)
        .field("idleSwayAmt", &W::idleSwayAmt)
        .field("swimIdleSwayAmt", &W::swimIdleSwayAmt)
        .field("zoomIdleSwayAmt", &W::zoomIdleSwayAmt)
        .field("sprintBobAmountX", &W::sprintBobAmountX)
        .field("sprintBobAmountY", &W::sprintBobAmountY)
        .field("walkBobAmountX", &W::walkBobAmountX)
        .field("walkBobAmountY", &W::walkBobAmountY)
        .field("zBobWalk", &W::zBobWalk)
        .field("zBobSprint", &W::zBobSprint)
        .field("strafeSideUnzoom", &W::strafeSideUnzoom)
        .field("strafeSideZoom", &W::strafeSideZoom)
        .field("strafeSideSprint", &W::strafeSideSprint)
        .field("perlinBobAmts", &W::perlinBobAmts)
        .field("doWeaponRoll", &W::doWeaponRoll)
        .field("rollSwayAmt", &W::rollSwayAmt)
        .field("zoomRollBob", &W::zoomRollBob)
        .field("walkRollBob", &W::walkRollBob)
        .field("sprintRollBob", &W::sprintRollBob)
        .field("strafeRoll", &W::strafeRoll)
        .field("rollSmoothSpeed", &W::rollSmoothSpeed)
        .field("blockRoll", &W::blockRoll)
        .field("backstabRoll", &W::backstabRoll)
        .field("kickBackAmtUnzoom", &W::kickBackAmtUnzoom)
        .field("kickBackAmtZoom", &W::kickBackAmtZoom)
        .field("pullBackAmt", &W::pullBackAmt)
        .field("verticalDZUpper", &W::verticalDZUpper)
        .field("verticalDZLower", &W::verticalDZLower)
        .field("horizontalDZ", &W::horizontalDZ)
        .field("rollRot", &W::rollRot)
        .field("strafeSmoothed", &W::strafeSmoothed);
    t.method("CheckForReload", &W::CheckForReload)
        .method("InitializeWeapon", &W::InitializeWeapon, mf::expose_message)
        .method("Fire", &W::Fire, mf::expose_message)
        .method("CancelWeaponPull", &W::CancelWeaponPull, mf::expose_message)
        .routine("FireOneShot", &W::FireOneShot)
        .routine("SpawnShell", &W::SpawnShell)
        .routine("BarrelSmoke", &W::BarrelSmoke)
        .routine("Reload", &W::Reload);
}

// ---------------------------------------------------------------------------
// Set-up

// The shop level scales damage, force and range. A grenade gains 10 % per
// grenade level; a gun works at 0.9 of its authored values until bought and
// upgraded once, then gains 10 % per level above the first.
void WeaponBehavior::apply_upgrades() {
    // Empty hands keep their authored values.
    if (unarmed) return;
    float factor = 1;
    if (IsGarnade) {
        const int level = profile::weapon_level(profile::store().get_int(keys::upgradegrenade));
        // Level 0 leaves a grenade at 1.0 and level 3 gives 1.3.
        factor = 1 + 0.1f * static_cast<float>(level);
    } else {
        // The shop counts from the third weapon number: weapon 2 is shop index 0 and weapon 5 is
        // index 3.
        const int shop_index = weaponNumber - 2;
        if (shop_index < 0) return;  // the empty hands and the backup weapon are not sold
        const int level = profile::weapon_level(profile::store().get_int(keys::upgrade(shop_index)));
        // Level 0 gives 0.9, level 1 gives 1.0 and level 4 gives 1.3.
        factor = 1 + 0.1f * static_cast<float>(level - 1);
    }
    // Results are cut, not rounded: damage 25 at 0.9 is 22.5 and becomes 22. The fields are
    // overwritten in place, so a second pass would scale values that are already scaled; set_up_
    // in on_first_frame() prevents that.
    damage = mf::trunc_i(static_cast<float>(damage) * factor);
    force = mf::trunc_i(static_cast<float>(force) * factor);
    range = mf::trunc_toward_zero(range * factor);
}

// Collects the components the per-frame steps rely on. The order matters: the camera gives the
// player and the weapon root, the player gives the vitals, and the vitals give mouse look, effects
// and inventory. A part that can't be found leaves an empty handle, which is why the other methods
// test each one before use.
void WeaponBehavior::cache_references() {
    if (const mf::Camera* cam = mf::main_camera(mf::world())) {
        if (auto* control = cam->object().get<CameraControl>()) {
            CameraControlComponent = control;
            // A player or weapon root that was set beforehand is kept; the camera only fills gaps.
            if (!playerObj) playerObj = control->playerObj;
            if (!weaponObj) weaponObj = control->weaponObj;
        }
    }
    // Fallbacks for a scene without a camera control: the parent object stands in as weapon root,
    // and the player is looked up by object name, so renaming that object breaks this path.
    if (!weaponObj)
        if (mf::SceneObject* p = object().parent()) weaponObj = p->handle();
    if (!playerObj)
        if (mf::SceneObject* p = mf::find("FPS Player")) playerObj = p->handle();
    if (mf::SceneObject* player = playerObj.get()) {
        FPSPlayerComponent = player->get<FPSPlayer>();
        FPSWalkerComponent = player->get<FPSRigidBodyWalker>();
        IronsightsComponent = player->get<Ironsights>();
        InputComponent = player->get<InputControl>();
    }
    if (const FPSPlayer* vitals = FPSPlayerComponent.get()) {
        MouseLookComponent = vitals->MouseLookComponent;
        WeaponEffectsComponent = vitals->WeaponEffectsComponent;
        // The inventory named by the vitals replaces one set earlier. The weapon root is asked
        // only if there is still none.
        if (vitals->PlayerWeaponsComponent) PlayerWeaponsComponent = vitals->PlayerWeaponsComponent;
    }
    if (!PlayerWeaponsComponent)
        if (mf::SceneObject* root = weaponObj.get()) PlayerWeaponsComponent = root->get<PlayerWeapons>();
    if (!MouseLookComponent) MouseLookComponent = mf::world().find_first<SmoothMouseLook>();
    if (mf::SceneObject* root = weaponObj.get()) {
        // The order of the audio sources on the weapon root decides their use: the first plays
        // shots, the second the other sounds, the third is the second automatic-fire source.
        // Rearranging them on the object swaps the sounds' channels.
        const auto sources = root->get_all<mf::AudioSource>();
        if (!sources.empty()) firefx = autoFireAsource1 = sources[0];
        if (sources.size() > 1) otherfx = sources[1];
        if (sources.size() > 2) autoFireAsource2 = sources[2];
    }
    // With the flag off the manager is not looked up, and update_counts_display() skips its call
    // if the handle is empty.
    if (PlayerPref::is_apply_chang)
        if (mf::SceneObject* m = mf::find("GP_Manager")) Ob_GPmanaer = m->get<GP_manager>();
}

// Brings authored values into the ranges the later steps assume and puts animations and effects
// into their resting state. References come first because the animation and display steps work
// through them.
void WeaponBehavior::on_first_frame() {
    // Set-up must run once only. Repeated, a factor of 1.1 would be applied twice and give 1.21.
    if (set_up_) return;
    set_up_ = true;
    cache_references();
    apply_upgrades();
    // The authored scale is saved before on_frame() can shrink the model for third person, as it
    // is the value restored afterwards.
    if (mf::SceneObject* mesh = weaponMesh.get()) mesh_scale_ = mesh->transform().local_scale();
    // The inner max keeps the upper bound at zero or more, because std::clamp needs a low bound
    // that does not exceed the high one. A step of 40 with a clip of 30 becomes 30.
    bulletsToReload = std::clamp(bulletsToReload, 0, std::max(0, bulletsPerClip));
    // Zero cartridges per step would never finish a cartridge reload.
    if (bulletsPerClip >= 1) bulletsToReload = std::max(1, bulletsToReload);
    // A melee weapon starts with a full count whatever was authored. For the others the loaded
    // count is held within the clip: 35 in a clip of 30 becomes 30.
    bulletsLeft = is_melee() ? bulletsPerClip : std::clamp(bulletsLeft, 0, std::max(0, bulletsPerClip));
    ammo = std::clamp(ammo, 0, std::max(0, maxAmmo));
    // The rate is alpha lost per second. From full alpha a multi-pellet flash lasts 0.5 s at 2, a
    // semi-automatic one about 0.29 s at 3.5 and an automatic one about 0.15 s at 6.5.
    muzzleFlashReduction = projectileCount >= 2 ? 2.f : semiAuto ? 3.5f : 6.5f;
    // The same layers as bulletMask with the water bit taken out.
    liquidMask = mf::LayerMask{bulletMask.bits & ~(1u << mf::layer::water)};
    // A time before zero keeps the weapon from looking freshly fired at the start: at clock 0 the
    // last shot already lies a full second back, beyond the 0.2 s window for `shooting`.
    shootStartTime = -1;
    shotSpreadAmt = shotSpread;
    if (mf::Animation* own = own_animation()) {
        // A negative speed plays the sprint clips backwards, towards the raised pose, so the
        // weapon does not begin by lowering itself. sprint_animation() sets the sign again on each
        // change.
        if (auto* s = own->state("RifleSprinting")) s->set_speed(-1.5f);
        if (auto* s = own->state("PistolSprinting")) s->set_speed(-1.5f);
    }
    if (mf::Animation* mesh = mesh_animation()) {
        if (auto* s = mesh->state("Fire")) s->set_speed(fireAnimSpeed);
        if (auto* s = mesh->state("Ready")) s->set_speed(readyAnimSpeed);
        if (auto* s = mesh->state("Reload")) s->set_speed(reloadAnimSpeed);
        // Only weapons that load cartridge by cartridge speed up this clip; the others keep its
        // own speed.
        if (auto* s = mesh->state("Neutral"); s && reloads_by_cartridge()) s->set_speed(1.5f);
    }
    // The flash and its light start hidden; the flash's tint is its colour at full strength.
    if (mf::SceneObject* flash = muzzleFlash.get())
        if (auto* r = flash->get<mf::MeshRenderer>()) {
            // Taken before any fade. muzzle_fade() later writes this colour back with a falling
            // alpha, so reading it then would store a faded tint.
            if (auto mats = r->materials(); !mats.empty()) muzzleFlashColor = mats[0].tint();
            r->set_enabled(false);
        }
    if (mf::Light* light = muzzleLightObj.get()) light->set_enabled(false);
}

// ---------------------------------------------------------------------------
// Small helpers

bool WeaponBehavior::deadzone_zooming() const {
    const FPSPlayer* vitals = FPSPlayerComponent.get();
    const WeaponPivot* pivot = vitals ? vitals->WeaponPivotComponent.get() : nullptr;
    return pivot && pivot->deadzoneZooming;
}

bool WeaponBehavior::sound_on() const { return PlayerPref::IsSoundOn; }

// One gate for sounds: a missing source, an empty clip or the player's sound setting turns the
// call into nothing, so callers need no checks of their own.
void WeaponBehavior::play_on(const mf::Handle<mf::AudioSource>& source, const mf::AssetRef& clip, float volume) {
    mf::AudioSource* s = source.get();
    if (!s || clip.empty() || !sound_on()) return;
    s->play_one_shot(clip, volume);
}

// Three animation players are in use. This one, on the model, runs clips such as Fire and Reload;
// own_animation() runs the sprint clips on the weapon object; camera_animation() moves the view. A
// clip asked of the wrong one is not found.
mf::Animation* WeaponBehavior::mesh_animation() const {
    mf::SceneObject* mesh = weaponMesh.get();
    return mesh ? mesh->get<mf::Animation>() : nullptr;
}

mf::Animation* WeaponBehavior::own_animation() const { return object().get<mf::Animation>(); }

mf::Animation* WeaponBehavior::camera_animation() const {
    const mf::Camera* cam = mf::main_camera(mf::world());
    return cam ? cam->object().get<mf::Animation>() : nullptr;
}

// Speed is set before the fade so the clip starts at its new rate. With `rewind` a clip that is
// still running starts over; without it the clip goes on from where it stands. A model without the
// clip is left alone.
void WeaponBehavior::mesh_anim(const char* name, float speed, float fade, bool rewind) {
    mf::Animation* a = mesh_animation();
    if (!a || !a->has(name)) return;
    if (auto* s = a->state(name)) s->set_speed(speed);
    if (rewind) a->rewind(name);
    a->cross_fade(name, fade);
}

// Unlike mesh_anim() this one rewinds on every call, so repeated shakes each start from the first
// frame.
void WeaponBehavior::camera_anim(const char* name, float speed, float fade) {
    mf::Animation* a = camera_animation();
    if (!a || !a->has(name)) return;
    if (auto* s = a->state(name)) s->set_speed(speed);
    a->rewind(name);
    a->cross_fade(name, fade);
}

// Tells how far the weapon is lowered, with 0 for raised. A weapon without the clip also gives 0,
// so it passes checks such as the 0.35 limit in fire_mode_switch().
float WeaponBehavior::sprint_time() const {
    mf::Animation* own = own_animation();
    const mf::AnimationState* s = own ? own->state(sprint_clip()) : nullptr;
    return s ? s->normalized_time() : 0.f;
}

// Like the three queries that follow, it answers false when its component is missing, so a weapon
// without that part is not held back by it.
bool WeaponBehavior::switching() const {
    const PlayerWeapons* inv = PlayerWeaponsComponent.get();
    return inv && inv->switching;
}

bool WeaponBehavior::zoomed() const {
    const FPSPlayer* p = FPSPlayerComponent.get();
    return p && p->zoomed;
}

bool WeaponBehavior::third_person() const {
    const CameraControl* c = CameraControlComponent.get();
    return c && c->thirdPersonActive;
}

// The flag lives on the player's Ironsights component, not on the weapon, so it is shared by all
// weapons of that player.
bool WeaponBehavior::reloading() const {
    const Ironsights* s = IronsightsComponent.get();
    return s && s->reloading;
}

// A weapon whose startTime is 10 with a readyTimeAmt of 0.6 becomes ready just after 10.6.
bool WeaponBehavior::ready() const { return mf::now() > static_cast<double>(startTime + readyTimeAmt); }

// ---------------------------------------------------------------------------
// Each frame

void WeaponBehavior::update_look_ray() {
    const mf::Camera* cam = mf::main_camera(mf::world());
    const mf::SceneObject* root = weaponObj.get();
    // Without a camera or root the last direction stays in place.
    if (!cam || !root) return;
    // The root carries the free-aim turn, so a deadzone shot goes where the gun points.
    const mf::Vec3 cam_pos = cam->object().transform().position();
    // The distance of 20 drops out in the normalisation, so the result is the root's forward
    // direction at unit length.
    const mf::Vec3 far_point = cam_pos + root->transform().forward() * 20.f;
    weaponLookDirection = mf::normalized(far_point - cam_pos);
}

// An explicit shot origin wins. Otherwise the point lies shotOriginDist behind the muzzle flash:
// at 0.5 that is half a unit back along the flash's forward axis.
void WeaponBehavior::update_origin() {
    if (const mf::SceneObject* o = shotOrigin.get()) {
        origin = o->transform().position();
    } else if (mf::SceneObject* flash = muzzleFlash.get()) {
        origin = flash->transform().position() - flash->transform().forward() * shotOriginDist;
        // The turn is reset only after the forward axis has been read; the other way round the
        // step back would follow a different axis.
        flash->transform().set_local_rotation(mf::quat_identity());
    }
}

// The counts reach the ammunition read-out, the cross-scene record and the HUD.
void WeaponBehavior::update_counts_display() {
    FPSRigidBodyWalker* walker = FPSWalkerComponent.get();
    // An empty grenade is put away; the inventory then refuses to select it.
    if (!doReload && !nonReloadWeapon && ammo < 1 && walker) walker->hideWeapon = true;
    if (mf::SceneObject* root = weaponObj.get()) {
        if (auto* text = root->get<AmmoText>()) {
            text->bulletsLeft = bulletsLeft;
            text->ammo = ammo;
            // Magazines are shown only for weapons that reload; empty hands and melee weapons hide
            // them.
            text->showMags = doReload && !unarmed && !is_melee();
        }
    }
    // These shared copies are written before the manager is called, so whatever it reads from them
    // belongs to this frame. on_frame() gets here before its unarmed exit, so empty hands update
    // them as well.
    PlayerPref::BulletLeft = bulletsLeft;
    PlayerPref::Ammo = ammo;
    if (GP_manager* m = Ob_GPmanaer.get()) m->Ammo();
}

void WeaponBehavior::on_frame() {
    // While the game is paused nothing moves on: no fades, no triggers, and the counts on display
    // stay as they were.
    if (mf::time_scale() <= 0 || mf::dt() <= 0) return;
    update_look_ray();
    if (mf::SceneObject* mesh = weaponMesh.get()) {
        // In third person the first-person model hides by shrinking, as the body draws its own.
        if (third_person() != third_person_scaled_) {
            // The scale is written only when the view changes, with the remembered flag marking
            // the change; coming back to first person restores the scale saved at set-up.
            third_person_scaled_ = third_person();
            mesh->transform().set_local_scale(third_person_scaled_ ? mf::Vec3(0.001f) : mesh_scale_);
        }
    }
    update_origin();
    update_counts_display();
    // Empty hands need the look ray, the origin and the counts, but nothing that fires or reloads.
    if (unarmed) return;

    const FPSPlayer* vitals = FPSPlayerComponent.get();
    // A weapon with no vitals to ask counts as alive, so it keeps working.
    const bool alive = !vitals || vitals->hitPoints >= 1;
    if (alive) {
        reload_triggers();
        // Decides canShoot for this frame, so it has to run before the mode switch, the sprint
        // animation, the trigger and the burst, which all read it.
        weapon_lowering();
        empty_click();
        fire_mode_switch();
        // The run of shots is forgotten once the pause exceeds the firing interval by 0.2 s: with
        // fireRate at 0.1, that is 0.3 s after the last shot.
        if (mf::now() - shootStartTime > fireRate + 0.2f) bulletsJustFired = 0;
    }
    sprint_animation();
    // Sounds slow down with the game: at a time scale of 0.5 and a firePitch of 1.2 the shot plays
    // at 0.6. The second automatic-fire source copies the pitch so that both stay in tune.
    const float scale = mf::time_scale();
    if (mf::AudioSource* s = otherfx.get()) s->pitch = scale;
    if (mf::AudioSource* s = firefx.get()) {
        s->pitch = firePitch * scale;
        if (mf::AudioSource* a = autoFireAsource2.get()) a->pitch = s->pitch;
    }

    if (vitals && vitals->hitPoints <= 0) {
        if (mf::Animation* mesh = mesh_animation()) {
            // A throw in progress at death is broken off, and the inventory's flag goes with it;
            // left set, it would keep weapon_lowering() from clearing hideAnimState.
            if (releaseAnimState) {
                mesh->stop("Pull");
                if (PlayerWeapons* inv = PlayerWeaponsComponent.get()) inv->offhandThrowActive = false;
            }
            mesh->stop("Fire");
        }
        // A dead player gets no further than this, so nothing below can fire, reload or swing.
        return;
    }
    // The fade comes before the trigger steps, so effects of a shot fired later in this frame
    // start fading on the next one.
    muzzle_fade();
    manual_reload();
    throw_hold();
    quick_melee();
    trigger();
    burst();
    // The flag outlives the shot by 0.2 s, so code that reads it sees a short firing state and not
    // a single frame.
    if (mf::now() - shootStartTime > 0.2) shooting = false;
}

// Decides canShoot: a hidden weapon, or one lowered for a sprint, cannot fire.
void WeaponBehavior::weapon_lowering() {
    FPSRigidBodyWalker* wk = FPSWalkerComponent.get();
    const InputControl* in = InputComponent.get();
    // Without a walker canShoot keeps the value it had.
    if (!wk) return;
    const float now = static_cast<float>(mf::now());
    bool lowered = false;
    if (wk->hideWeapon) {
        // A pull that is under way is cancelled when the weapon goes out of sight.
        CancelWeaponPull();
        hideAnimState = true;
        // Climbing has its own exit: the weapon is pushed further down for melee (-1.4) than for
        // guns (-0.4), firing is off, and the cleared sprintState makes the return to normal stamp
        // a new recovery time.
        if (wk->lowerGunForClimb && wk->climbing) {
            if (Ironsights* s = IronsightsComponent.get()) s->climbMove = is_melee() ? -1.4f : -0.4f;
            canShoot = false;
            sprintState = false;
            return;
        }
    } else {
        const PlayerWeapons* inv = PlayerWeaponsComponent.get();
        // During an offhand throw the hidden state is kept, as the inventory is still busy with
        // the grenade.
        if (!(inv && inv->offhandThrowActive)) hideAnimState = false;
        if (Ironsights* s = IronsightsComponent.get()) s->climbMove = 0;
        // Holding fire brings a sprinting player's weapon up, but not that of one lying down.
        const bool fire_up = !(in && in->fireHold);
        // With forwardSprintOnly a pure sidestep does not count as sprint movement.
        const bool moving_input = wk->forwardSprintOnly ? wk->inputY != 0 : wk->moving;
        // All parts must hold at once. Sprinting with a rifle lowers it, but zooming, crouching, a
        // jump, a fall of more than 0.75 or a reload without sprintReload keeps it up; a melee
        // weapon is lowered even when zoomed. Prone players also lower it when crawling sideways
        // only.
        lowered = (wk->sprintActive || wk->prone) && (!reloading() || wk->sprintReload) && !wk->crouched &&
                  (!zoomed() || is_melee()) && !wk->cancelSprint && (wk->grounded || !wk->jumping) &&
                  wk->fallingDistance <= 0.75f && (fire_up || wk->prone) &&
                  (moving_input || (wk->prone && wk->inputX != 0));
    }
    if (lowered) {
        sprintState = false;
        canShoot = false;
    } else {
        // Stamped once, on the first frame the weapon is up again. Stamping it every frame would
        // push the moment forward without end, and a delay measured from it would not run out.
        if (!sprintState) {
            recoveryTime = now;
            sprintState = true;
        }
        canShoot = true;
        sprintReloadState = false;
    }
}

void WeaponBehavior::fire_mode_switch() {
    const InputControl* in = InputComponent.get();
    const bool pressed = in && (in->fireModePress || in->xboxDpadUpPress);
    // Letting go of the button arms the next change, so a held button changes the mode once.
    if (!pressed) {
        fireModeState = true;
        return;
    }
    // A refused press leaves fireModeState armed. If the button is still down when the reload ends
    // or the weapon has come up past the 0.35 mark, the change happens then.
    if (!fireModeState || !canShoot || reloading() || sprint_time() >= 0.35f) return;
    // A burst or release shot that is under way ends here, so that it does not run on in the next
    // mode.
    burstState = false;
    burstShotsFired = 0;
    doReleaseFire = false;
    if (!fireModeSelectable) return;
    // With burstAndAuto the order is semi-automatic, burst, automatic and round again: leaving
    // semi-automatic turns burstFire on, the next press turns it off, the third sets semiAuto.
    // Without it each press takes turns setting and clearing semiAuto.
    if (semiAuto) {
        semiAuto = false;
        if (burstAndAuto && !burstFire) burstFire = true;
    } else if (burstFire && burstAndAuto) {
        burstFire = false;
    } else {
        semiAuto = true;
    }
    fireModeState = false;
    play_on(otherfx, noammoSnd, 1);
    // The fade rate depends on semiAuto and has to follow the change. It is the same formula as in
    // on_first_frame(); keep the two alike.
    muzzleFlashReduction = projectileCount >= 2 ? 2.f : semiAuto ? 3.5f : 6.5f;
}

// Plays one clip forwards to lower the weapon and backwards to raise it. sprintAnimState remembers
// which way it last went, so the cross-fade starts only on a change and not every frame.
void WeaponBehavior::sprint_animation() {
    mf::Animation* own = own_animation();
    const FPSRigidBodyWalker* wk = FPSWalkerComponent.get();
    if (!own || !wk) return;
    mf::AnimationState* s = own->state(sprint_clip());
    if (!s) return;
    // canShoot from weapon_lowering() is the main input; the rest rules out poses with their own
    // handling, such as hidden, crouched, reloading or standing still.
    const bool lowered_pose = !canShoot && !wk->hideWeapon && !wk->crouched &&
                              (wk->standingCamHeight <= wk->midPos || !wk->proneRisen) && !reloading() &&
                              !wk->cancelSprint && wk->moving;
    const float rate = PistolSprintAnim ? 4.f : 2.f;
    PlayerWeapons* inv = PlayerWeaponsComponent.get();
    if (lowered_pose) {
        if (sprintAnimState) return;
        // Played backwards, the clip's time can run below 0. Starting from -0.8 it would first
        // have to climb back to 0 and the weapon would lag, so it is brought to the start. The
        // raising branch does the same for times above 1.
        if (s->normalized_time() < 0) s->set_normalized_time(0);
        s->set_speed(rate);
        own->cross_fade(sprint_clip(), 0.35f);
        sprintAnimState = true;
        // The inventory gets the time of each change of direction, not of each frame.
        if (inv) inv->sprintSwitchTime = static_cast<float>(mf::now());
    } else if (sprintAnimState) {
        if (s->normalized_time() > 1) s->set_normalized_time(1);
        // Only the sign turns, so a weapon caught halfway down rises from that point and does not
        // jump to the end first.
        s->set_speed(-rate);
        own->cross_fade(sprint_clip(), 0.35f);
        sprintAnimState = false;
        if (inv) inv->sprintSwitchTime = static_cast<float>(mf::now());
    }
}

void WeaponBehavior::muzzle_fade() {
    mf::SceneObject* flash = muzzleFlash.get();
    mf::MeshRenderer* r = flash ? flash->get<mf::MeshRenderer>() : nullptr;
    if (r && r->enabled()) {
        // At 6.5 per second and 0.02 s frames the alpha loses 0.13 a frame, so a flash at full
        // strength is gone on the eighth frame.
        flash_alpha_ -= muzzleFlashReduction * mf::dt();
        // In third person the first-person flash goes out at once, whatever alpha is left.
        if (third_person() || flash_alpha_ <= 0) {
            r->set_enabled(false);
        } else if (auto mats = r->materials(); !mats.empty()) {
            mats[0].set_color("_TintColor", muzzleFlashColor.with_alpha(flash_alpha_));
        }
    }
    mf::Light* light = muzzleLightObj.get();
    // The light stays at full strength until muzzleLightDelay has passed since the shot, then dims
    // on its own rate, apart from the flash.
    if (light && light->enabled() && mf::now() - shootStartTime > muzzleLightDelay) {
        light_intensity_ -= muzzleLightReduction * mf::dt();
        // The running value may drop below zero in the last step; the light itself gets 0 at the
        // lowest and is switched off in the same frame.
        light->intensity = std::max(0.f, light_intensity_);
        if (light_intensity_ <= 0) light->set_enabled(false);
    }
}

// Semi-automatic fires once per press, automatic every frame (the gates space
// the shots), burst starts a run that burst() finishes.
void WeaponBehavior::trigger() {
    const InputControl* in = InputComponent.get();
    const bool hold = in && in->fireHold;
    // Releasing the trigger clears the once-per-press flags. A weapon that fires on release keeps
    // them while its pull or release is still going on, as its shot comes after the button is up.
    if (!hold && !(fireOnRelease && (fireOnReleaseState || releaseAnimState))) {
        semiState = false;
        burstHold = false;
    }
    // For such a weapon the button alone does nothing here; doReleaseFire starts the shot.
    const bool pull = fireOnRelease ? doReleaseFire : hold;
    if (!pull || meleeActive || (fireOnRelease && waterFireState)) return;
    if (burstFire) {
        // burstHold stops a held trigger from starting a second run. With three shots the press
        // sets both flags; burst() ends the run at three and clears burstState, but burstHold
        // stays until the trigger is let go.
        if (!burstState && !burstHold) burstState = true;
        if (burstShotsFired < burstShots) burstHold = true;
    } else {
        // Semi-automatic fire asks every frame too; the gate lets one shot through per press.
        Fire();
    }
}

// Carries a started run on without looking at the trigger, so a short tap still gives the whole
// burst. It runs right after trigger(), so the first Fire() call comes in the frame of the press.
void WeaponBehavior::burst() {
    if (!burstState || !burstFire) return;
    mf::Animation* own = own_animation();
    const mf::AnimationState* rifle = own ? own->state("RifleSprinting") : nullptr;
    // Past 0.35 of the sprint clip the rifle counts as lowered. Only the rifle clip is checked; a
    // weapon without it passes.
    const bool rifle_down = rifle && rifle->normalized_time() > 0.35f;
    // A gate that closes in mid-run ends the run and does not pause it: after two of three shots,
    // a weapon switch drops the third.
    if (canShoot && !reloading() && !switching() && !rifle_down && ready()) {
        if (burstShotsFired < burstShots) Fire();
        // The count is read again after Fire(), so a run that has reached its limit falls through
        // and is closed in this frame. Until then the state stays set, and Fire() is asked again
        // each frame.
        if (burstShotsFired < burstShots) return;  // the run goes on next frame
    }
    // Resetting both lets the next press start from zero shots; a leftover count would shorten the
    // next burst.
    burstState = false;
    burstShotsFired = 0;
}

}  // namespace game
