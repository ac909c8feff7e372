#pragma once
// GrenadeObject: a thrown grenade from the effect pool. It flies and bounces
// as a rigid body (a clink on each hard bounce), and when its fuse has burnt
// it shows the explosion, plays its sound and goes back to the pool. What the
// blast does to what stands near it comes with the explosives.
#include <vector>

#include "engine/core/component.hpp"
#include "engine/core/types.hpp"

namespace mf {
struct Collision;
}

namespace game {

class GrenadeObject : public mf::Component {
public:
    static constexpr const char* type_name = "GrenadeObject";
    static void reflect(mf::TypeBuilder<GrenadeObject>& t);

    float fuseTimeAmt = 2;  // seconds from the throw
    float startTime = 0;
    int objectPoolIndex = 1;
    mf::AssetRef explosionSound;
    std::vector<mf::AssetRef> bounceSounds;
    float bounceSpeed = 1.5f;  // slower contacts make no sound

    void on_enable() override;
    void on_frame() override;
    void on_collision_enter(const mf::Collision& c) override;

    // Shows the blast where the grenade lies and returns it to the pool.
    void Detonate();
    int detonations() const { return detonations_; }

private:
    int detonations_ = 0;
};

}  // namespace game
