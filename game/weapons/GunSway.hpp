#pragma once
// GunSway: the weapon holder turns with the view and the gun lags behind
// camera turns. The lag goes to the sights as `side` and `raise` offsets;
// the holder itself yaws and rolls with the walking sway, the lean and the
// weapon's shot kick.
#include "engine/core/component.hpp"
#include "engine/core/handle.hpp"
#include "engine/core/object.hpp"
#include "engine/math/math.hpp"

namespace game {

class FPSRigidBodyWalker;
class Ironsights;
class HorizontalBob;
class FPSPlayer;
class InputControl;
class SmoothMouseLook;
class WeaponBehavior;

class GunSway : public mf::Component {
public:
    static constexpr const char* type_name = "GunSway";
    static void reflect(mf::TypeBuilder<GunSway>& t);

    mf::Handle<FPSRigidBodyWalker> FPSWalkerComponent;
    mf::Handle<Ironsights> IronsightsComponent;
    mf::Handle<HorizontalBob> HorizontalBobComponent;
    mf::Handle<FPSPlayer> FPSPlayerComponent;
    mf::Handle<InputControl> InputComponent;
    mf::Handle<mf::SceneObject> cameraObj;
    mf::Handle<mf::SceneObject> playerObj;
    float dampSpeed = 0.001f;
    float swingAmt = 0.035f;
    float swingSpeed = 9;
    float gunBobRoll = 10;
    float gunBobYaw = 16;
    float swayAmount = 1;
    float swayVal = 1;
    float rollSwayAmount = 1;
    float walkBobYawAmount = 1;
    float walkBobRollAmount = 1;
    float sprintBobYawAmount = 1;
    float sprintBobRollAmount = 1;
    bool dzAiming = false;
    // Working angles (degrees: pitch down, yaw right, roll).
    mf::Vec3 targetRotation{0.f};
    mf::Vec3 targetRotation2{0.f};
    float localSide = 0;
    float localRaise = 0;
    float localRoll = 0;
    float localPitch = 0;
    float rollSpeed = 0;
    float zDamp = 0;

    void on_first_frame() override;
    void on_frame() override;

private:
    const WeaponBehavior* weapon() const;
    void swing_settings(float dt);
    mf::Vec3 rotation_velocity_{0.f};
    float zdamp_velocity_ = 0;
    bool seen_ = false;
};

}  // namespace game
