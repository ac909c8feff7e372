// The enemies folder's component types.
#include "game/enemies/register.hpp"

#include "engine/core/reflect.hpp"
#include "game/enemies/AI.hpp"
#include "game/enemies/AI_For_Zombie.hpp"
#include "game/enemies/CharacterDamage.hpp"
#include "game/enemies/EnemyDeath.hpp"
#include "game/enemies/FacingtoCanera.hpp"
#include "game/enemies/Hostage.hpp"
#include "game/enemies/LocationDamage.hpp"
#include "game/enemies/MoveTrigger.hpp"
#include "game/enemies/NPCAttack.hpp"
#include "game/enemies/NPCRegistry.hpp"
#include "game/enemies/NPCSpawner.hpp"
#include "game/enemies/RemoveBody.hpp"
#include "game/enemies/WaveManager.hpp"
#include "game/enemies/Sample.hpp"
#include "game/enemies/SetPieces.hpp"
#include "game/enemies/Sled.hpp"
#include "game/enemies/Suicide.hpp"
#include "game/enemies/WaypointGroup.hpp"
#include "game/enemies/ZombieInstantiate.hpp"
#include "game/enemies/snowman.hpp"

namespace game {

// Hands the enemy component classes to the engine's type registry, one unconditional call per
// class. A class supplies its own type_name and reflect function, so this list holds no details of
// them. A new component needs its include above and a line here.
void register_enemies_types() {
    mf::register_type<NPCRegistry>();
    mf::register_type<NPCSpawner>();
    mf::register_type<WaypointGroup>();
    mf::register_type<AI>();
    mf::register_type<CharacterDamage>();
    mf::register_type<LocationDamage>();
    mf::register_type<RemoveBody>();
    mf::register_type<NPCAttack>();
    mf::register_type<FacingtoCanera>();
    mf::register_type<EnemyDeath>();
    mf::register_type<MoveTrigger>();
    mf::register_type<Hostage>();
    mf::register_type<WaveManager>();
    // The special enemies.
    mf::register_type<AI_For_Zombie>();
    // Sample, ZombieInstantiate and Sled are grouped with the special enemies here, but the
    // `specials` command does not list them.
    mf::register_type<Sample>();
    mf::register_type<ZombieInstantiate>();
    mf::register_type<Suicide>();
    mf::register_type<snowman>();
    // This class and the five after it have no header of their own in the includes; they come from
    // SetPieces.hpp. The `specials` command lists these six in the same order.
    mf::register_type<AttackonCamera>();
    mf::register_type<CarMovement>();
    mf::register_type<EvilLaughing3level>();
    mf::register_type<DogEating>();
    mf::register_type<Helpme>();
    mf::register_type<ZombieController>();
    mf::register_type<Sled>();
}

}  // namespace game
