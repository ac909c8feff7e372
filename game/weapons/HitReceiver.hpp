#pragma once
// HitReceiver: what a shot, a knife or a blast hands to whatever it strikes.
// A component that can be hurt (an NPC's body part, a breakable prop, a range
// target) also derives from this; the weapon calls every receiver on the
// object it hit, in attach order, without knowing their types, then those
// above it that hear their parts' hits.
#include "engine/core/handle.hpp"
#include "engine/core/object.hpp"
#include "engine/math/math.hpp"

namespace game {

struct ShotHit {
    float damage = 0;
    mf::Vec3 attackDir{0.f, 0.f, 1.f};
    mf::Vec3 attackerPos{0.f};
    mf::Handle<mf::SceneObject> attacker;  // the weapon's object
    bool isPlayer = true;
    bool isExplosion = false;
};

class HitReceiver {
public:
    virtual ~HitReceiver() = default;
    // False while the receiver should ignore hits (its AI is switched off).
    virtual bool accepts_hits() const { return true; }
    // True for a receiver on the top object of a body that takes the hits on
    // every part below it (parts without receivers of their own).
    virtual bool hears_part_hits() const { return false; }
    // True when the hit did damage the player should be told about (the hit marker).
    virtual bool ApplyDamage(const ShotHit& hit) = 0;
};

}  // namespace game
