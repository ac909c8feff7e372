// GunSway: the weapon holder follows the view with a lag, the walking sway's
// yaw and roll, the lean and the shot kick's roll.
#include "game/weapons/GunSway.hpp"

#include <algorithm>
#include <cmath>

#include "engine/core/reflect.hpp"
#include "engine/core/world.hpp"
#include "engine/render/camera.hpp"
#include "game/player/FPSPlayer.hpp"
#include "game/player/FPSRigidBodyWalker.hpp"
#include "game/player/HorizontalBob.hpp"
#include "game/player/InputControl.hpp"
#include "game/player/SmoothMouseLook.hpp"
#include "game/weapons/Ironsights.hpp"
#include "game/weapons/WeaponBehavior.hpp"

namespace game {

namespace {
// A frame of 0.02 s turns the bob angles by 1.2 degrees.
constexpr float kBobAngleRate = 60;  // degrees per second
constexpr float kLeanRoll = 10;      // degrees per metre of lean
// Scaled by the time scale where it is used: at half speed the hold lasts 0.1 on the game clock.
constexpr float kViewMovedHold = 0.2f;
constexpr float kRollRate = 5;
}  // namespace

void GunSway::reflect(mf::TypeBuilder<GunSway>& t) {
    t.field("FPSWalkerComponent", &GunSway::FPSWalkerComponent)
        .field("IronsightsComponent", &GunSway::IronsightsComponent)
        .field("HorizontalBobComponent", &GunSway::HorizontalBobComponent)
        .field("FPSPlayerComponent", &GunSway::FPSPlayerComponent)
        .field("InputComponent", &GunSway::InputComponent)
        .field("cameraObj", &GunSway::cameraObj)
        .field("playerObj", &GunSway::playerObj)
        .field("dampSpeed", &GunSway::dampSpeed)
        .field("swingAmt", &GunSway::swingAmt)
        .field("swingSpeed", &GunSway::swingSpeed)
        .field("gunBobRoll", &GunSway::gunBobRoll)
        .field("gunBobYaw", &GunSway::gunBobYaw)
        .field("swayAmount", &GunSway::swayAmount)
        .field("swayVal", &GunSway::swayVal)
        .field("rollSwayAmount", &GunSway::rollSwayAmount)
        .field("walkBobYawAmount", &GunSway::walkBobYawAmount)
        .field("walkBobRollAmount", &GunSway::walkBobRollAmount)
        .field("sprintBobYawAmount", &GunSway::sprintBobYawAmount)
        .field("sprintBobRollAmount", &GunSway::sprintBobRollAmount)
        .field("dzAiming", &GunSway::dzAiming)
        .field("targetRotation", &GunSway::targetRotation)
        .field("targetRotation2", &GunSway::targetRotation2)
        .field("localSide", &GunSway::localSide)
        .field("localRaise", &GunSway::localRaise)
        .field("localRoll", &GunSway::localRoll)
        .field("localPitch", &GunSway::localPitch)
        .field("rollSpeed", &GunSway::rollSpeed)
        .field("zDamp", &GunSway::zDamp);
    // After the camera has turned (-10), before the sights place the gun (0).
    t.order(-5);
}

// The player object has to be found before its components, since the lookups below go through it.
// References that are already set stay as they are.
void GunSway::on_first_frame() {
    if (!cameraObj)
        if (const mf::Camera* main = mf::main_camera(mf::world())) cameraObj = main->object().handle();
    if (!playerObj)
        if (mf::SceneObject* p = mf::find("FPS Player")) playerObj = p->handle();
    if (mf::SceneObject* p = playerObj.get()) {
        if (!FPSWalkerComponent) FPSWalkerComponent = p->get<FPSRigidBodyWalker>();
        if (!IronsightsComponent) IronsightsComponent = p->get<Ironsights>();
        if (!HorizontalBobComponent) HorizontalBobComponent = p->get<HorizontalBob>();
        if (!FPSPlayerComponent) FPSPlayerComponent = p->get<FPSPlayer>();
        if (!InputComponent) InputComponent = p->get<InputControl>();
    }
    sprintBobYawAmount = std::clamp(sprintBobYawAmount, 0.f, 1.f);
    sprintBobRollAmount = std::clamp(sprintBobRollAmount, 0.f, 1.f);
    // Scales the starting angles just once. From then on swing_settings moves them toward targets
    // that carry the same walk factors.
    gunBobRoll *= walkBobRollAmount;
    gunBobYaw *= walkBobYawAmount;
}

// Null when there are no sights or they have no weapon yet, so callers test the result before
// reading it.
const WeaponBehavior* GunSway::weapon() const {
    const Ironsights* sights = IronsightsComponent.get();
    return sights ? sights->WeaponBehaviorComponent.get() : nullptr;
}

// How far and how fast the gun swings, by state: least while sprinting, a
// tight swing with more roll behind the sights, the full swing otherwise.
void GunSway::swing_settings(float dt) {
    const FPSRigidBodyWalker* w = FPSWalkerComponent.get();
    const FPSPlayer* player = FPSPlayerComponent.get();
    const Ironsights* sights = IronsightsComponent.get();
    const WeaponBehavior* gun = weapon();
    // With no weapon the factors are 1, which leaves the plain swing.
    const float unzoomed = gun ? gun->swayAmountUnzoomed : 1.f;
    const float zoomed_amt = gun ? gun->swayAmountZoomed : 1.f;
    const bool zoomed = player && player->zoomed;
    // Halved before the state factors apply. With swayAmount 1 and a weapon factor of 1, aiming
    // gives a swing limit of 0.5 * 0.025 = 0.0125 against 0.035 from the hip.
    swayVal = zoomed ? swayAmount * 0.5f : swayAmount;
    const bool sprinting = w && w->canRun && w->moving && w->sprintActive;
    const float step = kBobAngleRate * dt;
    if (sprinting) {
        swingAmt = swayVal * 0.02f * unzoomed;
        swingSpeed = swayVal * 0.000025f * unzoomed;
        // A zero here makes the roll and pitch targets in on_frame 0, so both ease back to level
        // during a sprint.
        rollSpeed = 0;
        // The walk holds yaw at -16 and the sprint raises it to 12, so with factors of 1 the
        // change covers 28 degrees in about 0.47 s. A value above the cap drops to it at once.
        gunBobYaw = std::min(gunBobYaw + step, 12 * sprintBobYawAmount);
        gunBobRoll = std::min(gunBobRoll + step, 15 * sprintBobRollAmount);
        return;
    }
    // Zoomed without a usable gun or during a reload takes the full swing below, yet swayVal stays
    // halved: 0.5 * 0.035 = 0.0175.
    if (zoomed && gun && !gun->unarmed && !(sights && sights->reloading)) {
        swingAmt = swayVal * 0.025f * zoomed_amt;
        swingSpeed = swayVal * 0.0001f * zoomed_amt;
        rollSpeed = rollSwayAmount * 0.075f * zoomed_amt;
    } else {
        swingAmt = swayVal * 0.035f * unzoomed;
        swingSpeed = swayVal * 0.00015f * unzoomed;
        rollSpeed = rollSwayAmount * 0.025f * unzoomed;
    }
    gunBobYaw = mf::move_towards(gunBobYaw, -16 * walkBobYawAmount, step);
    gunBobRoll = mf::move_towards(gunBobRoll, 15 * walkBobRollAmount, step);
}

void GunSway::on_frame() {
    // The lag divides by the frame time: while time stands still there is
    // nothing to measure, and the last offsets stay.
    const float dt = mf::dt();
    if (mf::time_scale() <= 0 || dt <= 0) return;
    const mf::SceneObject* cam = cameraObj.get();
    if (!cam) return;
    const mf::Quat view = cam->transform().rotation();
    const mf::Vec3 e = mf::euler_from_quat(view);
    targetRotation = e;
    // The first frame starts the smoothed angles at the view itself. Starting from 0 would read as
    // one huge turn and throw the gun aside.
    if (!seen_) {
        targetRotation2 = e;
        seen_ = true;
    }
    // The swing is measured on the smoothed angles, so the old ones are kept until the new ones
    // are known.
    const mf::Vec3 before = targetRotation2;
    for (int i = 0; i < 3; ++i)
        targetRotation2[i] = mf::smooth_damp_angle(targetRotation2[i], targetRotation[i], rotation_velocity_[i],
                                                   std::max(dampSpeed, 1e-4f), dt);
    // delta_angle takes the short way round, so a step from 359 to 1 counts as 2 degrees and not
    // as -358.
    const float d_pitch = mf::delta_angle(before.x, targetRotation2.x);
    const float d_yaw = mf::delta_angle(before.y, targetRotation2.y);

    // Must come before the offsets below, which use this frame's swingSpeed, swingAmt and
    // rollSpeed.
    swing_settings(dt);
    const Ironsights* sights_c = IronsightsComponent.get();
    const SmoothMouseLook* look = sights_c ? sights_c->SmoothMouseLook.get() : nullptr;
    // For a short while after the view was moved from outside, side and raise keep their last
    // values. The jump of the view would otherwise show up as a fast swing.
    const bool view_moved = look && mf::now() - look->playerMovedTime < kViewMovedHold * mf::time_scale();
    if (!view_moved) {
        if (dzAiming) {
            // Deadzone aiming takes the offsets from the look input and not from the camera's
            // turn. A lookX of 2 gives a side of -0.004.
            const InputControl* in = InputComponent.get();
            localSide = in ? in->lookX * -0.002f : 0.f;
            localRaise = in ? in->lookY * -0.002f : 0.f;
        } else {
            // Turning right leaves the gun behind on the left; looking down leaves it high.
            localSide = -d_yaw / dt * swingSpeed;
            localRaise = d_pitch / dt * swingSpeed;
        }
        // With a swingSpeed of 0.00015 a turn of 90 degrees per second gives 0.0135. One of 300
        // would give 0.045 and is held at a swingAmt of 0.035.
        localSide = std::clamp(localSide, -swingAmt, swingAmt);
        localRaise = std::clamp(localRaise, -swingAmt, swingAmt);
        // Ironsights runs at order 0, after this component, so it reads both offsets in the same
        // frame.
        if (Ironsights* sights = IronsightsComponent.get()) {
            sights->side = localSide;
            sights->raise = localRaise;
        }
    }
    // 0.1 for a frame of 0.02 s. The clamp stops a frame longer than 0.2 s from overshooting the
    // target.
    const float k = mf::clamp01(kRollRate * dt);
    localRoll = mf::lerp(localRoll, -3 * rollSpeed * d_yaw, k);
    localPitch = mf::lerp(localPitch, -3 * rollSpeed * d_pitch, k);

    const WeaponBehavior* gun = weapon();
    // The kick counts while the weapon is shooting. Afterwards the target is 0 and the roll
    // settles back.
    const float kick = gun && gun->shooting ? gun->randZkick : 0.f;
    zDamp = mf::smooth_damp(zDamp, kick, zdamp_velocity_, 0.075f, dt);
    const HorizontalBob* hb = HorizontalBobComponent.get();
    const float sway = hb ? hb->dampOrg : 0.f;
    const FPSRigidBodyWalker* w = FPSWalkerComponent.get();
    const float lean = w ? w->leanPos : 0.f;
    // The sum starts from the camera's raw angles, so the holder itself stays with the view and
    // just the added terms lag. A lean of 0.5 takes 5 degrees off the roll.
    const mf::Vec3 angles{targetRotation.x + localPitch, targetRotation.y + sway * gunBobYaw,
                          targetRotation.z - sway * gunBobRoll - kLeanRoll * lean + zDamp + localRoll};
    // One non-finite term would spoil the rotation and whatever hangs below the holder, so such a
    // frame keeps the last rotation.
    if (std::isfinite(angles.x) && std::isfinite(angles.y) && std::isfinite(angles.z))
        object().transform().set_rotation(mf::quat_from_euler(angles));
}

}  // namespace game
