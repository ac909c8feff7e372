#include "game/player/PlayerTypes.hpp"

namespace game {

void register_support_types() {}

}  // namespace game
