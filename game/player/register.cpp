// The player folder's component types.
#include "game/player/register.hpp"

#include "engine/core/reflect.hpp"
#include "game/player/Footsteps.hpp"
#include "game/player/Pickups.hpp"
#include "game/player/Usables.hpp"
#include "game/player/WeaponSpawn.hpp"
#include "game/player/VisibleBody.hpp"
#include "game/player/WorldRecenter.hpp"

namespace game {

// One call registers every component type of the player; console commands are added separately
// through the functions that take a Console.
void register_player_types() {
    mf::register_type<Footsteps>();
    mf::register_type<VisibleBody>();
    mf::register_type<WorldRecenter>();
    // Each group keeps its own list, so a new component belongs in its group's function; only
    // types without a group are named here.
    register_input_types();
    register_walker_types();
    register_look_types();
    register_vitals_types();
    register_mover_types();
    register_zone_types();
    register_pickup_types();
    mf::register_type<UsableDoor>();
    mf::register_type<UseSwitch>();
    mf::register_type<WeaponSpawn>();
}

}  // namespace game
