// TargetDummy: the range dummy's parts, hit points and stand-up.
#include "game/weapons/TargetDummy.hpp"

#include <algorithm>
#include <cmath>

#include "engine/core/reflect.hpp"
#include "engine/core/world.hpp"

namespace game {

void TargetDummy::reflect(mf::TypeBuilder<TargetDummy>& t) {
    t.field("hitPoints", &TargetDummy::hitPoints)
        .field("initialHitPoints", &TargetDummy::initialHitPoints)
        .field("damageMultiplier", &TargetDummy::damageMultiplier)
        .field("body", &TargetDummy::body)
        .field("resetTime", &TargetDummy::resetTime)
        .field("lastDamage", &TargetDummy::lastDamage)
        .field("hits", &TargetDummy::hits)
        .method("ResetDummy", &TargetDummy::ResetDummy);
}

void TargetDummy::on_first_frame() { hitPoints = initialHitPoints; }

// Setting the time back to -1 marks the dummy as standing, which stops on_frame() from resetting
// it again.
void TargetDummy::ResetDummy() {
    hitPoints = initialHitPoints;
    down_since_ = -1;
}

// Refuses NaN, infinite, zero and negative damage by returning false. The part that was hit
// applies its own multiplier, and the owner takes the result unscaled: 40 at a multiplier of 2
// takes 80, leaving 20 of 100.
bool TargetDummy::ApplyDamage(const ShotHit& hit) {
    if (!std::isfinite(hit.damage) || hit.damage <= 0) return false;
    const float scaled = hit.damage * damageMultiplier;
    if (TargetDummy* owner = body.get(); owner && owner != this) owner->take(scaled);
    else take(scaled);
    return true;
}

void TargetDummy::take(float damage) {
    // Hits on a dummy that is down neither count nor restart its timer, so it gets up resetTime
    // after the knock-down.
    if (hitPoints <= 0) return;
    ++hits;
    lastDamage = damage;
    hitPoints = std::max(0.f, hitPoints - damage);
    if (hitPoints <= 0) down_since_ = static_cast<float>(mf::now());
}

void TargetDummy::on_frame() {
    if (down_since_ >= 0 && static_cast<float>(mf::now()) - down_since_ >= resetTime) ResetDummy();
}

}  // namespace game
