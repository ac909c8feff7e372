#include "engine/core/reflect.hpp"
#include "game/player/FPSPlayer.hpp"
#include "game/player/PlayerTypes.hpp"

namespace game {

void register_vitals_types() { mf::register_type<FPSPlayer>(); }

}  // namespace game
