// Registration of the movers: platforms, elevators and the crush slab.
#include "engine/core/reflect.hpp"
#include "game/player/ElevatorCrushCollider.hpp"
#include "game/player/MovingPlatform.hpp"
#include "game/player/register.hpp"

namespace game {

void register_mover_types() {
    mf::register_type<MovingPlatform>();
    mf::register_type<MovingElevator>();
    mf::register_type<ElevatorCrushCollider>();
}

}  // namespace game
