// The movement volumes' component types.
#include "engine/core/reflect.hpp"
#include "game/player/DamageZone.hpp"
#include "game/player/EdgeClimbTrigger.hpp"
#include "game/player/Ladder.hpp"
#include "game/player/WaterZone.hpp"
#include "game/player/register.hpp"

namespace game {

// Lists the same six types, in the same order, that cmd_zone queries; a new kind of volume needs a
// line in both places to be reported there.
void register_zone_types() {
    mf::register_type<Ladder>();
    mf::register_type<EdgeClimbTrigger>();
    mf::register_type<EdgeClimbTriggerActivate>();
    mf::register_type<WaterZone>();
    mf::register_type<DamageZone>();
    mf::register_type<InstantDeathCollider>();
}

}  // namespace game
