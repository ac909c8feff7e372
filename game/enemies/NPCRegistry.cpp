#include "game/enemies/NPCRegistry.hpp"

#include "engine/core/reflect.hpp"
#include "game/player/FPSRigidBodyWalker.hpp"

namespace game {

void NPCRegistry::reflect(mf::TypeBuilder<NPCRegistry>& t) {
    t.field("Npcs", &NPCRegistry::Npcs)
        .field("playerObj", &NPCRegistry::playerObj)
        .field("FPSWalker", &NPCRegistry::FPSWalker)
        .field("nearestNpcDist", &NPCRegistry::nearestNpcDist)
        .field("NpcDist", &NPCRegistry::NpcDist)
        .field("playerDist", &NPCRegistry::playerDist)
        .field("playerDistMod", &NPCRegistry::playerDistMod);
}

}  // namespace game
