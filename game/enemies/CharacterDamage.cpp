// CharacterDamage: hit points, retaliation, backstabs, death styles and the
// kill count; RemoveBody takes the body away later.
#include "game/enemies/CharacterDamage.hpp"

#include <algorithm>
#include <cmath>

#include "engine/animation/animator.hpp"
#include "engine/audio/audio_source.hpp"
#include "engine/base/log.hpp"
#include "engine/core/reflect.hpp"
#include "engine/core/world.hpp"
#include "engine/math/rng.hpp"
#include "engine/navigation/nav_mesh_agent.hpp"
#include "engine/physics/collider.hpp"
#include "engine/physics/physics_world.hpp"
#include "engine/physics/rigidbody.hpp"
#include "engine/physics/shapes.hpp"
#include "engine/ui/minimap.hpp"
#include "game/enemies/AI.hpp"
#include "game/enemies/FacingtoCanera.hpp"
#include "game/enemies/NPCAttack.hpp"
#include "game/enemies/NPCRegistry.hpp"
#include "game/enemies/NPCSpawner.hpp"
#include "game/enemies/RemoveBody.hpp"
#include "game/mission/GP_manager.hpp"
#include "game/player/FPSPlayer.hpp"
#include "game/player/FPSRigidBodyWalker.hpp"
#include "game/player/Pickups.hpp"
#include "game/profile/PlayerPref.hpp"
#include "game/weapons/WeaponBehavior.hpp"

namespace game {

namespace {

// Takes damage for an NPC, decides whether it fights back, and carries it through one of three
// deaths: a plain Die, Die with a death clip, or a ragdoll. ApplyDamage is the centre: it stores
// the direction and origin of the hit, lowers hitPoints and, at zero, picks the death by the
// number of rigid bodies and DoNotUsetRegdoll. Both Die and RagDollDie go through end_fighting,
// which must run while the AI's handles can still be used. The ragdoll is only requested there;
// on_frame loosens the parts and drops the gun, and ApplyForce pushes them shortly afterwards.
float now_f() { return static_cast<float>(mf::now()); }

// Gives null when is_apply_chang is off or the scene has no "GP_Manager"; kills then go only into
// PlayerPref::KillEnemy.
GP_manager* find_mission_manager() {
    if (!PlayerPref::is_apply_chang) return nullptr;
    mf::SceneObject* o = mf::find("GP_Manager");
    return o ? o->get<GP_manager>() : nullptr;
}

}  // namespace

void CharacterDamage::reflect(mf::TypeBuilder<CharacterDamage>& t) {
    t.field("hitPoints", &CharacterDamage::hitPoints)
        .field("initialHitPoints", &CharacterDamage::initialHitPoints)
        .field("attackForce", &CharacterDamage::attackForce)
        .field("onDie", &CharacterDamage::onDie)
        .field("AIComponent", &CharacterDamage::AIComponent)
        .field("gunItem", &CharacterDamage::gunItem)
        .field("gunObj", &CharacterDamage::gunObj)
        .field("gunInst", &CharacterDamage::gunInst)
        .field("deadReplacement", &CharacterDamage::deadReplacement)
        .field("dead", &CharacterDamage::dead)
        .field("gunStayTime", &CharacterDamage::gunStayTime)
        .field("Hostage", &CharacterDamage::Hostage)
        .field("MMIcon", &CharacterDamage::MMIcon)
        .field("dieSound", &CharacterDamage::dieSound)
        .field("notParent", &CharacterDamage::notParent)
        .field("removeBody", &CharacterDamage::removeBody)
        .field("bodyStayTime", &CharacterDamage::bodyStayTime)
        .field("sloMoDeathChance", &CharacterDamage::sloMoDeathChance)
        .field("sloMoBackstab", &CharacterDamage::sloMoBackstab)
        .field("sloMoDeathTime", &CharacterDamage::sloMoDeathTime)
        .field("sloMoBackstabTime", &CharacterDamage::sloMoBackstabTime)
        .field("ragdollActive", &CharacterDamage::ragdollActive)
        .field("raymask", &CharacterDamage::raymask)
        .field("DoNotUsetRegdoll", &CharacterDamage::DoNotUsetRegdoll)
        .field("IsUseRandomAnimation", &CharacterDamage::IsUseRandomAnimation);
    // These can be sent by name, so the strings must stay in step with whatever sends them.
    t.method("SetRagdollAnimation", &CharacterDamage::SetRagdollAnimation, mf::expose_message)
        .method("setpowerbar", &CharacterDamage::setpowerbar, mf::expose_message)
        .method("Die", &CharacterDamage::Die, mf::expose_message);
}

void CharacterDamage::on_enable() {
    // A remainder of 1 picks the animated death, about one draw in four: 5 gives true, 6 gives
    // false. The draw replaces whatever the template set.
    if (IsUseRandomAnimation) DoNotUsetRegdoll = mf::game_rng().range(0, 100) % 4 == 1;
    mf::log(std::string("do not use rage dol   = ") + (DoNotUsetRegdoll ? "True" : "False"));
    Ob_GPmanaer = find_mission_manager();
    RemoveBodyComponent = object().get<RemoveBody>();
    // The body's clock starts at death, when it is enabled again.
    if (removeBody && RemoveBodyComponent) RemoveBodyComponent->set_enabled(false);
    if (!AIComponent) AIComponent = object().get<AI>();
    // The starting value is taken from hitPoints, overwriting any initialHitPoints from the
    // template. The retaliation threshold in ApplyDamage is measured against it.
    initialHitPoints = hitPoints;
    // Emptied first because enabling the component again would otherwise list each body twice, and
    // the size of this list decides which death is used.
    bodies.clear();
    for (mf::Rigidbody* b : object().all_in_children<mf::Rigidbody>(true)) bodies.emplace_back(b);
    healthBar = {};
    if (const mf::SceneObject* bar = object().find_path("powerbar/redbar")) healthBar = bar->get<FacingtoCanera>();
    if (FacingtoCanera* bar = healthBar.get()) {
        bar->TotalPoint = hitPoints;
        bar->powerbarset(hitPoints);
    }
}

void CharacterDamage::setpowerbar() {
    if (FacingtoCanera* bar = healthBar.get()) bar->powerbarset(hitPoints);
}

// ragdollActive is the wanted state and ragdollState remembers what was last applied: true means
// the parts are held by the animation. Each change is therefore carried out once, not every frame.
// With fewer than two bodies there is nothing to come apart, and the gun is left alone too.
void CharacterDamage::on_frame() {
    if (bodies.size() < 2) return;
    if (!ragdollActive && !ragdollState) {
        for (const auto& b : bodies)
            if (mf::Rigidbody* rb = b.get()) rb->is_kinematic = true;
        if (mf::SceneObject* gun = gunObj.get()) gun->set_active(true);
        // Standing up again takes back the pickup that drop_gun left, so the gun does not exist
        // twice.
        if (mf::SceneObject* old = gunInst.get()) mf::destroy(old);
        ragdollState = true;
    } else if (ragdollActive && ragdollState) {
        // Collisions between the parts are switched off before the bodies are freed; overlapping
        // parts would otherwise shove each other apart.
        loosen_colliders(object().all_in_children<mf::Collider>(true));
        for (const auto& b : bodies)
            if (mf::Rigidbody* rb = b.get()) rb->is_kinematic = false;
        drop_gun();
        ragdollState = false;
    }
}

// RagDollDie disables the AI, so a ragdoll turns hits down from then on. ApplyDamage does not ask
// this itself; that is left to the caller.
bool CharacterDamage::accepts_hits() const {
    const AI* ai = AIComponent.get();
    return ai && ai->enabled();
}

// Reports the hit as taken even when the NPC is already dead and the call below changes nothing.
// The struck body and its force stay at their defaults.
bool CharacterDamage::ApplyDamage(const ShotHit& hit) {
    ApplyDamage(hit.damage, hit.attackDir, hit.attackerPos, hit.attacker, hit.isPlayer, hit.isExplosion);
    return true;
}

void CharacterDamage::ApplyDamage(float damage, mf::Vec3 attackDir, mf::Vec3 attackerPos,
                                  mf::Handle<mf::SceneObject> attacker, bool isPlayer, bool isExplosion,
                                  mf::Handle<mf::Rigidbody> hitBody, float bodyForce) {
    // Death runs only once: later hits on a body at zero stop here, before the sounds, onDie and
    // the kill count.
    if (hitPoints <= 0) return;
    // A NaN would fail the left <= 0 test and be stored as the hit points.
    if (!std::isfinite(damage)) {
        mf::log_game_once("CharacterDamage.damage", "CharacterDamage: a non-finite damage was ignored");
        return;
    }
    // May be null; damage and death still work without an AI, but retaliation, backstabs, sounds
    // and slow motion drop out.
    AI* ai = AIComponent.get();

    // Retaliation: a wounded NPC turns on whoever hurt it.
    if (ai && !ai->damaged && !ai->huntPlayer && hitPoints < 0.65f * initialHitPoints && attacker && !isExplosion) {
        if (isPlayer) {
            if (!ai->ignoreFriendlyFire) {
                ai->target = ai->playerObj;
                ai->targetEyeHeight = ai->player_eye_height();
                ai->playerAttacked = true;
                // The player has no AI, so the handle to a former NPC target must be cleared along
                // with the change of target.
                ai->TargetAIComponent = {};
                ai->damaged = true;
            }
        } else if (AI* other = attacker->get<AI>(); other && other->factionNum != ai->factionNum) {
            ai->target = attacker;
            ai->TargetAIComponent = other;
            ai->targetEyeHeight = other->eyeHeight;
            ai->damaged = true;
        }
    }

    const float left = hitPoints - damage;
    // A blow that kills at its plain strength ends here, so it never counts as a backstab or
    // starts the backstab slow motion.
    if (left <= 0) {
        hitPoints = 0;
    } else {
        // A backstab needs the player's own melee swing: a shot by another NPC,
        // a damage volume or a blast while the player swings behind is no backstab.
        const WeaponBehavior* weapon = ai ? ai->WeaponBehaviorComponent.get() : nullptr;
        const bool swinging = weapon && (weapon->meleeSwingDelay > 0 || weapon->meleeActive);
        if (ai && ai->playerIsBehind && swinging && isPlayer && !isExplosion) {
            // A backstab does 32 times the damage, floored at zero: from 100 hit points, damage 3
            // takes 96 and leaves 4, while damage 4 would take 128 and kills.
            hitPoints = std::max(0.f, hitPoints - 32 * damage);
            if (sloMoBackstab) start_bullet_time(sloMoBackstabTime);
        } else {
            hitPoints = left;
        }
    }
    // Kept in members because push_dead and ApplyForce read them after this point; they have to be
    // set before any death branch runs.
    attackDir2 = attackDir;
    attackerPos2 = attackerPos;
    explosionCheck = isExplosion;
    if (ai) ai->attackedTime = now_f();
    setpowerbar();
    if (hitPoints > 0) return;

    mf::invoke_entries(onDie, {}, object().path() + ": CharacterDamage.onDie");
    if (ai) {
        // Cuts off the current voice line before Die or RagDollDie plays the death sound on the
        // same source.
        if (mf::AudioSource* v = ai->vocalFx.get()) v->stop();
    }
    // The second test on the chance matters: a draw of exactly 0 would pass the first one even
    // with a chance of 0.
    if (isPlayer && mf::game_rng().value01() <= sloMoDeathChance && sloMoDeathChance > 0)
        start_bullet_time(sloMoDeathTime);
    if (bodies.size() <= 1) {
        Die();
    } else if (DoNotUsetRegdoll) {
        Die();
        // An empty dead means that Die put no replacement in the scene, so this body itself plays
        // the clip and is handed to its remover. With a replacement, replace_with_dead has already
        // seen to both.
        if (ai && !dead) {
            if (mf::Animator* a = ai->animator.get()) {
                // A dead NPC keeps its pose; the death clip ends the animation.
                a->play(mf::game_rng().range(0, 100) % 2 == 1 ? "death_1" : "death_2");
            }
        }
        if (!dead) hand_body_over(RemoveBodyComponent.get());
    } else if (!ragdollActive) {
        RagDollDie(hitBody, bodyForce);
    }
    if (mf::MinimapMarker* icon = MMIcon.get(); icon && PlayerPref::is_apply_chang) {
        icon->hide();
        icon->remove();
        mf::destroy(&icon->object(), 1.0);
    }
    object().set_name("Deadbody");

    // The kill count decides completion: one kill per NPC, whatever hits its body later.
    if (kills_counted_ == 0) {
        kills_counted_ = 1;
        PlayerPref::KillEnemy += 1;
        if (GP_manager* gm = Ob_GPmanaer.get()) gm->KillEnemy();
    }
    setpowerbar();
    // The death of this NPC is what frees the hostage tied to it, if there is one.
    if (mf::SceneObject* hostage = Hostage.get()) mf::world().send(*hostage, "Rescue_hostage");
}

// Takes the NPC out of the registry and its spawner's list, then halts movement and the AI's
// routines. Without stopping them, StandWatch, Patrol or AttackTarget could steer or shoot for a
// dead NPC. The attackeffectf call is cancelled separately by its name.
void CharacterDamage::end_fighting() {
    AI* ai = AIComponent.get();
    if (ai) {
        if (NPCRegistry* reg = ai->NPCRegistryComponent.get()) reg->UnregisterNPC(ai);
        if (NPCSpawner* spawner = ai->NPCSpawnerComponent.get()) spawner->UnregisterSpawnedNPC(ai);
        if (mf::NavMeshAgent* a = ai->agent.get()) a->stop();
        mf::world().scheduler().stop_all(*ai);
        mf::world().scheduler().cancel(*ai, "attackeffectf");
        // A dead NPC neither finishes its burst nor attacks again.
        if (NPCAttack* attack = ai->NPCAttackComponent.get()) {
            attack->doneShooting = true;
            // Hidden by hand, since a burst cut short no longer gets to clear its own flash.
            attack->hide_muzzle_flash();
            attack->set_enabled(false);
        }
    }
}

// Sent as a message, this kills at once but does not run onDie or count a kill; those steps belong
// to ApplyDamage. As hitPoints is now zero, a later hit does not add them either.
void CharacterDamage::Die() {
    hitPoints = 0;
    setpowerbar();
    AI* ai = AIComponent.get();
    if (!dieSound.empty() && PlayerPref::IsSoundOn && ai) {
        if (mf::AudioSource* v = ai->vocalFx.get()) v->play_one_shot(dieSound);
    }
    end_fighting();
    if (deadReplacement) replace_with_dead();
}

// The dead replacement takes the NPC's place and pose, is pushed by the hit
// and the NPC goes.
void CharacterDamage::replace_with_dead() {
    mf::SceneObject& me = object();
    mf::SceneObject* body = mf::world().instantiate(deadReplacement, me.transform().position(), me.transform().rotation());
    // If the replacement cannot be made, dead stays empty and the NPC is not destroyed, so
    // ApplyDamage can still use the death clip.
    if (!body) return;
    dead = body->handle();
    // The pose is copied before the push, so that the cast and the directions work on the body as
    // it fell.
    CopyTransformsRecurse(me, *body);
    loosen_colliders(body->all_in_children<mf::Collider>(true));
    // Gone before the push, so the cast meets the replacement, not the NPC in the same place.
    mf::destroy(notParent && me.parent() ? me.parent() : &me);
    push_dead(*body);
    // The replacement's own remover is used, because the NPC's goes away with the NPC.
    hand_body_over(body->get<RemoveBody>());
}

// Tries the line of the shot first, with a 0.2 m sphere over 750 m, and pushes only the first body
// met. Failing that, a blast pushes every body by its own random strength, and any other hit
// pushes just the part named "Chest", away from the attacker.
void CharacterDamage::push_dead(mf::SceneObject& body) {
    mf::PhysicsWorld& phys = mf::physics();
    const mf::Vec3 me = body.transform().position();
    const bool along_shot = mf::length(attackDir2) > 0 && std::isfinite(mf::length(attackDir2));
    mf::RaycastHit hit;
    if (along_shot && phys.sphere_cast(attackerPos2, 0.2f, attackDir2, 750, hit, {.mask = raymask}) && hit.body &&
        attackDir2.x != 0) {
        hit.body->add_force(attackDir2 * 10.f, mf::ForceMode::impulse);
        return;
    }
    for (mf::Rigidbody* rb : body.all_in_children<mf::Rigidbody>(true)) {
        // The origin is lowered by 2.5 m so that the push also lifts. For a body at (3, 0, 0) and
        // a blast at (0, 0, 0) the difference is (3, 2.5, 0), a direction of about (0.77, 0.64,
        // 0).
        if (explosionCheck) {
            // A blast at the body's own place has no direction: no push rather than a NaN one.
            const mf::Vec3 dir = mf::normalized(me - (attackerPos2 - mf::Vec3{0.f, 2.5f, 0.f}));
            if (mf::length(dir) > 0) rb->add_force(dir * mf::game_rng().range(4.5f, 7.5f), mf::ForceMode::impulse);
        } else if (rb->object().name() == "Chest") {
            const mf::Vec3 dir = mf::normalized(me - attackerPos2);
            if (mf::length(dir) > 0) rb->add_force(dir * 10.f, mf::ForceMode::impulse);
        }
    }
}

// Matches parts by name, led by the replacement's hierarchy: a part the NPC lacks keeps its own
// pose, and so does everything below it. A parent is placed before its children, because moving it
// afterwards would carry them along.
void CharacterDamage::CopyTransformsRecurse(mf::SceneObject& src, mf::SceneObject& dst) {
    dst.transform().set_position(src.transform().position());
    dst.transform().set_rotation(src.transform().rotation());
    for (mf::SceneObject* child : dst.children())
        if (mf::SceneObject* from = src.child_by_name(child->name())) CopyTransformsRecurse(*from, *child);
}

void CharacterDamage::loosen_colliders(const std::vector<mf::Collider*>& parts) const {
    mf::PhysicsWorld& phys = mf::physics();
    // Starting j after i handles each pair once: four parts make six pairs.
    for (std::size_t i = 0; i < parts.size(); ++i)
        for (std::size_t j = i + 1; j < parts.size(); ++j) phys.set_pair_ignored(*parts[i], *parts[j], true);
    const AI* ai = AIComponent.get();
    const FPSRigidBodyWalker* walker = ai ? ai->FPSWalker.get() : nullptr;
    const mf::SceneObject* player = ai ? ai->playerObj.get() : nullptr;
    const mf::CapsuleCollider* capsule = walker ? walker->capsule.get() : nullptr;
    // Without an active player and a capsule only the parts ignore each other; otherwise the
    // player can also walk through the fallen body.
    if (!capsule || !player || !player->active_in_hierarchy()) return;
    for (const mf::Collider* c : parts) phys.set_pair_ignored(*c, *capsule, true);
}

void CharacterDamage::RagDollDie(mf::Handle<mf::Rigidbody> hitBody, float bodyForce) {
    AI* ai = AIComponent.get();
    if (!dieSound.empty() && PlayerPref::IsSoundOn && ai) {
        if (mf::AudioSource* v = ai->vocalFx.get()) v->play_one_shot(dieSound);
    }
    // Comes before the switching off below, since it still tells the agent to stop and ends the
    // AI's routines.
    end_fighting();
    if (ai) {
        // A running animator would keep writing the pose over the physics.
        if (mf::Animator* a = ai->animator.get()) a->set_enabled(false);
        if (mf::NavMeshAgent* a = ai->agent.get()) a->set_enabled(false);
        ai->set_enabled(false);
    }
    // Only a request: on_frame frees the bodies and drops the gun when it next runs.
    ragdollActive = true;
    // Started on this component and not on the AI, whose routines have just been stopped and which
    // is now disabled.
    mf::start(*this, "ApplyForce", ApplyForce(hitBody, bodyForce));
    hand_body_over(RemoveBodyComponent.get());
}

mf::Routine CharacterDamage::ApplyForce(mf::Handle<mf::Rigidbody> body, float /*force*/) {
    // The short wait gives on_frame time to make the bodies non-kinematic; a force does not move a
    // kinematic body.
    co_await mf::wait(0.02);
    const mf::Vec3 me = object().transform().position();
    if (explosionCheck) {
        // A blast at the NPC's own position has no direction: no push rather than a NaN one.
        const mf::Vec3 dir = mf::normalized(me - (attackerPos2 - mf::Vec3{0.f, 2.5f, 0.f}));
        if (mf::length(dir) == 0) co_return;
        // A blast moves the whole body, each part with its own draw between 2.5 and 4.5; any other
        // hit moves only the part that was struck.
        for (const auto& b : bodies)
            if (mf::Rigidbody* rb = b.get()) rb->add_force(dir * mf::game_rng().range(2.5f, 4.5f), mf::ForceMode::impulse);
    } else if (mf::Rigidbody* rb = body.get()) {
        // NPC attacks pass no direction; a zero push is no push.
        if (mf::length(attackDir2) > 0 && std::isfinite(mf::length(attackDir2)))
            rb->add_force(attackDir2 * attackForce, mf::ForceMode::impulse);
    }
}

// The body's removal clock starts now, or never when the body is to stay.
void CharacterDamage::hand_body_over(RemoveBody* remover) {
    if (!remover) return;
    // The time is set before the remover is enabled, because enabling it starts the clock.
    if (removeBody) remover->bodyStayTime = bodyStayTime;
    remover->set_enabled(removeBody);
}

// The NPC falls: the parts come loose from the animation and from each other,
// and its gun drops as a pickup.
void CharacterDamage::drop_gun() {
    mf::SceneObject* gun = gunObj.get();
    if (!gun) return;
    // The gun in the hand disappears even when there is no gunItem to drop in its place.
    gun->set_active(false);
    if (!gunItem) return;
    const mf::Transform& at = gun->transform();
    const mf::Quat turn = at.rotation() * mf::quat_from_euler({0.f, 180.f, 180.f});
    // Placed 0.35 m ahead of the NPC, so that the pickup does not start inside the falling body.
    mf::SceneObject* pickup = mf::world().instantiate(gunItem, at.position() + object().transform().forward() * 0.35f, turn);
    if (!pickup) return;
    // Remembered so that on_frame can remove the pickup if the NPC stands up again. With a
    // gunStayTime of 0 no removal is started.
    gunInst = pickup->handle();
    // The pickup hands back what is stuck in it before it goes.
    if (gunStayTime > 0)
        if (WeaponPickup* wp = pickup->get<WeaponPickup>()) mf::start(*wp, "DestroyWeapon", wp->DestroyWeapon(gunStayTime));
}
void CharacterDamage::SetRagdollAnimation() {
    // Overrides only a random draw, forcing the ragdoll; a fixed choice from the template stays as
    // it is.
    if (IsUseRandomAnimation) DoNotUsetRegdoll = false;
}

// The routine runs on the player, so it does not depend on this NPC, which may be destroyed
// meanwhile. With no AI or no player, nothing happens.
void CharacterDamage::start_bullet_time(float duration) {
    const AI* ai = AIComponent.get();
    mf::SceneObject* player = ai ? ai->playerObj.get() : nullptr;
    if (FPSPlayer* p = player ? player->get<FPSPlayer>() : nullptr) mf::start(*p, "ActivateBulletTime", p->ActivateBulletTime(duration));
}

}  // namespace game
