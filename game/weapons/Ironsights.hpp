#pragma once
// Ironsights: aiming down the sights and the view's response to posture.
// This first version picks the weapon bob amounts for the walking cycle and
// drives the main and weapon cameras' field of view; the gun positioning and
// noise bob come with the rest of the weapon code.
#include <vector>

#include "engine/core/component.hpp"
#include "engine/core/handle.hpp"
#include "engine/core/object.hpp"
#include "engine/core/types.hpp"
#include "engine/math/math.hpp"

namespace mf {
class AudioSource;
class Camera;
}  // namespace mf

namespace game {

class SmoothMouseLook;
class PlayerWeapons;
class FPSRigidBodyWalker;
class VerticalBob;
class HorizontalBob;
class FPSPlayer;
class InputControl;
class WeaponBehavior;
class WeaponPivot;

class Ironsights : public mf::Component {
public:
    static constexpr const char* type_name = "Ironsights";
    static void reflect(mf::TypeBuilder<Ironsights>& t);

    enum class zoomType { hold = 0, toggle = 1, both = 2 };

    // One posture's weapon bob: sideways, vertical, pitch, roll, yaw, cycle speed.
    struct BobSet {
        float horizontal;
        float vertical;
        float pitch;
        float roll;
        float yaw;
        float speed;
    };

    // References.
    mf::Handle<game::SmoothMouseLook> SmoothMouseLook;
    mf::Handle<PlayerWeapons> PlayerWeaponsComponent;
    mf::Handle<FPSRigidBodyWalker> FPSWalker;
    mf::Handle<game::VerticalBob> VerticalBob;
    mf::Handle<game::HorizontalBob> HorizontalBob;
    mf::Handle<FPSPlayer> FPSPlayerComponent;
    mf::Handle<InputControl> InputComponent;
    mf::Handle<WeaponBehavior> WeaponBehaviorComponent;
    mf::Handle<WeaponPivot> WeaponPivotComponent;
    mf::Handle<mf::SceneObject> playerObj;
    mf::Handle<mf::SceneObject> weaponObj;
    mf::Handle<mf::SceneObject> CameraObj;
    mf::Handle<mf::SceneObject> WeapCameraObj;
    mf::Handle<mf::SceneObject> gunObj;
    mf::Handle<mf::SceneObject> gun;
    mf::Handle<mf::SceneObject> pivot;
    mf::Handle<mf::AudioSource> aSource;

    // Field of view.
    float defaultFov = 75;
    float sprintFov = 85;
    float weaponCamFovDiff = 20;
    float nextFov = 75;
    float newFov = 75;
    float FovSmoothSpeed = 0.15f;
    float dampFOV = 0;

    // Zoom.
    zoomType zoomMode = zoomType::both;
    float zoomSensitivity = 0.5f;
    bool dzAiming = false;
    mf::AssetRef sightsUpSnd;
    mf::AssetRef sightsDownSnd;
    bool zoomSfxState = true;
    bool zoomInit = false;

    // True while a reload runs.
    bool reloading = false;

    // Gun position offsets written by other components.
    float switchMove = 0;
    float climbMove = 0;
    float jumpmove = 0;
    float jumpAmt = 0;  // the camera's landing dip
    float bobMove = 0;
    float sideMove = 0;
    float side = 0;   // sideways sway, from the weapon sway
    float raise = 0;  // vertical sway, from the weapon sway

    // Bob amounts per posture.
    float WalkHorizontalBobAmount = 0.05f;
    float WalkVerticalBobAmount = 0.11f;
    float WalkBobPitchAmount = 0.0175f;
    float WalkBobRollAmount = 0.01f;
    float WalkBobYawAmount = 0.01f;
    float WalkBobSpeed = 12;
    float CrouchHorizontalBobAmount = 0.075f;
    float CrouchVerticalBobAmount = 0.11f;
    float CrouchBobPitchAmount = 0.025f;
    float CrouchBobRollAmount = 0.055f;
    float CrouchBobYawAmount = 0.055f;
    float CrouchBobSpeed = 8;
    float ProneHorizontalBobAmount = 0.25f;
    float ProneVerticalBobAmount = 0.075f;
    float ProneBobPitchAmount = 0.04f;
    float ProneBobRollAmount = 0.03f;
    float ProneBobYawAmount = 0.1f;
    float ProneBobSpeed = 8;
    float ZoomHorizontalBobAmount = 0.016f;
    float ZoomVerticalBobAmount = 0.0075f;
    float ZoomBobPitchAmount = 0.001f;
    float ZoomBobRollAmount = 0.008f;
    float ZoomBobYawAmount = 0.008f;
    float ZoomBobSpeed = 8;
    float SprintHorizontalBobAmount = 0.135f;
    float SprintVerticalBobAmount = 0.16f;
    float SprintBobPitchAmount = 0.12f;
    float SprintBobRollAmount = 0.075f;
    float SprintBobYawAmount = 0.075f;
    float SprintBobSpeed = 19;
    // The amounts in use, easing toward the posture's set.
    float GBamt = 0.075f;  // vertical
    float HBamt = 0.075f;  // sideways
    float HRamt = 0.125f;  // roll
    float HYamt = 0.125f;  // yaw
    float HPamt = 0.1f;    // pitch
    float gunup = 0.015f;
    float bobSpeedAmt = 12;  // cycle speed in use
    // Camera roll settings read by the camera.
    float sprintStrafeRoll = 2;
    float walkStrafeRoll = 1;
    float lookRoll = 1;
    float btLookRoll = 1;
    float swimLookRoll = 1;
    float rollReturnSpeed = 4;
    float rollReturnSpeedSwim = 2;
    float idleBobAmt = 1;
    float swimBobAmt = 1;
    float bobDampSpeed = 0.1f;
    float deltaAmount = 0;

    // Noise bob: 1 while the noise is not running yet.
    bool usePerlinNoise = true;
    mf::Vec3 camBobPerlinAmt{1.f};
    float perlinHeight = 1;
    float perlinWidth = 1;

    void on_first_frame() override;
    void on_frame() override;

    // Which bob set applies this frame (exposed for tests and the console).
    BobSet bob_target() const;
    // The field of view the main camera is heading for.
    float fov_target() const;
    bool aiming() const;

private:
    void find_weapon_parts();
    void follow_weapon_in_hand();
    void write_bob(float sdt);
    void drive_fov(float sdt);
    void apply_fov(float fov);
    BobSet posture_set() const;
    bool sprint_pose() const;
    bool sprinting() const;
};

}  // namespace game

template <>
struct mf::EnumNames<game::Ironsights::zoomType> {
    static constexpr std::pair<const char*, int> values[] = {{"hold", 0}, {"toggle", 1}, {"both", 2}};
};
