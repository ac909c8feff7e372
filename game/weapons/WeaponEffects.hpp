#pragma once
// WeaponEffects: impact effects on the weapon root. The weapons already call
// its two entries for every hit; the pooled impacts and marks they show come
// with the effect pool, until then the entries only count.
#include "engine/core/component.hpp"
#include "engine/core/handle.hpp"
#include "engine/core/object.hpp"
#include "engine/core/types.hpp"
#include "engine/math/math.hpp"
#include "engine/physics/collider.hpp"
#include "engine/physics/collision.hpp"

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

    // The surface's impact (particles and sound) at a hit.
    void ImpactEffects(const mf::Handle<mf::Collider>& hitcol, mf::Vec3 hitPoint, bool NpcAttack, bool meleeAttack,
                       mf::Vec3 rayNormal);
    // The surface's bullet mark where a shot or a blade struck.
    void BulletMarks(const mf::RaycastHit& hit, bool meleeAttack);

    int impacts_requested() const { return impacts_; }
    int marks_requested() const { return marks_; }

private:
    int impacts_ = 0;
    int marks_ = 0;
};

}  // namespace game
