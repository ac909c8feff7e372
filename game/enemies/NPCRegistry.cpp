// NPCRegistry: the living NPCs and the nearest-enemy query.
#include "game/enemies/NPCRegistry.hpp"

#include <algorithm>

#include "engine/core/reflect.hpp"
#include "engine/core/world.hpp"
#include "engine/physics/collider.hpp"
#include "engine/render/camera.hpp"
#include "game/enemies/AI.hpp"
#include "game/enemies/sight.hpp"
#include "game/player/CameraControl.hpp"
#include "game/player/FPSRigidBodyWalker.hpp"

namespace game {

// Holds one list of weak NPC handles and runs two passes over it: the nearest-enemy query and the
// player's move order. Registration and both passes drop dead handles first. FindClosestTarget
// writes its answer straight into the asking AI, while the distances it works with stay in the
// registry's fields, so those fields describe only the latest query. The player is looked up at
// the first frame and again by a query whenever the handle is empty.
void NPCRegistry::reflect(mf::TypeBuilder<NPCRegistry>& t) {
    t.field("Npcs", &NPCRegistry::Npcs)
        .field("playerObj", &NPCRegistry::playerObj)
        .field("FPSWalker", &NPCRegistry::FPSWalker)
        .field("nearestNpcDist", &NPCRegistry::nearestNpcDist)
        .field("NpcDist", &NPCRegistry::NpcDist)
        .field("playerDist", &NPCRegistry::playerDist)
        .field("playerDistMod", &NPCRegistry::playerDistMod);
    t.method("MoveFolowingNpcs", &NPCRegistry::MoveFolowingNpcs, mf::expose_message);
}

// The player is the one the main camera follows.
void NPCRegistry::on_first_frame() { find_player(); }

void NPCRegistry::find_player() {
    if (!playerObj) {
        const mf::Camera* cam = mf::main_camera(mf::world());
        const CameraControl* control = cam ? cam->object().get<CameraControl>() : nullptr;
        if (control) playerObj = control->playerObj;
    }
    if (!FPSWalker) {
        if (mf::SceneObject* player = playerObj.get()) FPSWalker = player->get<FPSRigidBodyWalker>();
    }
}

void NPCRegistry::Register(AI& npc) {
    prune();
    // Registering the same NPC twice leaves a single entry, so no order or query handles it twice.
    if (std::none_of(Npcs.begin(), Npcs.end(), [&](const mf::Handle<AI>& h) { return h.get() == &npc; }))
        Npcs.emplace_back(&npc);
}

void NPCRegistry::UnregisterNPC(const AI* NpcAI) {
    std::erase_if(Npcs, [&](const mf::Handle<AI>& h) { return !h || h.get() == NpcAI; });
}

void NPCRegistry::prune() {
    std::erase_if(Npcs, [](const mf::Handle<AI>& h) { return !h; });
}

void NPCRegistry::MoveFolowingNpcs(mf::Vec3 position) {
    prune();
    bool answered = false;
    for (const mf::Handle<AI>& h : Npcs) {
        AI* npc = h.get();
        // Only faction 1 takes orders, and an NPC that leads the player is left out even if it
        // also follows.
        if (!npc || npc->leadPlayer || npc->factionNum != 1 || !(npc->followPlayer || npc->orderedMove)) continue;
        npc->GoToPosition(position, true);
        // Ends the following, so a later order reaches this NPC only if orderedMove is set.
        npc->followPlayer = false;
        // Asked of one NPC after another until a call returns true, so the order gets at most one
        // successful answer.
        if (!answered) answered = npc->voice_line(npc->moveToFx1, npc->moveToFx2, 0);
    }
}

// The relation is not symmetric for other numbers: faction 3 fights a faction 4, but faction 4
// falls to the default and fights nobody.
bool NPCRegistry::targets_faction(int myFaction, int other) {
    switch (myFaction) {
        case 1: return other == 2 || other == 3;
        case 2: return other == 1 || other == 3;
        case 3: return other != 3;
        default: return false;
    }
}

void NPCRegistry::FindClosestTarget(mf::SceneObject* /*NPC*/, AI& NpcAIcomponent, mf::Vec3 myPos, float distance,
                                    int myFaction) {
    const PerceptionTimer timed;
    ++perception_tally().target_queries;
    find_player();
    prune();
    const mf::SceneObject* player = playerObj.get();
    const FPSRigidBodyWalker* walker = FPSWalker.get();
    nearestNpcDist = distance;
    playerDist = player ? mf::distance(myPos, player->transform().position()) : distance + 1;
    // Stance shrinks the range at which the player is noticed, unless it was heard. With distance
    // 40 and sneakRangeMod 0.5, a crouched player counts within 20 and a prone one within 15.
    if (NpcAIcomponent.heardPlayer || !walker) playerDistMod = distance;
    else if (walker->prone) playerDistMod = NpcAIcomponent.sneakRangeMod * 0.75f * distance;
    else if (walker->crouched) playerDistMod = NpcAIcomponent.sneakRangeMod * distance;
    else playerDistMod = distance;

    AI* best = nullptr;
    for (const mf::Handle<AI>& h : Npcs) {
        AI* other = h.get();
        // A dying NPC may still be listed for the rest of its frame.
        if (!other || other == &NpcAIcomponent || !other->alive()) continue;
        NpcDist = mf::distance(myPos, other->object().transform().position());
        // The comparison is strict, so of two enemies at equal distance the one listed first is
        // kept.
        if (NpcDist < distance && NpcDist < nearestNpcDist && targets_faction(myFaction, other->factionNum)) {
            best = other;
            nearestNpcDist = NpcDist;
        }
    }
    // The player wins only when nearer than the best NPC, and never by distance for faction 1.
    // huntPlayer overrides the faction and both distance tests.
    if (player && ((myFaction != 1 && playerDist < playerDistMod && playerDist < nearestNpcDist) ||
                   NpcAIcomponent.huntPlayer)) {
        NpcAIcomponent.target = playerObj;
        NpcAIcomponent.TargetAIComponent = {};
        NpcAIcomponent.targetEyeHeight = NpcAIcomponent.player_eye_height();
        return;
    }
    if (best) {
        mf::Transform& tr = best->object().transform();
        NpcAIcomponent.TargetAIComponent = best;
        NpcAIcomponent.targetEyeHeight = best->eyeHeight;
        NpcAIcomponent.target = best->object().handle();
        // Stored at eye level along the target's own up axis, which is why NPCAttack::FireOneShot
        // adds no height for NPC targets.
        NpcAIcomponent.lastVisibleTargetPosition = tr.position() + tr.up() * best->eyeHeight;
    }
}

}  // namespace game
