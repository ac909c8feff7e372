#pragma once
// CameraControl: places and rotates the main camera each frame. First person:
// smoothed follow of the player with lean, fixed offsets, clip-driven shakes,
// strafe/look roll and the landing dip. Third person (optional): an orbit
// camera behind the shoulder that pulls in against walls and zooms back in
// on the way to first person.
#include "engine/core/component.hpp"
#include "engine/core/object.hpp"
#include "engine/core/types.hpp"
#include "engine/math/math.hpp"
#include "engine/physics/collider.hpp"
#include "engine/physics/collision.hpp"
#include "engine/physics/physics_types.hpp"

namespace mf {
class Animation;
}  // namespace mf

namespace game {

class FPSPlayer;
class FPSRigidBodyWalker;
class GunSway;
class InputControl;
class Ironsights;
class SmoothMouseLook;
class VerticalBob;
class VisibleBody;
class WorldRecenter;

class CameraControl : public mf::Component {
public:
    static constexpr const char* type_name = "CameraControl";
    static void reflect(mf::TypeBuilder<CameraControl>& t);

    mf::Handle<mf::SceneObject> gun;
    mf::Handle<mf::SceneObject> playerObj;
    mf::Handle<mf::SceneObject> weaponObj;
    mf::Handle<mf::SceneObject> myTransform;
    mf::Handle<FPSRigidBodyWalker> FPSWalkerComponent;
    mf::Handle<Ironsights> IronsightsComponent;
    mf::Handle<SmoothMouseLook> MouseLookComponent;
    mf::Handle<WorldRecenter> WorldRecenterComponent;
    mf::Handle<VisibleBody> VisibleBodyComponent;
    mf::Handle<FPSPlayer> FPSPlayerComponent;
    mf::Handle<InputControl> InputComponent;
    mf::Handle<GunSway> GunSwayComponent;
    mf::Handle<mf::Animation> AnimationComponent;
    // Angle rates driven by the camera clips; zero while no clip plays.
    float CameraYawAmt = 0;
    float CameraPitchAmt = 0;
    float CameraRollAmt = 0;
    mf::Vec3 bobAngles{0.f};
    mf::Vec3 tempCamAngles{0.f};
    float returnSpeedAmt = 4;
    // Landing dip.
    bool landState = false;  // armed by a jump or a long enough fall, fires on touchdown
    float landStartTime = 0;
    float landElapsedTime = 0;
    float landTime = 0.35f;
    float landAmt = 20;
    float landValue = 0;
    float gunDown = 0;
    float dampOriginX = 0;
    float dampOriginY = 0;
    bool allowThirdPerson = true;
    mf::Vec3 dampVel{0.f};
    float camSmoothSpeed = 0.075f;
    float lerpSpeedAmt = 0;
    mf::Handle<mf::SceneObject> playerObjTransform;
    mf::Handle<mf::SceneObject> mainCameraTransform;
    float movingTime = 0;
    mf::Vec3 targetPos{1.f};
    mf::Vec3 targetPos2{1.f};
    mf::Vec3 camPos{1.f};
    mf::Vec3 tempLerpPos{1.f};
    float rollAmt = 0;
    float lookRollAmt = 0;
    float horizontalRotateSpeed = 5;
    float verticalRotateSpeed = 5;
    mf::Vec2 offset{0.45f, 0.9f};  // third-person shoulder offset (x) and height (y)
    mf::Vec2 offsetAmt{0.f, 0.f};
    float minZoom = 1.45f;
    float maxZoom = 10;
    float vertical = 0;    // third-person pitch
    float horizontal = 0;  // third-person yaw
    float verticalMin = -25;
    float verticalMax = 85;
    bool angleState = false;
    bool tpState = false;
    bool thirdPersonActive = false;
    float tpPressTime = 0;
    bool tpPressState = true;
    bool rotating = false;
    bool idleRotating = false;
    bool rotated = false;
    float zoomDistance = 0;
    float sphereSizeTpCol = 0.3f;
    float rayTestPadding = -0.5f;
    float smoothedDistance = 0;
    float targetDistance = 0;
    float currentDistance = 0;
    mf::RaycastHit hit;
    mf::Vec3 direction{0.f};
    mf::Quat camRotation = mf::quat_identity();
    bool tpSwitching = false;
    float fpZoomHeadHeight = 1.27f;
    float tpModeSwitchZoomDist = 0.65f;
    float distanceVelocity = 0;
    bool viewUnderwater = false;
    // Everything but the player's own layers, the weapon, overlays and triggers' layers.
    mf::LayerMask clipMask{mf::kDefaultMask.bits &
                           ~((1u << mf::layer::player) | (1u << mf::layer::player_lean) | (1u << mf::layer::weapon) |
                             (1u << mf::layer::overlay) | (1u << mf::layer::weapon_scoped))};

    // Remainder by 360 (sign kept), then clamped.
    static float ClampAngle(float angle, float min, float max);
    // How much to pull the third-person camera in (<= 0) so it stays in front
    // of whatever lies between the target and zoomDistance along direction.
    float AdjustLineOfSight(mf::Vec3 target, mf::Vec3 direction);
    // Divisor that keeps its sign but never comes closer to 0 than 0.05.
    static float safe_divisor(float s);

    void on_first_frame() override;
    void on_frame() override;

private:
    void find_references();
    void update_toggle();
    void update_clip_rates();
    void update_target();
    void update_smoothing();
    void first_person();
    void leave_third_person_once();
    void first_person_rotation();
    void update_land_dip();
    void third_person();
    void enter_third_person_once();
    void update_third_person_distances();
    void place_orbit();
    bool player_acting() const;
    float camera_height() const;

    mf::Handle<VerticalBob> vertical_bob_;
    bool fp_restore_pending_ = false;  // back from third person: reset the look once
    bool tp_entered_ = false;          // third-person entry work done
    bool tp_pivot_posed_ = false;      // the look pivot took the orbit pose last frame
    bool dipping_ = false;
    float base_return_speed_ = 4;      // returnSpeedAmt as authored
    float orbit_yaw_ = 0;              // look yaw when the orbit began
};

}  // namespace game
