#pragma once
// TargetDummy: a body part of the firing range's dummy. Like an NPC's body
// part it scales a hit by its multiplier and hands it to the dummy's hit
// points (the part that has no `body` holds them); the dummy stands up again
// with full hit points a while after it was knocked down.
#include "engine/core/component.hpp"
#include "engine/core/handle.hpp"
#include "game/weapons/HitReceiver.hpp"

namespace game {

class TargetDummy : public mf::Component, public HitReceiver {
public:
    static constexpr const char* type_name = "TargetDummy";
    static void reflect(mf::TypeBuilder<TargetDummy>& t);

    float hitPoints = 100;
    float initialHitPoints = 100;
    float damageMultiplier = 1;
    mf::Handle<TargetDummy> body;  // empty: this part holds the hit points
    float resetTime = 3;           // seconds down before it stands up again
    float lastDamage = 0;
    int hits = 0;

    void on_first_frame() override;
    void on_frame() override;
    bool ApplyDamage(const ShotHit& hit) override;
    // Full hit points again.
    void ResetDummy();

private:
    void take(float damage);
    float down_since_ = -1;
};

}  // namespace game
