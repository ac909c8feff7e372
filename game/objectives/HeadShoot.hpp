#pragma once
// HeadShoot: on a runner zombie's head collider. A shot there is a headshot
// for the statistics and goes to the runner's own damage routine, while the
// runner lives.
#include "engine/core/component.hpp"
#include "game/weapons/HitReceiver.hpp"

namespace game {

// What a runner offers its head collider: its own damage entry and whether it
// has been killed (its corpse's head lingers a while).
class HeadShotVictim {
public:
    virtual ~HeadShotVictim() = default;
    virtual bool killed() const = 0;
    virtual void ApplyDemange(float demange) = 0;
};

class HeadShoot : public mf::Component, public HitReceiver {
public:
    static constexpr const char* type_name = "HeadShoot";
    static void reflect(mf::TypeBuilder<HeadShoot>& t);

    void HeadShotf(float demange);
    bool ApplyDamage(const ShotHit& hit) override;

private:
    HeadShotVictim* victim() const;
};

}  // namespace game
