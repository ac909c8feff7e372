#include "engine/core/reflect.hpp"
#include "game/player/FPSPlayer.hpp"
#include "game/player/HealthText.hpp"
#include "game/player/LeanColliderDamage.hpp"
#include "game/player/LevelLoadFade.hpp"
#include "game/player/register.hpp"

namespace game {

void register_vitals_types() {
    // Read-outs and fades first: the player's fields refer to them.
    mf::register_type<HealthText>();
    mf::register_type<LevelLoadFade>();
    mf::register_type<FPSPlayer>();
    mf::register_type<LeanColliderDamage>();
}

}  // namespace game
