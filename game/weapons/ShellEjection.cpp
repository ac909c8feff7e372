// ShellEjection: a casing's ride with the weapon, its release, landing sound
// and return to the pool.
#include "game/weapons/ShellEjection.hpp"

#include <cmath>

#include "engine/core/reflect.hpp"
#include "engine/core/world.hpp"
#include "engine/math/rng.hpp"
#include "engine/physics/collision.hpp"
#include "engine/physics/rigidbody.hpp"
#include "engine/render/camera.hpp"
#include "game/player/CameraControl.hpp"
#include "game/player/FPSPlayer.hpp"
#include "game/player/FPSRigidBodyWalker.hpp"
#include "game/profile/PlayerPref.hpp"
#include "game/weapons/ImpactPool.hpp"
#include "game/weapons/PlayerWeapons.hpp"
#include "game/weapons/WeaponBehavior.hpp"

namespace game {

// Only the fields named here reach the type builder. Handles and values such as myTransform,
// FPSMainTransform and lerpShell are absent from the list, so a new field needs its own line to be
// known by name.
void ShellEjection::reflect(mf::TypeBuilder<ShellEjection>& t) {
    t.field("FPSPlayerComponent", &ShellEjection::FPSPlayerComponent)
        .field("FPSWalkerComponent", &ShellEjection::FPSWalkerComponent)
        .field("PlayerWeaponsComponent", &ShellEjection::PlayerWeaponsComponent)
        .field("WeaponBehaviorComponent", &ShellEjection::WeaponBehaviorComponent)
        .field("RBComponent", &ShellEjection::RBComponent)
        .field("playerRBComponent", &ShellEjection::playerRBComponent)
        .field("playerObj", &ShellEjection::playerObj)
        .field("gunObj", &ShellEjection::gunObj)
        .field("shellSounds", &ShellEjection::shellSounds)
        .field("parentState", &ShellEjection::parentState)
        .field("soundState", &ShellEjection::soundState)
        .field("rotateAmt", &ShellEjection::rotateAmt)
        .field("shellRotateUp", &ShellEjection::shellRotateUp)
        .field("shellRotateSide", &ShellEjection::shellRotateSide)
        .field("shellRemovalTime", &ShellEjection::shellRemovalTime)
        .field("shellDuration", &ShellEjection::shellDuration)
        .field("startTime", &ShellEjection::startTime)
        .field("shellPoolIndex", &ShellEjection::shellPoolIndex)
        .field("RBPoolIndex", &ShellEjection::RBPoolIndex)
        .field("dzAiming", &ShellEjection::dzAiming)
        .method("InitializeShell", &ShellEjection::InitializeShell);
}

// A body that is already set in RBComponent is kept; the lookup on the casing's own object is only
// the fallback.
void ShellEjection::on_create() {
    myTransform = object().handle();
    if (!RBComponent) RBComponent = object().get<mf::Rigidbody>();
}

// Prepares a reused casing for a new flight. References are found along a chain: main camera,
// player object, vitals, inventory. WeaponBehaviorComponent has to be set before the call, or spin
// and duration keep the values the casing had before.
void ShellEjection::InitializeShell() {
    if (const mf::Camera* cam = mf::main_camera(mf::world()))
        if (const CameraControl* control = cam->object().get<CameraControl>()) {
            playerObj = control->playerObj;
            FPSWalkerComponent = control->FPSWalkerComponent;
        }
    if (mf::SceneObject* p = playerObj.get()) {
        FPSPlayerComponent = p->get<FPSPlayer>();
        if (!FPSWalkerComponent) FPSWalkerComponent = p->get<FPSRigidBodyWalker>();
        FPSMainTransform = playerObj;
    }
    if (const FPSPlayer* vitals = FPSPlayerComponent.get()) PlayerWeaponsComponent = vitals->PlayerWeaponsComponent;
    // Both flags are one-shot per flight: release_check() clears the first, the landing clears the
    // second. A pooled casing comes back with them cleared, so they are set again here.
    parentState = true;
    soundState = true;
    if (const WeaponBehavior* w = WeaponBehaviorComponent.get()) {
        shellRotateUp = w->shellRotateUp;
        shellRotateSide = w->shellRotateSide;
        // The duration is held in whole seconds and the cast drops a fraction, so 2.9 becomes 2.
        shellDuration = static_cast<int>(w->shellDuration);
    }
    const float now = static_cast<float>(mf::now());
    startTime = now;
    shellRemovalTime = now + static_cast<float>(shellDuration);
    mf::Rigidbody* body = RBComponent.get();
    // Without a body only the spin is skipped. The timers above are already set, so the casing
    // still detaches and still goes back to the pool.
    if (!body) return;
    mf::Rng& rng = mf::game_rng();
    body->max_angular_velocity = 100;
    // Half of the casings tumble the other way. The weapon's value is read afresh above, so the
    // sign does not carry over from the last flight while a weapon is set.
    if (rng.value01_open() < 0.5f) shellRotateUp = -shellRotateUp;
    // Clears what the last flight left in the body. It has to come before the torques, which it
    // would otherwise wipe out, and velocity given to the body before this call is lost too.
    body->set_velocity(mf::Vec3(0.f));
    body->set_angular_velocity(mf::Vec3(0.f));
    rotateAmt = 0.1f;
    const mf::Transform& tf = object().transform();
    // With shellRotateSide at 0.25 this impulse lies between 0.025 and about 0.044; the tumble
    // below, at 0.25, lies between 0.1 and 0.15.
    body->add_torque(tf.up() * (rng.range(0.1f, 0.175f) * shellRotateSide), mf::ForceMode::impulse);
    body->add_torque(tf.right() * (rng.range(0.4f, 0.6f) * shellRotateUp), mf::ForceMode::impulse);
}

void ShellEjection::release_check() {
    const FPSPlayer* vitals = FPSPlayerComponent.get();
    const FPSRigidBodyWalker* walker = FPSWalkerComponent.get();
    const PlayerWeapons* inv = PlayerWeaponsComponent.get();
    const bool on_platform = walker && walker->playerParented;
    if (!parentState) return;
    const float t = static_cast<float>(mf::now()) - startTime;
    const bool bullet_time = vitals && vitals->bulletTimeActive;
    // With the inventory's defaults a casing rides 0.5 s, or 0.2 s in bullet time.
    const float ride = inv ? (bullet_time ? inv->shellBtParentTime : inv->shellParentTime) : 0.5f;
    bool release = t > ride;
    // On a moving platform only the ride time counts. Elsewhere aiming, a weapon switch, sprinting
    // or crawling ends the ride early: with dzAiming set and t at 0.15, the 0.1 s limit has passed
    // and the casing lets go well before 0.5 s.
    if (!on_platform && !release) {
        const float dz_ride = inv ? inv->shellDzParentTime : 0.1f;
        release = (dzAiming && t > dz_ride) || (inv && inv->switching) ||
                  (walker && walker->sprintActive && !walker->cancelSprint) ||
                  (walker && walker->prone && walker->moving);
    }
    if (!release) return;
    object().set_parent(nullptr, true);
    parentState = false;
    mf::Rigidbody* body = RBComponent.get();
    // Without a walker there is no motion to hand over, but the casing is already detached by now.
    if (!body || !walker) return;
    // A platform rider passes on the full velocity, vertical part included. A walking player
    // passes on only the horizontal part, so a jump or a fall does not carry over to the casing.
    if (on_platform) {
        body->add_force(walker->velocity, mf::ForceMode::velocity_change);
    } else if (!walker->sprintActive && !walker->canRun && walker->moving) {
        body->add_force({walker->velocity.x, 0.f, walker->velocity.z}, mf::ForceMode::velocity_change);
    }
}

void ShellEjection::on_frame() {
    release_check();
    if (static_cast<float>(mf::now()) > shellRemovalTime) {
        int kind = RBPoolIndex;
        // The weapon's pool index wins over the casing's own, which serves only when the weapon is
        // gone.
        if (const WeaponBehavior* w = WeaponBehaviorComponent.get()) kind = w->shellRBPoolIndex;
        if (ImpactPool* pool = ImpactPool::instance.get()) pool->RecyclePooledObj(kind, &object());
        else object().set_active(false);
    }
}

void ShellEjection::on_collision_enter(const mf::Collision&) {
    if (!soundState) return;
    // Cleared before the sound checks, so a casing that lands while sound is off stays silent for
    // the rest of this flight.
    soundState = false;
    if (!PlayerPref::IsSoundOn || shellSounds.empty() || shellSounds.front().empty()) return;
    const auto n = static_cast<int>(shellSounds.size());
    const mf::AssetRef& clip = shellSounds[static_cast<std::size_t>(mf::game_rng().range(0, n))];
    PlayAudioAtPos::PlayClipAt(clip, object().transform().position(), 0.75f, 1, 1, 1, 500);
}

}  // namespace game
