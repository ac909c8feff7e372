/*
 * Works out in each frame where the gun in hand sits, how wide the view is and how strongly the
 * walking bob acts. The frame first smooths toward the pose chosen one frame earlier, then drives
 * the cameras, works out the offsets of the movement state and picks a new pose for sights or hip.
 * At the end it passes the bob amounts on and places the gun. The tests for aiming and sprinting
 * are shared by these steps, and GunSway must have written side and raise before.
 */
#include "game/weapons/Ironsights.hpp"

#include <algorithm>
#include <cmath>

#include "engine/audio/audio_source.hpp"
#include "engine/core/reflect.hpp"
#include "engine/core/world.hpp"
#include "engine/render/camera.hpp"
#include "game/player/FPSPlayer.hpp"
#include "game/player/FPSRigidBodyWalker.hpp"
#include "game/player/HorizontalBob.hpp"
#include "game/player/InputControl.hpp"
#include "game/player/SmoothMouseLook.hpp"
#include "game/player/VerticalBob.hpp"
#include "game/profile/PlayerPref.hpp"
#include "game/weapons/PlayerWeapons.hpp"
#include "game/weapons/WeaponBehavior.hpp"
#include "game/weapons/WeaponPivot.hpp"

namespace game {

namespace {
// Smoothing times in seconds. The sights zoom in with half the time that the way back takes.
constexpr float kAimFovSmooth = 0.09f;
constexpr float kHipFovSmooth = 0.18f;
// Used when aiming counts as on but there is no weapon to give its own zoom.
constexpr float kDefaultZoomFov = 55;
constexpr const char* kScopedWeapon = "Sniper";
// Hit points must be above this, so a player at 1 or less cannot aim.
constexpr float kMinAimHealth = 1;
// A drop ends the sprint pose from 0.75 on, while the jump offset waits until it is past 1.25. A
// small step down therefore does not lift the gun.
constexpr float kFallSprintLimit = 0.75f;
constexpr float kFallJumpPose = 1.25f;
constexpr float kLowStance = 0.85f;   // of the standing camera height
constexpr float kPoseRate = 16;       // per second, for the sprint and strafe offsets
constexpr float kBobDivisorRate = 128;
// Serves both as the smallest divisor that is used and as the floor for smoothing times.
constexpr float kEps = 1e-4f;
constexpr float kKickWindow = 0.1f;
constexpr float kViewMovedWindow = 0.1f;
constexpr float kFirstPlacement = 0.3f;  // seconds into the mission before the gun is placed
constexpr float kCrouchSide = -0.0125f;
constexpr float kMaxPivotLag = 6;  // degrees
// The field of view a projection can be built with.
constexpr float kMinFov = 1;
constexpr float kMaxFov = 179;

// The entry of a per-state table, or `fallback` when the table is short.
template <class T>
T state_value(const std::vector<T>& table, int state, T fallback) {
    // A state of 4 with a table of three entries gives the fallback, so a short table is allowed.
    return state >= 0 && static_cast<std::size_t>(state) < table.size() ? table[static_cast<std::size_t>(state)]
                                                                         : fallback;
}
}  // namespace

void Ironsights::reflect(mf::TypeBuilder<Ironsights>& t) {
    // GunSway runs at -5, so the side and raise read here belong to the same frame.
    t.order(0);
    t.field("SmoothMouseLook", &Ironsights::SmoothMouseLook)
        .field("PlayerWeaponsComponent", &Ironsights::PlayerWeaponsComponent)
        .field("FPSWalker", &Ironsights::FPSWalker)
        .field("VerticalBob", &Ironsights::VerticalBob)
        .field("HorizontalBob", &Ironsights::HorizontalBob)
        .field("FPSPlayerComponent", &Ironsights::FPSPlayerComponent)
        .field("InputComponent", &Ironsights::InputComponent)
        .field("WeaponBehaviorComponent", &Ironsights::WeaponBehaviorComponent)
        .field("WeaponPivotComponent", &Ironsights::WeaponPivotComponent)
        .field("playerObj", &Ironsights::playerObj)
        .field("weaponObj", &Ironsights::weaponObj)
        .field("CameraObj", &Ironsights::CameraObj)
        .field("WeapCameraObj", &Ironsights::WeapCameraObj)
        .field("gunObj", &Ironsights::gunObj)
        .field("gun", &Ironsights::gun)
        .field("pivot", &Ironsights::pivot)
        .field("aSource", &Ironsights::aSource)
        .field("defaultFov", &Ironsights::defaultFov)
        .field("sprintFov", &Ironsights::sprintFov)
        .field("weaponCamFovDiff", &Ironsights::weaponCamFovDiff)
        .field("nextFov", &Ironsights::nextFov)
        .field("newFov", &Ironsights::newFov)
        .field("FovSmoothSpeed", &Ironsights::FovSmoothSpeed)
        .field("dampFOV", &Ironsights::dampFOV)
        .field("zoomMode", &Ironsights::zoomMode)
        .field("zoomSensitivity", &Ironsights::zoomSensitivity)
        .field("dzAiming", &Ironsights::dzAiming)
        .field("sightsUpSnd", &Ironsights::sightsUpSnd)
        .field("sightsDownSnd", &Ironsights::sightsDownSnd)
        .field("zoomSfxState", &Ironsights::zoomSfxState)
        .field("zoomInit", &Ironsights::zoomInit)
        .field("reloading", &Ironsights::reloading)
        .field("switchMove", &Ironsights::switchMove)
        .field("climbMove", &Ironsights::climbMove)
        .field("jumpmove", &Ironsights::jumpmove)
        .field("jumpAmt", &Ironsights::jumpAmt)
        .field("bobMove", &Ironsights::bobMove)
        .field("sideMove", &Ironsights::sideMove)
        .field("side", &Ironsights::side)
        .field("raise", &Ironsights::raise)
        .field("nextPos", &Ironsights::nextPos)
        .field("newPos", &Ironsights::newPos)
        .field("bobPos", &Ironsights::bobPos)
        .field("tempGunPos", &Ironsights::tempGunPos)
        .field("zPosRecNext", &Ironsights::zPosRecNext)
        .field("zPosRec", &Ironsights::zPosRec)
        .field("yDampSpeed", &Ironsights::yDampSpeed)
        .field("yDampSpeedAmt", &Ironsights::yDampSpeedAmt)
        .field("zDampSpeed", &Ironsights::zDampSpeed)
        .field("gunPosBack", &Ironsights::gunPosBack)
        .field("gunPosUp", &Ironsights::gunPosUp)
        .field("gunPosSide", &Ironsights::gunPosSide)
        .field("idleX", &Ironsights::idleX)
        .field("idleY", &Ironsights::idleY)
        .field("horizontalGunPosAmt", &Ironsights::horizontalGunPosAmt)
        .field("weaponSprintXPositionAmt", &Ironsights::weaponSprintXPositionAmt)
        .field("strafeSideAmt", &Ironsights::strafeSideAmt)
        .field("gunRunSide", &Ironsights::gunRunSide)
        .field("gunRunUp", &Ironsights::gunRunUp)
        .field("sprintBob", &Ironsights::sprintBob)
        .field("sprintBobAmtX", &Ironsights::sprintBobAmtX)
        .field("sprintBobAmtY", &Ironsights::sprintBobAmtY)
        .field("bobDir", &Ironsights::bobDir)
        .field("gunAnimTime", &Ironsights::gunAnimTime)
        .field("proneSwayX", &Ironsights::proneSwayX)
        .field("proneSwayY", &Ironsights::proneSwayY)
        .field("pivotAmt", &Ironsights::pivotAmt)
        .field("rotateAmtNeutral", &Ironsights::rotateAmtNeutral)
        .field("bobDeltaAmount", &Ironsights::bobDeltaAmount)
        .field("CamBobAmts", &Ironsights::CamBobAmts)
        .field("perlinFactors", &Ironsights::perlinFactors)
        .field("perlinScales", &Ironsights::perlinScales)
        .field("perlinSpeeds", &Ironsights::perlinSpeeds)
        .field("weaponPerlinAmt", &Ironsights::weaponPerlinAmt)
        .field("perlinScaleAmt", &Ironsights::perlinScaleAmt)
        .field("perlinSpeedAmt", &Ironsights::perlinSpeedAmt)
        .field("perlinbobAmt", &Ironsights::perlinbobAmt)
        .field("perlinUnscaledV", &Ironsights::perlinUnscaledV)
        .field("perlinUnscaledH", &Ironsights::perlinUnscaledH)
        .field("WalkHorizontalBobAmount", &Ironsights::WalkHorizontalBobAmount)
        .field("WalkVerticalBobAmount", &Ironsights::WalkVerticalBobAmount)
        .field("WalkBobPitchAmount", &Ironsights::WalkBobPitchAmount)
        .field("WalkBobRollAmount", &Ironsights::WalkBobRollAmount)
        .field("WalkBobYawAmount", &Ironsights::WalkBobYawAmount)
        .field("WalkBobSpeed", &Ironsights::WalkBobSpeed)
        .field("CrouchHorizontalBobAmount", &Ironsights::CrouchHorizontalBobAmount)
        .field("CrouchVerticalBobAmount", &Ironsights::CrouchVerticalBobAmount)
        .field("CrouchBobPitchAmount", &Ironsights::CrouchBobPitchAmount)
        .field("CrouchBobRollAmount", &Ironsights::CrouchBobRollAmount)
        .field("CrouchBobYawAmount", &Ironsights::CrouchBobYawAmount)
        .field("CrouchBobSpeed", &Ironsights::CrouchBobSpeed)
        .field("ProneHorizontalBobAmount", &Ironsights::ProneHorizontalBobAmount)
        .field("ProneVerticalBobAmount", &Ironsights::ProneVerticalBobAmount)
        .field("ProneBobPitchAmount", &Ironsights::ProneBobPitchAmount)
        .field("ProneBobRollAmount", &Ironsights::ProneBobRollAmount)
        .field("ProneBobYawAmount", &Ironsights::ProneBobYawAmount)
        .field("ProneBobSpeed", &Ironsights::ProneBobSpeed)
        .field("ZoomHorizontalBobAmount", &Ironsights::ZoomHorizontalBobAmount)
        .field("ZoomVerticalBobAmount", &Ironsights::ZoomVerticalBobAmount)
        .field("ZoomBobPitchAmount", &Ironsights::ZoomBobPitchAmount)
        .field("ZoomBobRollAmount", &Ironsights::ZoomBobRollAmount)
        .field("ZoomBobYawAmount", &Ironsights::ZoomBobYawAmount)
        .field("ZoomBobSpeed", &Ironsights::ZoomBobSpeed)
        .field("SprintHorizontalBobAmount", &Ironsights::SprintHorizontalBobAmount)
        .field("SprintVerticalBobAmount", &Ironsights::SprintVerticalBobAmount)
        .field("SprintBobPitchAmount", &Ironsights::SprintBobPitchAmount)
        .field("SprintBobRollAmount", &Ironsights::SprintBobRollAmount)
        .field("SprintBobYawAmount", &Ironsights::SprintBobYawAmount)
        .field("SprintBobSpeed", &Ironsights::SprintBobSpeed)
        .field("GBamt", &Ironsights::GBamt)
        .field("HBamt", &Ironsights::HBamt)
        .field("HRamt", &Ironsights::HRamt)
        .field("HYamt", &Ironsights::HYamt)
        .field("HPamt", &Ironsights::HPamt)
        .field("gunup", &Ironsights::gunup)
        .field("bobSpeedAmt", &Ironsights::bobSpeedAmt)
        .field("sprintStrafeRoll", &Ironsights::sprintStrafeRoll)
        .field("walkStrafeRoll", &Ironsights::walkStrafeRoll)
        .field("lookRoll", &Ironsights::lookRoll)
        .field("btLookRoll", &Ironsights::btLookRoll)
        .field("swimLookRoll", &Ironsights::swimLookRoll)
        .field("rollReturnSpeed", &Ironsights::rollReturnSpeed)
        .field("rollReturnSpeedSwim", &Ironsights::rollReturnSpeedSwim)
        .field("idleBobAmt", &Ironsights::idleBobAmt)
        .field("swimBobAmt", &Ironsights::swimBobAmt)
        .field("bobDampSpeed", &Ironsights::bobDampSpeed)
        .field("deltaAmount", &Ironsights::deltaAmount)
        .field("usePerlinNoise", &Ironsights::usePerlinNoise)
        .field("camBobPerlinAmt", &Ironsights::camBobPerlinAmt)
        .field("perlinHeight", &Ironsights::perlinHeight)
        .field("perlinWidth", &Ironsights::perlinWidth);
}

void Ironsights::on_first_frame() {
    mf::SceneObject& self = object();
    // This component looks for its partners on its own object, so that object also stands in as
    // the player when none is set.
    if (!playerObj) playerObj = self.handle();
    if (!FPSWalker) FPSWalker = self.get<FPSRigidBodyWalker>();
    if (!FPSPlayerComponent) FPSPlayerComponent = self.get<FPSPlayer>();
    if (!InputComponent) InputComponent = self.get<InputControl>();
    if (!VerticalBob) VerticalBob = self.get<game::VerticalBob>();
    if (!HorizontalBob) HorizontalBob = self.get<game::HorizontalBob>();
    if (!CameraObj) {
        if (mf::Camera* cam = mf::main_camera(mf::world())) CameraObj = cam->object().handle();
    }
    if (!WeapCameraObj) {
        // The child of the main camera is preferred. The search by name through the scene is the
        // second choice, so the main camera has to be found first.
        mf::SceneObject* weap_cam = CameraObj ? CameraObj.get()->find_path("Weapon Camera") : nullptr;
        if (!weap_cam) weap_cam = mf::find("Weapon Camera");
        if (weap_cam) WeapCameraObj = weap_cam->handle();
    }
    // Needs FPSPlayerComponent, which was filled above, because the player's own references come
    // first.
    find_weapon_parts();
    // The view starts at the default field of view instead of easing into it.
    nextFov = newFov = defaultFov;
    apply_fov(defaultFov);
}

// The pivot and inventory come from the player's references when the scene
// set them, else from the rig's standard object names. The walker reaches the
// pivot through here for its jump and land clips.
void Ironsights::find_weapon_parts() {
    const FPSPlayer* player = FPSPlayerComponent.get();
    if (!WeaponPivotComponent && player) WeaponPivotComponent = player->WeaponPivotComponent;
    if (!WeaponPivotComponent) {
        if (mf::SceneObject* o = mf::find("WeaponPivot")) WeaponPivotComponent = o->get<WeaponPivot>();
    }
    if (!PlayerWeaponsComponent && player) PlayerWeaponsComponent = player->PlayerWeaponsComponent;
    if (!PlayerWeaponsComponent) {
        if (mf::SceneObject* o = mf::find("WeaponRoot")) PlayerWeaponsComponent = o->get<PlayerWeapons>();
    }
    // Comes last because the weapon root is taken from the inventory found just above.
    if (!weaponObj && PlayerWeaponsComponent) weaponObj = PlayerWeaponsComponent.get()->object().handle();
}

// The weapon in hand changes on every switch; follow the inventory. A new gun
// is picked up where the switch left it (below the view), so it rises into
// its pose instead of appearing there.
void Ironsights::follow_weapon_in_hand() {
    const PlayerWeapons* weapons = PlayerWeaponsComponent.get();
    if (!weapons) {
        // The player may get its inventory reference later than the first frame, so the lookup is
        // repeated until there is one.
        if (const FPSPlayer* player = FPSPlayerComponent.get()) PlayerWeaponsComponent = player->PlayerWeaponsComponent;
        weapons = PlayerWeaponsComponent.get();
    }
    if (!weapons || !weapons->CurrentWeaponBehaviorComponent) return;
    // Without this exit newPos would be reset to the gun's position in each frame and the
    // smoothing could not build up.
    if (WeaponBehaviorComponent == weapons->CurrentWeaponBehaviorComponent && gunObj) return;
    WeaponBehaviorComponent = weapons->CurrentWeaponBehaviorComponent;
    gunObj = gun = WeaponBehaviorComponent.get()->object().handle();
    const mf::Vec3 at = gun.get()->transform().local_position();
    // A non-finite position is not taken over. It would stay in the smoothing from then on, as
    // each new value is built on the last.
    if (std::isfinite(at.x) && std::isfinite(at.y) && std::isfinite(at.z)) newPos = at;
}

void Ironsights::on_frame() {
    const float dt = mf::dt();
    const float sdt = mf::smooth_dt();
    // sdt is a divisor below, and a paused game should leave the gun where it is.
    if (mf::time_scale() <= 0 || dt <= 0 || sdt <= 0) return;
    const float t = static_cast<float>(mf::now());
    follow_weapon_in_hand();
    noise_bob(t);
    // The bob cycles are scaled by deltaAmount and the gun's share by bobDeltaAmount. A frame of
    // 0.02 s gives 2 and 6, one of 0.01 s gives 1 and 12. The product stays 12, so the frame time
    // cancels out between them.
    deltaAmount = sdt * 100;
    bobDeltaAmount = 0.12f / sdt;
    // The smoothing time itself changes by at most 1 per second. From 0.18 at the hip to 0.09 at
    // the sights takes 0.09 s, which avoids a jolt when aiming starts.
    yDampSpeedAmt = mf::move_towards(yDampSpeedAmt, yDampSpeed, dt);
    bob_offset(sdt);
    // Works on the nextPos that the pose step left in the previous frame; this frame's pose is
    // chosen further down.
    smooth_gun_position(sdt);
    // Taken once, so that the zoom time, the pose and the walker's zoomSpeed agree within the
    // frame.
    const bool aim = aiming();
    FovSmoothSpeed = aim ? kAimFovSmooth : kHipFovSmooth;
    nextFov = fov_target();
    drive_fov(sdt);
    recoil_push_back();
    // Must run before the pose steps, which add up the idle, bob and jump offsets set here.
    movement_state(dt, sdt, t);
    if (aim) sights_pose(dt);
    else hip_pose(dt);
    if (FPSRigidBodyWalker* walker = FPSWalker.get()) walker->zoomSpeed = aim;
    write_bob(sdt);
    // Last, so that the gun gets the position smoothed above together with this frame's bob.
    place_gun(dt, sdt);
}

// The result is an index into the noise tables: 0 standing or walking, 1 zoomed, 2 crouched, 3
// prone, 4 sprinting. The first match wins, so a crouched player who zooms uses entry 1. A table
// needs five entries to cover the sprint.
int Ironsights::noise_state() const {
    const FPSPlayer* player = FPSPlayerComponent.get();
    const FPSRigidBodyWalker* w = FPSWalker.get();
    if (player && player->zoomed) return 1;
    if (sprinting()) return 4;
    if (w && w->crouched) return 2;
    if (w && w->prone) return 3;
    return 0;
}

// A slow wander on top of the walking cycle, weighted per state; the camera
// reads camBobPerlinAmt and perlinHeight, the gun perlinWidth and perlinHeight.
void Ironsights::noise_bob(float t) {
    // With the noise off the factors are set to 1, so the products that use them come out
    // unchanged.
    if (!usePerlinNoise) {
        camBobPerlinAmt = mf::Vec3{1.f};
        weaponPerlinAmt = perlinScaleAmt = perlinSpeedAmt = perlinbobAmt = 1;
        perlinUnscaledV = perlinUnscaledH = perlinHeight = perlinWidth = 1;
        return;
    }
    const int st = noise_state();
    camBobPerlinAmt = state_value(CamBobAmts, st, mf::Vec3{1.f});
    // The fallback is 0 here, unlike the 1 of the other tables. A state without a factor gets no
    // noise, because the blend below then gives exactly 1.
    perlinbobAmt = state_value(perlinFactors, st, 0.f);
    perlinScaleAmt = state_value(perlinScales, st, 1.f);
    perlinSpeedAmt = state_value(perlinSpeeds, st, 1.f);
    const WeaponBehavior* weapon = WeaponBehaviorComponent.get();
    weaponPerlinAmt = weapon ? state_value(weapon->perlinBobAmts, st, 1.f) : 1.f;
    // The two samples run along different axes of the noise, so height and width wander apart from
    // each other.
    perlinUnscaledV = mf::perlin2(0, t * perlinSpeedAmt) * perlinScaleAmt;
    perlinUnscaledH = mf::perlin2(t * perlinSpeedAmt, 0) * perlinScaleAmt;
    // Blends between 1 and the noise by perlinbobAmt. A noise value of 0.6 with a factor of 0.25
    // gives 0.15 + 0.75 = 0.9, and a factor of 1 gives the bare noise.
    perlinHeight = perlinUnscaledV * perlinbobAmt + (1 - perlinbobAmt);
    perlinWidth = perlinUnscaledH * perlinbobAmt + (1 - perlinbobAmt);
}

// The walking cycle's offsets carried onto the gun. A divisor at or near 0
// drops its term for the frame rather than dividing by it.
void Ironsights::bob_offset(float sdt) {
    const game::HorizontalBob* hb = HorizontalBob.get();
    const game::VerticalBob* vb = VerticalBob.get();
    const float h = hb ? hb->translateChange : 0.f;
    const float v = vb ? vb->translateChange : 0.f;
    // sprintBobAmtX is sprintBob divided by the weapon's bob amount, so a larger amount means a
    // smaller divisor and a wider swing. With 216 and an amount of 2 the divisor is 108, and an h
    // of 0.54 becomes 0.005.
    const float hx = sprintBobAmtX > kEps ? h / sprintBobAmtX : 0.f;
    const float vy = sprintBobAmtY > kEps ? v / sprintBobAmtY : 0.f;
    const mf::Vec3 target{bobDir * gunRunSide * bobDeltaAmount * hx * proneSwayX * perlinWidth * weaponPerlinAmt,
                          bobDir * gunRunUp * bobDeltaAmount * vy * proneSwayY * perlinHeight * weaponPerlinAmt, 0.f};
    // The first argument can come from a stored field or be easing up from 0, and the floor keeps
    // the smoothing time above zero.
    const float smooth = std::max(yDampSpeedAmt, kEps);
    bobPos.x = mf::smooth_damp(bobPos.x, target.x, bob_velocity_.x, smooth, sdt);
    bobPos.y = mf::smooth_damp(bobPos.y, target.y, bob_velocity_.y, smooth, sdt);
}

// Right after the view was turned at once (a teleport, the console's aim) the
// gun snaps to its pose rather than trailing across the screen.
void Ironsights::smooth_gun_position(float sdt) {
    const game::SmoothMouseLook* look = SmoothMouseLook.get();
    const FPSRigidBodyWalker* w = FPSWalker.get();
    const bool view_moved = look && mf::now() - look->playerMovedTime < kViewMovedWindow;
    // A walking player keeps the smoothing even then, since the gun is in motion anyway and a snap
    // would show.
    if (view_moved && !(w && w->moving)) {
        newPos = nextPos;
        zPosRec = zPosRecNext;
        // The speeds are cleared along with the jump. Left over, they would carry the gun past the
        // pose in the next smoothed frame.
        pos_velocity_ = mf::Vec3{0.f};
        zrec_velocity_ = 0;
        return;
    }
    const float xy = std::max(yDampSpeedAmt, kEps);
    newPos.x = mf::smooth_damp(newPos.x, nextPos.x, pos_velocity_.x, xy, sdt);
    newPos.y = mf::smooth_damp(newPos.y, nextPos.y, pos_velocity_.y, xy, sdt);
    // Depth has its own time, so the gun can come back toward the eye at another pace than it
    // moves across the view.
    newPos.z = mf::smooth_damp(newPos.z, nextPos.z, pos_velocity_.z, std::max(zDampSpeed, kEps), sdt);
    // Recoil is smoothed apart from the pose with a fixed 0.25 s, so changes between hip and
    // sights do not alter how it feels.
    zPosRec = mf::smooth_damp(zPosRec, zPosRecNext, zrec_velocity_, 0.25f, sdt);
}

// Sets a target for the recoil depth and does not move the gun itself. The kick is the target for
// 0.1 s after a shot, shorter than the 0.25 s smoothing, so the gun covers a part of it and then
// drifts back. As the smoothing has already run, the target takes effect in the next frame.
void Ironsights::recoil_push_back() {
    const WeaponBehavior* weapon = WeaponBehaviorComponent.get();
    if (!weapon) return;
    const FPSPlayer* player = FPSPlayerComponent.get();
    const bool zoomed = player && player->zoomed;
    if (mf::now() - weapon->shootStartTime < kKickWindow)
        zPosRecNext = zoomed ? weapon->kickBackAmtZoom : weapon->kickBackAmtUnzoom;
    else
        zPosRecNext = weapon->pullBackAmt == 0 ? 0.f : weapon->pullBackAmt * weapon->fireHoldMult;
}

// The height test also holds while the camera is still on its way up or down. With a standing
// height of 1.6 the stance counts as low below 1.36.
bool Ironsights::low_stance() const {
    const FPSRigidBodyWalker* w = FPSWalker.get();
    return w && (w->crouched || w->midPos < kLowStance * w->standingCamHeight);
}

bool Ironsights::gun_in_hands() const {
    const WeaponBehavior* weapon = WeaponBehaviorComponent.get();
    return weapon && !weapon->unarmed;
}

// The pose offsets and bob settings of the movement state: standing, the
// sprint (or crawl) pose, or walking; then the bob divisors, the crawl sway
// and the jump lift, which apply in every state.
void Ironsights::movement_state(float dt, float sdt, float t) {
    const FPSRigidBodyWalker* w = FPSWalker.get();
    const WeaponBehavior* weapon = WeaponBehaviorComponent.get();
    const FPSPlayer* player = FPSPlayerComponent.get();
    // Without a walker or a weapon the offsets stay as they were.
    if (!w || !weapon) return;
    const bool zoomed = player && player->zoomed;
    // A swing delay other than 0 marks a melee weapon. Its zoom does not count as aiming for the
    // sway and the bob below.
    const bool melee = weapon->meleeSwingDelay != 0;
    // Eases the sprint's sideways offset and adds the weapon's resting position. hip_pose reads
    // the sum, so the two must be updated together.
    auto ease_sprint_x_to = [&](float target) {
        weaponSprintXPositionAmt = mf::move_towards(weaponSprintXPositionAmt, target, kPoseRate * dt);
        horizontalGunPosAmt = weaponSprintXPositionAmt + weapon->weaponUnzoomXPosition;
    };
    if (!w->moving) {
        horizontalGunPosAmt = weapon->weaponUnzoomXPosition;
        // The resting position is already in use while standing. What is left of a positive sprint
        // offset drains at 0.25 per second, so 0.05 is gone after 0.2 s and the next step does not
        // begin with it.
        if (weaponSprintXPositionAmt > 0)
            weaponSprintXPositionAmt = std::max(0.f, weaponSprintXPositionAmt - 0.25f * dt);
        sprintBob = 96;
        if (reloading) {
            bobMove = sideMove = 0;
        } else if (low_stance() && !zoomed) {
            bobMove = weapon->weaponCrouchYPosition;
            sideMove = kCrouchSide;
        } else {
            bobMove = sideMove = 0;
        }
        // The aiming sway is tested before the swimming one, so a swimmer who aims gets the small
        // 0.0005 and not 0.003.
        float a = 0.0012f * weapon->idleSwayAmt;
        if (zoomed && !melee) a = 0.0005f * weapon->zoomIdleSwayAmt;
        else if (w->swimming) a = 0.003f * weapon->swimIdleSwayAmt;
        // The two rates differ, so the gun drifts along a loop and not a straight line. The
        // sideways wave takes about 5 s, the vertical one about 4.2 s.
        idleX = std::sin(1.25f * t) * a;
        idleY = std::sin(1.5f * t) * a;
    } else if (sprint_pose()) {
        idleX = idleY = 0;
        sprintBob = 128;
        // sprint_pose lets a cancelled sprint through just as a crawl, so this branch serves the
        // crawl after a cancelled sprint and a reload that the sprint does not allow. switchMove
        // is left alone when prone.
        if (w->cancelSprint || (reloading && !w->sprintReload)) {
            gunRunSide = gunRunUp = 1;
            bobMove = -0.01f;
            if (!w->prone) switchMove = 0;
        } else if (!reloading) {
            ease_sprint_x_to(weapon->weaponSprintXPosition);
            gunRunSide = 2;
            // Builds the vertical swing up slowly, from 1 to about 1.4 in 1.6 s of sprinting. The
            // other moving branches put it back to 1.
            if (gunRunUp < 1.4f) gunRunUp += 0.25f * dt;
            sideMove = 0;
            bobMove = gunup + weapon->weaponSprintYPosition;
        } else {
            // Reloading on the run: the swing is that of a walk and the gun returns from the
            // sprint offset to its resting side.
            gunRunSide = gunRunUp = 1;
            sprintBob = 216;
            bobMove = sideMove = 0;
            ease_sprint_x_to(0);
        }
    } else {
        idleX = idleY = 0;
        gunRunSide = gunRunUp = 1;
        ease_sprint_x_to(0);
        if (reloading) {
            sprintBob = 216;
            bobMove = sideMove = 0;
        } else if (zoomed && !melee) {
            // sideMove is not touched here because the aiming pose does not add it.
            sprintBob = 96;
            bobMove = 0;
        } else {
            sprintBob = 216;
            // The crouch has its own height for walking, apart from the one for standing still
            // above.
            bobMove = low_stance() ? weapon->crouchWalkYPosition : weapon->weaponWalkYPosition;
            sideMove = low_stance() ? kCrouchSide : 0.f;
        }
    }

    const game::HorizontalBob* hb = HorizontalBob.get();
    // The sign turns both axes of the gun's bob, and in hip_pose the depth bob as well.
    bobDir = (hb && hb->waveslice == 0) ? -1.f : 1.f;
    // A weapon authored with no bob gets none, not a division by zero.
    auto divisor = [&](float amount) { return amount > kEps ? sprintBob / amount : 0.f; };
    // The divisors move by 128 per second so that a change of state does not make the swing jump.
    // With an amount of 1, going from 216 to 96 takes about 0.94 s.
    const float step = kBobDivisorRate * sdt;
    const float tx = divisor(w->canRun ? weapon->sprintBobAmountX : weapon->walkBobAmountX);
    const float ty = divisor(w->canRun ? weapon->sprintBobAmountY : weapon->walkBobAmountY);
    sprintBobAmtX = mf::move_towards(sprintBobAmtX, tx, step);
    sprintBobAmtY = mf::move_towards(sprintBobAmtY, ty, step);
    // Waits until the camera is down at crouching height, so the wide crawl sway does not start
    // while the player is still lying down.
    const bool crawling = w->allowProne && w->prone && w->moving && w->midPos <= w->crouchingCamHeight;
    if (crawling) {
        proneSwayX = weapon->PistolSprintAnim ? 1.5f : 3.5f;
        proneSwayY = weapon->PistolSprintAnim ? 2.5f : 4.5f;
    } else {
        proneSwayX = proneSwayY = 1;
    }
    // From the hip the gun is lifted by 0.015 until 0.175 s after airTime and then hangs at
    // -0.025. With an airTime of 10 the change comes at 10.175. Aiming uses one small offset
    // throughout, so the sights do not swing in the air.
    if (w->jumping || w->fallingDistance > kFallJumpPose) {
        if (zoomed) jumpmove = -0.01f;
        else jumpmove = t < w->airTime + 0.175f ? 0.015f : -0.025f;
    } else {
        jumpmove = 0;
    }
}

// Called by the pose steps at the moment the sights go up or down. Melee weapons stay silent.
void Ironsights::sights_sound(const mf::AssetRef& clip) {
    const WeaponBehavior* weapon = WeaponBehaviorComponent.get();
    if (clip.empty() || !PlayerPref::IsSoundOn || !weapon || weapon->meleeSwingDelay != 0) return;
    // The source is made at the first sound that needs it and kept in aSource for later ones. A
    // blend of 0 plays it flat, without a place in the world.
    if (!aSource) {
        mf::AudioSource* src = object().add_component<mf::AudioSource>();
        src->spatial_blend = 0;
        aSource = src;
    }
    if (mf::AudioSource* src = aSource.get()) {
        // The pitch follows the time scale, so at half speed the click is slowed with the rest of
        // the game.
        src->pitch = mf::time_scale();
        src->play_one_shot(clip, 1);
    }
}

// Aiming down the sights: the zoomed pose (the unzoomed one with deadzone
// aiming), with half the sway, slower smoothing and the zoomed bob.
void Ironsights::sights_pose(float dt) {
    const WeaponBehavior* weapon = WeaponBehaviorComponent.get();
    if (!weapon) return;
    // A latch shared with hip_pose: this part runs in the first frame of aiming, and hip_pose
    // opens the latch again.
    if (!zoomInit) {
        zoomInit = true;
        // The walking offset is dropped at once, as a leftover would hold the sights beside the
        // centre while it faded.
        bobPos = mf::Vec3{0.f};
        bob_velocity_ = mf::Vec3{0.f};
        sights_sound(sightsUpSnd);
    }
    const FPSRigidBodyWalker* w = FPSWalker.get();
    const float strafe = w ? w->inputXSmoothed : 0.f;
    strafeSideAmt = mf::move_towards(strafeSideAmt, weapon->strafeSideZoom, kPoseRate * dt);
    const mf::Vec3 pose = dzAiming ? mf::Vec3{weapon->weaponUnzoomXPosition, weapon->weaponUnzoomYPosition,
                                              weapon->weaponUnzoomZPosition}
                                   : mf::Vec3{weapon->weaponZoomXPosition, weapon->weaponZoomYPosition,
                                              weapon->weaponZoomZPosition};
    // The sway offsets are divided by 1.5 here, so a side of 0.03 moves the gun by 0.02. The lean
    // and the sprint offset are left out, which keeps the sights in line.
    nextPos.x = pose.x + gunPosSide + idleX + side / 1.5f + strafe * strafeSideAmt;
    nextPos.y = pose.y + idleY + raise / 1.5f + bobMove + switchMove + climbMove + jumpAmt + jumpmove + gunPosUp;
    nextPos.z = pose.z + gunPosBack;
    // Both times are read by smooth_gun_position in the next frame, and yDampSpeed also passes
    // through the gradual change in on_frame.
    yDampSpeed = 0.09f;
    zDampSpeed = 0.15f;
    // A weapon whose zoom is a block keeps the full look speed. hip_pose sets it back to 1 for the
    // others.
    if (game::SmoothMouseLook* look = SmoothMouseLook.get())
        look->aimSensitivity = weapon->zoomIsBlock ? 1.f : weapon->zoomSensitivity;
}

void Ironsights::hip_pose(float dt) {
    const WeaponBehavior* weapon = WeaponBehaviorComponent.get();
    if (!weapon) return;
    // The latch starts the lowering sound just when the sights were up before, so a player who
    // never aimed does not hear it.
    if (zoomInit) {
        zoomInit = false;
        sights_sound(sightsDownSnd);
    }
    const FPSRigidBodyWalker* w = FPSWalker.get();
    const InputControl* in = InputComponent.get();
    const float strafe = w ? w->inputXSmoothed : 0.f;
    // A reload takes the strafe offset away. Holding fire during a sprint uses the normal offset,
    // as the gun is then on its way up to shoot.
    float strafe_target = weapon->strafeSideUnzoom;
    if (reloading) strafe_target = 0;
    else if (sprinting() && !(in && in->fireHold)) strafe_target = weapon->strafeSideSprint;
    strafeSideAmt = mf::move_towards(strafeSideAmt, strafe_target, kPoseRate * dt);
    const PlayerWeapons* inv = PlayerWeaponsComponent.get();
    // The gun follows a little more slowly while weapons are switched, which shows its rise from
    // below the view.
    yDampSpeed = inv && inv->switching ? 0.2f : 0.18f;
    zDampSpeed = 0.1f;
    const float lean = w ? w->leanPos : 0.f;
    // The lean is divided by 60, so a leanPos of 0.6 shifts the gun by 0.01.
    nextPos.x = strafe * strafeSideAmt + lean / 60 + horizontalGunPosAmt + sideMove + gunPosSide + idleX + side;
    nextPos.y = weapon->weaponUnzoomYPosition + idleY + raise + gunPosUp + jumpmove + jumpAmt + switchMove +
                climbMove + bobMove;
    nextPos.z = weapon->weaponUnzoomZPosition + gunPosBack;
    // Adds a small movement in depth in time with the sideways step. It is left out when prone.
    if (!(w && w->prone)) {
        const game::HorizontalBob* hb = HorizontalBob.get();
        const float h = hb ? hb->translateChange : 0.f;
        nextPos.z += weapon->zBobWalk * h * bobDeltaAmount * bobDir * 0.003f;
    }
    // Undoes the aiming sensitivity in each hip frame, so whichever way aiming ended, the look
    // speed is back to normal.
    if (game::SmoothMouseLook* look = SmoothMouseLook.get()) look->aimSensitivity = 1;
}

// The gun takes its pose once the mission has settled (not the empty hands);
// the weapon root dips behind vertical looks by the weapon's pivot bob.
void Ironsights::place_gun(float dt, float sdt) {
    const WeaponBehavior* weapon = WeaponBehaviorComponent.get();
    // Bob and recoil are added after the smoothing of the pose. Smoothed along with it, the quick
    // movements would be damped away.
    tempGunPos = newPos + bobPos;
    tempGunPos.z += zPosRec;
    mf::SceneObject* g = gun.get();
    // A non-finite sum is not written, and the gun keeps its last position.
    const bool finite = std::isfinite(tempGunPos.x) && std::isfinite(tempGunPos.y) && std::isfinite(tempGunPos.z);
    if (g && weapon && !weapon->unarmed && finite && mf::time_since_load() > kFirstPlacement)
        g->transform().set_local_position(tempGunPos);

    const game::SmoothMouseLook* look = SmoothMouseLook.get();
    const float pitch = look ? look->inputY : 0.f;
    // In the first frame there is no earlier pitch to compare with, so the change counts as 0 and
    // not as a turn from 0 to the current angle.
    const float look_delta = look_seen_ ? mf::delta_angle(last_look_pitch_, pitch) : 0.f;
    last_look_pitch_ = pitch;
    look_seen_ = true;
    const WeaponPivot* wp = WeaponPivotComponent.get();
    float pivot_bob = weapon ? weapon->pivotBob : 0.f;
    // Tested before aiming, so deadzone zooming keeps half the dip where ordinary aiming has none.
    if (wp && wp->deadzoneZooming) pivot_bob *= 0.5f;
    else if (aiming()) pivot_bob = 0;
    // The pivot's own clip plays on the pivot; this is the look's share.
    const float target = std::clamp(75.f * dt * -look_delta * pivot_bob, -kMaxPivotLag, kMaxPivotLag);
    // With a pivotBob of 1 and a frame of 0.02 s, 2 degrees of look give a target of 3 degrees the
    // other way. 5 degrees would give 7.5 and are held at 6.
    pivotAmt = mf::smooth_damp(pivotAmt, target, pivot_velocity_, 0.1f, sdt);
}

// The sights come up only with a gun that is drawn and ready, not while
// reloading, lowering for a sprint or inserting a last cartridge.
bool Ironsights::aiming() const {
    const FPSPlayer* player = FPSPlayerComponent.get();
    if (!player || !player->zoomed || player->hitPoints <= kMinAimHealth || reloading) return false;
    const WeaponBehavior* weapon = WeaponBehaviorComponent.get();
    // Aiming without a weapon is allowed; fov_target then uses the default zoom.
    if (!weapon) return true;
    if (weapon->unarmed) return false;
    const double now = mf::now();
    // The gun must have been out for longer than its readyTime. Switched at 10 with a readyTime of
    // 0.5, it can aim after 10.5.
    if (const PlayerWeapons* inv = PlayerWeaponsComponent.get(); inv && now - inv->switchTime <= weapon->readyTime)
        return false;
    // A start time of 0 means no last cartridge was loaded yet. Without that test aiming would be
    // blocked for the first moments of the clock.
    if (now - weapon->reloadLastStartTime <= weapon->reloadLastTime && weapon->reloadLastStartTime > 0) return false;
    if (weapon->sprint_time() >= 0.35f) return false;
    // A weapon that blocks gives up its guard until the time of one swing has passed.
    if (weapon->zoomIsBlock && now - weapon->shootStartTime <= weapon->fireRate) return false;
    return true;
}

bool Ironsights::sprint_pose() const {
    const FPSRigidBodyWalker* w = FPSWalker.get();
    // Leaving the ground ends the pose at once, and the jump offset can take over.
    if (!w || !w->moving || w->jumping || w->fallingDistance >= kFallSprintLimit) return false;
    if (const FPSPlayer* player = FPSPlayerComponent.get(); player && player->zoomed) return false;
    // The full standing height is required, so the gun is not lowered for the sprint while the
    // player is still getting up.
    const bool running = w->sprintActive && !w->crouched && !w->cancelSprint && w->midPos >= w->standingCamHeight &&
                         w->proneRisen;
    // Crawling prone takes the same lowered pose.
    const bool crawling = !reloading && !w->proneRisen && !w->crouched && (w->prone || w->sprintActive);
    return running || crawling;
}

// Running proper: the sprint bob and strafe belong to this, not to a
// cancelled sprint or a crawl.
bool Ironsights::sprinting() const {
    // Unlike sprint_pose this does not look at jumps or falls. A jump out of a run leaves the
    // lowered pose but still counts as sprinting for the noise, the strafe offset and the bob
    // speed.
    const FPSRigidBodyWalker* w = FPSWalker.get();
    if (!w || !w->sprintActive || !w->moving || w->cancelSprint || w->crouched || w->prone) return false;
    if (w->midPos < w->standingCamHeight) return false;
    const FPSPlayer* player = FPSPlayerComponent.get();
    return !(player && player->zoomed);
}

float Ironsights::fov_target() const {
    if (aiming()) {
        // The scoped weapon takes its view from the stored setting and not from the weapon, so the
        // scope's zoom can change while it is in use.
        if (PlayerPref::CurrentWeaponName == kScopedWeapon) return static_cast<float>(PlayerPref::Fov);
        const WeaponBehavior* weapon = WeaponBehaviorComponent.get();
        if (!weapon) return kDefaultZoomFov;
        return dzAiming ? weapon->zoomFOVDz : weapon->zoomFOV;
    }
    const FPSRigidBodyWalker* w = FPSWalker.get();
    if (!w || !w->moving || !sprint_pose()) return defaultFov;
    if (w->cancelSprint || (reloading && !w->sprintReload)) return defaultFov;
    // With forwardSprintOnly the view widens while there is forward or backward input. A purely
    // sideways run keeps the default view.
    const bool pushing = w->forwardSprintOnly ? w->inputY != 0 : w->moving;
    // A crawl passes sprint_pose too but must not widen the view, hence the test for prone.
    return !w->prone && pushing ? sprintFov : defaultFov;
}

// Aiming comes before the check for the air, so a jump with raised sights keeps the zoomed set. In
// the air the amounts go to 0 but the posture's speed is kept, so after landing just the amounts
// have to ease back.
Ironsights::BobSet Ironsights::bob_target() const {
    if (aiming())
        return {ZoomHorizontalBobAmount, ZoomVerticalBobAmount, ZoomBobPitchAmount,
                ZoomBobRollAmount,       ZoomBobYawAmount,      ZoomBobSpeed};
    const FPSRigidBodyWalker* w = FPSWalker.get();
    // In the air the bob dies away; the walking cycle is stopped there anyway.
    if (w && !w->grounded && !w->climbing && !w->swimming) return {0, 0, 0, 0, 0, posture_set().speed};
    return posture_set();
}

// Prone is tested first, then crouched, then sprinting. The walking set is the fallback and also
// serves when there is no walker.
Ironsights::BobSet Ironsights::posture_set() const {
    const FPSRigidBodyWalker* w = FPSWalker.get();
    if (w && w->prone)
        return {ProneHorizontalBobAmount, ProneVerticalBobAmount, ProneBobPitchAmount,
                ProneBobRollAmount,       ProneBobYawAmount,      ProneBobSpeed};
    if (w && w->crouched)
        return {CrouchHorizontalBobAmount, CrouchVerticalBobAmount, CrouchBobPitchAmount,
                CrouchBobRollAmount,       CrouchBobYawAmount,      CrouchBobSpeed};
    if (sprinting())
        return {SprintHorizontalBobAmount, SprintVerticalBobAmount, SprintBobPitchAmount,
                SprintBobRollAmount,       SprintBobYawAmount,      SprintBobSpeed};
    return {WalkHorizontalBobAmount, WalkVerticalBobAmount, WalkBobPitchAmount,
            WalkBobRollAmount,       WalkBobYawAmount,      WalkBobSpeed};
}

// The amounts ease toward the posture's set so a change of stance does not
// jerk the view, then go to the bob cycles scaled for the frame.
void Ironsights::write_bob(float sdt) {
    const BobSet target = bob_target();
    // The share of the remaining way covered in this frame. With a bobDampSpeed of 0.1 a frame of
    // 0.02 s covers a fifth, and a frame longer than 0.1 s goes to the target without passing it.
    const float k = mf::clamp01(sdt / std::max(bobDampSpeed, 0.001f));
    HBamt = mf::lerp(HBamt, target.horizontal, k);
    GBamt = mf::lerp(GBamt, target.vertical, k);
    HPamt = mf::lerp(HPamt, target.pitch, k);
    HRamt = mf::lerp(HRamt, target.roll, k);
    HYamt = mf::lerp(HYamt, target.yaw, k);
    bobSpeedAmt = mf::lerp(bobSpeedAmt, target.speed, k);
    const FPSRigidBodyWalker* w = FPSWalker.get();
    const bool swimming = w && w->swimming;
    if (game::VerticalBob* vb = VerticalBob.get()) {
        // The speed is passed on as it is; the amounts below are scaled by deltaAmount, which
        // bob_offset balances for the gun with bobDeltaAmount.
        vb->bobbingSpeed = bobSpeedAmt;
        vb->bobbingAmount = GBamt * deltaAmount;
        vb->rollingAmount = HRamt * deltaAmount;
        vb->pitchingAmount = HPamt * deltaAmount;
        vb->yawingAmount = HYamt * deltaAmount;
    }
    if (game::HorizontalBob* hb = HorizontalBob.get()) {
        // One sideways sway per two steps (slower still when swimming).
        hb->bobbingSpeed = bobSpeedAmt * (swimming ? 0.25f : 0.5f);
        hb->bobbingAmount = HBamt * deltaAmount;
    }
}

void Ironsights::drive_fov(float sdt) {
    mf::SceneObject* cam_obj = CameraObj.get();
    const mf::Camera* cam = cam_obj ? cam_obj->get<mf::Camera>() : nullptr;
    if (!cam) return;
    // Starts from what the camera really has and not from the last newFov, so a view changed
    // elsewhere is eased from there without a jump.
    newFov = mf::smooth_damp(cam->fov(), nextFov, dampFOV, FovSmoothSpeed, sdt);
    apply_fov(newFov);
}

// The weapon camera keeps a fixed margin below the main one so the gun
// does not stretch when the view widens or zooms.
// A narrow scope (the Sniper's 5 to 25) would leave nothing for the weapon
// camera; its projection is built with the margin clamped to what a camera
// can take, while weaponCamFovDiff keeps its value.
void Ironsights::apply_fov(float fov) {
    mf::SceneObject* cam_obj = CameraObj.get();
    mf::Camera* cam = cam_obj ? cam_obj->get<mf::Camera>() : nullptr;
    if (!cam) return;
    cam->set_fov(std::clamp(fov, kMinFov, kMaxFov));
    mf::SceneObject* weap_obj = WeapCameraObj.get();
    if (mf::Camera* weap_cam = weap_obj ? weap_obj->get<mf::Camera>() : nullptr) {
        // Uses the main camera's value after its clamp. With a margin of 10 a view of 60 gives the
        // weapon camera 50, while one of 5 would give -5 and is raised to 1.
        const float want = cam->fov() - weaponCamFovDiff;
        // A margin that is not a finite number cannot be clamped to something useful, so the
        // weapon camera then shares the main camera's view.
        weap_cam->set_fov(std::isfinite(want) ? std::clamp(want, kMinFov, kMaxFov) : cam->fov());
    }
}

}  // namespace game
