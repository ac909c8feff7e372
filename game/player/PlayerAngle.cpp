/*
 * Lists the spawn marker's look limits and start rotation for reflection by name; SetFPSAngle has
 * no fields to list.
 */
#include "game/player/PlayerAngle.hpp"

namespace game {

void PlayerAngle::reflect(mf::TypeBuilder<PlayerAngle>& t) {
    t.field("minimumX", &PlayerAngle::minimumX)
        .field("maximumX", &PlayerAngle::maximumX)
        .field("PlayerLookRation", &PlayerAngle::PlayerLookRation);
}

void SetFPSAngle::reflect(mf::TypeBuilder<SetFPSAngle>& /*t*/) {}

}  // namespace game
