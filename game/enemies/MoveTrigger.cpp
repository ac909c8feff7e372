// MoveTrigger: one step of an escort chain.
#include "game/enemies/MoveTrigger.hpp"

#include "engine/audio/audio_source.hpp"
#include "engine/core/reflect.hpp"
#include "engine/core/world.hpp"
#include "engine/math/rng.hpp"
#include "engine/physics/collider.hpp"
#include "game/enemies/AI.hpp"

namespace game {

// Sends an NPC to a goal while the player stands in the trigger, then waits for it to get there,
// turns it to the player and switches itself off. moved marks the order as given and rotated the
// arrival as handled. The NPC's followed flag is shared by the steps of the chain and lets only
// one walk be under way at a time.
void MoveTrigger::reflect(mf::TypeBuilder<MoveTrigger>& t) {
    t.field("npcToMove", &MoveTrigger::npcToMove)
        .field("movePosition", &MoveTrigger::movePosition)
        .field("runToGoal", &MoveTrigger::runToGoal)
        .field("nextMoveTrigger", &MoveTrigger::nextMoveTrigger)
        .field("isStartingTrigger", &MoveTrigger::isStartingTrigger)
        .field("followSnds", &MoveTrigger::followSnds)
        .field("followVol", &MoveTrigger::followVol)
        .field("moved", &MoveTrigger::moved)
        .field("rotated", &MoveTrigger::rotated);
}

void MoveTrigger::on_first_frame() {
    if (AI* npc = npcToMove.get()) {
        npc->leadPlayer = true;
        npc->followOnUse = false;
    }
    // Later steps wait for the one before them.
    if (!isStartingTrigger) object().set_active(false);
}

void MoveTrigger::on_trigger_stay(mf::Collider& other) {
    if (other.object().tag() != "Player" || moved) return;
    AI* npc = npcToMove.get();
    const mf::SceneObject* goal = movePosition.get();
    // This is tested for as long as the player stays inside, so a step refused while the NPC is
    // still walking starts once followed is cleared, without the player having to leave and enter
    // again.
    if (!npc || !npc->enabled() || npc->followed || !goal) return;
    npc->GoToPosition(goal->transform().position(), runToGoal);
    // Escort lines play whatever the sound setting: the chain speaks for the story.
    if (mf::AudioSource* v = npc->vocalFx.get(); v && !followSnds.empty()) {
        mf::Rng& rng = mf::game_rng();
        v->volume = followVol;
        v->pitch = rng.range(0.94f, 1.f);
        v->spatial_blend = 1;
        v->play_one_shot(followSnds[rng.range(0, static_cast<int>(followSnds.size()))]);
    }
    if (MoveTrigger* next = nextMoveTrigger.get()) {
        // The next step is switched on at departure, not arrival, but followed holds it back until
        // this walk ends. Clearing its two flags lets a step that has already run be used again.
        next->object().set_active(true);
        next->moved = false;
        next->rotated = false;
    }
    npc->followed = true;
    moved = true;
}

void MoveTrigger::on_frame() {
    if (!moved || rotated) return;
    AI* npc = npcToMove.get();
    const mf::SceneObject* goal = movePosition.get();
    if (!npc || !goal) return;
    // This object has to stay active until the NPC is closer than pickNextDestDist, because the
    // arrival is watched from here.
    if (mf::distance(npc->object().transform().position(), goal->transform().position()) >= npc->pickNextDestDist)
        return;
    npc->cancelRotate = false;
    if (const mf::SceneObject* p = npc->playerObj.get()) npc->start_rotate(p->transform().position(), 10, 2, false);
    // Frees the NPC for the next step; without it every later trigger for this NPC would return
    // early.
    npc->followed = false;
    rotated = true;
    object().set_active(false);
}

}  // namespace game
