#include "game/player/PlayerTypes.hpp"

namespace game {

void register_player_types() {
    // Pieces the player components refer to come first.
    register_support_types();
    register_input_types();
    register_walker_types();
    register_look_types();
    register_vitals_types();
}

}  // namespace game
