// The mission folder's component types, and the objectives placed in levels.
#include "game/mission/register.hpp"

#include "engine/core/reflect.hpp"
#include "game/mission/AllMissionInfo.hpp"
#include "game/mission/EnvironmentLook.hpp"
#include "game/mission/ExtraItemADs.hpp"
#include "game/mission/FlythroughCameraController.hpp"
#include "game/mission/GP_animation.hpp"
#include "game/mission/GP_manager.hpp"
#include "game/mission/LevelZombieInfo.hpp"
#include "game/mission/LowHealthPulse.hpp"
#include "game/mission/Skip.hpp"
#include "game/mission/StartLevel_info.hpp"
#include "game/mission/leveleditor.hpp"
#include "game/objectives/register.hpp"

namespace game {

// Runs as one entry of the module's register_types list, through register_all_types. Each class
// brings its own type_name and reflect, so a new component in this folder needs just its own line
// here.
void register_mission_types() {
    mf::register_type<GP_manager>();
    mf::register_type<AllMissionInfo>();
    mf::register_type<LevelZombieInfo>();
    mf::register_type<leveleditor>();
    mf::register_type<ExtraItemADs>();
    mf::register_type<GP_animation>();
    mf::register_type<StartLevel_info>();
    // Declared in StartLevel_info.hpp beside the other starter, so it has no include of its own.
    mf::register_type<Typewriter>();
    mf::register_type<FlythroughCameraController>();
    mf::register_type<Skip>();
    mf::register_type<EnvironmentLook>();
    mf::register_type<LowHealthPulse>();
    // The module's list has no separate entry for the objectives; they are registered through this
    // call.
    register_objectives_types();
}

}  // namespace game
