#include "game/player/PlayerTypes.hpp"

namespace game {

void register_look_types() {}

}  // namespace game
