/*
 * Exposes the weapon sway fields by name through the type builder; no motion is computed here.
 */
#include "game/weapons/GunSway.hpp"

#include "engine/core/reflect.hpp"

namespace game {

void GunSway::reflect(mf::TypeBuilder<GunSway>& t) {
    // The calls are chained on one builder, so a new member goes in before the closing semicolon,
    // under the name it is declared with.
    t.field("cameraObj", &GunSway::cameraObj)
        .field("playerObj", &GunSway::playerObj)
        .field("dampSpeed", &GunSway::dampSpeed)
        .field("swingAmt", &GunSway::swingAmt)
        .field("swingSpeed", &GunSway::swingSpeed)
        .field("gunBobRoll", &GunSway::gunBobRoll)
        .field("gunBobYaw", &GunSway::gunBobYaw)
        .field("swayAmount", &GunSway::swayAmount)
        .field("swayVal", &GunSway::swayVal)
        .field("rollSwayAmount", &GunSway::rollSwayAmount)
        .field("dzAiming", &GunSway::dzAiming)
        .field("localSide", &GunSway::localSide)
        .field("localRaise", &GunSway::localRaise);
}

}  // namespace game
