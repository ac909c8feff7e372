// AI::CanSeeTarget: whether an NPC perceives its target this pass. Hearing the
// player's shots, the lean switch, one sight ray through the level, the blind
// spot behind an unalerted NPC, and hearing a fight behind a wall.
#include <cmath>

#include "engine/core/world.hpp"
#include "engine/physics/collider.hpp"
#include "engine/physics/physics_world.hpp"
#include "game/enemies/AI.hpp"
#include "game/enemies/sight.hpp"
#include "game/player/FPSRigidBodyWalker.hpp"
#include "game/weapons/PlayerWeapons.hpp"
#include "game/weapons/WeaponBehavior.hpp"

namespace game {

namespace {

// Decides whether an NPC perceives its target and leaves the answer in the AI's fields instead of
// returning it. The order matters: a dead target is dropped, then hearing, hunting and leaning may
// change the target, and only then are range, the sight ray and the blind spot judged against it.
// An early return ends the pass as soon as a step settles it. Time stamps are compared with the
// game clock as floats, and one tally shared by the NPCs counts the work.
float now_f() { return static_cast<float>(mf::now()); }

}  // namespace

// The static is built on the first call, and every caller gets the same object by reference.
PerceptionTally& perception_tally() {
    static PerceptionTally tally;
    return tally;
}

void AI::CanSeeTarget() {
    // Its destructor adds the elapsed time, so the early returns below are measured too.
    const PerceptionTimer timed;
    ++perception_tally().passes;
    const float t = now_f();
    // During the first second after spawning the pass changes no perception field.
    if (t < spawnTime + 1) return;

    // A dead or vanished target is dropped.
    mf::SceneObject* tgt = target.get();
    if ((TargetAIComponent && target_npc_gone()) || (tgt && !tgt->active_in_hierarchy())) {
        target = {};
        TargetAIComponent = {};
        targetVisible = heardTarget = false;
        return;
    }

    mf::SceneObject* player = playerObj.get();
    const FPSRigidBodyWalker* walker = FPSWalker.get();
    const mf::CapsuleCollider* cap = walker ? walker->capsule.get() : nullptr;
    mf::SceneObject* lean = lean_object();
    // An NPC of faction 1 considers the player here only once playerAttacked is set.
    if ((factionNum != 1 || playerAttacked) && player && cap) {
        // A quarter of the capsule's height above the player's position: a capsule 2 high gives
        // 0.5.
        const float chest = 0.25f * cap->height;
        const float d =
            mf::distance(eye(), player->transform().position() + upVec * chest);
        if (!heardPlayer && !huntPlayer) {
            if (const PlayerWeapons* pw = PlayerWeaponsComponent.get()) WeaponBehaviorComponent = pw->CurrentWeaponBehaviorComponent;
            const WeaponBehavior* weapon = WeaponBehaviorComponent.get();
            const mf::SceneObject* cur = target.get();
            // A shot is heard if it began less than 2 s ago, was not silenced and lies within
            // listenRange, with dropTime more than 2.5 s past. An NPC engaged with some other
            // target does not react.
            if (walker->dropTime + 2.5f < t && d < listenRange && (!cur || cur == player || cur == lean) && weapon &&
                weapon->shootStartTime + 2 > t && !weapon->silentShots) {
                if (cur && cur == lean) {
                    targetEyeHeight = 0;
                    pursueTarget = true;
                } else {
                    targetEyeHeight = chest;
                    target = playerObj;
                }
                timeout = t + 6;
                heardPlayer = true;
                // Hearing ends the pass without a ray, so targetVisible keeps its earlier value
                // until a later pass.
                return;
            }
        }
        if (huntPlayer) {
            targetEyeHeight = chest;
            target = playerObj;
        }
        if (d < attackRangeAmt) {
            // Beyond 2 units a lean above 0.1 moves the aim to the lean object, if the NPC was
            // recently attacked or heard the player. Coming closer or straightening up moves it
            // back: at distance 5, lean 0.3 switches over and lean 0.05 returns to the player.
            if (d > 2 && std::fabs(walker->leanAmt) > 0.1f && target.get() == player && lean &&
                (attackedTime + 6 > t || heardPlayer)) {
                targetEyeHeight = 0;
                target = lean;
            }
            if ((d < 2 || std::fabs(walker->leanAmt) < 0.1f) && lean && target.get() == lean) {
                targetEyeHeight = chest;
                target = playerObj;
            }
        }
    }

    // Read again because the block above may have changed the target.
    tgt = target.get();
    const bool at_player = tgt && (tgt == player || tgt == lean);
    if (!tgt || !(at_player || (TargetAIComponent && TargetAIComponent->enabled() && !target_npc_gone()))) {
        targetVisible = false;
        return;
    }

    const mf::Vec3 from = eye();
    targetPos = tgt->transform().position() + tgt->transform().up() * targetEyeHeight;
    targetDistance = mf::distance(targetPos, from);
    targetDirection = mf::normalized(targetPos - from);
    // Out of range counts as blocked and saves the cost of the ray.
    if (targetDistance > attackRangeAmt) {
        sightBlocked = true;
        targetVisible = false;
        return;
    }
    ++perception_tally().rays;
    const std::vector<mf::RaycastHit> hits = sight_hits(from, targetDirection, targetDistance, searchMask);
    sightBlocked = false;

    const bool sprinting = walker && walker->sprintActive;
    if (!huntPlayer && timeout < t && attackedTime + 6 <= t && tgt == player && !heardPlayer && !sprinting) {
        const mf::Vec3 dir = mf::normalized(tgt->transform().position() - object().transform().position());
        // -0.45 is the cosine of about 117 degrees, so a player further than that from straight
        // ahead goes unnoticed by an NPC that nothing has alerted.
        if (mf::dot(dir, object().transform().forward()) < -0.45f) {
            sightBlocked = true;
            playerIsBehind = true;
            targetVisible = false;
            return;
        }
    }
    playerIsBehind = false;
    // Hits come nearest first. Reaching the target's body ends the walk with a clear view, the
    // NPC's own parts are passed over, and anything else hides the target. No hits at all also
    // counts as a clear view.
    for (const mf::RaycastHit& h : hits) {
        const mf::SceneObject* o = h.object.get();
        if (in_hierarchy(o, tgt)) {
            attackHit = h;
            break;
        }
        if (in_hierarchy(o, &object())) continue;
        sightBlocked = true;
        break;
    }
    if (!sightBlocked) {
        targetVisible = true;
        pursueTarget = lean && tgt == lean;
        return;
    }
    // With the view blocked, a target NPC whose attackTime is still ahead and that stands within
    // listenRange is heard. That sets heardTarget and a 6 s timeout, but the target stays not
    // visible.
    if (const AI* other = TargetAIComponent.get(); other && !huntPlayer && other->attackTime > t &&
                                                   mf::distance(object().transform().position(),
                                                                other->object().transform().position()) < listenRange) {
        timeout = t + 6;
        heardTarget = true;
    }
    targetVisible = false;
}

}  // namespace game
