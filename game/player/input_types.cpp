/*
 * Registers InputControl, the single type in the input group.
 */
#include "engine/core/reflect.hpp"
#include "game/player/InputControl.hpp"
#include "game/player/PlayerTypes.hpp"

namespace game {

void register_input_types() { mf::register_type<InputControl>(); }

}  // namespace game
