// AI: the NPC's decision routines (watch, patrol, attack), its movement over
// the navmesh, animation state, turning, footsteps and voice.
#include "game/enemies/AI.hpp"

#include <cmath>

#include "engine/animation/animator.hpp"
#include "engine/audio/audio_source.hpp"
#include "engine/audio/audio_system.hpp"
#include "engine/base/log.hpp"
#include "engine/core/reflect.hpp"
#include "engine/core/world.hpp"
#include "engine/math/rng.hpp"
#include "engine/navigation/nav_mesh_agent.hpp"
#include "engine/physics/collider.hpp"
#include "engine/physics/physics_world.hpp"
#include "engine/render/camera.hpp"
#include "game/enemies/CharacterDamage.hpp"
#include "game/enemies/NPCAttack.hpp"
#include "game/enemies/NPCRegistry.hpp"
#include "game/enemies/NPCSpawner.hpp"
#include "game/enemies/WaypointGroup.hpp"
#include "game/player/CameraControl.hpp"
#include "game/player/FPSRigidBodyWalker.hpp"
#include "game/profile/PlayerPref.hpp"
#include "game/weapons/PlayerWeapons.hpp"

namespace game {

namespace {

float now_f() { return static_cast<float>(mf::now()); }

// A target straight above or below is "reached" for turning; anything farther
// off, along a world axis or not, is turned to.
constexpr float kTurnEpsilon = 1e-3f;

mf::WaitAwaiter pass_wait(bool anim_init) { return anim_init ? mf::next_frame() : mf::wait(0.3); }

}  // namespace

void AI::reflect(mf::TypeBuilder<AI>& t) {
    t.field("objectWithAnims", &AI::objectWithAnims)
        .field("useAnimController", &AI::useAnimController)
        .field("randomSpawnChance", &AI::randomSpawnChance)
        .field("runSpeed", &AI::runSpeed)
        .field("walkSpeed", &AI::walkSpeed)
        .field("idleYaw", &AI::idleYaw)
        .field("movingYaw", &AI::movingYaw)
        .field("factionNum", &AI::factionNum)
        .field("ignoreFriendlyFire", &AI::ignoreFriendlyFire)
        .field("huntPlayer", &AI::huntPlayer)
        .field("patrolOnce", &AI::patrolOnce)
        .field("walkOnPatrol", &AI::walkOnPatrol)
        .field("waypointGroup", &AI::waypointGroup)
        .field("firstWaypoint", &AI::firstWaypoint)
        .field("standWatch", &AI::standWatch)
        .field("followPlayer", &AI::followPlayer)
        .field("followOnUse", &AI::followOnUse)
        .field("leadPlayer", &AI::leadPlayer)
        .field("pickNextDestDist", &AI::pickNextDestDist)
        .field("vocalVol", &AI::vocalVol)
        .field("stayFx1", &AI::stayFx1)
        .field("stayFx2", &AI::stayFx2)
        .field("followFx1", &AI::followFx1)
        .field("followFx2", &AI::followFx2)
        .field("moveToFx1", &AI::moveToFx1)
        .field("moveToFx2", &AI::moveToFx2)
        .field("jokeFx", &AI::jokeFx)
        .field("jokeFx2", &AI::jokeFx2)
        .field("jokeActivate", &AI::jokeActivate)
        .field("tauntSnds", &AI::tauntSnds)
        .field("cancelAttackTaunt", &AI::cancelAttackTaunt)
        .field("tauntDelay", &AI::tauntDelay)
        .field("tauntChance", &AI::tauntChance)
        .field("tauntVol", &AI::tauntVol)
        .field("alertSnds", &AI::alertSnds)
        .field("alertVol", &AI::alertVol)
        .field("footSteps", &AI::footSteps)
        .field("footStepVol", &AI::footStepVol)
        .field("walkStepTime", &AI::walkStepTime)
        .field("runStepTime", &AI::runStepTime)
        .field("shootRange", &AI::shootRange)
        .field("attackRange", &AI::attackRange)
        .field("listenRange", &AI::listenRange)
        .field("sneakRangeMod", &AI::sneakRangeMod)
        .field("shootAngle", &AI::shootAngle)
        .field("delayShootTime", &AI::delayShootTime)
        .field("eyeHeight", &AI::eyeHeight)
        .field("AttackEffect", &AI::AttackEffect)
        .field("AttackEffectPosition", &AI::AttackEffectPosition)
        .field("spawned", &AI::spawned)
        .field("playerObj", &AI::playerObj)
        .field("startPosition", &AI::startPosition)
        .field("speedAmt", &AI::speedAmt)
        .field("stepInterval", &AI::stepInterval)
        .field("curWayPoint", &AI::curWayPoint)
        .field("orderedMove", &AI::orderedMove)
        .field("followed", &AI::followed)
        .field("commandedTime", &AI::commandedTime)
        .field("jokeCount", &AI::jokeCount)
        .field("attackTime", &AI::attackTime)
        .field("attackedTime", &AI::attackedTime)
        .field("attackRangeAmt", &AI::attackRangeAmt)
        .field("target", &AI::target)
        .field("targetEyeHeight", &AI::targetEyeHeight)
        .field("lastVisibleTargetPosition", &AI::lastVisibleTargetPosition)
        .field("targetVisible", &AI::targetVisible)
        .field("sightBlocked", &AI::sightBlocked)
        .field("playerIsBehind", &AI::playerIsBehind)
        .field("pursueTarget", &AI::pursueTarget)
        .field("heardPlayer", &AI::heardPlayer)
        .field("heardTarget", &AI::heardTarget)
        .field("timeout", &AI::timeout)
        .field("playerAttacked", &AI::playerAttacked)
        .field("damaged", &AI::damaged);
    t.method("SpawnNPC", &AI::SpawnNPC, mf::expose_message)
        .method("attackeffectf", &AI::attackeffectf, mf::expose_timed | mf::expose_message)
        .method("ChangeFaction", &AI::ChangeFaction, mf::expose_message)
        .method("GoToPosition", &AI::GoToPosition, mf::expose_message)
        .method("CommandNPC", &AI::CommandNPC, mf::expose_message)
        .routine("StandWatch", &AI::StandWatch)
        .routine("Patrol", &AI::Patrol)
        .routine("AttackTarget", &AI::AttackTarget)
        .routine("RotateTowards", &AI::RotateTowards)
        .routine("UpdateModelYaw", &AI::UpdateModelYaw)
        .routine("PlayFootSteps", &AI::PlayFootSteps);
}

// ---------------------------------------------------------------------------
// Start-up

void AI::on_enable() {
    mf::SceneObject& self = object();
    upVec = {0.f, 1.f, 0.f};
    startPosition = self.transform().position();
    timeout = 0;
    attackedTime = -16;
    if (!jokeFx.empty()) jokePlaying = -2 * clip_length(jokeFx);
    collisionState = false;

    if (!footstepsFx) {
        for (int i = 0; i < 2; ++i) {
            mf::AudioSource* s = self.add_component<mf::AudioSource>();
            s->volume = i == 0 ? footStepVol : vocalVol;
            s->spatial_blend = 1;
            s->pitch = 1;
            s->doppler_level = 0;
            s->bypass_effects = true;
            s->max_distance = 10;
            s->play_on_awake = false;
            (i == 0 ? footstepsFx : vocalFx) = s;
        }
    }
    searchMask = mf::mask_of({mf::layer::level, mf::layer::character_blockers, mf::layer::player, mf::layer::npc,
                              mf::layer::player_lean});

    if (!objectWithAnims) objectWithAnims = self.handle();
    animator = objectWithAnims->get<mf::Animator>();
    if (!animator) animator = objectWithAnims->in_children<mf::Animator>(true);
    if (const mf::Camera* cam = mf::main_camera(mf::world())) {
        if (const CameraControl* control = cam->object().get<CameraControl>()) {
            playerObj = control->playerObj;
            if (mf::SceneObject* weapons = control->weaponObj.get())
                PlayerWeaponsComponent = weapons->in_children<PlayerWeapons>(true);
        }
    }
    if (mf::SceneObject* p = playerObj.get()) FPSWalker = p->get<FPSRigidBodyWalker>();
    NPCAttackComponent = self.get<NPCAttack>();
    CharacterDamageComponent = self.get<CharacterDamage>();
    agent = self.get<mf::NavMeshAgent>();
    if (mf::NavMeshAgent* a = agent.get()) {
        a->speed = runSpeed;
        a->acceleration = 60;
    }
    colliders.clear();
    for (mf::Collider* c : self.all_in_children<mf::Collider>(true)) colliders.emplace_back(c);
    attackRangeAmt = attackRange;

    play_anim("Idle");

    if (!spawned) {
        mf::world().scheduler().stop_all(*this);
        SpawnNPC();
    }
}

void AI::on_first_frame() {
    NPCMgrObj = mf::find("NPC Manager");
    NPCRegistryComponent = NPCMgrObj ? NPCMgrObj->get<NPCRegistry>() : nullptr;
    // A scene without the registry still plays: NPCs then only fight the player.
    if (!NPCRegistryComponent && !missing_registry_logged_) {
        missing_registry_logged_ = true;
        mf::log_game_once("AI.registry", "AI: the scene has no \"NPC Manager\" with an NPCRegistry; NPCs only go "
                                         "for a player they hear or hunt");
    }
    if (const mf::Camera* cam = mf::main_camera(mf::world())) {
        if (const CameraControl* control = cam->object().get<CameraControl>()) playerObj = control->playerObj;
    }
    // A spawner counted this NPC already; dropping it now would strand its slot.
    if (!spawned && mf::game_rng().value01_open() > randomSpawnChance) {
        mf::destroy(&object());
        return;
    }
    if (NPCRegistry* reg = NPCRegistryComponent.get()) reg->Register(*this);
}

void AI::on_destroy() {
    // An NPC destroyed without dying leaves the lists too, so nobody targets
    // freed memory and its spawner's slot frees (a wave kill, not a mission kill).
    if (NPCRegistry* reg = NPCRegistryComponent.get()) reg->UnregisterNPC(this);
    if (NPCSpawner* spawner = NPCSpawnerComponent.get()) spawner->UnregisterSpawnedNPC(this);
}

void AI::SpawnNPC() {
    mf::NavMeshAgent* a = agent.get();
    if (!a || !a->is_on_navmesh()) {
        mf::log("<color=red>NPC can't find Navmesh:</color> Please bake Navmesh for this scene or reposition NPC "
                "closer to navmesh.");
        return;
    }
    spawnTime = now_f();
    // A second start (huntPlayer set at run time) must not double the steps or the turning.
    mf::Scheduler& sched = mf::world().scheduler();
    sched.stop(*this, "PlayFootSteps");
    sched.stop(*this, "UpdateModelYaw");
    mf::start(*this, "PlayFootSteps", PlayFootSteps());
    if (objectWithAnims.get() != &object()) mf::start(*this, "UpdateModelYaw", UpdateModelYaw());

    if (huntPlayer) {
        factionNum = 2;
        target = playerObj;
        targetEyeHeight = player_eye_height();
        if (mf::SceneObject* p = playerObj.get())
            lastVisibleTargetPosition = p->transform().position() + p->transform().up() * targetEyeHeight;
        attackRange = 2048;
        mf::start(*this, "AttackTarget", AttackTarget());
        speedAmt = runSpeed;
        if (mf::SceneObject* p = playerObj.get()) TravelToPoint(p->transform().position());
        return;
    }
    WaypointGroup* group = waypointGroup.get();
    mf::SceneObject* first = group && !standWatch ? group->waypoint(firstWaypoint - 1) : nullptr;
    if (first) {
        curWayPoint = first;
        speedAmt = runSpeed;
        startPosition = first->transform().position();
        TravelToPoint(startPosition);
        mf::start(*this, "Patrol", Patrol());
        return;
    }
    TravelToPoint(startPosition);
    mf::start(*this, "StandWatch", StandWatch());
}

// ---------------------------------------------------------------------------
// Decision routines

mf::RoutineHandle AI::watch_pass_perceive() {
    attackRangeAmt = attackedTime + 6 > now_f() ? 6 * attackRange : attackRange;
    if (!collisionState) {
        mf::SceneObject* p = playerObj.get();
        const FPSRigidBodyWalker* w = FPSWalker.get();
        if (p && p->active_in_hierarchy() && w && w->capsule) {
            mf::PhysicsWorld& phys = mf::physics();
            for (const auto& c : colliders)
                if (const mf::Collider* mine = c.get()) phys.set_pair_ignored(*mine, w->capsule.ref(), true);
            collisionState = true;
        }
    }
    CanSeeTarget();
    if ((target && targetVisible) || heardPlayer || heardTarget) return mf::start(*this, "AttackTarget", AttackTarget());
    if (NPCRegistry* reg = NPCRegistryComponent.get())
        reg->FindClosestTarget(&object(), *this, object().transform().position(), attackRangeAmt, factionNum);
    return {};
}

void AI::stop_moving() {
    speedAmt = 0;
    if (mf::NavMeshAgent* a = agent.get()) a->stop();
    SetSpeed(0);
}

void AI::stop_and_idle(const char* debug_line, bool keep_attack) {
    stop_moving();
    if (!useAnimController) {
        if (!keep_attack || current_anim() != "Attack") play_anim("Idle");
        mf::log(debug_line);
    } else if (attackFinished && attackTime < now_f()) {
        play_anim("Idle");
    }
}

// Following: run to catch up from twice the arrival distance, walk again 2 s
// after the last run, stand once close.
void AI::follow_player(bool init_anim, const char* debug_line, bool keep_attack) {
    const mf::SceneObject* p = playerObj.get();
    if (!p) return;
    const float d = mf::distance(object().transform().position(), p->transform().position());
    if (d <= pickNextDestDist) {
        stop_and_idle(debug_line, keep_attack);
        return;
    }
    if (d > 2 * pickNextDestDist) {
        speedAmt = runSpeed;
        lastRunTime = now_f();
    } else if (now_f() - lastRunTime > 2) {
        speedAmt = walkSpeed;
    }
    if (init_anim) InitializeAnim();
    TravelToPoint(p->transform().position());
}

mf::Routine AI::StandWatch() {
    for (;;) {
        if (huntPlayer) {
            SpawnNPC();
            co_return;
        }
        if (const mf::RoutineHandle attack = watch_pass_perceive(); attack.valid()) co_await mf::until_done(attack);
        if (now_f() > attackTime) {
            const mf::Vec3 pos = object().transform().position();
            if (!followPlayer || orderedMove) {
                if (mf::distance(pos, startPosition) > pickNextDestDist) {
                    speedAmt = orderedMove ? runSpeed : walkSpeed;
                    InitializeAnim();
                    TravelToPoint(startPosition);
                } else {
                    stop_and_idle("idle   2", false);
                }
            }
            if (followPlayer && !orderedMove) follow_player(true, "idle   2", false);
        }
        co_await pass_wait(animInit);
    }
}

mf::Routine AI::Patrol() {
    for (;;) {
        if (huntPlayer) {
            SpawnNPC();
            co_return;
        }
        WaypointGroup* group = waypointGroup.get();
        mf::SceneObject* wp = curWayPoint.get();
        if (!group || !wp) {
            mf::start(*this, "StandWatch", StandWatch());
            co_return;
        }
        const mf::Vec3 p = wp->transform().position();
        const float d = mf::distance(object().transform().position(), p);
        const int i = group->index_of(wp);
        const int n = group->count();
        const bool last_of_once = patrolOnce && i == n - 1;
        if ((last_of_once || n == 1) && d < pickNextDestDist) {
            speedAmt = 0;
            startPosition = p;
            mf::start(*this, "StandWatch", StandWatch());
            co_return;
        }
        if (d < pickNextDestDist) {
            curWayPoint = PickNextWaypoint(curWayPoint, i);
            if (spawned) walkOnPatrol = true;
        }
        if (const mf::RoutineHandle attack = watch_pass_perceive(); attack.valid()) {
            co_await mf::until_done(attack);
            co_await mf::wait(0.3);
            continue;
        }
        if (now_f() > attackTime) {
            const mf::Vec3 pos = object().transform().position();
            if (orderedMove && !followPlayer) {
                if (mf::distance(pos, startPosition) > pickNextDestDist) {
                    speedAmt = runSpeed;
                    TravelToPoint(startPosition);
                } else {
                    stop_and_idle("idle   3", false);
                    mf::start(*this, "StandWatch", StandWatch());
                    co_return;
                }
            } else if (followPlayer && !orderedMove) {
                follow_player(false, " idle   4", true);
            } else {
                speedAmt = walkOnPatrol ? walkSpeed : runSpeed;
                TravelToPoint(p);
            }
        }
        co_await mf::wait(0.3);
    }
}

mf::Routine AI::AttackTarget() {
    if (mf::time_since_load() < 1) co_await mf::wait(1);
    for (;;) {
        // The capsule may have appeared since a provisional eye height was taken.
        if (eye_height_provisional_ && target && target.get() == playerObj.get()) targetEyeHeight = player_eye_height();

        if (!target || (target_npc_gone() && !huntPlayer)) {
            // A dead NPC is let go of altogether, or its corpse would stay the target for good.
            if (target_npc_gone()) target = {};
            damaged = heardPlayer = heardTarget = false;
            timeout = 0;
            TargetAIComponent = {};
            co_return;
        }
        const float t = now_f();
        mf::Rng& rng = mf::game_rng();
        if (lastTauntTime + tauntDelay < t && rng.value01_open() < tauntChance && (alertTaunt || alertSnds.empty()) &&
            !tauntSnds.empty()) {
            say(tauntSnds, tauntVol);
            lastTauntTime = t;
        }
        if (!alertTaunt && !alertSnds.empty()) {
            say(alertSnds, alertVol);
            lastTauntTime = t;
            alertTaunt = true;
        }
        const mf::Vec3 pos = object().transform().position();
        float dist = mf::distance(pos, target->transform().position());
        if (huntPlayer) {
            InitializeAnim();
            target = playerObj;
            speedAmt = runSpeed;
            if (target) TravelToPoint(target->transform().position());
        } else {
            if (heardPlayer && target_is_player_or_lean()) {
                InitializeAnim();
                speedAmt = runSpeed;
                SearchTarget(lastVisibleTargetPosition);
            }
            if (heardTarget) {
                InitializeAnim();
                speedAmt = runSpeed;
                SearchTarget(lastVisibleTargetPosition);
            }
            if (dist > attackRangeAmt) {
                target = {};
                speedAmt = walkSpeed;
                co_return;
            }
        }
        if (!target) co_return;  // the player went away while hunting
        if (pursueTarget) {
            if (const mf::SceneObject* lean = lean_object()) lastVisibleTargetPosition = lean->transform().position();
        } else {
            lastVisibleTargetPosition = target->transform().position() + target->transform().up() * targetEyeHeight;
        }
        CanSeeTarget();

        if (targetVisible && target) {
            timeout = now_f() + 6;
            if (dist <= shootRange) {
                if (!turning) start_rotate(lastVisibleTargetPosition, 20, 2, true);
                stop_moving();
                if (mf::NavMeshAgent* a = agent.get()) a->speed = 0;
            } else if (!huntPlayer) {
                SearchTarget(lastVisibleTargetPosition);
            }
            InitializeAnim();
            speedAmt = runSpeed;
            const mf::Vec3 to = lastVisibleTargetPosition - eye();
            const float a = mf::angle_deg(object().transform().forward(), mf::Vec3{to.x, 0.f, to.z});
            if (dist < shootRange && a < shootAngle) {
                if (attackFinished) Shoot();
                else stop_moving();
            }
        }
        if (!targetVisible && !huntPlayer && attackFinished) {
            if (timeout <= now_f()) {
                heardPlayer = heardTarget = alertTaunt = false;
                stop_moving();
                target = {};
                co_return;
            }
            InitializeAnim();
            speedAmt = runSpeed;
            SetSpeed(runSpeed);
            SearchTarget(lastVisibleTargetPosition);
        }
        co_await pass_wait(animInit);
    }
}

// ---------------------------------------------------------------------------
// Movement

void AI::SearchTarget(mf::Vec3 /*position*/) {
    if (!attackFinished) return;
    if (target && (target_is_player_or_lean() || (TargetAIComponent && !target_npc_gone()))) {
        if (!huntPlayer) {
            speedAmt = runSpeed;
            TravelToPoint(target->transform().position());
        }
    } else {
        timeout = 0;
        damaged = false;
    }
}

void AI::TravelToPoint(mf::Vec3 position) {
    if (!attackFinished) return;
    if (mf::NavMeshAgent* a = agent.get()) {
        a->set_destination(position);
        a->resume();
        a->speed = speedAmt;
    }
    SetSpeed(speedAmt);
}

mf::Handle<mf::SceneObject> AI::PickNextWaypoint(mf::Handle<mf::SceneObject> currentWaypoint, int curWaypointNumber) {
    WaypointGroup* group = waypointGroup.get();
    if (!group || group->count() == 0) return currentWaypoint;
    const int n = group->count();
    if (countBackwards) {
        if (curWaypointNumber <= 0) {
            countBackwards = false;
            return group->waypoint(std::min(1, n - 1));
        }
        return group->waypoint(curWaypointNumber - 1);
    }
    if (curWaypointNumber < n - 1) return group->waypoint(curWaypointNumber + 1);
    countBackwards = true;
    return group->waypoint(std::max(0, curWaypointNumber - 1));
}

void AI::SetSpeed(float speed) {
    const bool path = agent && agent->has_path();
    const std::string cur = current_anim();
    if (speed > walkSpeed && path && cur != "Attack") {
        play_anim("Run");
        stepInterval = runStepTime;
        return;
    }
    if (speed > walkSpeed && path && !useAnimController) {  // attacking: the state stays
        stepInterval = runStepTime;
        return;
    }
    if (speed > 0 && path) {
        play_anim("Walk");
        stepInterval = walkStepTime;
        return;
    }
    if (!useAnimController) {
        if (cur != "Attack") {
            if (mf::Animator* an = animator.get()) an->set_bool("Attacking", false);
        }
    } else if (attackFinished && attackTime < now_f()) {
        play_anim("Idle");
    } else {
        play_anim("Attack");
    }
    stepInterval = -1;
}

void AI::InitializeAnim() {
    if (!animInitialized) {
        animInit = animInitialized = true;
        return;
    }
    animInit = false;
}

void AI::GoToPosition(mf::Vec3 position, bool runToPos) {
    startPosition = position;
    orderedMove = runToPos;
    cancelRotate = true;
}

void AI::CommandNPC() {
    const float t = now_f();
    if (factionNum == 1 && followOnUse && t - commandedTime > 0.5f) {
        orderedMove = false;
        cancelRotate = false;
        commandedTime = t;
        if (attackFinished && !turning) {
            if (const mf::SceneObject* p = playerObj.get()) start_rotate(p->transform().position(), 10, 2, false);
        }
        if (followPlayer) {
            voice_line(stayFx1, stayFx2);
            startPosition = object().transform().position();
            followPlayer = false;
        } else {
            voice_line(followFx1, followFx2);
            followPlayer = true;
        }
    }
    count_joke();
}

// A joke needs more than `jokeActivate` uses, each within 0.5 s of the last.
void AI::count_joke() {
    if (jokeFx.empty() || factionNum != 1 || !followOnUse) return;
    const float t = now_f();
    if (jokeCount == 0) talkedTime = t;
    if (talkedTime + 0.5f <= t) {
        jokeCount = 0;
        return;
    }
    talkedTime = t;
    if (++jokeCount <= jokeActivate) return;
    const mf::AssetRef& joke = !jokeFx2.empty() && mf::game_rng().value01() <= 0.5f ? jokeFx2 : jokeFx;
    if (mf::AudioSource* v = vocalFx.get(); v && PlayerPref::IsSoundOn) {
        v->pitch = mf::game_rng().range(0.94f, 1.f);
        v->spatial_blend = 1;
        v->play_one_shot(joke);
        last_line_ = joke.name;
    }
    jokePlaying = t;
    jokeCount = 0;
}

bool AI::voice_line(const mf::AssetRef& first, const mf::AssetRef& second, float spatial_blend) {
    if (first.empty() && second.empty()) return false;
    if (!jokeFx.empty() && jokePlaying + clip_length(jokeFx) >= now_f()) return true;
    mf::Rng& rng = mf::game_rng();
    const bool pick_first = rng.value01() > 0.5f;
    const mf::AssetRef& line = (pick_first && !first.empty()) || second.empty() ? first : second;
    mf::AudioSource* v = vocalFx.get();
    if (!v || !PlayerPref::IsSoundOn) return true;
    v->volume = vocalVol;
    v->pitch = rng.range(0.94f, 1.f);
    v->spatial_blend = spatial_blend;
    v->play_one_shot(line);
    last_line_ = line.name;
    return true;
}

float AI::clip_length(const mf::AssetRef& clip) const {
    const mf::AudioSystem* audio = object().world().subsystem<mf::AudioSystem>();
    return audio ? audio->clips().info(clip.name).length : mf::AudioClips::default_length;
}

void AI::ChangeFaction(int factionChange) {
    factionNum = factionChange;
    target = {};
}

// ---------------------------------------------------------------------------
// Attack

void AI::Shoot() {
    const bool attacking = current_anim() == "Attack";
    if (attacking) return;
    mf::call_later(*this, "attackeffectf", delayShootTime);
    mf::log(std::string("aniamton  =  1") + (attacking ? "True" : "False"));
    attackFinished = false;
    play_anim("Attack");
    speedAmt = 0;
    SetSpeed(0);
    if (mf::NavMeshAgent* a = agent.get()) a->stop();
    if (cancelAttackTaunt) {
        if (mf::AudioSource* v = vocalFx.get()) v->stop();
    }
    attackTime = now_f() + 2;
    attackFinished = true;
}

void AI::attackeffectf() {
    if (object().name() == "Deadbody") return;
    if (AttackEffect) {
        const mf::SceneObject* at = AttackEffectPosition.get();
        const mf::Vec3 p = at ? at->transform().position() : object().transform().position();
        mf::world().instantiate(*AttackEffect.tpl, p, object().transform().rotation());
    }
    if (NPCAttack* attack = NPCAttackComponent.get()) attack->Fire();
}

// ---------------------------------------------------------------------------
// Turning, yaw and footsteps

void AI::start_rotate(mf::Vec3 position, float speed, float timer, bool attacking) {
    mf::world().scheduler().stop(*this, "RotateTowards");
    mf::start(*this, "RotateTowards", RotateTowards(position, speed, timer, attacking));
}

mf::Routine AI::RotateTowards(mf::Vec3 position, float rotationSpeed, float turnTimer, bool attacking) {
    const float turnTime = now_f();
    SetSpeed(0);
    if (mf::NavMeshAgent* a = agent.get()) a->stop();
    while (now_f() < turnTime + turnTimer) {
        if (cancelRotate) break;
        turning = true;
        if (!pursueTarget) {
            if (attacking && target && (target_is_player_or_lean() || (TargetAIComponent && !target_npc_gone())))
                lastVisibleTargetPosition = target->transform().position() + target->transform().up() * targetEyeHeight;
            else
                lastVisibleTargetPosition = position;
        }
        mf::Transform& tr = object().transform();
        const mf::Vec3 me = tr.position();
        const float dx = lastVisibleTargetPosition.x - me.x;
        const float dz = lastVisibleTargetPosition.z - me.z;
        if (dx * dx + dz * dz < kTurnEpsilon * kTurnEpsilon) break;
        const mf::Quat want = mf::quat_look_rotation({dx, 0.f, dz});
        const mf::Quat q = mf::quat_slerp(tr.rotation(), want, rotationSpeed * mf::dt());
        const mf::Vec3 e = mf::euler_from_quat(q);
        tr.set_rotation(mf::quat_from_euler({0.f, e.y, 0.f}));
        co_await mf::next_frame();
    }
    turning = false;
    cancelRotate = false;
}

mf::Routine AI::UpdateModelYaw() {
    for (;;) {
        const float goal = stepInterval > 0 ? movingYaw : idleYaw;
        yawAmt = mf::move_towards(yawAmt, goal, 180 * mf::dt());
        if (mf::SceneObject* model = objectWithAnims.get()) model->transform().set_local_euler({0.f, yawAmt, 0.f});
        co_await mf::next_frame();
    }
}

mf::Routine AI::PlayFootSteps() {
    for (;;) {
        if (!footSteps.empty() && stepInterval > 0 && PlayerPref::IsSoundOn) {
            if (mf::AudioSource* s = footstepsFx.get()) {
                s->pitch = 1;
                s->volume = footStepVol;
                s->play_one_shot(footSteps[mf::game_rng().range(0, static_cast<int>(footSteps.size()))]);
            }
        }
        if (stepInterval > 0) co_await mf::wait(stepInterval);
        else co_await mf::next_frame();
    }
}

void AI::say(const std::vector<mf::AssetRef>& clips, float volume) {
    mf::AudioSource* v = vocalFx.get();
    if (!v || clips.empty() || !PlayerPref::IsSoundOn) return;
    mf::Rng& rng = mf::game_rng();
    v->volume = volume;
    v->pitch = rng.range(0.94f, 1.f);
    v->spatial_blend = 1;
    v->play_one_shot(clips[rng.range(0, static_cast<int>(clips.size()))]);
}

// ---------------------------------------------------------------------------
// Small queries

float AI::player_eye_height() {
    const FPSRigidBodyWalker* w = FPSWalker.get();
    if (!w && playerObj) {
        FPSWalker = playerObj->get<FPSRigidBodyWalker>();
        w = FPSWalker.get();
    }
    const mf::CapsuleCollider* cap = w ? w->capsule.get() : nullptr;
    eye_height_provisional_ = cap == nullptr;
    return cap ? 0.25f * cap->height : 0.5f;
}

mf::SceneObject* AI::lean_object() const {
    const FPSRigidBodyWalker* w = FPSWalker.get();
    return w ? w->leanObj.get() : nullptr;
}

bool AI::target_is_player_or_lean() const {
    const mf::SceneObject* t = target.get();
    return t && (t == playerObj.get() || t == lean_object());
}

bool AI::target_npc_gone() const {
    // A destroyed NPC also clears `target`, which every caller checks first.
    const AI* other = TargetAIComponent.get();
    return other && (!other->enabled() || !other->alive());
}

bool AI::alive() const {
    const CharacterDamage* d = CharacterDamageComponent.get();
    return !d || d->hitPoints > 0;
}

std::string AI::state_name() const {
    const mf::Scheduler& s = mf::world().scheduler();
    for (const char* name : {"AttackTarget", "Patrol", "StandWatch"})
        if (s.is_running(*this, name)) return name;
    return "";
}

mf::Vec3 AI::eye() const { return object().transform().position() + upVec * eyeHeight; }

void AI::play_anim(const char* state) {
    if (mf::Animator* a = animator.get()) a->play(state);
}

std::string AI::current_anim() const {
    const mf::Animator* a = animator.get();
    return a ? a->current_state(0) : std::string();
}

}  // namespace game
