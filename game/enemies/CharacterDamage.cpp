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
#include "engine/physics/rigidbody.hpp"
#include "game/enemies/AI.hpp"
#include "game/enemies/FacingtoCanera.hpp"
#include "game/enemies/NPCAttack.hpp"
#include "game/enemies/NPCRegistry.hpp"
#include "game/enemies/NPCSpawner.hpp"
#include "game/enemies/RemoveBody.hpp"
#include "game/mission/GP_manager.hpp"
#include "game/player/FPSPlayer.hpp"
#include "game/player/FPSRigidBodyWalker.hpp"
#include "game/profile/PlayerPref.hpp"
#include "game/weapons/WeaponBehavior.hpp"

namespace game {

namespace {

float now_f() { return static_cast<float>(mf::now()); }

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
        .field("AIComponent", &CharacterDamage::AIComponent)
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
    t.method("SetRagdollAnimation", &CharacterDamage::SetRagdollAnimation, mf::expose_message)
        .method("setpowerbar", &CharacterDamage::setpowerbar, mf::expose_message)
        .method("Die", &CharacterDamage::Die, mf::expose_message);
}

void CharacterDamage::on_enable() {
    if (IsUseRandomAnimation) DoNotUsetRegdoll = mf::game_rng().range(0, 100) % 4 == 1;
    mf::log(std::string("do not use rage dol   = ") + (DoNotUsetRegdoll ? "True" : "False"));
    Ob_GPmanaer = find_mission_manager();
    RemoveBodyComponent = object().get<RemoveBody>();
    // The body's clock starts at death, when it is enabled again.
    if (removeBody && RemoveBodyComponent) RemoveBodyComponent->set_enabled(false);
    if (!AIComponent) AIComponent = object().get<AI>();
    initialHitPoints = hitPoints;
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

void CharacterDamage::on_frame() {
    if (bodies.size() < 2) return;
    if (!ragdollActive && !ragdollState) {
        for (const auto& b : bodies)
            if (mf::Rigidbody* rb = b.get()) rb->is_kinematic = true;
        ragdollState = true;
    } else if (ragdollActive && ragdollState) {
        for (const auto& b : bodies)
            if (mf::Rigidbody* rb = b.get()) rb->is_kinematic = false;
        ragdollState = false;
    }
}

bool CharacterDamage::accepts_hits() const {
    const AI* ai = AIComponent.get();
    return ai && ai->enabled();
}

bool CharacterDamage::ApplyDamage(const ShotHit& hit) {
    ApplyDamage(hit.damage, hit.attackDir, hit.attackerPos, hit.attacker, hit.isPlayer, hit.isExplosion);
    return true;
}

void CharacterDamage::ApplyDamage(float damage, mf::Vec3 attackDir, mf::Vec3 attackerPos,
                                  mf::Handle<mf::SceneObject> attacker, bool isPlayer, bool isExplosion,
                                  mf::Handle<mf::Rigidbody> hitBody, float bodyForce) {
    if (hitPoints <= 0) return;
    if (!std::isfinite(damage)) {
        mf::log_game_once("CharacterDamage.damage", "CharacterDamage: a non-finite damage was ignored");
        return;
    }
    AI* ai = AIComponent.get();

    // Retaliation: a wounded NPC turns on whoever hurt it.
    if (ai && !ai->damaged && !ai->huntPlayer && hitPoints < 0.65f * initialHitPoints && attacker && !isExplosion) {
        if (isPlayer) {
            if (!ai->ignoreFriendlyFire) {
                ai->target = ai->playerObj;
                ai->targetEyeHeight = ai->player_eye_height();
                ai->playerAttacked = true;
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
    if (left <= 0) {
        hitPoints = 0;
    } else {
        // A backstab needs the player's own melee swing: a shot by another NPC,
        // a damage volume or a blast while the player swings behind is no backstab.
        const WeaponBehavior* weapon = ai ? ai->WeaponBehaviorComponent.get() : nullptr;
        const bool swinging = weapon && (weapon->meleeSwingDelay > 0 || weapon->meleeActive);
        if (ai && ai->playerIsBehind && swinging && isPlayer && !isExplosion) {
            hitPoints = std::max(0.f, hitPoints - 32 * damage);
            if (sloMoBackstab) start_bullet_time(sloMoBackstabTime);
        } else {
            hitPoints = left;
        }
    }
    attackDir2 = attackDir;
    attackerPos2 = attackerPos;
    explosionCheck = isExplosion;
    if (ai) ai->attackedTime = now_f();
    setpowerbar();
    if (hitPoints > 0) return;

    if (ai) {
        if (mf::AudioSource* v = ai->vocalFx.get()) v->stop();
    }
    if (isPlayer && mf::game_rng().value01() <= sloMoDeathChance && sloMoDeathChance > 0)
        start_bullet_time(sloMoDeathTime);
    if (bodies.size() <= 1) {
        Die();
    } else if (DoNotUsetRegdoll) {
        Die();
        if (ai) {
            if (mf::Animator* a = ai->animator.get()) {
                // A dead NPC keeps its pose; the death clip ends the animation.
                a->play(mf::game_rng().range(0, 100) % 2 == 1 ? "death_1" : "death_2");
            }
        }
        hand_body_over();
    } else if (!ragdollActive) {
        RagDollDie(hitBody, bodyForce);
    }
    object().set_name("Deadbody");

    // The kill count decides completion: one kill per NPC, whatever hits its body later.
    if (kills_counted_ == 0) {
        kills_counted_ = 1;
        PlayerPref::KillEnemy += 1;
        if (GP_manager* gm = Ob_GPmanaer.get()) gm->KillEnemy();
    }
    (void)bodyForce;
}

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
            attack->set_enabled(false);
        }
    }
}

void CharacterDamage::Die() {
    hitPoints = 0;
    setpowerbar();
    AI* ai = AIComponent.get();
    if (!dieSound.empty() && PlayerPref::IsSoundOn && ai) {
        if (mf::AudioSource* v = ai->vocalFx.get()) v->play_one_shot(dieSound);
    }
    end_fighting();
}

void CharacterDamage::RagDollDie(mf::Handle<mf::Rigidbody> hitBody, float bodyForce) {
    AI* ai = AIComponent.get();
    if (!dieSound.empty() && PlayerPref::IsSoundOn && ai) {
        if (mf::AudioSource* v = ai->vocalFx.get()) v->play_one_shot(dieSound);
    }
    end_fighting();
    if (ai) {
        if (mf::Animator* a = ai->animator.get()) a->set_enabled(false);
        if (mf::NavMeshAgent* a = ai->agent.get()) a->set_enabled(false);
        ai->set_enabled(false);
    }
    ragdollActive = true;
    mf::start(*this, "ApplyForce", ApplyForce(hitBody, bodyForce));
    hand_body_over();
}

mf::Routine CharacterDamage::ApplyForce(mf::Handle<mf::Rigidbody> body, float /*force*/) {
    co_await mf::wait(0.02);
    const mf::Vec3 me = object().transform().position();
    if (explosionCheck) {
        // A blast at the NPC's own position has no direction: no push rather than a NaN one.
        const mf::Vec3 dir = mf::normalized(me - (attackerPos2 - mf::Vec3{0.f, 2.5f, 0.f}));
        if (mf::length(dir) == 0) co_return;
        for (const auto& b : bodies)
            if (mf::Rigidbody* rb = b.get()) rb->add_force(dir * mf::game_rng().range(2.5f, 4.5f), mf::ForceMode::impulse);
    } else if (mf::Rigidbody* rb = body.get()) {
        // NPC attacks pass no direction; a zero push is no push.
        if (mf::length(attackDir2) > 0 && std::isfinite(mf::length(attackDir2)))
            rb->add_force(attackDir2 * attackForce, mf::ForceMode::impulse);
    }
}

// The body's removal clock starts now, or never when the body is to stay.
void CharacterDamage::hand_body_over() {
    RemoveBody* rb = RemoveBodyComponent.get();
    if (!rb) return;
    if (removeBody) rb->bodyStayTime = bodyStayTime;
    rb->set_enabled(removeBody);
}

void CharacterDamage::SetRagdollAnimation() {
    if (IsUseRandomAnimation) DoNotUsetRegdoll = false;
}

void CharacterDamage::start_bullet_time(float duration) {
    const AI* ai = AIComponent.get();
    mf::SceneObject* player = ai ? ai->playerObj.get() : nullptr;
    if (FPSPlayer* p = player ? player->get<FPSPlayer>() : nullptr) mf::start(*p, "ActivateBulletTime", p->ActivateBulletTime(duration));
}

}  // namespace game
