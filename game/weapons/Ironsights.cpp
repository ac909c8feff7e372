/*
 * Decides each frame whether the player is aiming, and from that and the walker's stance drives
 * the camera's field of view and the view bob. The first frame collects the player, camera and
 * weapon references; later frames follow the weapon in hand, choose a target field of view and a
 * set of bob amounts, and ease toward both. The results go out to the walker, the two bob
 * components and the main and weapon cameras. The decision methods are const and only read state,
 * so the writing stays in the frame steps.
 */
#include "game/weapons/Ironsights.hpp"

#include <algorithm>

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
// Smoothing values handed to smooth_damp; the smaller one makes the view settle faster when the
// sights come up than when they go down.
constexpr float kAimFovSmooth = 0.09f;
constexpr float kHipFovSmooth = 0.18f;
constexpr float kDefaultZoomFov = 55;
constexpr const char* kScopedWeapon = "Sniper";
// Hit points must be above this to aim, so a player with exactly 1 cannot.
constexpr float kMinAimHealth = 1;
constexpr float kFallSprintLimit = 0.75f;
}  // namespace

// Tunable amounts and running values are registered side by side. Some of the running ones, such
// as nextFov, deltaAmount and FovSmoothSpeed, are overwritten on each active frame, so a value set
// from outside does not last.
void Ironsights::reflect(mf::TypeBuilder<Ironsights>& t) {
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

// References that are already set are kept, and only empty ones are looked up. The order matters:
// the weapon camera is searched for under the main camera, find_weapon_parts reads the player
// component, and apply_fov does nothing until the main camera is known.
void Ironsights::on_first_frame() {
    mf::SceneObject& self = object();
    if (!playerObj) playerObj = self.handle();
    if (!FPSWalker) FPSWalker = self.get<FPSRigidBodyWalker>();
    if (!FPSPlayerComponent) FPSPlayerComponent = self.get<FPSPlayer>();
    if (!InputComponent) InputComponent = self.get<InputControl>();
    // The game:: prefix is needed because the member of the same name hides the component type
    // inside this class.
    if (!VerticalBob) VerticalBob = self.get<game::VerticalBob>();
    if (!HorizontalBob) HorizontalBob = self.get<game::HorizontalBob>();
    if (!CameraObj) {
        if (mf::Camera* cam = mf::main_camera(mf::world())) CameraObj = cam->object().handle();
    }
    if (!WeapCameraObj) {
        // The camera's own children are tried first, so a rig with its own weapon camera gets that
        // one before the search by name across the world.
        mf::SceneObject* weap_cam = CameraObj ? CameraObj.get()->find_path("Weapon Camera") : nullptr;
        if (!weap_cam) weap_cam = mf::find("Weapon Camera");
        if (weap_cam) WeapCameraObj = weap_cam->handle();
    }
    find_weapon_parts();
    // The view starts at the default field of view instead of easing into it.
    nextFov = newFov = defaultFov;
    // Set directly, without smooth_damp, so both cameras agree before the first eased frame.
    apply_fov(defaultFov);
}

// The pivot and inventory come from the player's references when the scene
// set them, else from the rig's standard object names. The walker reaches the
// pivot through here for its jump and land clips.
void Ironsights::find_weapon_parts() {
    // The player pointer may be null here; the name lookups below still run in that case, and a
    // reference that neither way finds stays empty.
    const FPSPlayer* player = FPSPlayerComponent.get();
    if (!WeaponPivotComponent && player) WeaponPivotComponent = player->WeaponPivotComponent;
    if (!WeaponPivotComponent) {
        if (mf::SceneObject* o = mf::find("WeaponPivot")) WeaponPivotComponent = o->get<WeaponPivot>();
    }
    if (!PlayerWeaponsComponent && player) PlayerWeaponsComponent = player->PlayerWeaponsComponent;
    if (!PlayerWeaponsComponent) {
        if (mf::SceneObject* o = mf::find("WeaponRoot")) PlayerWeaponsComponent = o->get<PlayerWeapons>();
    }
    // Comes last because it takes the object that carries the inventory found just above.
    if (!weaponObj && PlayerWeaponsComponent) weaponObj = PlayerWeaponsComponent.get()->object().handle();
}

// The weapon in hand changes on every switch; follow the inventory.
void Ironsights::follow_weapon_in_hand() {
    const PlayerWeapons* weapons = PlayerWeaponsComponent.get();
    if (!weapons) {
        // Covers an inventory that was not there on the first frame or has gone since: the
        // player's reference is asked again on each frame until it yields one.
        if (const FPSPlayer* player = FPSPlayerComponent.get()) PlayerWeaponsComponent = player->PlayerWeaponsComponent;
        weapons = PlayerWeaponsComponent.get();
    }
    // With no weapon component in hand, the previous weapon's references are left as they were.
    if (!weapons || !weapons->CurrentWeaponBehaviorComponent) return;
    // Testing gunObj as well lets an empty object handle be refilled even when the weapon itself
    // has not changed.
    if (WeaponBehaviorComponent == weapons->CurrentWeaponBehaviorComponent && gunObj) return;
    WeaponBehaviorComponent = weapons->CurrentWeaponBehaviorComponent;
    gunObj = gun = WeaponBehaviorComponent.get()->object().handle();
}

// The weapon is updated first because aiming() and fov_target() read it. Likewise deltaAmount must
// be set before write_bob multiplies by it, and nextFov and FovSmoothSpeed before drive_fov eases
// with them.
void Ironsights::on_frame() {
    // While time stands still nothing is touched, so the view, the bob amounts and the walker's
    // zoomSpeed hold their last values through a pause.
    if (mf::time_scale() <= 0 || mf::dt() <= 0 || mf::smooth_dt() <= 0) return;
    follow_weapon_in_hand();
    const float sdt = mf::smooth_dt();
    // Frame time in hundredths of a second: a 0.02 s frame gives 2, a 0.01 s frame gives 1.
    deltaAmount = sdt * 100;
    const bool aim = aiming();
    if (FPSRigidBodyWalker* walker = FPSWalker.get()) walker->zoomSpeed = aim;
    FovSmoothSpeed = aim ? kAimFovSmooth : kHipFovSmooth;
    nextFov = fov_target();
    write_bob(sdt);
    drive_fov(sdt);
}

// The zoomed flag is only a request: low health, a reload or an unarmed weapon overrules it.
// Without a player the answer is false, but a missing weapon does not block aiming, and fov_target
// has a default for that case.
bool Ironsights::aiming() const {
    const FPSPlayer* player = FPSPlayerComponent.get();
    if (!player || !player->zoomed || player->hitPoints <= kMinAimHealth || reloading) return false;
    const WeaponBehavior* weapon = WeaponBehaviorComponent.get();
    return !(weapon && weapon->unarmed);
}

bool Ironsights::sprint_pose() const {
    const FPSRigidBodyWalker* w = FPSWalker.get();
    // A jump, or a fall of 0.75 or more, ends the pose even if sprint is still held.
    if (!w || !w->moving || w->jumping || w->fallingDistance >= kFallSprintLimit) return false;
    // Reads the raw zoomed flag instead of aiming(), so a reload with the sights requested does
    // not bring the sprint pose back.
    if (const FPSPlayer* player = FPSPlayerComponent.get(); player && player->zoomed) return false;
    // Running needs the view back at standing height and proneRisen set, so getting up from a
    // crouch or from prone does not count until it is finished.
    const bool running = w->sprintActive && !w->crouched && !w->cancelSprint && w->midPos >= w->standingCamHeight &&
                         w->proneRisen;
    // Crawling prone takes the same lowered pose.
    const bool crawling = !reloading && !w->proneRisen && !w->crouched && (w->prone || w->sprintActive);
    return running || crawling;
}

// Running proper: the sprint bob and strafe belong to this, not to a
// cancelled sprint or a crawl.
bool Ironsights::sprinting() const {
    // Unlike sprint_pose, this ignores jumping and falling; bob_target deals with the air by
    // zeroing the amounts. A missing walker gives false, while a missing player counts as not
    // zoomed.
    const FPSRigidBodyWalker* w = FPSWalker.get();
    if (!w || !w->sprintActive || !w->moving || w->cancelSprint || w->crouched || w->prone) return false;
    if (w->midPos < w->standingCamHeight) return false;
    const FPSPlayer* player = FPSPlayerComponent.get();
    return !(player && player->zoomed);
}

// Picks the value that drive_fov eases toward. Aiming is settled first, so the sprint view can
// never widen a zoomed one.
float Ironsights::fov_target() const {
    if (aiming()) {
        // The scoped weapon takes its zoom from the shared record, so a change to PlayerPref::Fov
        // while aiming moves the target on the next frame.
        if (PlayerPref::CurrentWeaponName == kScopedWeapon) return static_cast<float>(PlayerPref::Fov);
        const WeaponBehavior* weapon = WeaponBehaviorComponent.get();
        if (!weapon) return kDefaultZoomFov;
        return dzAiming ? weapon->zoomFOVDz : weapon->zoomFOV;
    }
    const FPSRigidBodyWalker* w = FPSWalker.get();
    if (!w || !w->moving || !sprint_pose()) return defaultFov;
    // The sprint pose alone is not enough: a cancelled sprint keeps the default view, and so does
    // a reload unless the walker allows sprinting through it.
    if (w->cancelSprint || (reloading && !w->sprintReload)) return defaultFov;
    // With forwardSprintOnly, sideways movement alone has inputY 0 and keeps the default view. The
    // test is for nonzero, so a negative inputY passes as well.
    const bool pushing = w->forwardSprintOnly ? w->inputY != 0 : w->moving;
    return !w->prone && pushing ? sprintFov : defaultFov;
}

// Aiming is tested before the airborne case, so the zoomed amounts also apply during a jump. Only
// the amounts drop to zero in the air; the speed stays that of the current posture, so it does not
// have to ease up again on landing.
Ironsights::BobSet Ironsights::bob_target() const {
    if (aiming())
        return {ZoomHorizontalBobAmount, ZoomVerticalBobAmount, ZoomBobPitchAmount,
                ZoomBobRollAmount,       ZoomBobYawAmount,      ZoomBobSpeed};
    const FPSRigidBodyWalker* w = FPSWalker.get();
    // In the air the bob dies away; the walking cycle is stopped there anyway.
    if (w && !w->grounded && !w->climbing && !w->swimming) return {0, 0, 0, 0, 0, posture_set().speed};
    return posture_set();
}

// The first match wins: prone, then crouched, then sprinting, and walking when nothing else fits
// or there is no walker. The values are positional (horizontal, vertical, pitch, roll, yaw,
// speed), so a reordered entry would silently feed the wrong axis.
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
    // The share of the remaining gap closed this frame: with bobDampSpeed 0.1 and a 0.02 s frame,
    // k is 0.2. The 0.001 floor prevents a division by zero, and the clamp makes a long frame land
    // on the target instead of overshooting it.
    const float k = mf::clamp01(sdt / std::max(bobDampSpeed, 0.001f));
    HBamt = mf::lerp(HBamt, target.horizontal, k);
    GBamt = mf::lerp(GBamt, target.vertical, k);
    HPamt = mf::lerp(HPamt, target.pitch, k);
    HRamt = mf::lerp(HRamt, target.roll, k);
    HYamt = mf::lerp(HYamt, target.yaw, k);
    // Speed is eased like the amounts but is passed on without the deltaAmount factor.
    bobSpeedAmt = mf::lerp(bobSpeedAmt, target.speed, k);
    const FPSRigidBodyWalker* w = FPSWalker.get();
    const bool swimming = w && w->swimming;
    if (game::VerticalBob* vb = VerticalBob.get()) {
        vb->bobbingSpeed = bobSpeedAmt;
        // The scaling goes into the component only, while GBamt keeps the unscaled value for the
        // next lerp. An amount of 0.05 on a 0.02 s frame is written as 0.1.
        vb->bobbingAmount = GBamt * deltaAmount;
        vb->rollingAmount = HRamt * deltaAmount;
        vb->pitchingAmount = HPamt * deltaAmount;
        vb->yawingAmount = HYamt * deltaAmount;
    }
    // With bobSpeedAmt at 12, the sideways cycle gets 6 on foot and 3 in water, while the vertical
    // one gets 12 in both cases.
    if (game::HorizontalBob* hb = HorizontalBob.get()) {
        // One sideways sway per two steps (slower still when swimming).
        hb->bobbingSpeed = bobSpeedAmt * (swimming ? 0.25f : 0.5f);
        hb->bobbingAmount = HBamt * deltaAmount;
    }
}

// Without a camera this returns before easing, so newFov keeps its last value.
void Ironsights::drive_fov(float sdt) {
    mf::SceneObject* cam_obj = CameraObj.get();
    const mf::Camera* cam = cam_obj ? cam_obj->get<mf::Camera>() : nullptr;
    if (!cam) return;
    // Easing starts from the camera's present field of view, not from the stored newFov, so a
    // change made elsewhere is continued from where it stands.
    newFov = mf::smooth_damp(cam->fov(), nextFov, dampFOV, FovSmoothSpeed, sdt);
    apply_fov(newFov);
}

// The weapon camera keeps a fixed margin below the main one so the gun
// does not stretch when the view widens or zooms.
void Ironsights::apply_fov(float fov) {
    // Shared by the first-frame setup and the per-frame easing. A missing main camera stops it,
    // while a missing weapon camera only skips the second half.
    mf::SceneObject* cam_obj = CameraObj.get();
    mf::Camera* cam = cam_obj ? cam_obj->get<mf::Camera>() : nullptr;
    if (!cam) return;
    cam->set_fov(fov);
    mf::SceneObject* weap_obj = WeapCameraObj.get();
    // The margin is taken from the value read back from the main camera, so the two stay in step
    // with what that camera actually holds: 60 with a difference of 15 gives 45.
    if (mf::Camera* weap_cam = weap_obj ? weap_obj->get<mf::Camera>() : nullptr)
        weap_cam->set_fov(cam->fov() - weaponCamFovDiff);
}

}  // namespace game
