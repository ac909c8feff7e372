#pragma once
// NPCRegistry: the scene's living NPCs, on the scene object "NPC Manager", and
// the target query that picks the nearest enemy of an NPC by faction. The
// list holds weak handles and is pruned before use, so an NPC destroyed
// without dying never leaves a dangling entry.
#include <vector>

#include "engine/core/component.hpp"
#include "engine/core/handle.hpp"
#include "engine/core/object.hpp"
#include "engine/math/math.hpp"

namespace game {

class AI;
class FPSRigidBodyWalker;

class NPCRegistry : public mf::Component {
public:
    static constexpr const char* type_name = "NPCRegistry";
    static void reflect(mf::TypeBuilder<NPCRegistry>& t);

    std::vector<mf::Handle<AI>> Npcs;  // living NPCs
    mf::Handle<mf::SceneObject> playerObj;
    mf::Handle<FPSRigidBodyWalker> FPSWalker;
    float nearestNpcDist = 0;
    float NpcDist = 0;
    float playerDist = 0;
    float playerDistMod = 0;

    void on_first_frame() override;

    void Register(AI& npc);
    void UnregisterNPC(const AI* NpcAI);
    // Writes the nearest enemy of `NpcAIcomponent` within `distance` into it;
    // leaves its target alone when there is none.
    void FindClosestTarget(mf::SceneObject* NPC, AI& NpcAIcomponent, mf::Vec3 myPos, float distance, int myFaction);
    // The player's order to a point: friendly followers (and those on an
    // ordered move) run there; the first with a line answers.
    void MoveFolowingNpcs(mf::Vec3 position);
    // Whether an NPC of `myFaction` fights NPCs of `other`.
    static bool targets_faction(int myFaction, int other);
    // Drops entries whose NPC is gone.
    void prune();

private:
    void find_player();
};

}  // namespace game
