#pragma once
// WeaponPivot: the pivot the weapon root hangs from. Plays the pivot's bob,
// jump and land clips on its own animation player; free-aim looking comes
// with the aiming code.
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

    void on_first_frame() override;

    void PlayAnim();
    void PlayJumpAnim();
    void PlayLandAnim();

private:
    void find_parts();
    mf::Animation* animation();
    bool weapon_hidden() const;
    float bob_speed() const;
};

}  // namespace game
