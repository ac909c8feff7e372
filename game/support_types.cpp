/*
 * Registers the weapon components, several player components and the main menu in one call, then
 * hands over to register_enemies_types() for the enemies. Each type is named explicitly, so a new
 * component of these groups needs its own line here.
 */
#include "engine/core/reflect.hpp"
#include "game/enemies/register.hpp"
#include "game/menu/MainMenu.hpp"
#include "game/player/Footsteps.hpp"
#include "game/player/PlayerTypes.hpp"
#include "game/player/VisibleBody.hpp"
#include "game/player/WorldRecenter.hpp"
#include "game/weapons/AmmoText.hpp"
#include "game/weapons/GunSway.hpp"
#include "game/weapons/Ironsights.hpp"
#include "game/weapons/PlayerWeapons.hpp"
#include "game/weapons/WeaponBehavior.hpp"
#include "game/weapons/WeaponEffects.hpp"
#include "game/weapons/WeaponPivot.hpp"

namespace game {

void register_support_types() {
    mf::register_type<WeaponBehavior>();
    mf::register_type<PlayerWeapons>();
    mf::register_type<Ironsights>();
    mf::register_type<WeaponPivot>();
    mf::register_type<GunSway>();
    mf::register_type<WeaponEffects>();
    mf::register_type<AmmoText>();
    mf::register_type<Footsteps>();
    mf::register_type<VisibleBody>();
    mf::register_type<WorldRecenter>();
    mf::register_type<MainMenu>();
    // Enemy types come from their own function, which keeps this list free of enemy headers other
    // than its declaration.
    register_enemies_types();
}

}  // namespace game
