#pragma once
// SmoothMouseLook: owns the view's yaw and pitch on the look pivot ("FPS
// Camera"). Turns InputControl's look input into a smoothed rotation, with the
// settings slider or, while a scope is zoomed, a fixed ladder for sensitivity.
// Inert until the level sets the start angle with setrotation.
#include "engine/core/component.hpp"
#include "engine/core/object.hpp"
#include "engine/math/math.hpp"

namespace game {

class InputControl;

class SmoothMouseLook : public mf::Component {
public:
    static constexpr const char* type_name = "SmoothMouseLook";
    static void reflect(mf::TypeBuilder<SmoothMouseLook>& t);

    mf::Handle<InputControl> InputComponent;
    mf::Handle<mf::SceneObject> playerObj;
    float sensitivity = 4;
    float sensitivityAmt = 4;  // the sensitivity in use this frame
    float aimSensitivity = 1;  // the sights' factor while aiming down them
    float minimumX = -360;
    float maximumX = 360;
    float minimumY = -85;
    float maximumY = 85;
    float rotationX = 0;  // yaw, degrees
    float rotationY = 0;  // pitch, degrees, positive up
    mf::Quat xQuaternion = mf::quat_identity();
    mf::Quat yQuaternion = mf::quat_identity();
    float inputY = 0;           // pitch including pending recoil
    float horizontalDelta = 0;  // yaw change this frame
    float smoothSpeed = 0.35f;
    float playerMovedTime = 0;  // smoothing is skipped for 0.1 s after a view teleport
    mf::Quat originalRotation = mf::quat_identity();
    mf::Handle<mf::SceneObject> myTransform;
    float recoilX = 0;
    float recoilY = 0;
    bool dzAiming = false;
    bool invertVerticalLook = false;
    bool thirdPerson = false;
    bool tpIdleCamRotate = false;
    bool setangle = false;  // the view is live

    // The level's start yaw; until this is called the view does not move.
    void setrotation(float y);
    // Remainder by 360 (sign kept), then clamped.
    static float ClampAngle(float angle, float min, float max);
    // The sensitivity ladder used while a scope is zoomed; fov above the ladder
    // keeps `current`.
    static float zoom_sensitivity(int fov, float current);

    void on_first_frame() override;
    void on_frame() override;

private:
    void update_sensitivity();
};

}  // namespace game
