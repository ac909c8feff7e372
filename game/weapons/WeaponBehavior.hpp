#pragma once
// WeaponBehavior: one weapon the player can hold (guns, the knife, grenades
// and the empty-hands slot). It fires through its gates and fire modes,
// spreads and kicks, casts the shot rays and hands hits to what they strike,
// and keeps the magazine and reserve with the two reload styles. Firing and
// hits live in weapon_fire.cpp, reloading and the ready step in
// weapon_reload.cpp; this file holds the set-up and the per-frame order.
#include <cstdint>
#include <vector>

#include "engine/core/component.hpp"
#include "engine/core/handle.hpp"
#include "engine/core/object.hpp"
#include "engine/core/routine.hpp"
#include "engine/core/types.hpp"
#include "engine/math/math.hpp"
#include "engine/physics/collider.hpp"
#include "engine/physics/collision.hpp"

namespace mf {
class Animation;
class AudioSource;
class CapsuleCollider;
class Light;
class ParticleSystem;
class Rigidbody;
}  // namespace mf

namespace game {

class FPSPlayer;
class FPSRigidBodyWalker;
class Ironsights;
class PlayerWeapons;
class InputControl;
class SmoothMouseLook;
class WeaponEffects;
class CameraControl;
class GP_manager;

class WeaponBehavior : public mf::Component {
public:
    static constexpr const char* type_name = "WeaponBehavior";
    static void reflect(mf::TypeBuilder<WeaponBehavior>& t);

    // Identity and ownership.
    int weaponNumber = 0;
    bool haveWeapon = false;
    bool cycleSelect = true;
    bool droppable = true;
    bool addsToTotalWeaps = true;
    bool dropWillDupe = false;
    bool IsGarnade = false;
    bool unarmed = false;  // the empty-hands slot: never fires, aims or shows ammunition
    mf::TemplateRef weaponDropObj;
    mf::Handle<mf::SceneObject> weaponMesh;

    // Ammunition.
    int ammo = 150;
    int bulletsLeft = 0;
    int bulletsPerClip = 30;
    int bulletsToReload = 50;
    int maxAmmo = 999;
    bool doReload = true;
    bool nonReloadWeapon = false;
    int bulletsNeeded = 0;
    int bulletsReloaded = 0;
    float reloadTime = 1.75f;
    float reloadStartTime = 0;
    float reloadEndTime = 0;
    float reloadLastTime = 1.2f;
    float reloadLastStartTime = 0;
    bool lastReload = false;
    bool sprintReloadState = false;

    // Hit and damage.
    int damage = 10;
    float damageAmt = 0;
    int force = 200;
    float range = 100;
    float rangeAmt = 0;
    int hitCount = 0;
    mf::LayerMask bulletMask{};
    mf::LayerMask liquidMask{};
    int projectileCount = 1;
    float shotSpread = 0;
    float shotSpreadAmt = 0;

    // Fire modes and timing.
    float fireRate = 0.097f;
    bool semiAuto = false;
    bool semiState = false;
    bool burstFire = false;
    bool burstAndAuto = false;
    int burstShots = 3;
    bool burstState = false;
    int burstShotsFired = 0;
    bool burstHold = false;
    bool fireModeSelectable = false;
    bool fireModeState = false;
    bool canShoot = true;
    bool shooting = false;
    float shootStartTime = -16;
    float recoveryTime = 0;
    float recoveryTimeAmt = 0.4f;
    float startTime = 0;
    float readyTime = 0.6f;
    float readyTimeAmt = 0;
    float offhandThrowReadyMod = 0.4f;
    bool fireableUnderwater = true;
    bool waterFireState = false;
    bool cantFireState = false;
    bool silentShots = false;  // a silenced weapon: NPCs do not hear its shots
    bool initialSilentShots = false;
    int bulletsJustFired = 0;
    bool sprintState = true;
    bool sprintAnimState = false;
    bool hideAnimState = false;
    bool verticalWeapon = false;
    bool isOffhandThrow = false;

    // Sound clock: shots are spaced on the audio clock, or on game time while it stands still.
    double nextFireTime = 0;
    double lastFireTime = 0;
    double schedulingTime = 0.1;
    double firingPauseMinimumTime = 0.05;
    double time = 0;
    double oldTime = 0;
    bool oldTimeChecked = false;
    bool audioDisabled = false;
    float firePitch = 1;
    float fireVol = 0.9f;
    bool curAutofireAsource = false;
    mf::AssetRef fireSnd;
    mf::AssetRef meleeSnd;
    mf::AssetRef noammoSnd;
    mf::AssetRef pullSnd;
    mf::AssetRef reloadSnd;
    mf::AssetRef reloadLastSnd;
    mf::AssetRef readySnd;

    // Shot geometry.
    mf::Handle<mf::SceneObject> shotOrigin;
    mf::Vec3 origin{0.f};
    float shotOriginDist = 0.5f;
    mf::Vec3 direction{0.f, 0.f, 1.f};
    mf::Vec3 weaponLookDirection{0.f, 0.f, 1.f};
    mf::Vec3 lookDirection{0.f, 0.f, 1.f};

    // Recoil.
    bool useWeaponKick = true;
    float kickUp = 7;
    float kickSide = 2;
    float kickRoll = 15;
    float kickUpAmt = 0;
    float kickSideAmt = 0;
    float kickRollAmt = 20;
    float randZkick = 0;
    bool useViewClimb = false;
    float viewClimbUp = 1;
    float viewClimbSide = 1;
    float viewClimbRight = 0.75f;
    bool useRecoilIncrease = false;
    int shotsBeforeRecoil = 4;
    float viewKickIncrease = 1.75f;
    float aimDirRecoilIncrease = 2;

    // Projectiles and throws (the projectiles themselves come from the effect pool).
    int projectilePoolIndex = 0;
    mf::Handle<mf::SceneObject> projectile;
    mf::Handle<mf::Rigidbody> projBody;
    float projectileForceAmt = 0;
    float projRotUp = 0;
    float projRotSide = 0;
    float projSpawnForward = 0.5f;
    float projectileForce = 0;
    bool pullProjectileForce = false;
    float minimumProjForce = 1.5f;
    bool fireOnRelease = false;
    bool fireOnReleaseState = false;
    bool doReleaseFire = false;
    float pullTime = 0.5f;
    float pullTimer = 0.5f;
    float releaseTime = 0.5f;
    float releaseTimer = 0.5f;
    float maxHoldTime = 3;
    float fireHoldTimer = 0;
    float fireHoldMult = 0;
    bool pullAnimState = false;
    bool releaseAnimState = false;
    float fuseTime = 2;
    float PullAnimSpeed = 1;

    // Melee.
    float meleeSwingDelay = 0;  // non-zero makes this a melee weapon
    bool offhandMeleeAttack = false;
    float meleeAttackTime = 0.3f;
    float offhandMeleeDelay = 0.15f;
    float offhandMeleeRange = 1.5f;
    int offhandMeleeDamage = 100;
    bool allowDownwardMelee = true;
    bool meleeIfNoAmmo = false;
    float lastMeleeTime = 0;
    bool meleeBlendState = false;
    bool meleeActive = false;  // a quick melee strike is running
    bool swingSide = false;

    // Muzzle effects, tracers and casings (the objects come from the effect pool).
    mf::Handle<mf::SceneObject> muzzleFlash;
    float muzzleFlashReduction = 6.5f;
    mf::Color muzzleFlashColor = mf::Color::white();
    mf::Handle<mf::Light> muzzleLightObj;
    float muzzleLightDelay = 0.1f;
    float muzzleLightReduction = 100;
    bool useMuzzleSmoke = true;
    mf::Handle<mf::ParticleSystem> muzzleSmokeParticles;
    mf::Vec3 muzzleSmokeOffset{0.f};
    mf::Color muzzleSmokeColor = mf::Color::white();
    float muzzleSmokeAlpha = 0.25f;
    bool useBarrelSmoke = true;
    int barrelSmokeShots = 0;
    mf::Handle<mf::ParticleSystem> barrelSmokeParticles;
    mf::Vec3 barrelSmokeOffset{0.f};
    float barrelSmokeDuration = 0.35f;
    bool barrelSmokeActive = false;
    bool useTracers = true;
    mf::Vec3 tracerOffset{0.f};
    float tracerDist = 0;
    float tracerSwimDist = 0;
    float tracerDistTp = 0;
    float smokeForward = 0.15f;
    bool spawnShell = false;
    int shellRBPoolIndex = 0;
    mf::Handle<mf::SceneObject> shell;
    mf::Vec3 shellEjectDirection{0.f};
    mf::Handle<mf::SceneObject> shellEjectPosition;
    mf::Handle<mf::SceneObject> shellEjectPositionZoom;
    mf::Handle<mf::SceneObject> shellEjectPos;
    mf::Vec3 shellScale{1.f};
    float shellEjectDelay = 0;
    float shellForce = 0.2f;
    float shellUp = 0.75f;
    float shellSide = 1.0f;
    float shellForward = 0.1f;
    float shellRotateUp = 0.25f;
    float shellRotateSide = 0.25f;
    float shellDuration = 5;

    // Animation speeds.
    float fireAnimSpeed = 1;
    float fireAnimFadeSpeed = 0.35f;
    float meleeAnimSpeed = 1;
    float readyAnimSpeed = 1;
    float reloadAnimSpeed = 1.15f;
    float shellRldAnimSpeed = 0.7f;

    // Aiming and blocking (read by the aiming and the vitals).
    bool canZoom = true;
    bool canJumpZoom = false;
    bool zoomIsBlock = false;  // zooming raises a block instead of the sights
    float blockDefenseAmt = 0;
    bool onlyBlockMelee = false;
    float blockCoverage = 0;  // dot-product threshold of the blocked arc
    mf::AssetRef blockSound;
    bool hitCancelsBlock = false;
    bool showZoomedCrosshair = false;
    bool showAimingCrosshair = true;
    float zoomFOV = 55;
    float zoomFOVDz = 53;
    float zoomSensitivity = 0.3f;
    bool PistolSprintAnim = false;
    float pivotBob = 2;
    float pivotBobSpeed = 1;
    bool useLight = false;

    // Poses and motion in the hands (read by the sights and the sway): local
    // offsets of the weapon object from where its template puts the model.
    float weaponUnzoomXPosition = -0.02f;
    float weaponUnzoomYPosition = 0.0127f;
    float weaponUnzoomZPosition = 0;
    float weaponZoomXPosition = -0.07f;
    float weaponZoomYPosition = 0.032f;
    float weaponZoomZPosition = 0;
    float weaponBackstabXPosition = -0.07f;
    float weaponBackstabYPosition = 0.032f;
    float weaponBackstabZPosition = 0;
    float crouchWalkYPosition = -0.01f;
    float weaponCrouchYPosition = -0.005f;
    float weaponWalkYPosition = -0.008f;
    float weaponSprintXPosition = 0.075f;
    float weaponSprintYPosition = 0.0075f;
    float weaponSprintZPosition = 0;
    float swayAmountUnzoomed = 1;
    float swayAmountZoomed = 1;
    float idleSwayAmt = 1;
    float swimIdleSwayAmt = 1;
    float zoomIdleSwayAmt = 1;
    float sprintBobAmountX = 1;
    float sprintBobAmountY = 1;
    float walkBobAmountX = 1;
    float walkBobAmountY = 1;
    float zBobWalk = 0.5f;
    float zBobSprint = 0.5f;
    float strafeSideUnzoom = 0.5f;
    float strafeSideZoom = 0.2f;
    float strafeSideSprint = 0.2f;
    // The noise bob's weight per state: standing, zoomed, crouched, prone, sprinting.
    std::vector<float> perlinBobAmts{1, 1, 1, 1, 1};
    bool doWeaponRoll = true;
    float rollSwayAmt = 30;
    float zoomRollBob = 6;
    float walkRollBob = 1.5f;
    float sprintRollBob = 3.5f;
    float strafeRoll = 0.5f;
    float rollSmoothSpeed = 0.15f;
    float blockRoll = 30;
    float backstabRoll = 30;
    float kickBackAmtUnzoom = -0.025f;
    float kickBackAmtZoom = -0.0175f;
    float pullBackAmt = 0;
    // The free-aim box (degrees up, down and to each side).
    float verticalDZUpper = 31;
    float verticalDZLower = 12;
    float horizontalDZ = 48;
    // The roll in use, about the model's length.
    float rollRot = 0;
    float strafeSmoothed = 0;

    // References cached at start.
    mf::Handle<mf::SceneObject> playerObj;
    mf::Handle<mf::SceneObject> weaponObj;
    mf::Handle<FPSPlayer> FPSPlayerComponent;
    mf::Handle<FPSRigidBodyWalker> FPSWalkerComponent;
    mf::Handle<Ironsights> IronsightsComponent;
    mf::Handle<PlayerWeapons> PlayerWeaponsComponent;
    mf::Handle<InputControl> InputComponent;
    mf::Handle<SmoothMouseLook> MouseLookComponent;
    mf::Handle<WeaponEffects> WeaponEffectsComponent;
    mf::Handle<CameraControl> CameraControlComponent;
    mf::Handle<GP_manager> Ob_GPmanaer;
    mf::Handle<mf::AudioSource> firefx;
    mf::Handle<mf::AudioSource> otherfx;
    mf::Handle<mf::AudioSource> autoFireAsource1;
    mf::Handle<mf::AudioSource> autoFireAsource2;

    void on_first_frame() override;
    void on_frame() override;
    // The roll of the model, once everything has moved this frame (weapon_motion.cpp).
    void on_after_frame() override;

    // Firing (weapon_fire.cpp).
    void Fire();
    mf::Routine FireOneShot();
    void HitObject(const mf::RaycastHit& hit, mf::Vec3 directionArg, bool isSecondCast);
    mf::Vec3 SprayDirection();
    void WeaponKick();
    void MuzzFlash();
    mf::Routine SpawnShell();
    mf::Routine BarrelSmoke();
    void PlayerAltAutoFireSources(double playTime);
    void CancelWeaponPull();

    // Reloading and the ready step (weapon_reload.cpp). Whether a reload was
    // started; virtual so a stand-in weapon can count the asks.
    virtual bool CheckForReload();
    mf::Routine Reload();
    void InitializeWeapon();

    bool is_melee() const { return meleeSwingDelay != 0; }
    // One shot per pull of the trigger: a semi-automatic gun, or an automatic
    // one while the player has switched automatic fire off in the settings.
    bool fires_singly() const;
    // Reloads a few cartridges per step instead of a whole magazine.
    bool reloads_by_cartridge() const { return bulletsToReload != bulletsPerClip; }
    // Ready when drawn long enough ago.
    bool ready() const;
    bool reloading() const;
    // How far the sprint clip has lowered the weapon (0 up, 1 down).
    float sprint_time() const;
    // Shots taken (hit scan, melee, throws) since the mission started; the
    // console and tests count fire through it.
    int shots_fired() const { return shots_fired_; }
    // Shots that hurt something and showed the hit marker, once per shot
    // however many pellets struck: the accuracy a player would count.
    int shots_landed() const { return shots_landed_; }

    // Launches a copy of pool kind `pool_kind` from the camera as a throw or
    // a bow would, the throw's hold given (0..1): the arrow and grenade
    // set-up, the push along the view and the spin. Null when the pool has
    // no copy, or the copy cannot fly (an arrow without its pickup).
    mf::SceneObject* launch_pooled(int pool_kind, float hold, float force_amt);
    // `amount` damage to an object by its layer's table, as a shot that struck it.
    void hit_as_shot(mf::SceneObject& target, float amount);

private:
    void cache_references();
    void apply_upgrades();
    void update_look_ray();
    void update_origin();
    void update_counts_display();
    void reload_triggers();
    void cancel_reload();
    void transfer_magazine();
    void manual_reload();
    void weapon_lowering();
    void empty_click();
    void fire_mode_switch();
    void sprint_animation();
    void trigger();
    void burst();
    void throw_hold();
    void quick_melee();
    void cancel_reload_for_strike();
    void muzzle_fade();
    bool sound_on() const;
    void play_on(const mf::Handle<mf::AudioSource>& source, const mf::AssetRef& clip, float volume);
    mf::Animation* mesh_animation() const;
    mf::Animation* camera_animation() const;
    mf::Animation* own_animation() const;
    void mesh_anim(const char* name, float speed, float fade, bool rewind);
    void camera_anim(const char* name, float speed, float fade);
    const char* sprint_clip() const { return PistolSprintAnim ? "PistolSprinting" : "RifleSprinting"; }
    bool switching() const;
    bool zoomed() const;
    bool deadzone_zooming() const;
    bool third_person() const;
    void cast_pellet(mf::Vec3 cam_pos, mf::Vec3 cam_fwd);
    void melee_test(mf::Vec3 cam_pos, mf::Vec3 cam_fwd, bool quick);
    void hit_receivers(mf::SceneObject& target, mf::Vec3 directionArg);
    // The props of layers 0 and 1 in the shot's order; true when the hit marker should show.
    bool hit_props(mf::SceneObject& target, int layer);
    void deal_hit(mf::SceneObject& target, mf::Vec3 directionArg);
    void count_landed();
    // The view's rotation for the shot being fired, taken before its kick.
    void hold_shot_view();
    void launch_projectile(mf::Vec3 cam_pos, mf::Vec3 cam_fwd, mf::Quat cam_rot);
    mf::SceneObject* launch_from(int pool_kind, float hold, float force_amt, mf::Vec3 cam_pos, mf::Vec3 cam_fwd,
                                 mf::Quat cam_rot);
    void shot_tracer(mf::Vec3 cam_pos);
    mf::Vec3 smoke_point(mf::Vec3 offset) const;

    bool set_up_ = false;
    bool third_person_scaled_ = false;
    bool quick_strike_ = false;  // the shot in flight is a quick melee strike
    mf::Vec3 mesh_scale_{1.f};
    float flash_alpha_ = 0;
    float light_intensity_ = 0;
    int shots_fired_ = 0;
    int shots_landed_ = 0;
    mf::Quat shot_view_ = mf::quat_identity();
    bool shot_landed_ = false;  // the shot in flight has already counted
    double last_clock_check_ = -1e9;
    std::uint64_t clock_check_frame_ = 0;  // the frame oldTime was read in
    float roll_velocity_ = 0;
};

}  // namespace game
