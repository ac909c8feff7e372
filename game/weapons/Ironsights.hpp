#pragma once
// Ironsights: aiming down the sights and the weapon's place in the view. It
// picks the bob amounts for the walking cycle, drives the main and weapon
// cameras' field of view (the Sniper's from the HUD scope), and puts the gun
// in its pose for each movement state with bob, idle sway, sway lag, kick
// push-back and the switch and climb drops. Purely visual: shots go along the
// view whatever the gun does.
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

    // Gun position: the target pose, its smoothed value and the bob on top.
    mf::Vec3 nextPos{0.f};
    mf::Vec3 newPos{0.f};
    mf::Vec3 bobPos{0.f};
    mf::Vec3 tempGunPos{0.f};
    float zPosRecNext = 0;  // kick push-back
    float zPosRec = 0;
    float yDampSpeed = 0.18f;
    float yDampSpeedAmt = 0.18f;
    float zDampSpeed = 0.1f;
    float gunPosBack = 0;
    float gunPosUp = 0;
    float gunPosSide = 0;
    float idleX = 0;
    float idleY = 0;
    float horizontalGunPosAmt = -0.02f;
    float weaponSprintXPositionAmt = 0;
    float strafeSideAmt = 0;
    float gunRunSide = 1;
    float gunRunUp = 1;
    // Bob divisors: a larger sprintBob gives a smaller weapon bob. They start
    // at the standing value so the first frame's bob is finite.
    float sprintBob = 96;
    float sprintBobAmtX = 96;
    float sprintBobAmtY = 96;
    float bobDir = 1;
    float gunAnimTime = 0;
    float proneSwayX = 1;
    float proneSwayY = 1;
    float pivotAmt = 0;  // pitch lag of the weapon root behind vertical looks
    float rotateAmtNeutral = 0;
    float bobDeltaAmount = 0;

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

    // Noise bob, per state (standing, zoomed, crouched, prone, sprinting).
    bool usePerlinNoise = true;
    std::vector<mf::Vec3> CamBobAmts{mf::Vec3{1.f}, mf::Vec3{0.3f}, mf::Vec3{1.f}, mf::Vec3{1.2f}, mf::Vec3{1.5f}};
    std::vector<float> perlinFactors{0.35f, 0.1f, 0.3f, 0.4f, 0.5f};
    std::vector<float> perlinScales{2, 2, 2, 2, 2};
    std::vector<float> perlinSpeeds{0.6f, 0.3f, 0.6f, 0.5f, 1.2f};
    mf::Vec3 camBobPerlinAmt{1.f};
    float weaponPerlinAmt = 1;
    float perlinScaleAmt = 1;
    float perlinSpeedAmt = 1;
    float perlinbobAmt = 0;
    float perlinUnscaledV = 1;
    float perlinUnscaledH = 1;
    float perlinHeight = 1;
    float perlinWidth = 1;

    void on_first_frame() override;
    void on_frame() override;

    // Which bob set applies this frame (exposed for tests and the console).
    BobSet bob_target() const;
    // The field of view the main camera is heading for.
    float fov_target() const;
    bool aiming() const;
    // The noise bob's state: 0 standing, 1 zoomed, 2 crouched, 3 prone, 4 sprinting.
    int noise_state() const;

private:
    void find_weapon_parts();
    void follow_weapon_in_hand();
    void noise_bob(float t);
    void bob_offset(float sdt);
    void smooth_gun_position(float sdt);
    void recoil_push_back();
    void movement_state(float dt, float sdt, float t);
    void sights_pose(float dt);
    void hip_pose(float dt);
    void sights_sound(const mf::AssetRef& clip);
    void place_gun(float dt, float sdt);
    void write_bob(float sdt);
    void drive_fov(float sdt);
    void apply_fov(float fov);
    BobSet posture_set() const;
    bool sprint_pose() const;
    bool sprinting() const;
    bool low_stance() const;
    bool gun_in_hands() const;

    mf::Vec3 bob_velocity_{0.f};
    mf::Vec3 pos_velocity_{0.f};
    float zrec_velocity_ = 0;
    float pivot_velocity_ = 0;
    float last_look_pitch_ = 0;
    bool look_seen_ = false;
};

}  // namespace game

template <>
struct mf::EnumNames<game::Ironsights::zoomType> {
    static constexpr std::pair<const char*, int> values[] = {{"hold", 0}, {"toggle", 1}, {"both", 2}};
};
