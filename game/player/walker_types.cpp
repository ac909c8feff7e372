#include "game/player/PlayerTypes.hpp"

namespace game {

void register_walker_types() {}

}  // namespace game
