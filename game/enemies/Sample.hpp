#pragma once
// Sample: the blast relay on each of a runner's colliders. A blast that finds
// a runner's collider hands its damage to the runner on the collider's root;
// shots go to the runner (or its head) directly and pass this by.
#include "engine/core/component.hpp"
#include "game/weapons/HitReceiver.hpp"

namespace game {

class Sample : public mf::Component, public HitReceiver {
public:
    static constexpr const char* type_name = "Sample";
    static void reflect(mf::TypeBuilder<Sample>& t);

    void applyDamage(float damage);
    // Explosion hits only: the blast code calls every receiver on the collider's object.
    bool ApplyDamage(const ShotHit& hit) override;
};

}  // namespace game
