#pragma once
// VerticalBob: the walking cycle on the player. Its timer paces the weapon
// bob, times one footstep (and one weapon pivot bob) per cycle, smooths the
// camera height toward the walker's midPos and keeps an idle breathing value.
#include "engine/core/component.hpp"
#include "engine/core/object.hpp"
#include "engine/math/math.hpp"

namespace game {

class CameraControl;
class FPSPlayer;
class FPSRigidBodyWalker;
class Footsteps;
class Ironsights;
class WeaponPivot;

class VerticalBob : public mf::Component {
public:
    static constexpr const char* type_name = "VerticalBob";
    static void reflect(mf::TypeBuilder<VerticalBob>& t);

    mf::Handle<FPSRigidBodyWalker> FPSWalkerComponent;
    mf::Handle<Ironsights> IronsightsComponent;
    mf::Handle<CameraControl> CameraControlComponent;
    mf::Handle<Footsteps> FootstepsComponent;
    mf::Handle<WeaponPivot> WeaponPivotComponent;
    mf::Handle<FPSPlayer> FPSPlayerComponent;
    mf::Handle<mf::SceneObject> playerObj;
    float timer = 0;
    float timerRoll = 0;
    // The bob parameters are rewritten each frame by the aiming code; these
    // defaults only matter without it.
    float bobbingSpeed = 10;
    float dampOrg = 0;  // smoothed camera height above the body
    float dampTo = 0;
    mf::Vec3 tempLocalEulerAngles{0.f};
    float bobbingAmount = 0.03f;
    float rollingAmount = 0.5f;
    float yawingAmount = 0.5f;
    float pitchingAmount = 0.5f;
    float midpoint = 0;
    float idleYBob = 0;
    float translateChange = 0;  // vertical bob offset
    float translateChangeRoll = 0;
    float translateChangePitch = 0;
    float translateChangeYaw = 0;
    float waveslice = 0;
    float wavesliceRoll = 0;
    float dampVelocity = 0;
    float dampVelocity2 = 0;
    float totalAxes = 0;
    float horizontal = 0;
    float vertical = 0;
    float inputSpeed = 0;
    bool doOnce = false;  // the weapon pivot bob already ran for this step

    void on_first_frame() override;
    void on_frame() override;

private:
    void advance_cycle(const FPSRigidBodyWalker& walker);
    void step(bool silent);
    void update_offsets(bool swimming);
};

}  // namespace game
