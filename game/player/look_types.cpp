/*
 * Registers the player's view components, from mouse look and camera to bob and pain fade, as one
 * group that register_player_types calls.
 */
#include "engine/core/reflect.hpp"
#include "game/player/CameraControl.hpp"
#include "game/player/HorizontalBob.hpp"
#include "game/player/PainFade.hpp"
#include "game/player/PlayerAngle.hpp"
#include "game/player/register.hpp"
#include "game/player/SmoothMouseLook.hpp"
#include "game/player/VerticalBob.hpp"

namespace game {

void register_look_types() {
    mf::register_type<SmoothMouseLook>();
    mf::register_type<CameraControl>();
    mf::register_type<VerticalBob>();
    mf::register_type<HorizontalBob>();
    mf::register_type<PainFade>();
    mf::register_type<PlayerAngle>();
    // SetFPSAngle has no include under its own name; one of the headers above brings it in.
    mf::register_type<SetFPSAngle>();
}

}  // namespace game
