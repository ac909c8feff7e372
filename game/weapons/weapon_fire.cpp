// WeaponBehavior firing: the fire gates and the shot clock, the per-shot
// routine (spread, kick, cartridges, rays or the melee test), throws and the
// quick melee strike, and the hit handed to what the shot struck.
#include <algorithm>
#include <cmath>

#include "engine/animation/animation.hpp"
#include "engine/audio/audio_source.hpp"
#include "engine/audio/audio_system.hpp"
#include "engine/base/log.hpp"
#include "engine/core/world.hpp"
#include "engine/math/rng.hpp"
#include "engine/physics/collider.hpp"
#include "engine/physics/physics_world.hpp"
#include "engine/physics/rigidbody.hpp"
#include "engine/physics/shapes.hpp"
#include "engine/render/camera.hpp"
#include "game/mission/GP_manager.hpp"
#include "game/player/CameraControl.hpp"
#include "game/player/FPSPlayer.hpp"
#include "game/player/FPSRigidBodyWalker.hpp"
#include "game/player/InputControl.hpp"
#include "game/player/SmoothMouseLook.hpp"
#include "game/weapons/HitReceiver.hpp"
#include "game/weapons/Ironsights.hpp"
#include "game/weapons/PlayerWeapons.hpp"
#include "game/weapons/WeaponBehavior.hpp"
#include "game/weapons/WeaponEffects.hpp"
#include "game/weapons/GrenadeObject.hpp"
#include "game/weapons/AppleFall.hpp"
#include "game/weapons/ArrowObject.hpp"
#include "game/weapons/BreakableObject.hpp"
#include "game/weapons/blast_damage.hpp"
#include "game/weapons/ImpactPool.hpp"
#include "game/weapons/ShellEjection.hpp"
#include "game/player/VisibleBody.hpp"
#include "game/profile/PlayerPref.hpp"
#include "game/weapons/WeaponPivot.hpp"
#include "engine/particles/particle_system.hpp"
#include "engine/render/light.hpp"
#include "engine/render/material.hpp"
#include "engine/render/mesh_renderer.hpp"

namespace game {

namespace {

// Turns trigger pulls, throws and quick strikes into shots and their hits. Fire tests the gates,
// takes a slot on the shot clock and starts FireOneShot, which spends the round, kicks the camera
// and sends pellets through cast_pellet or melee_test. Ray and melee hits meet in HitObject, which
// pushes bodies, deals damage and shows effects. throw_hold and quick_melee feed Fire by setting
// doReleaseFire or meleeActive. The steps share members, so order matters: shot_view_ must be held
// before SprayDirection, direction set before a launch, and damageAmt before deal_hit.
float now_f() { return static_cast<float>(mf::now()); }

mf::Rng& rng() { return mf::game_rng(); }

// The audio clock, or nothing when the world has no audio.
double audio_clock() {
    const auto* audio = mf::world().subsystem<mf::AudioSystem>();
    // A constant 0 reads as a clock that stands still, the case in which Fire runs its schedule on
    // game time.
    return audio ? audio->audio_time() : 0.0;
}

// The shot ray: nearest hit on the mask, triggers included (a hit on a
// trigger still gets its impact but no mark).
bool shot_ray(mf::Vec3 from, mf::Vec3 dir, float length, mf::LayerMask mask, mf::RaycastHit& hit) {
    return mf::physics().ray_cast(from, dir, length, hit, {mask});
}

}  // namespace

// ---------------------------------------------------------------------------
// Fire gates

bool WeaponBehavior::fires_singly() const {
    // The setting is read at each shot, so a change in the pause panel holds at once.
    // Blades, throws and bursts keep their own rhythm.
    return semiAuto || (!PlayerPref::AutoFire && !burstFire && !is_melee() && !fireOnRelease && !isOffhandThrow);
}

// Goes through the gates in order and returns at the first that refuses; no round is spent here,
// since FireOneShot does that. A refused call can still leave traces, such as the under-water
// click or a change of clock source. A quick strike skips the ammunition and water gates but still
// has to pass the camera, ready and spacing ones.
void WeaponBehavior::Fire() {
    const FPSRigidBodyWalker* wk = FPSWalkerComponent.get();
    const bool melee_strike = meleeActive;
    // 1. Something to fire.
    if (!melee_strike) {
        // A weapon that reloads draws on bulletsLeft, one that does not draws straight on ammo.
        // FireOneShot spends the same counter, so the two choices must stay in step.
        if ((doReload && bulletsLeft < 1) || (!doReload && ammo < 1)) return;
        // semiState is set once a single shot passes the gates, so holding the trigger gives no
        // second shot until the flag is cleared.
        if (fires_singly() && semiState) return;
    }
    // 2. The camera swinging round the player in third person.
    if (const CameraControl* cam = CameraControlComponent.get(); cam && cam->rotating) return;
    // 3. Under water with a weapon that does not fire there: one click.
    if (wk && wk->holdingBreath && !melee_strike && (!fireableUnderwater || wk->lowerGunForSwim)) {
        // The flag lets one click through and is then dropped, so a trigger held under water does
        // not click on each call.
        if (cantFireState) play_on(otherfx, noammoSnd, 1);
        cantFireState = false;
        waterFireState = true;
        return;
    }
    // 4. Reloading.
    if (!reloads_by_cartridge()) {
        if (reloading() && !melee_strike) return;
    } else {
        // A weapon loaded cartridge by cartridge may fire in the middle of a reload, but only with
        // at least twice bulletsToReload in it and more than reloadTime gone since reloadEndTime.
        // With bulletsToReload at 1, two rounds are enough and one is not.
        const bool loaded_idle = bulletsLeft > 0 && !reloading();
        const bool may_break_off = reloading() && bulletsLeft >= 2 * bulletsToReload &&
                                   mf::now() - reloadEndTime > reloadTime;
        if (!loaded_idle && !may_break_off) return;
    }
    // 5-6. Lowered, switching, recovering from a sprint, not drawn yet.
    const bool pending = doReleaseFire || melee_strike;
    // A released throw or a strike was already decided on in throw_hold or quick_melee, so being
    // lowered, switching or recovering from a sprint does not stop it. ready() below binds those
    // too.
    if ((!canShoot || switching()) && !pending) return;
    if (mf::now() - recoveryTime < recoveryTimeAmt && !pending) return;
    if (!ready()) return;
    // 7. The shot clock runs on the audio clock, or on game time while that
    // stands still. A switch of source starts the schedule over: times of
    // the other clock would hold every shot back until it caught up.
    // A reading taken this very frame cannot show movement (the clock steps
    // between frames): keep the source in use then.
    const double audio = audio_clock();
    const bool read_this_frame = clock_check_frame_ == mf::world().clock().frame_count;
    const bool frozen = read_this_frame ? audioDisabled : audio == oldTime;
    if (!frozen) {
        time = audio;
        if (audioDisabled) lastFireTime = nextFireTime = 0;
        audioDisabled = false;
    } else {
        time = mf::now();
        if (!audioDisabled) lastFireTime = nextFireTime = 0;
        audioDisabled = true;
    }
    // 8-10. Spacing.
    if (time < lastFireTime + 0.8 * fireRate) return;
    // After a real pause the schedule restarts at the present. Otherwise nextFireTime stands, so
    // late frames do not slow the fire: with fireRate 0.1 and a shot due at 10.10 but reached at
    // 10.11, the following one is due at 10.20, not 10.21.
    if (time > lastFireTime + firingPauseMinimumTime) nextFireTime = time;
    // In slow motion game time must also have moved on by fireRate since the last shot, so that
    // the rate of fire slows with the world.
    if (mf::time_scale() < 1 && mf::now() - shootStartTime < fireRate) return;
    // Lets the shot through up to schedulingTime early, which leaves room to book its sound ahead.
    // With nextFireTime at 10.10 and schedulingTime 0.02, calls after 10.08 pass and the report is
    // still set for 10.10.
    if (time <= nextFireTime - schedulingTime) return;

    // The shot. A semi-automatic weapon waits for the next press.
    if (fires_singly()) semiState = true;
    firePitch = rng().range(0.96f, 1.0f);
    if (melee_strike) {
        play_on(firefx, meleeSnd, fireVol);
        silentShots = true;  // a blade makes no report to hear
    } else {
        // Booking a report ahead is done at normal speed alone; at another time scale it goes out
        // through play_on instead.
        if (mf::time_scale() == 1) PlayerAltAutoFireSources(nextFireTime);
        else play_on(firefx, fireSnd, fireVol);
        silentShots = initialSilentShots;
    }
    // Takes the time the shot was due, not the time it was reached, and so must come after the
    // report has used nextFireTime and before the next slot is added.
    lastFireTime = nextFireTime;
    nextFireTime += fireRate;
    if (reloads_by_cartridge()) {
        bulletsReloaded = 0;
        // A time before zero makes the reload look long past to elapsed-time tests such as the
        // break-off one above.
        reloadStartTime = reloadEndTime = reloadLastStartTime = -16;
    }
    // Stored before the routine starts, because FireOneShot reads it on entry and HitObject later
    // picks the damage by it. meleeActive cannot serve for that, as quick_melee may clear it while
    // the swing is still waiting.
    quick_strike_ = melee_strike;
    // An earlier shot still waiting, such as a swing that has not reached its strike, is dropped,
    // so two shots of one weapon never run side by side.
    mf::world().scheduler().stop(*this, "FireOneShot");
    mf::start(*this, "FireOneShot", FireOneShot());
    // Firing gives up a reload in progress: its routine, the sights' flag and the clip on the
    // other source all have to go together, or parts of the reload would linger after the shot.
    mf::world().scheduler().stop(*this, "Reload");
    if (Ironsights* s = IronsightsComponent.get()) s->reloading = false;
    if (mf::AudioSource* s = otherfx.get()) s->set_clip({});
    if (!melee_strike && !is_melee()) {
        // The length of the current run of shots. SprayDirection and WeaponKick grow with it and
        // MuzzFlash waits for it to reach barrelSmokeShots; blades and strikes do not add to it.
        ++bulletsJustFired;
        if (!third_person()) MuzzFlash();
        if (spawnShell) mf::start(*this, "SpawnShell", SpawnShell());
    }
    if (!(wk && wk->holdingObject)) {
        // Kept in game time, unlike lastFireTime, which may be on the audio clock. throw_hold,
        // quick_melee and BarrelSmoke measure from here, so the two must not be compared with each
        // other.
        shootStartTime = now_f();
        shooting = true;
        // The release is used up by this shot; left set, it would let later shots past the lowered
        // and recovery gates.
        doReleaseFire = false;
    }
}

// Automatic fire keeps its rhythm by scheduling each report on the audio
// clock, alternating two sources so one report never cuts the last.
void WeaponBehavior::PlayerAltAutoFireSources(double playTime) {
    // Falls back to the first source when the second is missing. The toggle below flips even if
    // nothing is played, which does no more than change whose turn it is.
    mf::AudioSource* s = (curAutofireAsource ? autoFireAsource2 : autoFireAsource1).get();
    if (!s) s = autoFireAsource1.get();
    curAutofireAsource = !curAutofireAsource;
    if (!s || fireSnd.empty() || !sound_on()) return;
    s->set_clip(fireSnd);
    s->volume = fireVol;
    s->play_scheduled(playTime);
}

// Forgets a pull in progress together with the strength it had built up. doReleaseFire is left as
// it is, so a throw that has already been let go is not called back.
void WeaponBehavior::CancelWeaponPull() {
    fireOnReleaseState = false;
    pullAnimState = false;
    releaseAnimState = false;
    fireHoldTimer = 0;
    fireHoldMult = 0;
}

// ---------------------------------------------------------------------------
// One shot

mf::Routine WeaponBehavior::FireOneShot() {
    // Read once so that the steps of this shot agree across the waits below.
    const bool quick = quick_strike_;
    const FPSRigidBodyWalker* walker = FPSWalkerComponent.get();
    if (quick && walker && walker->sprintActive) co_await mf::wait(0.15);
    ++shots_fired_;
    // Reset for each shot, not each pellet: shot_landed_ makes a spread of pellets count as one
    // landed shot, and hitCount limits the flesh effects they share.
    shot_landed_ = false;
    hitCount = 0;
    if (is_melee() || quick) {
        if (is_melee() && !quick) {
            const FPSPlayer* vitals = FPSPlayerComponent.get();
            // Swings alternate, right after left. A possible backstab forces the right swing
            // whichever side was due, and the next ordinary one is then a left.
            if (swingSide || (vitals && vitals->canBackstab)) {
                camera_anim("CameraMeleeSwingRight", 1.7f, 0.35f);
                mesh_anim("MeleeSwingRight", fireAnimSpeed, 0.1f, true);
                swingSide = false;
            } else {
                camera_anim("CameraMeleeSwingLeft", 1.6f, 0.35f);
                mesh_anim("MeleeSwingLeft", fireAnimSpeed, 0.1f, true);
                swingSide = true;
            }
            // The strike is tested after the delay, so a target that steps away during the swing
            // is missed.
            co_await mf::wait(meleeSwingDelay);
        } else {
            camera_anim("CameraMeleeSwingLeft", 1.6f, 0.35f);
            mesh_anim("Melee", meleeAnimSpeed, 0.1f, true);
            co_await mf::wait(offhandMeleeDelay);
        }
    } else {
        // The kick turns the camera at once; the shot still goes where the
        // view pointed as the trigger broke.
        hold_shot_view();
        if (useWeaponKick) {
            mesh_anim("Fire", fireAnimSpeed, fireAnimFadeSpeed, true);
            WeaponKick();
        }
        // The round goes before the camera is looked up below, so a shot in a world without a main
        // camera is still spent.
        if (doReload) --bulletsLeft;
        else --ammo;
        if (burstFire) ++burstShotsFired;
    }
    // Looked up after the waits, since the view may have moved or gone in the meantime.
    const mf::Camera* cam = mf::main_camera(mf::world());
    if (!cam) co_return;
    if (is_melee() || quick) hold_shot_view();  // a swing strikes where it ends
    const mf::Vec3 cam_pos = cam->object().transform().position();
    // Built from the view held earlier and not from the camera's present rotation, which
    // WeaponKick has already turned.
    const mf::Vec3 cam_fwd = mf::rotate(shot_view_, {0.f, 0.f, 1.f});
    // A projectileCount of 0 or less still gives one pellet.
    const int pellets = std::max(1, projectileCount);
    for (int i = 0; i < pellets; ++i) {
        if (is_melee() || quick) {
            direction = SprayDirection();
            melee_test(cam_pos, cam_fwd, quick);
        } else {
            cast_pellet(cam_pos, cam_fwd);
        }
    }
    // Cleared after the pellets, because launch_projectile takes the throw's strength from
    // fireHoldMult.
    fireHoldTimer = 0;
    fireHoldMult = 0;
}

// Sends one pellet with its own spread. In first person it leaves from the eye, in third person
// from the chest towards the point under the camera's aim. A weapon with a pooled projectile
// launches that and returns, with no ray or tracer.
void WeaponBehavior::cast_pellet(mf::Vec3 cam_pos, mf::Vec3 cam_fwd) {
    direction = SprayDirection();
    const mf::SceneObject* player = playerObj.get();
    const bool tp = third_person() && player;
    mf::Vec3 p = cam_pos;
    if (tp) {
        // Aim from the body: whatever the camera looks at, seen from chest height.
        p = player->transform().position() + player->transform().up() * 0.8f;
        const mf::Vec3 aim_dir = cam_fwd + direction;
        mf::RaycastHit aim;
        // Starts the aim ray as far ahead of the camera as the body is away, so that things
        // between the two do not catch it. With the camera 3 units behind, the ray begins about
        // level with the player.
        const mf::Vec3 from = cam_pos + cam_fwd * mf::distance(p, cam_pos);
        // With nothing in range the aim point is taken 20 units out, which still gives the shot
        // from the chest a line close to the camera's.
        const mf::Vec3 aim_point = shot_ray(from, aim_dir, range, bulletMask, aim) ? aim.point : cam_pos + aim_dir * 20.f;
        lookDirection = mf::normalized(aim_point - p);
    }
    // Index 0 stands for no projectile, so the pool's kind 0 cannot be fired by this route.
    if (projectilePoolIndex != 0) {
        const mf::Camera* cam = mf::main_camera(mf::world());
        launch_projectile(cam_pos, cam_fwd, cam ? cam->object().transform().rotation() : mf::quat_identity());
        return;
    }
    const bool dz = MouseLookComponent && MouseLookComponent->dzAiming;
    const mf::Vec3 ray_dir = tp ? lookDirection : dz ? weaponLookDirection + direction : direction;
    // The direction told to what was hit, for its push and its damage. In first person it includes
    // the gun's own look direction, which outside dead-zone aiming has no part in where the ray
    // goes.
    const mf::Vec3 passed = tp ? lookDirection : weaponLookDirection + direction;
    mf::RaycastHit hit;
    if (shot_ray(p, ray_dir, range, bulletMask, hit)) {
        HitObject(hit, passed, false);
        // Below a water surface the shot goes on and still hurts, without a second impact.
        const mf::SceneObject* struck = hit.object.get();
        // The second ray starts at the surface and uses liquidMask instead of bulletMask. Passing
        // true makes HitObject stop after push and damage.
        if (struck && struck->compare_tag("Water")) {
            mf::RaycastHit below;
            if (shot_ray(hit.point, tp ? lookDirection : direction, range, liquidMask, below))
                HitObject(below, passed, true);
        }
    }
    if (useTracers) shot_tracer(cam_pos);
}

void WeaponBehavior::shot_tracer(mf::Vec3 cam_pos) {
    WeaponEffects* fx = WeaponEffectsComponent.get();
    if (!fx) return;
    // In first person the streak starts at the muzzle as the eye sees it. In third person it
    // starts just above the visible body's weapon, or at the camera if there is no such mesh.
    if (!third_person()) {
        fx->BulletTracers(weaponLookDirection + direction, smoke_point(tracerOffset), tracerDist, tracerSwimDist, true);
        return;
    }
    const VisibleBody* body = CameraControlComponent ? CameraControlComponent->VisibleBodyComponent.get() : nullptr;
    const mf::SceneObject* mesh = body ? body->weaponMesh.get() : nullptr;
    const mf::Vec3 from = mesh ? mesh->transform().position() + mesh->transform().up() * 0.2f : cam_pos;
    fx->BulletTracers(lookDirection, from, tracerDistTp, 0, true);
}

// Camera position + right/up offsets + forward × smokeForward + the weapon's
// look direction × the depth offset (the muzzle, roughly, as the eye sees it).
mf::Vec3 WeaponBehavior::smoke_point(mf::Vec3 offset) const {
    const mf::Camera* cam = mf::main_camera(mf::world());
    if (!cam) return mf::Vec3(0.f);
    const mf::Transform& tf = cam->object().transform();
    return tf.position() + tf.right() * offset.x + tf.up() * offset.y + tf.forward() * smokeForward +
           weaponLookDirection * offset.z;
}

void WeaponBehavior::launch_projectile(mf::Vec3 cam_pos, mf::Vec3 cam_fwd, mf::Quat cam_rot) {
    // A pulled throw scales with the hold and has a floor: projectileForce 20, fireHoldMult 0.5
    // and minimumProjForce 5 give 15, and no hold at all gives 5.
    projectileForceAmt = pullProjectileForce ? projectileForce * fireHoldMult + minimumProjForce : projectileForce;
    // When nothing was launched the mission's stock stays untouched.
    if (!launch_from(projectilePoolIndex, fireHoldMult, projectileForceAmt, cam_pos, cam_fwd, cam_rot)) return;
    // A grenade thrown from the hand spends the mission's stock and the HUD's
    // count, as the quick throw does when it starts (so that one is not counted twice).
    const PlayerWeapons* inv = PlayerWeaponsComponent.get();
    if (IsGarnade && !(inv && inv->offhandThrowActive))
        if (GP_manager* gm = Ob_GPmanaer.get()) mf::send(gm->object(), "usegarnade");
}

// Launches straight along the present camera view with no spread, by overwriting the direction
// that launch_from reads for its push.
mf::SceneObject* WeaponBehavior::launch_pooled(int pool_kind, float hold, float force_amt) {
    const mf::Camera* cam = mf::main_camera(mf::world());
    if (!cam) return nullptr;
    const mf::Transform& ct = cam->object().transform();
    direction = ct.forward();
    return launch_from(pool_kind, hold, force_amt, ct.position(), ct.forward(), ct.rotation());
}

// Takes an object from the pool, places it and sets it up according to the components it carries.
// Null means that no pool, camera or object was to be had, or that the arrow could not be
// prepared. The push follows lookDirection in third person and direction otherwise, so the caller
// must have set them.
mf::SceneObject* WeaponBehavior::launch_from(int pool_kind, float hold, float force_amt, mf::Vec3 cam_pos,
                                             mf::Vec3 cam_fwd, mf::Quat cam_rot) {
    ImpactPool* pool = ImpactPool::instance.get();
    const mf::Camera* cam = mf::main_camera(mf::world());
    if (!pool || !cam) return nullptr;
    const bool dz = MouseLookComponent && MouseLookComponent->dzAiming;
    const float ahead = dz ? 0.5f : projSpawnForward;
    mf::Vec3 at = cam_pos + cam_fwd * ahead;
    mf::Quat rot = cam_rot;
    const mf::SceneObject* player = playerObj.get();
    const bool tp = third_person() && player;
    if (tp) {
        const mf::Transform& pt = player->transform();
        // Uses the same 0.8 chest height as cast_pellet, so the path starts where the aim line was
        // worked out from.
        at = pt.position() + pt.forward() * ahead + pt.up() * 0.8f;
        rot = pt.rotation();
    }
    mf::SceneObject* obj = pool->SpawnPooledObj(pool_kind, at, rot);
    if (!obj) return nullptr;
    const FPSRigidBodyWalker* wk = FPSWalkerComponent.get();
    // The object appears close to the thrower, so its colliders are set to ignore the player's
    // capsule; otherwise it could bump into it on the way out.
    if (const mf::Collider* capsule = wk ? wk->capsule.get() : nullptr)
        for (const auto& comp : obj->components())  // in place: a throw allocates nothing
            if (const auto* c = dynamic_cast<const mf::Collider*>(comp.get()))
                mf::physics().set_pair_ignored(*c, *capsule, true);
    if (ArrowObject* arrow = obj->get<ArrowObject>()) {
        if (!arrow->InitializeProjectile()) {
            // Level data without the arrow's pickup: back unfired.
            pool->RecyclePooledObj(pool_kind, obj);
            return nullptr;
        }
        // The bonus follows the hold: at half a pull the arrow adds half of damageAdd, and none
        // with no pull.
        arrow->damageAddAmt = arrow->damageAdd * hold;
        // (force × hold) / force, without the division a force of 0 would spoil.
        arrow->velFactor = hold;
        arrow->objectPoolIndex = pool_kind;
        const bool near_or_tp = cam->near_clip() < 0.1f || (CameraControlComponent && CameraControlComponent->thirdPersonActive);
        arrow->visibleDelay = near_or_tp && !dz ? 0.2f : 0.f;
    }
    projectile = obj;
    mf::Rigidbody* body = obj->get<mf::Rigidbody>();
    projBody = body;
    if (body) {
        // A pooled body may still carry the motion of its last flight, so it is stopped before the
        // new impulse.
        body->set_velocity(mf::Vec3(0.f));
        body->set_angular_velocity(mf::Vec3(0.f));
        body->add_force((tp ? lookDirection : direction) * force_amt, mf::ForceMode::impulse);
        if (projRotUp > 0 || projRotSide > 0) {
            body->max_angular_velocity = 10;
            const mf::Transform& tf = obj->transform();
            // Spin is drawn between the set value and one and a half times it, so a projRotSide of
            // 2 gives 2 to 3.
            body->add_torque(tf.up() * rng().range(projRotSide, 1.5f * projRotSide), mf::ForceMode::impulse);
            body->add_torque(tf.right() * rng().range(projRotUp, 1.5f * projRotUp), mf::ForceMode::impulse);
        }
    }
    if (GrenadeObject* grenade = obj->get<GrenadeObject>()) {
        // The fuse burns while the grenade is held. With fuseTime 4 and a hold of 0.75 there are
        // 1.2 seconds left, and a full hold leaves 0.2.
        grenade->fuseTimeAmt = fuseTime * (1 - hold) + 0.2f;
        grenade->objectPoolIndex = pool_kind;
        grenade->WeaponBehaviorComponent = this;
    }
    return obj;
}

// Tries a thick sphere along the view first and falls back on a thin ray when that finds nothing.
// The first to hit fills the result, so one call strikes one object at most.
void WeaponBehavior::melee_test(mf::Vec3 cam_pos, mf::Vec3 cam_fwd, bool quick) {
    rangeAmt = quick ? offhandMeleeRange : range;
    const FPSRigidBodyWalker* wk = FPSWalkerComponent.get();
    const mf::CapsuleCollider* capsule = wk ? wk->capsule.get() : nullptr;
    // Without a capsule the radius is 0.3 × 0.5, or 0.15.
    const float radius = 0.3f * (capsule ? capsule->radius : 0.5f);
    const float height_mod = wk ? wk->playerHeightMod : 0.f;
    mf::Vec3 dir = weaponLookDirection + direction;
    // The height adjustment lengthens the sphere's reach: a range of 2 with playerHeightMod 0.5
    // gives 2.5. The fallback ray keeps the plain range.
    float reach = rangeAmt + rangeAmt * height_mod * 0.5f;
    if (third_person()) {
        dir = cam_fwd;
        // The cast starts at the camera, so in third person its distance has to be added or the
        // strike would fall short of what the player faces.
        if (const CameraControl* c = CameraControlComponent.get()) reach += c->zoomDistance;
    }
    const mf::Rigidbody* own_body = wk ? wk->rigidbody.get() : nullptr;
    mf::RaycastHit hit;
    // The player's own body is left out, because a cast that starts at the eye could otherwise
    // strike it first.
    const mf::QueryFilter filter{.mask = bulletMask, .ignore_body = own_body};
    if (mf::physics().sphere_cast(cam_pos, radius, dir, reach, hit, filter) ||
        mf::physics().ray_cast(cam_pos, dir, rangeAmt, hit, filter))
        HitObject(hit, direction, false);
}

// Gives the held view's forward direction with a random sideways part. The forward part is 1, so
// the result is slightly longer than a unit vector. Call hold_shot_view first.
mf::Vec3 WeaponBehavior::SprayDirection() {
    const FPSRigidBodyWalker* wk = FPSWalkerComponent.get();
    const float crouch = wk && wk->crouched ? 0.75f : 1.f;
    const bool semi_selectable = fireModeSelectable && semiAuto;
    float base = shotSpread;
    // Aiming cuts the spread to a third, or a fifth for a selectable weapon on single fire: 0.06
    // becomes 0.02 or 0.012. Unaimed single fire halves it to 0.03. Blades gain nothing from zoom,
    // and crouching takes a further quarter off.
    if (zoomed() && !is_melee()) base = semi_selectable ? shotSpread / 5 : shotSpread / 3;
    else if (semi_selectable) base = shotSpread * 0.5f;
    shotSpreadAmt = crouch * base;
    float growth = 1;
    if (useRecoilIncrease) {
        // Flat at 1.2 until the run passes shotsBeforeRecoil, then rising by a power. With
        // shotsBeforeRecoil 3, aimDirRecoilIncrease 2 and five shots fired, it is 3 to the power
        // 0.6, about 1.93.
        growth = bulletsJustFired > shotsBeforeRecoil
                     ? std::pow(static_cast<float>(bulletsJustFired + 1 - shotsBeforeRecoil), 1.2f / aimDirRecoilIncrease)
                     : 1.2f;
    }
    const float r1 = rng().value01();
    const float r2 = rng().value01();
    // Each random value from 0 to 1 becomes -1 to 1. A growth of 1 and a spread of 0.02 put the
    // shot up to 1 unit off on either axis at a distance of 50.
    const mf::Vec3 local{growth * shotSpreadAmt * (1 - 2 * r1), growth * shotSpreadAmt * (1 - 2 * r2), 1.f};
    // Spread about the view, not the gun: the gun's sway, bob and roll are
    // only drawn and must not move where shots go.
    return mf::rotate(shot_view_, local);
}

void WeaponBehavior::hold_shot_view() {
    const mf::Camera* cam = mf::main_camera(mf::world());
    // Without a main camera the weapon's own rotation stands in, so shot_view_ gets a value in
    // both cases.
    shot_view_ = (cam ? cam->object().transform() : object().transform()).rotation();
}

// Kicks in two ways: a small turn of the camera right away, and a climb added to the mouse look's
// recoil. Third person gets neither.
void WeaponBehavior::WeaponKick() {
    if (third_person()) return;
    const FPSRigidBodyWalker* wk = FPSWalkerComponent.get();
    const InputControl* in = InputComponent.get();
    const bool prone = wk && wk->prone;
    // Aimed or prone fire kicks by the set amounts. From the hip they are multiplied by 1.75, or
    // by 2.75 when moving in a crouch.
    if ((zoomed() || prone) && !is_melee()) {
        kickUpAmt = kickUp;
        kickSideAmt = kickSide;
    } else {
        kickRollAmt = kickRoll * 0.5f;
        const bool crouch_moving = wk && wk->crouched && in && (in->moveX != 0 || in->moveY != 0);
        const float m = crouch_moving ? 2.75f : 1.75f;
        kickUpAmt = kickUp * m;
        kickSideAmt = kickSide * m;
    }
    // The side kick may go either way, while the upward one keeps its sign: a kickUpAmt of 1 gives
    // 1.5 to 2.
    const float s = rng().range(-2 * kickSideAmt, 2 * kickSideAmt);
    const float u = rng().range(1.5f * kickUpAmt, 2 * kickUpAmt);
    SmoothMouseLook* look = MouseLookComponent.get();
    const bool dz = look && look->dzAiming;
    if (!dz) {
        // Picks a side at random with at least half the full roll, so it does not come out near
        // zero. After the factor 1.5 and the clamp, a kickRollAmt of 4 gives 3 to 4 either way.
        const float roll = rng().value01() > 0.5f ? rng().range(0.5f * kickRollAmt, kickRollAmt)
                                                 : rng().range(-kickRollAmt, -0.5f * kickRollAmt);
        randZkick = std::clamp(1.5f * roll, -kickRollAmt, kickRollAmt);
    }
    if (mf::Camera* cam = mf::main_camera(mf::world())) {
        mf::Transform& tf = cam->object().transform();
        const mf::Vec3 e = tf.local_euler();
        const mf::Quat kickRotation = mf::quat_from_euler({e.x - u, e.y - s, e.z});
        // Only a tenth of the way to the kicked rotation is taken, so a kick of 2 degrees moves
        // the camera by about 0.2.
        tf.set_local_rotation(mf::quat_slerp(tf.local_rotation(), kickRotation, 0.1f));
    }
    if (!useViewClimb || dz || !look) return;
    if (!useRecoilIncrease) {
        // s changes sign from shot to shot and tends to even out, whereas viewClimbRight is added
        // whole each time and makes a steady drift.
        if (viewClimbUp > 0) look->recoilY += u * 0.125f * viewClimbUp;
        if (viewClimbSide > 0 || viewClimbRight > 0) look->recoilX += s * 0.25f * viewClimbSide + viewClimbRight;
        return;
    }
    // Prone holds this at 0.5 however long the run. Otherwise it is 1.2 and grows past
    // shotsBeforeRecoil as the spread does, but with viewKickIncrease in the exponent.
    float g = prone ? 0.5f : 1.2f;
    if (bulletsJustFired > shotsBeforeRecoil && !prone)
        g = std::pow(static_cast<float>(bulletsJustFired + 1 - shotsBeforeRecoil), 1.2f / viewKickIncrease);
    look->recoilY += (g / 6) * u * 0.125f * viewClimbUp;
    look->recoilX += g * 0.5f * (s * 0.25f * viewClimbSide + viewClimbRight);
}

// Light, smoke and flash are handled one after another, and a missing light or smoke does not stop
// the rest. While the player holds his breath nothing is shown.
void WeaponBehavior::MuzzFlash() {
    const FPSRigidBodyWalker* wk = FPSWalkerComponent.get();
    if (wk && wk->holdingBreath) return;
    if (mf::Light* light = muzzleLightObj.get()) {
        light_intensity_ = 8;
        light->intensity = light_intensity_;
        if (!light->enabled()) light->set_enabled(true);
    }
    if (useMuzzleSmoke)
        if (mf::ParticleSystem* smoke = muzzleSmokeParticles.get()) {
            smoke->start_colour = muzzleSmokeColor.with_alpha(muzzleSmokeAlpha);
            // When aiming through the sights the side and height offsets are dropped, which keeps
            // the smoke on the line of sight.
            const mf::Vec3 at = zoomed() && !deadzone_zooming()
                                    ? smoke_point({0.f, 0.f, muzzleSmokeOffset.z})
                                    : smoke_point(muzzleSmokeOffset);
            smoke->object().transform().set_position(at);
            smoke->emit(smoke->burst_count());
        }
    // barrelSmokeActive stays set until BarrelSmoke ends, so a long run of shots does not start a
    // second routine.
    if (barrelSmokeParticles && bulletsJustFired >= barrelSmokeShots && !barrelSmokeActive && useBarrelSmoke) {
        barrelSmokeActive = true;
        mf::start(*this, "BarrelSmoke", BarrelSmoke());
    }
    mf::SceneObject* flash = muzzleFlash.get();
    mf::MeshRenderer* r = flash ? flash->get<mf::MeshRenderer>() : nullptr;
    if (!r) return;
    const PlayerWeapons* inv = PlayerWeaponsComponent.get();
    const mf::Color colour = wk && wk->swimming && inv ? inv->waterMuzzleFlashColor : mf::Color::white();
    muzzleFlashColor = colour;
    flash_alpha_ = rng().range(0.4f, 0.5f);
    // The opacity is drawn anew between 0.4 and 0.5 for each flash. A renderer without materials
    // is left uncoloured.
    if (auto mats = r->materials(); !mats.empty()) mats[0].set_color("_TintColor", colour.with_alpha(flash_alpha_));
    // A random roll about the barrel keeps consecutive flashes from looking stamped.
    flash->transform().set_local_rotation(mf::quat_angle_axis(rng().range(0.f, 359.f), {0.f, 0.f, 1.f}));
    if (!r->enabled()) r->set_enabled(true);
}

// Throws one casing from the ejection port; it rides with the weapon until
// its ShellEjection lets it go.
mf::Routine WeaponBehavior::SpawnShell() {
    // View, zoom and port are read after this wait, so the casing leaves from where the weapon is
    // by then and not where it was at the shot.
    if (shellEjectDelay > 0) co_await mf::wait(shellEjectDelay);
    ImpactPool* pool = ImpactPool::instance.get();
    if (!pool) co_return;
    const bool tp = third_person();
    const FPSPlayer* vitals = FPSPlayerComponent.get();
    mf::SceneObject* port = shellEjectPosition.get();
    if (tp) {
        const VisibleBody* body = CameraControlComponent ? CameraControlComponent->VisibleBodyComponent.get() : nullptr;
        // The port becomes the visible body's weapon mesh. With no visible body the first-person
        // port stays in use; a body without a mesh gives no casing.
        port = body ? body->weaponMesh.get() : port;
    } else if (shellEjectPositionZoom && vitals && vitals->zoomed && !deadzone_zooming()) {
        port = shellEjectPositionZoom.get();
    }
    if (!port) co_return;
    shellEjectPos = port;
    mf::SceneObject* casing =
        pool->SpawnPooledObj(shellRBPoolIndex, port->transform().position(), port->transform().rotation());
    if (!casing) co_return;
    shell = casing;
    mf::Rigidbody* body = casing->get<mf::Rigidbody>();
    if (ShellEjection* se = casing->get<ShellEjection>()) {
        se->playerObj = playerObj;
        se->dzAiming = MouseLookComponent && MouseLookComponent->dzAiming;
        if (FPSRigidBodyWalker* wk = FPSWalkerComponent.get()) se->playerRBComponent = wk->rigidbody;
        se->WeaponBehaviorComponent = this;
        se->RBComponent = body;
        se->FPSPlayerComponent = FPSPlayerComponent;
        se->gunObj = se->gunObjTransform = object().handle();
        se->RBPoolIndex = shellRBPoolIndex;
    }
    // The casing hangs under the port's parent, not the port itself, and stays unparented if there
    // is none.
    if (mf::SceneObject* holder = shellEjectPosition ? shellEjectPosition->parent() : nullptr)
        casing->set_parent(holder, true);
    mf::Vec3 scale = shellScale;
    // Third person shrinks large casings and enlarges small ones: a scale of 4 becomes 3, and 2
    // becomes 4.
    if (tp) scale = shellScale.x > 3 ? shellScale * 0.75f : shellScale * 2.f;
    // Set after the parenting, because a local scale is relative to the parent.
    casing->transform().set_local_scale(scale);
    // Each part varies by itself so casings do not follow one path: a shellSide of 1 gives 0.7 to
    // 1.1, shellUp 0.6 to 1.1 and shellForward 0.4 to 0.6.
    shellEjectDirection = {shellSide * (0.7f + 0.4f * rng().value01()), shellUp * (0.6f + 0.5f * rng().value01()),
                           shellForward * (0.4f + 0.2f * rng().value01())};
    if (body) {
        float push = shellForce;
        if (tp && shellScale.x <= 3) push *= 1.5f;
        // The direction is in the weapon's own axes and has to be turned into the world's before
        // it is used as a push.
        body->add_force(object().transform().transform_direction(shellEjectDirection) * push, mf::ForceMode::impulse);
    }
    // Comes last, when the links, parent, scale and push are in place.
    if (ShellEjection* se = casing->get<ShellEjection>()) se->InitializeShell();
}

// Smoke curling from the barrel after a run of shots.
mf::Routine WeaponBehavior::BarrelSmoke() {
    // Taken before the wait, so the first 0.45 seconds count towards the duration: a
    // barrelSmokeDuration of 2 smokes for about 1.55, and one below 0.45 not at all.
    const double start = mf::now();
    co_await mf::wait(0.45);
    while (mf::now() - start < barrelSmokeDuration) {
        const FPSRigidBodyWalker* wk = FPSWalkerComponent.get();
        const PlayerWeapons* inv = PlayerWeaponsComponent.get();
        // A strike, a sprint or an off-hand throw ends the smoke early. The break still reaches
        // the last line, which has to clear the flag before smoke can start again.
        if (mf::now() <= lastMeleeTime + meleeAttackTime || (wk && wk->sprintActive) ||
            (inv && inv->offhandThrowActive))
            break;
        const InputControl* in = InputComponent.get();
        const bool held = in && in->fireHold && !reloading();
        mf::ParticleSystem* smoke = barrelSmokeParticles.get();
        // Holds the smoke back while the trigger is down and a shot went off within the last 0.1
        // seconds, so it shows in the gaps and after the run.
        if (smoke && !(held && mf::now() < shootStartTime + 0.1)) {
            const mf::Vec3 at = zoomed() && !deadzone_zooming()
                                    ? smoke_point({0.f, 0.f, barrelSmokeOffset.z})
                                    : smoke_point(barrelSmokeOffset);
            smoke->object().transform().set_position(at);
            if (mf::time_scale() > 0) smoke->emit(smoke->burst_count());
        }
        co_await mf::next_frame();
    }
    barrelSmokeActive = false;
}

// ---------------------------------------------------------------------------
// Throws and the quick strike

// Pull while the trigger is held (the hold sets the throw's strength), let go
// to play the release, and once it has run the trigger fires the throw.
void WeaponBehavior::throw_hold() {
    // Meant to run once a frame, since each call adds one frame's time to the hold.
    if (!fireOnRelease || ammo <= 0 || meleeActive) return;
    PlayerWeapons* inv = PlayerWeaponsComponent.get();
    const FPSRigidBodyWalker* wk = FPSWalkerComponent.get();
    const InputControl* in = InputComponent.get();
    if ((inv && inv->displayingGrenade) || (wk && (wk->holdingObject || wk->hideWeapon))) return;
    const float now = now_f();
    // The off-hand grenade can be held by the inventory's pullGrenadeState as well as by the
    // trigger.
    const bool offhand_grenade = inv && inv->grenadeWeapon == weaponNumber;
    const bool held = (in && in->fireHold) || (offhand_grenade && inv->pullGrenadeState);
    if (held && now - shootStartTime > fireRate && now - releaseTimer > releaseTime) {
        // The strength grows evenly up to 1: with maxHoldTime 2, half a second gives 0.25, and
        // holding beyond 2 adds nothing. A maxHoldTime of 0 gives full strength at once.
        fireHoldTimer = std::min(fireHoldTimer + mf::dt(), maxHoldTime);
        fireHoldMult = maxHoldTime > 0 ? fireHoldTimer / maxHoldTime : 1.f;
        // Both flags are set below, so clip, sound and pullTimer start once per pull and not on
        // each held frame.
        if (!pullAnimState && !releaseAnimState) {
            if (mf::Animation* mesh = mesh_animation(); mesh && mesh->has("Pull")) {
                if (auto* st = mesh->state("Pull")) {
                    st->set_layer(1);
                    st->set_speed(PullAnimSpeed * (isOffhandThrow ? 1.25f : 1.f));
                }
                mesh->rewind("Pull");
                mesh->play("Pull");
            }
            play_on(otherfx, pullSnd, 1);
            pullTimer = now;
            pullAnimState = releaseAnimState = true;
            fireOnReleaseState = true;
            doReleaseFire = false;
        }
        // Letting go of the grenade key takes effect on the next call, so a short tap still gets
        // the pull started.
        if (offhand_grenade && in && !in->grenadeHold) inv->pullGrenadeState = false;
        return;
    }
    // The release waits for pullTime even after a quick tap. With pullTime 0.5 and releaseTime
    // 0.2, a tap throws about 0.7 seconds after the pull began.
    if (fireOnReleaseState && now - pullTimer > pullTime && ready()) {
        pullAnimState = false;
        releaseTimer = now;
        if (mf::Animation* mesh = mesh_animation(); mesh && mesh->has("Fire")) {
            if (auto* st = mesh->state("Fire")) {
                st->set_layer(1);
                st->set_speed(fireAnimSpeed);
            }
            mesh->rewind("Fire");
            mesh->cross_fade("Fire", 0.15f);
        }
        fireOnReleaseState = false;
    }
    if (!fireOnReleaseState && releaseAnimState && now - releaseTimer > releaseTime) {
        // Makes the throw pending, which lets it past the lowered and recovery gates in Fire.
        doReleaseFire = true;
        if (mf::AudioSource* s = otherfx.get()) s->stop();
        releaseAnimState = false;
        if (inv && inv->offhandThrowActive && offhand_grenade) inv->grenadeThrownState = true;
    }
}

// Ends a strike whose time is up, then tests whether a new one may begin. The first half has to
// run even with no key pressed, or meleeActive would stay set and block later strikes and throws.
void WeaponBehavior::quick_melee() {
    const float now = now_f();
    if (meleeActive && now - lastMeleeTime > meleeAttackTime) {
        meleeActive = false;
        if (reloads_by_cartridge())
            if (mf::Animation* mesh = mesh_animation(); mesh && mesh->has("Ready")) {
                // Jumps to the end of the clip so that the fade goes to the ready pose and does
                // not play the motion again.
                if (auto* st = mesh->state("Ready")) st->set_normalized_time(1);
                mesh->cross_fade("Ready", 0.2f);
            }
    }
    if (!offhandMeleeAttack) return;
    const FPSRigidBodyWalker* wk = FPSWalkerComponent.get();
    const InputControl* in = InputComponent.get();
    const SmoothMouseLook* look = MouseLookComponent.get();
    const PlayerWeapons* inv = PlayerWeaponsComponent.get();
    if (!in || (wk && wk->holdingObject)) return;
    // Looking down to -70 or beyond blocks the strike, unless the weapon allows it or there is no
    // mouse look to ask.
    if (!(allowDownwardMelee || !look || look->inputY > -70)) return;
    // With no rounds left in the weapon or in reserve, the fire button strikes too.
    const bool empty_gun = meleeIfNoAmmo && !is_melee() && ammo == 0 && bulletsLeft == 0;
    if (!(in->meleePress || (empty_gun && in->firePress))) return;
    const bool throwing = (inv && (inv->pullGrenadeState || inv->offhandThrowActive)) || fireOnReleaseState;
    const bool prone_moving = wk && wk->prone && wk->moving;
    if (meleeActive || now - shootStartTime <= fireRate || now - lastMeleeTime <= meleeAttackTime || throwing ||
        !ready() || prone_moving || burstState)
        return;
    // Set before Fire, which reads it to tell a strike from a shot.
    meleeActive = true;
    lastMeleeTime = now;
    meleeBlendState = true;
    // Clears the slot booked by the last shot, so the spacing tests in Fire do not make the strike
    // wait for it.
    lastFireTime = nextFireTime = 0;
    cancel_reload_for_strike();
    Fire();
}

// A quick strike breaks off any reload and puts the weapon's clips at rest.
void WeaponBehavior::cancel_reload_for_strike() {
    mf::world().scheduler().stop(*this, "Reload");
    if (Ironsights* s = IronsightsComponent.get()) s->reloading = false;
    if (mf::AudioSource* s = otherfx.get()) s->set_clip({});
    if (mf::Animation* mesh = mesh_animation()) {
        // Position 1 is the end of a clip, so an interrupted motion does not carry on under the
        // strike.
        for (const char* name : {"Reload", "Fire"})
            if (auto* st = mesh->state(name)) st->set_normalized_time(1);
    }
    if (mf::Animation* cam = camera_animation()) {
        for (const char* name : {"CameraReloadMP5", "CameraReloadAK47", "CameraReloadPistol", "CameraReloadSingle"})
            if (cam->has(name)) cam->rewind(name);
    }
}

// ---------------------------------------------------------------------------
// Hits

void WeaponBehavior::count_landed() {
    // Several pellets or receivers hit by one shot raise the count once. The player's hit time is
    // renewed on each call all the same.
    if (!shot_landed_) ++shots_landed_;
    shot_landed_ = true;
    if (FPSPlayer* vitals = FPSPlayerComponent.get()) vitals->UpdateHitTime();
}

// Offers the hit to each receiver on the struck object and then to those at the top of its
// instance. It counts as landed if at least one ApplyDamage returned true.
void WeaponBehavior::hit_receivers(mf::SceneObject& target, mf::Vec3 directionArg) {
    ShotHit shot;
    shot.damage = damageAmt;
    shot.attackDir = directionArg;
    if (const mf::Camera* cam = mf::main_camera(mf::world())) shot.attackerPos = cam->object().transform().position();
    shot.attacker = object().handle();
    bool told = false;
    for (const auto& c : target.components()) {
        auto* receiver = dynamic_cast<HitReceiver*>(c.get());
        if (receiver && receiver->accepts_hits() && receiver->ApplyDamage(shot)) told = true;
    }
    // A body whose parts carry no receivers of their own (the hostage) hears
    // the hit at the top of its instance.
    if (mf::SceneObject* top = target.root(); top && top != &target) {
        for (const auto& c : top->components()) {
            auto* receiver = dynamic_cast<HitReceiver*>(c.get());
            // Receivers at the top have to ask for hits on their parts; the others ignore them, so
            // a hit on a part does not reach them by this route. The test for top above keeps an
            // object that is its own root from being hit twice.
            if (receiver && receiver->hears_part_hits() && receiver->accepts_hits() && receiver->ApplyDamage(shot))
                told = true;
        }
    }
    if (told) count_landed();
}

// The result tells whether the hit counts as landed, not whether damage was done: a breakable
// takes its damage and still gives false.
bool WeaponBehavior::hit_props(mf::SceneObject& target, int layer) {
    if (layer == mf::layer::breakables) {
        // A pane on the breakables layer breaks without the hit marker.
        if (BreakableObject* b = target.get<BreakableObject>()) b->ApplyDamage(damageAmt);
        return false;
    }
    bool told = false;
    if (AppleFall* apple = target.get<AppleFall>()) {
        apple->ApplyDamage(damageAmt);
        told = true;
    }
    PropKind taken{};
    // Runs even after an apple was hit, so an object that is both takes damage as both.
    if (damage_first_prop(target, kShotOrder, damageAmt, &taken) && taken != PropKind::breakable) told = true;
    return told;
}

void WeaponBehavior::deal_hit(mf::SceneObject& target, mf::Vec3 directionArg) {
    // Level geometry and props, breakables, characters and the bomber take
    // damage; the debug layer only says it was hit.
    const int layer = target.layer();
    if (layer == mf::layer::level || layer == mf::layer::breakables || layer == mf::layer::npc ||
        layer == mf::layer::bomber) {
        // The npc and bomber layers skip the props and go straight to the receivers. If prop and
        // receiver both answer, count_landed runs twice but adds one landed shot.
        if ((layer == mf::layer::level || layer == mf::layer::breakables) && hit_props(target, layer)) count_landed();
        hit_receivers(target, directionArg);
    } else if (layer == mf::layer::debug_only) {
        mf::log("Die Hostage");
    }
}

// Sends a given amount of damage down the same path as a bullet, without push, impact or mark. It
// overwrites damageAmt, which HitObject sets afresh for each hit.
void WeaponBehavior::hit_as_shot(mf::SceneObject& target, float amount) {
    damageAmt = amount;
    const mf::Camera* cam = mf::main_camera(mf::world());
    deal_hit(target, cam ? cam->object().transform().forward() : mf::Vec3{0.f, 0.f, 1.f});
}

void WeaponBehavior::HitObject(const mf::RaycastHit& hit, mf::Vec3 directionArg, bool isSecondCast) {
    mf::SceneObject* target = hit.object.get();
    if (!target) return;
    // Kinematic bodies and those without gravity are not pushed.
    if (mf::Rigidbody* body = hit.body.get(); body && body->use_gravity && !body->is_kinematic) {
        const float step = mf::world().clock().physics_step;
        // The push is scaled by the physics step: a force of 100 at a step of 0.02 gives 50 times
        // the direction, and a shorter step gives more.
        body->add_force_at(directionArg * (static_cast<float>(force) / (step * 100.f)), hit.point);
    }
    // Must come before deal_hit, because the receivers and props are given damageAmt.
    damageAmt = quick_strike_ ? static_cast<float>(offhandMeleeDamage) : static_cast<float>(damage);
    deal_hit(*target, directionArg);
    if (isSecondCast) return;
    WeaponEffects* fx = WeaponEffectsComponent.get();
    const bool melee = is_melee() || quick_strike_;
    // Flesh gets an impact but no bullet mark. No more than three impacts are shown per shot, so a
    // spread of pellets does not pile them up, and each is drawn 0.2 units back towards the
    // camera.
    if (target->compare_tag("Flesh")) {
        ++hitCount;
        const mf::Camera* cam = mf::main_camera(mf::world());
        const mf::Vec3 back = cam ? cam->object().transform().forward() * 0.2f : mf::Vec3(0.f);
        if (fx && hitCount <= 3) fx->ImpactEffects(hit.collider, hit.point - back, false, melee, hit.normal);
        return;
    }
    if (!fx) return;
    fx->ImpactEffects(hit.collider, hit.point, false, melee, hit.normal);
    const mf::Collider* col = hit.collider.get();
    if (!(col && col->is_trigger)) fx->BulletMarks(hit, melee);
}

}  // namespace game
