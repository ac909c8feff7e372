#pragma once
// WeaponEffects: impact effects on the weapon root. This first version is a
// holder the player and the level volumes can find; the effects come later.
#include "engine/core/component.hpp"
#include "engine/core/handle.hpp"
#include "engine/core/object.hpp"
#include "engine/core/types.hpp"

namespace game {

class PlayerWeapons;
class WeaponBehavior;
class FPSRigidBodyWalker;

class WeaponEffects : public mf::Component {
public:
    static constexpr const char* type_name = "WeaponEffects";
    static void reflect(mf::TypeBuilder<WeaponEffects>& t);

    mf::Handle<PlayerWeapons> PlayerWeaponsComponent;
    mf::Handle<WeaponBehavior> WeaponBehaviorComponent;
    mf::Handle<FPSRigidBodyWalker> FPSWalkerComponent;
    mf::Handle<mf::SceneObject> weaponObj;
    mf::Handle<mf::SceneObject> waterSplash;
    mf::Handle<mf::SceneObject> rippleEffect;
    mf::Handle<mf::SceneObject> bubblesEffect;
    mf::Handle<mf::SceneObject> splashTrail;
    mf::AssetRef hitSound;
    float hitVolumeAmt = 1;

    void on_first_frame() override;
};

}  // namespace game
