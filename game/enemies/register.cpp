// The enemies folder's component types.
#include "game/enemies/register.hpp"

#include "engine/core/reflect.hpp"
#include "game/enemies/AI.hpp"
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
#include "game/enemies/WaypointGroup.hpp"

namespace game {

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
}

}  // namespace game
