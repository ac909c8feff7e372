/*
 * Adds InputControl to the type registry when register_player_types runs.
 */
#include "engine/core/reflect.hpp"
#include "game/player/InputControl.hpp"
#include "game/player/register.hpp"

namespace game {

void register_input_types() { mf::register_type<InputControl>(); }

}  // namespace game
