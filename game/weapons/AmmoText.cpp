/*
 * Lists the ammunition counts and the magazine flag for the reflection system.
 */
#include "game/weapons/AmmoText.hpp"

#include "engine/core/reflect.hpp"

namespace game {

void AmmoText::reflect(mf::TypeBuilder<AmmoText>& t) {
    t.field("bulletsLeft", &AmmoText::bulletsLeft).field("ammo", &AmmoText::ammo).field("showMags", &AmmoText::showMags);
}

}  // namespace game
