// The weapons folder's component types.
#include "game/weapons/register.hpp"

#include "engine/core/reflect.hpp"
#include "game/weapons/WeaponBehavior.hpp"
#include "game/weapons/PlayerWeapons.hpp"
#include "game/weapons/Ironsights.hpp"
#include "game/weapons/WeaponPivot.hpp"
#include "game/weapons/GunSway.hpp"
#include "game/weapons/WeaponEffects.hpp"
#include "game/weapons/AmmoText.hpp"
#include "game/weapons/FadeOutDecals.hpp"
#include "game/weapons/GrenadeObject.hpp"
#include "game/weapons/ImpactPool.hpp"
#include "game/weapons/ShellEjection.hpp"
#include "game/weapons/TargetDummy.hpp"
#include "game/weapons/AppleFall.hpp"
#include "game/weapons/ArrowObject.hpp"
#include "game/weapons/BreakableObject.hpp"
#include "game/weapons/ExplosiveObject.hpp"
#include "game/weapons/MineExplosion.hpp"

namespace game {

// Makes the weapons folder's component types known to the engine, with one register_type call for
// each. A component added to the folder needs both its header among the includes and its own call
// here. The calls hand nothing to one another.
void register_weapons_types() {
    mf::register_type<WeaponBehavior>();
    mf::register_type<PlayerWeapons>();
    mf::register_type<Ironsights>();
    mf::register_type<WeaponPivot>();
    mf::register_type<GunSway>();
    mf::register_type<WeaponEffects>();
    mf::register_type<AmmoText>();
    mf::register_type<ImpactPool>();
    // PooledObject and TempAudioTimer have no header of their own in the include list; they come
    // in through the other headers, so an include that looks unneeded may be what declares them.
    mf::register_type<PooledObject>();
    mf::register_type<TempAudioTimer>();
    mf::register_type<FadeOutDecals>();
    mf::register_type<ShellEjection>();
    mf::register_type<GrenadeObject>();
    mf::register_type<TargetDummy>();
    mf::register_type<ExplosiveObject>();
    mf::register_type<MineExplosion>();
    mf::register_type<BreakableObject>();
    mf::register_type<AppleFall>();
    mf::register_type<ArrowObject>();
}

}  // namespace game
