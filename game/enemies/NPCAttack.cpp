// NPCAttack: the blow or shot of an attack, its damage, effects and bursts.
#include "game/enemies/NPCAttack.hpp"

#include "engine/audio/audio_source.hpp"
#include "engine/base/log.hpp"
#include "engine/core/reflect.hpp"
#include "engine/core/world.hpp"
#include "engine/math/rng.hpp"
#include "engine/physics/physics_types.hpp"
#include "engine/physics/physics_world.hpp"
#include "engine/physics/rigidbody.hpp"
#include "engine/render/camera.hpp"
#include "game/enemies/AI.hpp"
#include "game/enemies/CharacterDamage.hpp"
#include "game/enemies/LocationDamage.hpp"
#include "game/enemies/sight.hpp"
#include "game/player/CameraControl.hpp"
#include "game/player/FPSPlayer.hpp"
#include "game/player/FPSRigidBodyWalker.hpp"
#include "game/player/LeanColliderDamage.hpp"
#include "game/profile/PlayerPref.hpp"
#include "game/weapons/WeaponEffects.hpp"

namespace game {

namespace {

// Carries an attack from the AI's decision to hits in the world, paced by fireRate. Fire is the
// gate: it refuses calls inside the interval and otherwise runs FireOneShot, which aims at the
// AI's last known target position, traces, deals damage by layer, plays the sound and raises the
// flash flag. FireOneShot also enables the component, and on_frame then keeps calling Fire until
// the burst is complete or the target is lost. on_after_frame turns the flag into a visible flash.
// on_enable must have found the AI first, because without one FireOneShot returns before doing
// anything.
float now_f() { return static_cast<float>(mf::now()); }

}  // namespace

void NPCAttack::reflect(mf::TypeBuilder<NPCAttack>& t) {
    t.field("inaccuracy", &NPCAttack::inaccuracy)
        .field("fireRate", &NPCAttack::fireRate)
        .field("burstShots", &NPCAttack::burstShots)
        .field("randomShots", &NPCAttack::randomShots)
        .field("force", &NPCAttack::force)
        .field("damage", &NPCAttack::damage)
        .field("isMeleeAttack", &NPCAttack::isMeleeAttack)
        .field("muzzleFlash", &NPCAttack::muzzleFlash)
        .field("firesnd", &NPCAttack::firesnd)
        .field("fireFxRandPitch", &NPCAttack::fireFxRandPitch)
        .field("shootStartTime", &NPCAttack::shootStartTime)
        .field("doneShooting", &NPCAttack::doneShooting)
        .field("shotsFired", &NPCAttack::shotsFired)
        .field("damageAmt", &NPCAttack::damageAmt);
    t.method("Fire", &NPCAttack::Fire, mf::expose_message).method("FireOneShot", &NPCAttack::FireOneShot, mf::expose_message);
}

void NPCAttack::on_enable() {
    AIComponent = object().get<AI>();
    // Two intervals in the past, so neither the fire window nor the flash window is open at
    // enable, even at time zero. With fireRate 0.097 this is -0.194, and the interval ended at
    // -0.097.
    shootStartTime = -2 * fireRate;
    if (const mf::Camera* cam = mf::main_camera(mf::world())) {
        if (const CameraControl* control = cam->object().get<CameraControl>()) playerObj = control->playerObj;
    }
    if (mf::SceneObject* p = playerObj.get()) {
        FPSWalker = p->get<FPSRigidBodyWalker>();
        if (const FPSPlayer* fps = p->get<FPSPlayer>()) {
            WeaponEffectsComponent = fps->WeaponEffectsComponent;
            // The weapon object is searched only when the player component holds no effects handle
            // of its own.
            if (!WeaponEffectsComponent && fps->weaponObj) WeaponEffectsComponent = fps->weaponObj->get<WeaponEffects>();
        }
    }
    hide_muzzle_flash();
}

void NPCAttack::hide_muzzle_flash() {
    if (mf::SceneObject* flash = muzzleFlash.get()) flash->set_active(false);
    mFlashState = false;
}

// The flash shows during the first third of the fire interval after a shot.
void NPCAttack::on_after_frame() {
    mf::SceneObject* flash = muzzleFlash.get();
    if (!flash) return;
    // With fireRate 0.097 the flash lasts about 0.032 seconds. mFlashState is consumed on
    // activation, so each shot switches the flash on once.
    if (now_f() - shootStartTime < 0.33f * fireRate) {
        if (mFlashState) {
            flash->set_active(true);
            mFlashState = false;
        }
    } else if (flash->active_self()) {
        flash->set_active(false);
    }
}

// A player target always counts as fightable here. An NPC target counts only while its AI exists,
// is enabled and is alive, so a burst stops when its victim dies.
bool NPCAttack::target_fightable() const {
    const AI* ai = AIComponent.get();
    if (!ai || !ai->target) return false;
    if (ai->target_is_player_or_lean()) return true;
    const AI* other = ai->TargetAIComponent.get();
    return other && other->enabled() && other->alive();
}

// One check per frame: an attack fires 1 + burstShots + R shots, R drawn when
// it starts, each at least fireRate apart (Fire refuses inside the window).
void NPCAttack::on_frame() {
    const float t = now_f();
    if (shootStartTime + fireRate < t) shooting = false;
    if (doneShooting) return;
    if (!randBurstState) {
        // Drawn once per burst and held by randBurstState, so the shot limit stays fixed from
        // frame to frame. With burstShots 2 and a draw of 1 the limit is 4.
        randShotsAmt = randomShots > 0 ? mf::game_rng().range(0, randomShots) : 0;
        randBurstState = true;
    }
    if (shotsFired < 1 + burstShots + randShotsAmt && target_fightable()) {
        Fire();
        return;
    }
    // Reached when the count is met or the target is no longer fightable. Everything is reset so
    // the next attack starts from zero and draws anew.
    shotsFired = 0;
    doneShooting = true;
    randBurstState = false;
    randShotsAmt = 0;
}

void NPCAttack::Fire() {
    const float t = now_f();
    // A call made while shooting is set fires nothing. If the interval has passed it only clears
    // the flag, and the next call can fire.
    if (shooting) {
        if (shootStartTime + fireRate < t) shooting = false;
        return;
    }
    FireOneShot();
    // Stamped after FireOneShot, because that call enables the component and on_enable would set
    // this time back into the past.
    shootStartTime = t;
    doneShooting = false;
    shooting = true;
    mf::log("fire");
}

void NPCAttack::FireOneShot() {
    mf::log("fire one shot");
    AI* ai = AIComponent.get();
    if (!ai) return;
    mf::SceneObject& self = object();
    const mf::Vec3 me = self.transform().position();
    const float d = mf::distance(me, ai->lastVisibleTargetPosition);
    targetPos = ai->lastVisibleTargetPosition;
    // Within 2.5 units the shot goes straight at the stored position. Farther away each axis
    // shifts by up to inaccuracy, so 0.5 gives an offset between -0.5 and 0.5 per axis.
    if (d > 2.5f) {
        mf::Rng& rng = mf::game_rng();
        targetPos += mf::Vec3{rng.range(-inaccuracy, inaccuracy), rng.range(-inaccuracy, inaccuracy),
                              rng.range(-inaccuracy, inaccuracy)};
        const FPSRigidBodyWalker* w = ai->FPSWalker.get();
        const mf::SceneObject* player = ai->playerObj.get();
        // Only a standing player gets the eye height added. For an NPC target,
        // NPCRegistry::FindClosestTarget has already put the eye height into the stored position.
        if (!ai->TargetAIComponent && w && !w->crouched && !w->prone && player)
            targetPos += player->transform().up() * ai->targetEyeHeight;
    }
    rayOrigin = me + ai->upVec * ai->eyeHeight;
    targetDir = mf::normalized(targetPos - rayOrigin);
    if (const mf::SceneObject* flash = muzzleFlash.get()) {
        if (WeaponEffects* fx = WeaponEffectsComponent.get())
            fx->BulletTracers(targetDir, flash->transform().position(), -3, 0, false);
    }
    hitObject = false;
    const float reach = mf::distance(rayOrigin, targetPos);
    mf::RaycastHit hit;
    // Hits come nearest first: a wall in front takes the blow, one behind the target does not.
    for (const mf::RaycastHit& h : sight_hits(rayOrigin, targetDir, reach, ai->searchMask)) {
        // The ray starts at the NPC's own eye, so its own colliders may come first and must be
        // skipped.
        if (in_hierarchy(h.object.get(), &self)) continue;
        hit = h;
        hitObject = true;
        break;
    }
    if (hitObject) {
        // The divisor scales with the physics step: at 0.02 it is 2, so a force of 20 becomes an
        // impulse of 10. Kinematic bodies are not pushed.
        if (mf::Rigidbody* rb = hit.body.get(); rb && !rb->is_kinematic)
            rb->add_force_at(targetDir * force / (mf::world().clock().physics_step * 100), hit.point, mf::ForceMode::impulse);
        mf::SceneObject* o = hit.object.get();
        // Drawn once per shot, so each receiver on the struck object gets the same amount. Damage
        // 10 gives a value from 10 to 10.5.
        damageAmt = mf::game_rng().range(damage, damage + 0.5f);
        if (o) {
            const int layer = o->layer();
            if (layer != mf::layer::player && layer != mf::layer::player_lean) {
                if (WeaponEffects* fx = WeaponEffectsComponent.get())
                    fx->ImpactEffects(hit.collider, hit.point, true, isMeleeAttack, hit.normal);
            }
            if (layer == mf::layer::player || layer == mf::layer::player_lean) {
                if (FPSPlayer* p = o->get<FPSPlayer>()) p->ApplyDamage(damageAmt, self.handle(), isMeleeAttack);
                if (LeanColliderDamage* l = o->get<LeanColliderDamage>()) l->ApplyDamage(damageAmt);
            } else if (layer == mf::layer::npc) {
                if (CharacterDamage* c = o->get<CharacterDamage>())
                    c->ApplyDamage(damageAmt, mf::Vec3{0.f}, me, self.handle(), false, false);
                if (LocationDamage* l = o->get<LocationDamage>())
                    l->ApplyDamage(damageAmt, mf::Vec3{0.f}, me, self.handle(), false, false);
            }
        }
    }
    if (!firesnd.empty() && PlayerPref::IsSoundOn) {
        if (mf::AudioSource* s = self.get<mf::AudioSource>(); s && s->volume > 0) {
            s->pitch = mf::game_rng().range(fireFxRandPitch, 1.f);
            // Dividing by the source's volume offsets it: at volume 0.5 the scale is 1.6, and
            // their product is 0.8. The volume test above keeps the divisor from being zero.
            s->play_one_shot(firesnd, 0.8f / s->volume);
        }
    }
    // shotsFired belongs to the current burst and is reset by on_frame, while shots_total_ keeps
    // growing.
    ++shotsFired;
    ++shots_total_;
    mFlashState = true;
    // on_frame and on_after_frame need the component enabled to finish the burst and to time the
    // flash.
    set_enabled(true);
}

}  // namespace game
