// The mission folder's component types.
#include "game/mission/register.hpp"

#include "engine/core/reflect.hpp"
#include "game/mission/AllMissionInfo.hpp"
#include "game/mission/ExtraItemADs.hpp"
#include "game/mission/GP_manager.hpp"
#include "game/mission/LevelZombieInfo.hpp"

namespace game {

void register_mission_types() {
    mf::register_type<GP_manager>();
    mf::register_type<AllMissionInfo>();
    mf::register_type<LevelZombieInfo>();
    mf::register_type<ExtraItemADs>();
}

}  // namespace game
