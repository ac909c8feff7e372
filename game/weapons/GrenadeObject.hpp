#pragma once
// GrenadeObject: the fuse of a thrown grenade from the effect pool. It flies
// and bounces as a rigid body (a clink on each hard bounce); when its fuse has
// burnt it deals its own ExplosiveObject one more than its hit points, which
// detonates it once. The blast is the explosive's: its damage, radius and
// force, whatever the shop did to the grenade weapon.
#include <vector>

#include "engine/core/component.hpp"
#include "engine/core/handle.hpp"
#include "engine/core/types.hpp"

namespace mf {
struct Collision;
}

namespace game {

class ExplosiveObject;
class WeaponBehavior;

class GrenadeObject : public mf::Component {
public:
    static constexpr const char* type_name = "GrenadeObject";
    static void reflect(mf::TypeBuilder<GrenadeObject>& t);

    float fuseTimeAmt = 2;  // seconds from the throw, set by the throwing weapon
    float startTime = 0;
    mf::Handle<ExplosiveObject> ExplosiveObjectComponent;
    mf::Handle<WeaponBehavior> WeaponBehaviorComponent;
    int objectPoolIndex = 1;
    std::vector<mf::AssetRef> bounceSounds;
    float bounceSpeed = 1.5f;  // slower contacts make no sound

    void on_create() override;
    void on_enable() override;
    void on_frame() override;
    void on_collision_enter(const mf::Collision& c) override;

    // Burns the fuse down now.
    void Detonate();
    int detonations() const { return detonations_; }
    // Seconds of fuse left; negative once it has burnt.
    float fuse_left() const;

private:
    int detonations_ = 0;
};

}  // namespace game
