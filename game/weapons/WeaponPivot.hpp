#pragma once
// WeaponPivot: the pivot the weapon root hangs from. Plays the pivot's bob,
// jump and land clips on its own animation player, and runs free-aim
// ("deadzone") looking: the gun moves inside a box on screen and the view
// turns only once the gun reaches the box's edge.
#include "engine/core/component.hpp"
#include "engine/core/handle.hpp"
#include "engine/core/object.hpp"
#include "engine/math/math.hpp"

namespace mf {
class Animation;
}

namespace game {

class FPSRigidBodyWalker;
class PlayerWeapons;
class InputControl;
class SmoothMouseLook;
class Ironsights;

class WeaponPivot : public mf::Component {
public:
    static constexpr const char* type_name = "WeaponPivot";
    static void reflect(mf::TypeBuilder<WeaponPivot>& t);

    static constexpr const char* kVertClip = "WeaponPivotVert";
    static constexpr const char* kJumpClip = "WeaponPivotJump";
    static constexpr const char* kLandClip = "WeaponPivotLand";

    mf::Handle<FPSRigidBodyWalker> FPSWalkerComponent;
    mf::Handle<PlayerWeapons> PlayerWeaponsComponent;
    mf::Handle<mf::Animation> AnimationComponent;
    mf::Handle<InputControl> InputComponent;
    mf::Handle<game::SmoothMouseLook> SmoothMouseLookComponent;
    mf::Handle<Ironsights> IronsightsComponent;
    bool noDeadzoneAiming = false;
    bool deadzoneLooking = false;
    bool deadzoneZooming = false;
    bool swayLeadingMode = false;
    bool wasDeadzoneZooming = false;
    bool swayLeadingFollowCrosshair = true;
    float swayAmount = 1;
    float neutralSpeed = 0.2f;
    mf::Handle<mf::SceneObject> pivot;
    mf::Handle<mf::SceneObject> childTransform;  // the weapon root, the pivot's first child
    mf::Vec3 animOffsetTarg{0.f};
    float animSpeed = 1;
    float maxFreeAimFOV = 15;
    float verticalSpeed = 0;
    float horizontalSpeed = 0;
    // Free-aim angles in degrees: x yaw (right), y pitch (down); the targets and
    // the look input that went past the box's edge this frame.
    float x = 0;
    float xTarg = 0;
    float sumX = 0;
    float y = 0;
    float yTarg = 0;
    float sumY = 0;
    // Free aim switched off by a sprint or a crawl, to come back after it.
    bool dzSprintState = false;
    bool dzProneState = false;

    void on_first_frame() override;
    void on_frame() override;

    void PlayAnim();
    void PlayJumpAnim();
    void PlayLandAnim();
    void ToggleDeadzoneZooming();
    void ToggleSwayLeadingMode();
    // Look input past the box's edge turns the view.
    void HorizontalLook();
    void VerticalLook();

private:
    void suspend_and_restore();
    void free_aim(float dt);
    void find_parts();
    mf::Animation* animation();
    bool weapon_hidden() const;
    float bob_speed() const;
};

}  // namespace game
