#include "engine/console/console.hpp"
#include "game/player/PlayerTypes.hpp"

namespace game {

void register_player_commands(mf::Console& /*console*/) {}

}  // namespace game
