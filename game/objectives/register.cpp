// The objectives folder's component types.
#include "game/objectives/register.hpp"

#include "engine/core/reflect.hpp"
#include "game/objectives/ComputerDestroy.hpp"
#include "game/objectives/HeadShoot.hpp"
#include "game/objectives/MineLight.hpp"
#include "game/objectives/MonsterTrigger.hpp"
#include "game/objectives/Target.hpp"
#include "game/objectives/TimeBomb.hpp"

namespace game {

// Registers one component type per call. MonsterTrigger.hpp holds two components and so takes two
// calls, while GP_TargetArea in Target.hpp is a plain record, not a component, and has none here.
void register_objectives_types() {
    mf::register_type<Target>();
    mf::register_type<TimeBomb>();
    mf::register_type<ComputerDestroy>();
    mf::register_type<HeadShoot>();
    mf::register_type<MonsterTrigger>();
    mf::register_type<MonsterItemTrap>();
    mf::register_type<MineLight>();
}

}  // namespace game
