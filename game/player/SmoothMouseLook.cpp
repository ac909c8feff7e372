/*
 * Turns look input and weapon recoil into a smoothed rotation of its object. on_frame does nothing
 * until setrotation has supplied the start yaw; it then picks a sensitivity, adds the input to the
 * accumulated yaw and pitch, limits them and builds the target rotation. Recoil is kept apart from
 * the angles and added when the quaternions are made. In third person the angles are still
 * updated, but the object is not turned.
 */
#include "game/player/SmoothMouseLook.hpp"

#include <cmath>

#include "engine/core/world.hpp"
#include "engine/physics/rigidbody.hpp"
#include "engine/render/camera.hpp"
#include "game/player/CameraControl.hpp"
#include "game/player/InputControl.hpp"
#include "game/profile/PlayerPref.hpp"

namespace game {

void SmoothMouseLook::reflect(mf::TypeBuilder<SmoothMouseLook>& t) {
    t.order(-40);
    t.field("InputComponent", &SmoothMouseLook::InputComponent)
        .field("playerObj", &SmoothMouseLook::playerObj)
        .field("sensitivity", &SmoothMouseLook::sensitivity)
        .field("sensitivityAmt", &SmoothMouseLook::sensitivityAmt)
        .field("aimSensitivity", &SmoothMouseLook::aimSensitivity)
        .field("minimumX", &SmoothMouseLook::minimumX)
        .field("maximumX", &SmoothMouseLook::maximumX)
        .field("minimumY", &SmoothMouseLook::minimumY)
        .field("maximumY", &SmoothMouseLook::maximumY)
        .field("rotationX", &SmoothMouseLook::rotationX)
        .field("rotationY", &SmoothMouseLook::rotationY)
        .field("xQuaternion", &SmoothMouseLook::xQuaternion)
        .field("yQuaternion", &SmoothMouseLook::yQuaternion)
        .field("inputY", &SmoothMouseLook::inputY)
        .field("horizontalDelta", &SmoothMouseLook::horizontalDelta)
        .field("smoothSpeed", &SmoothMouseLook::smoothSpeed)
        .field("playerMovedTime", &SmoothMouseLook::playerMovedTime)
        .field("originalRotation", &SmoothMouseLook::originalRotation)
        .field("myTransform", &SmoothMouseLook::myTransform)
        .field("recoilX", &SmoothMouseLook::recoilX)
        .field("recoilY", &SmoothMouseLook::recoilY)
        .field("dzAiming", &SmoothMouseLook::dzAiming)
        .field("invertVerticalLook", &SmoothMouseLook::invertVerticalLook)
        .field("thirdPerson", &SmoothMouseLook::thirdPerson)
        .field("tpIdleCamRotate", &SmoothMouseLook::tpIdleCamRotate)
        .field("setangle", &SmoothMouseLook::setangle)
        .method("setrotation", &SmoothMouseLook::setrotation, mf::expose_calls);
}

void SmoothMouseLook::setrotation(float y) {
    // rotationX counts from this base: a start yaw of 90 and a rotationX of 10 face 100 degrees.
    // The accumulated angles are not reset here.
    originalRotation = mf::quat_angle_axis(y, {0.f, 1.f, 0.f});
    setangle = true;
}

float SmoothMouseLook::ClampAngle(float angle, float min, float max) {
    // The remainder keeps its sign, so 370 becomes 10 and -370 becomes -10. With limits of -360
    // and 360 the clamp never bites and the view can turn without end.
    return mf::clamp(std::fmod(angle, 360.f), min, max);
}

// A narrower view gives a slower look: 17 gives 0.7 and 20 gives 0.8. Above 25 the current value
// is kept.
float SmoothMouseLook::zoom_sensitivity(int fov, float current) {
    if (fov < 5) return 0.1f;
    if (fov <= 8) return 0.2f;
    if (fov <= 13) return 0.3f;
    if (fov == 14) return 0.4f;
    if (fov == 15) return 0.5f;
    if (fov == 16) return 0.6f;
    if (fov <= 18) return 0.7f;
    if (fov <= 21) return 0.8f;
    if (fov <= 24) return 0.9f;
    if (fov == 25) return 1.0f;
    return current;
}

void SmoothMouseLook::on_first_frame() {
    myTransform = object().handle();
    // The player and its input come through the main camera's camera control.
    if (mf::Camera* cam = mf::main_camera(mf::world())) {
        if (const auto* cc = cam->object().get<CameraControl>()) {
            // An empty handle on the camera control does not overwrite a player that was set
            // beforehand.
            if (cc->playerObj) playerObj = cc->playerObj;
        }
    }
    if (mf::SceneObject* player = playerObj.get()) InputComponent = player->get<InputControl>();
    if (auto* body = object().get<mf::Rigidbody>()) body->freeze_rotation = true;
    sensitivityAmt = sensitivity;
}

void SmoothMouseLook::update_sensitivity() {
    // While zoomed, the table replaces the player's own settings, including aimSensitivity; the
    // normal value returns on the first frame after zooming ends.
    if (PlayerPref::IsZoom) sensitivityAmt = zoom_sensitivity(PlayerPref::Fov, sensitivityAmt);
    else sensitivityAmt = (sensitivity + PlayerPref::Sensitivity) * aimSensitivity;
}

void SmoothMouseLook::on_frame() {
    const float scale = mf::time_scale();
    // A stopped clock also has to leave here because the smoothing step below divides by scale.
    if (!setangle || scale <= 0) return;
    const InputControl* input = InputComponent.get();
    const float look_x = input ? input->lookX : 0.f;
    const float look_y = input ? input->lookY : 0.f;

    update_sensitivity();
    const float old_yaw = rotationX;
    const float gain = sensitivityAmt * scale;
    // dzAiming holds the accumulated angles still, but the recoil and rotation steps below go on.
    if (!dzAiming) {
        rotationX += look_x * gain;
        rotationY += invertVerticalLook ? -look_y * gain : look_y * gain;
    }
    // Weapon kick folds into the view once it would push past the limits.
    if (recoilY > maximumY - look_y * gain) {
        // Moving the kick from one term to the other leaves their sum, and so the view, unchanged
        // before the clamp.
        rotationY += recoilY;
        recoilY = 0;
    }
    if (recoilX > maximumX - look_x * gain) {
        rotationX += recoilX;
        recoilX = 0;
    }
    rotationX = ClampAngle(rotationX, minimumX, maximumX);
    // The limits shift by the recoil so that the sum stays in range: with a maximum of 60 and a
    // kick of 5, rotationY stops at 55.
    rotationY = ClampAngle(rotationY, minimumY - recoilY, maximumY - recoilY);
    inputY = rotationY + recoilY;

    xQuaternion = mf::quat_angle_axis(rotationX + recoilX, {0.f, 1.f, 0.f});
    yQuaternion = mf::quat_angle_axis(rotationY + recoilY, {-1.f, 0.f, 0.f});
    // A turn from 359 to 361 is stored as 1, so plain subtraction would report -358 instead of a
    // small step.
    horizontalDelta = mf::delta_angle(old_yaw, rotationX);

    if (thirdPerson) return;
    mf::Transform& tf = object().transform();
    // Yaw is applied outside pitch, so looking up or down happens around the already turned
    // sideways axis.
    const mf::Quat target = originalRotation * xQuaternion * yQuaternion;
    // For the first 0.1 seconds after playerMovedTime the view snaps to the target, without
    // sweeping across from the old direction.
    if (mf::now() - playerMovedTime < 0.1) {
        tf.set_rotation(target);
    } else {
        // At normal speed a frame of 1/60 second gives t equal to smoothSpeed; longer frames take
        // a larger step.
        const float t = smoothSpeed * mf::smooth_dt() * 60.f / scale;
        tf.set_rotation(mf::quat_slerp(tf.rotation(), target, t));
    }
    // Interpolating between two level views can tilt the horizon, so roll is removed after either
    // branch.
    tf.set_rotation(mf::remove_roll(tf.rotation()));
}

}  // namespace game
