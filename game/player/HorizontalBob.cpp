/*
 * Turns the walker's input into a smoothed sideways sway value. Each frame on_frame reads the
 * walker's axes and its moving and grounded flags, advances a sine phase while the player walks,
 * and sets a target that dampOrg then follows. Standing still or leaving the ground sets the
 * target to 0, so the sway eases out instead of snapping.
 */
#include "game/player/HorizontalBob.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "engine/core/world.hpp"
#include "engine/render/camera.hpp"
#include "game/player/CameraControl.hpp"
#include "game/player/FPSRigidBodyWalker.hpp"

namespace game {

namespace {
constexpr float kTwoPi = 2.f * std::numbers::pi_v<float>;
constexpr float kSwaySmoothTime = 0.1f;
}  // namespace

void HorizontalBob::reflect(mf::TypeBuilder<HorizontalBob>& t) {
    t.order(-15);
    t.field("FPSWalkerComponent", &HorizontalBob::FPSWalkerComponent)
        .field("CameraControlComponent", &HorizontalBob::CameraControlComponent)
        .field("playerObj", &HorizontalBob::playerObj)
        .field("timer", &HorizontalBob::timer)
        .field("bobbingSpeed", &HorizontalBob::bobbingSpeed)
        .field("bobbingAmount", &HorizontalBob::bobbingAmount)
        .field("translateChange", &HorizontalBob::translateChange)
        .field("waveslice", &HorizontalBob::waveslice)
        .field("dampVelocity", &HorizontalBob::dampVelocity)
        .field("totalAxes", &HorizontalBob::totalAxes)
        .field("dampOrg", &HorizontalBob::dampOrg)
        .field("dampTo", &HorizontalBob::dampTo)
        .field("horizontal", &HorizontalBob::horizontal)
        .field("vertical", &HorizontalBob::vertical)
        .field("inputSpeed", &HorizontalBob::inputSpeed);
}

void HorizontalBob::on_first_frame() {
    if (!CameraControlComponent) {
        if (mf::Camera* cam = mf::main_camera(mf::world())) CameraControlComponent = cam->object().get<CameraControl>();
    }
    if (!playerObj) playerObj = object().handle();
    const mf::SceneObject* player = playerObj.get();
    if (!FPSWalkerComponent && player) FPSWalkerComponent = player->get<FPSRigidBodyWalker>();
}

void HorizontalBob::on_frame() {
    // Paused: the sway divides by the frame time, so keep the last values.
    const float sdt = mf::smooth_dt();
    if (mf::time_scale() <= 0 || sdt <= 0) return;
    const FPSRigidBodyWalker* walker = FPSWalkerComponent.get();
    if (!walker) return;
    horizontal = walker->inputX;
    vertical = walker->inputY;
    if (!walker->moving || !walker->grounded) {
        // Resetting the phase makes the next walk start at sin(0) = 0, so the sway grows from the
        // centre.
        timer = 0;
        waveslice = 0;
        dampTo = 0;
    } else {
        waveslice = std::sin(timer);
        // The larger axis sets the pace and the clamped sum sets the width: inputs 0.5 and 0.25
        // give a speed of 0.5 and a width factor of 0.75.
        inputSpeed = std::max(std::abs(horizontal), std::abs(vertical));
        timer += bobbingSpeed * inputSpeed * sdt;
        // Subtracting a full turn, not zeroing, keeps the phase continuous across the wrap.
        if (timer > kTwoPi) timer -= kTwoPi;
        totalAxes = mf::clamp(std::abs(horizontal) + std::abs(vertical), 0.f, 1.f);
        translateChange = waveslice * bobbingAmount * totalAxes;
        // With waveslice 1, full input, bobbingAmount 0.02 and a 0.02 s frame this is 0.02 / 0.02
        // * 0.01 = 0.01.
        dampTo = translateChange / sdt * 0.01f;
    }
    dampOrg = mf::smooth_damp(dampOrg, dampTo, dampVelocity, kSwaySmoothTime, sdt);
}

}  // namespace game
