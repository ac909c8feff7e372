/*
 * Registers the FPSRigidBodyWalker component type with the engine's reflection system.
 */
#include "engine/core/reflect.hpp"
#include "game/player/FPSRigidBodyWalker.hpp"
#include "game/player/register.hpp"

namespace game {

void register_walker_types() { mf::register_type<FPSRigidBodyWalker>(); }

}  // namespace game
