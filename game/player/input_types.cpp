#include "game/player/PlayerTypes.hpp"

namespace game {

void register_input_types() {}

}  // namespace game
