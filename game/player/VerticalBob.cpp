/*
 * Runs a sine cycle while the walker moves on the ground and turns it into bob offsets, footsteps
 * and weapon pivot animations. Each frame on_frame copies the walker's input and height, eases the
 * camera height, then calls advance_cycle before update_offsets, which reads the wave values just
 * computed. A wave of exactly zero selects the idle or swimming sway instead of the walking bob.
 * The results are left in public fields, and nothing here moves an object.
 */
#include "game/player/VerticalBob.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "engine/core/world.hpp"
#include "engine/render/camera.hpp"
#include "game/player/CameraControl.hpp"
#include "game/player/FPSPlayer.hpp"
#include "game/player/FPSRigidBodyWalker.hpp"
#include "game/player/Footsteps.hpp"
#include "game/weapons/Ironsights.hpp"
#include "game/weapons/WeaponPivot.hpp"

namespace game {

namespace {
constexpr float kTwoPi = 2.f * std::numbers::pi_v<float>;
}

void VerticalBob::reflect(mf::TypeBuilder<VerticalBob>& t) {
    t.order(-15);
    t.field("FPSWalkerComponent", &VerticalBob::FPSWalkerComponent)
        .field("IronsightsComponent", &VerticalBob::IronsightsComponent)
        .field("CameraControlComponent", &VerticalBob::CameraControlComponent)
        .field("FootstepsComponent", &VerticalBob::FootstepsComponent)
        .field("WeaponPivotComponent", &VerticalBob::WeaponPivotComponent)
        .field("FPSPlayerComponent", &VerticalBob::FPSPlayerComponent)
        .field("playerObj", &VerticalBob::playerObj)
        .field("timer", &VerticalBob::timer)
        .field("timerRoll", &VerticalBob::timerRoll)
        .field("bobbingSpeed", &VerticalBob::bobbingSpeed)
        .field("dampOrg", &VerticalBob::dampOrg)
        .field("dampTo", &VerticalBob::dampTo)
        .field("tempLocalEulerAngles", &VerticalBob::tempLocalEulerAngles)
        .field("bobbingAmount", &VerticalBob::bobbingAmount)
        .field("rollingAmount", &VerticalBob::rollingAmount)
        .field("yawingAmount", &VerticalBob::yawingAmount)
        .field("pitchingAmount", &VerticalBob::pitchingAmount)
        .field("midpoint", &VerticalBob::midpoint)
        .field("idleYBob", &VerticalBob::idleYBob)
        .field("translateChange", &VerticalBob::translateChange)
        .field("translateChangeRoll", &VerticalBob::translateChangeRoll)
        .field("translateChangePitch", &VerticalBob::translateChangePitch)
        .field("translateChangeYaw", &VerticalBob::translateChangeYaw)
        .field("waveslice", &VerticalBob::waveslice)
        .field("wavesliceRoll", &VerticalBob::wavesliceRoll)
        .field("dampVelocity", &VerticalBob::dampVelocity)
        .field("dampVelocity2", &VerticalBob::dampVelocity2)
        .field("totalAxes", &VerticalBob::totalAxes)
        .field("horizontal", &VerticalBob::horizontal)
        .field("vertical", &VerticalBob::vertical)
        .field("inputSpeed", &VerticalBob::inputSpeed)
        .field("doOnce", &VerticalBob::doOnce);
}

// Fills in the handles that are still empty and keeps those already set. The camera control is
// looked up first because the weapon pivot is searched for through its weaponObj.
void VerticalBob::on_first_frame() {
    if (!CameraControlComponent) {
        if (mf::Camera* cam = mf::main_camera(mf::world())) CameraControlComponent = cam->object().get<CameraControl>();
    }
    if (!playerObj) playerObj = object().handle();
    mf::SceneObject* found = playerObj.get();
    if (!found) return;
    mf::SceneObject& player = *found;
    if (!FPSWalkerComponent) FPSWalkerComponent = player.get<FPSRigidBodyWalker>();
    if (!FPSPlayerComponent) FPSPlayerComponent = player.get<FPSPlayer>();
    if (!IronsightsComponent) IronsightsComponent = player.get<Ironsights>();
    if (!FootstepsComponent) FootstepsComponent = player.get<Footsteps>();
    if (!WeaponPivotComponent) {
        const CameraControl* cam = CameraControlComponent.get();
        if (const mf::SceneObject* weapon = cam ? cam->weaponObj.get() : nullptr)
            WeaponPivotComponent = weapon->in_parent<WeaponPivot>();
        // Without a pivot above the camera's current weapon, one from anywhere in the world is
        // taken.
        if (!WeaponPivotComponent) WeaponPivotComponent = mf::world().find_first<WeaponPivot>(true);
    }
    if (const FPSRigidBodyWalker* walker = FPSWalkerComponent.get()) {
        midpoint = walker->midPos;
        // Starting at the target height keeps the camera from rising out of the body from height 0
        // in the first frames.
        dampOrg = dampTo = walker->midPos;
    }
}

void VerticalBob::on_frame() {
    // A paused or zero-length frame leaves the cycle, height and offsets as they were.
    if (mf::time_scale() <= 0 || mf::smooth_dt() <= 0) return;
    const FPSRigidBodyWalker* walker = FPSWalkerComponent.get();
    if (!walker) return;
    horizontal = walker->inputX;
    vertical = walker->inputY;
    midpoint = walker->midPos;
    // The camera height eases toward the posture's height.
    dampTo = midpoint;
    // The floor of 0.01 keeps the smoothing time above zero. dampVelocity is a member because the
    // easing carries its speed over to the next frame.
    dampOrg = mf::smooth_damp(dampOrg, dampTo, dampVelocity, std::max(walker->camDampSpeed, 0.01f), mf::smooth_dt());
    advance_cycle(*walker);
    update_offsets(walker->swimming);
}

void VerticalBob::advance_cycle(const FPSRigidBodyWalker& walker) {
    // Stopping or leaving the ground restarts the cycle, so the first footstep of a new walk comes
    // one full cycle after it starts.
    if (!walker.moving || !walker.grounded) {
        timer = 0;
        timerRoll = 0;
        waveslice = 0;
        wavesliceRoll = 0;
        doOnce = false;
        return;
    }
    const float sdt = mf::smooth_dt();
    // The sines are taken before the timers advance, so the first moving frame still has a wave of
    // 0 and gets the idle branch in update_offsets.
    waveslice = std::sin(timer);
    wavesliceRoll = std::sin(timerRoll);
    // The larger axis sets the pace, so walking diagonally does not speed up the steps.
    inputSpeed = std::max(std::abs(horizontal), std::abs(vertical));
    // At bobbingSpeed 10 and full input a cycle lasts 2 pi / 10, about 0.63 s; at half input it
    // takes about 1.26 s.
    timer += bobbingSpeed * inputSpeed * sdt;
    // Roll runs at half rate and ignores inputSpeed, so one roll spans two steps at full input.
    timerRoll += bobbingSpeed * 0.5f * sdt;
    if (timer > kTwoPi) {
        // Subtracting instead of zeroing keeps the overshoot, so the step rhythm does not drift
        // with the frame rate.
        timer -= kTwoPi;
        step(walker.noClimbingSfx);
    } else {
        doOnce = false;
    }
    if (timerRoll > kTwoPi) timerRoll -= kTwoPi;
}

void VerticalBob::step(bool silent) {
    if (!silent) {
        if (Footsteps* steps = FootstepsComponent.get()) steps->FootstepSfx();
    }
    WeaponPivot* pivot = WeaponPivotComponent.get();
    // doOnce is cleared by the next moving frame that does not wrap, or by stopping, so wraps in
    // consecutive frames start the animation once. The footstep above has no such guard.
    if (pivot && pivot->object().active_in_hierarchy() && !doOnce) {
        pivot->PlayAnim();
        doOnce = true;
    }
}

void VerticalBob::update_offsets(bool swimming) {
    if (waveslice != 0) {
        // Inputs of 0.5 and 0.3 give 0.8; at the top of the wave with bobbingAmount 0.03 the
        // offset is then 0.024.
        totalAxes = mf::clamp(std::abs(horizontal) + std::abs(vertical), 0.f, 1.f);
        translateChange = waveslice * bobbingAmount * totalAxes;
        translateChangeRoll = wavesliceRoll * rollingAmount * totalAxes;
        translateChangePitch = waveslice * pitchingAmount * totalAxes;
        translateChangeYaw = wavesliceRoll * yawingAmount * totalAxes;
        // idleYBob keeps its last value while the walking bob is active.
        return;
    }
    translateChange = 0;
    translateChangeRoll = translateChangePitch = translateChangeYaw = 0;
    const float t = static_cast<float>(mf::now());
    const Ironsights* aim = IronsightsComponent.get();
    const float idle_amt = aim ? aim->idleBobAmt : 1.f;
    const float swim_amt = aim ? aim->swimBobAmt : 1.f;
    // Idle sway is 0.015 high with a period of about 5 s; swimming sways 0.08 in about 3.8 s. Both
    // are scaled by the aiming component when there is one.
    idleYBob = swimming ? std::sin(t * 1.65f) * 0.08f * swim_amt : std::sin(t * 1.25f) * 0.015f * idle_amt;
}

}  // namespace game
