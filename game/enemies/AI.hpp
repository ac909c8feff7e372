#pragma once
// AI: what an NPC does from moment to moment. Three long-lived routines take
// turns deciding (StandWatch at a post, Patrol over a WaypointGroup,
// AttackTarget once something is seen or heard); they steer the navigation
// agent, pick the animation state, turn the body and start attacks. Sight,
// hearing and the choice of target are CanSeeTarget here and
// NPCRegistry::FindClosestTarget.
#include <string>
#include <vector>

#include "engine/core/component.hpp"
#include "engine/core/handle.hpp"
#include "engine/core/object.hpp"
#include "engine/core/routine.hpp"
#include "engine/core/types.hpp"
#include "engine/math/math.hpp"
#include "engine/physics/collider.hpp"
#include "engine/physics/collision.hpp"

namespace mf {
class Animator;
class AudioSource;
class Collider;
class NavMeshAgent;
}  // namespace mf

namespace game {

class CharacterDamage;
class FPSRigidBodyWalker;
class NPCAttack;
class NPCRegistry;
class NPCSpawner;
class PlayerWeapons;
class WaypointGroup;
class WeaponBehavior;

class AI : public mf::Component {
public:
    static constexpr const char* type_name = "AI";
    static void reflect(mf::TypeBuilder<AI>& t);

    // ---- Set in the template ----
    mf::Handle<mf::SceneObject> objectWithAnims;  // empty: own object
    bool useAnimController = false;
    float randomSpawnChance = 1.0f;
    float runSpeed = 6.0f;
    float walkSpeed = 1.0f;
    float idleYaw = 0, movingYaw = 0;
    int factionNum = 1;
    bool ignoreFriendlyFire = false;
    bool huntPlayer = false;
    bool patrolOnce = false;
    bool walkOnPatrol = true;
    mf::Handle<WaypointGroup> waypointGroup;
    int firstWaypoint = 1;
    bool standWatch = false;
    bool followPlayer = false;
    bool followOnUse = false;
    bool leadPlayer = false;
    float pickNextDestDist = 2.5f;
    float vocalVol = 0.7f;
    mf::AssetRef stayFx1, stayFx2;      // told to stay
    mf::AssetRef followFx1, followFx2;  // told to follow
    mf::AssetRef moveToFx1, moveToFx2;  // ordered to a point
    mf::AssetRef jokeFx, jokeFx2;       // after many quick uses
    int jokeActivate = 33;
    std::vector<mf::AssetRef> tauntSnds;
    bool cancelAttackTaunt = false;
    float tauntDelay = 2.0f;
    float tauntChance = 0.5f;
    float tauntVol = 0.7f;
    std::vector<mf::AssetRef> alertSnds;
    float alertVol = 0.7f;
    std::vector<mf::AssetRef> footSteps;
    float footStepVol = 0.5f;
    float walkStepTime = 1.0f, runStepTime = 1.0f;
    float shootRange = 15;
    float attackRange = 30;
    float listenRange = 30;
    float sneakRangeMod = 0.4f;
    float shootAngle = 3.0f;
    float delayShootTime = 0.35f;
    float eyeHeight = 0.4f;
    mf::TemplateRef AttackEffect;
    mf::Handle<mf::SceneObject> AttackEffectPosition;

    // ---- Run time ----
    bool spawned = false;  // made by a spawner, which starts the behaviour itself
    mf::Handle<mf::SceneObject> playerObj;
    mf::Handle<mf::SceneObject> NPCMgrObj;
    mf::Handle<NPCRegistry> NPCRegistryComponent;
    mf::Handle<NPCSpawner> NPCSpawnerComponent;  // the spawner that made this NPC
    mf::Handle<FPSRigidBodyWalker> FPSWalker;
    mf::Handle<PlayerWeapons> PlayerWeaponsComponent;
    mf::Handle<WeaponBehavior> WeaponBehaviorComponent;
    mf::Handle<NPCAttack> NPCAttackComponent;
    mf::Handle<CharacterDamage> CharacterDamageComponent;
    mf::Handle<mf::NavMeshAgent> agent;
    mf::Handle<mf::Animator> animator;
    std::vector<mf::Handle<mf::Collider>> colliders;
    bool collisionState = false;
    mf::Handle<mf::AudioSource> vocalFx, footstepsFx;
    mf::Vec3 upVec{0.f, 1.f, 0.f};
    mf::Vec3 startPosition{0.f};
    float speedAmt = 1.0f;
    float lastRunTime = 0;
    float stepInterval = -1;
    float yawAmt = 0;
    mf::Handle<mf::SceneObject> curWayPoint;
    bool countBackwards = false;
    bool orderedMove = false;
    bool cancelRotate = false, turning = false;
    bool followed = false;  // an escort trigger's move is under way
    float commandedTime = -16, talkedTime = 0;
    int jokeCount = 0;
    float jokePlaying = 0;
    float spawnTime = 0;
    float attackTime = -16;
    bool attackFinished = true;
    float attackedTime = -16;
    float attackRangeAmt = 30;
    float lastTauntTime = 0;
    bool alertTaunt = false;
    bool animInit = false, animInitialized = false;

    // ---- Target and perception ----
    mf::Handle<mf::SceneObject> target;
    mf::Handle<AI> TargetAIComponent;
    float targetEyeHeight = 0;
    mf::Vec3 targetPos{0.f};
    float targetDistance = 0;
    mf::Vec3 targetDirection{0.f};
    mf::Vec3 lastVisibleTargetPosition{0.f};
    bool targetVisible = false;
    bool sightBlocked = false;
    bool playerIsBehind = false;
    bool pursueTarget = false;
    bool heardPlayer = false;
    bool heardTarget = false;
    float timeout = 0;
    mf::RaycastHit attackHit;
    bool playerAttacked = false;
    bool damaged = false;
    mf::LayerMask searchMask{};

    void on_enable() override;
    void on_first_frame() override;
    void on_destroy() override;

    void SpawnNPC();
    mf::Routine StandWatch();
    mf::Routine Patrol();
    mf::Routine AttackTarget();
    mf::Routine RotateTowards(mf::Vec3 position, float rotationSpeed, float turnTimer, bool attacking);
    mf::Routine UpdateModelYaw();
    mf::Routine PlayFootSteps();
    void CanSeeTarget();
    void SearchTarget(mf::Vec3 position);
    void Shoot();
    void attackeffectf();
    void TravelToPoint(mf::Vec3 position);
    mf::Handle<mf::SceneObject> PickNextWaypoint(mf::Handle<mf::SceneObject> currentWaypoint, int curWaypointNumber);
    void SetSpeed(float speed);
    void InitializeAnim();
    void GoToPosition(mf::Vec3 position, bool runToPos);
    // The player used this NPC: a friendly follower toggles follow and stay.
    void CommandNPC();
    void ChangeFaction(int factionChange);

    // The eye height aimed at on the player: a quarter of the capsule. Before
    // the walker has its capsule (an NPC enabled while the level is built)
    // 0.5 m stands in and `eye_height_provisional` asks for a refresh.
    float player_eye_height();
    mf::SceneObject* lean_object() const;
    bool target_is_player_or_lean() const;
    // The target is gone: its NPC died (AI off or no hit points) or its object went away.
    bool target_npc_gone() const;
    // Which decision routine is running: "StandWatch", "Patrol", "AttackTarget" or "".
    std::string state_name() const;
    bool alive() const;
    // Stops any turn under way and starts RotateTowards (escort triggers and commands turn NPCs too).
    void start_rotate(mf::Vec3 position, float speed, float timer, bool attacking);
    // One of two voice lines (the first when a draw says so, else the second; a
    // missing one gives way to the other), unless a joke is still being told;
    // `spatial_blend` 0 plays it as if at the listener. False when it has no line.
    bool voice_line(const mf::AssetRef& first, const mf::AssetRef& second, float spatial_blend = 1);
    // The voice line played last (for tests and tools).
    const std::string& last_line() const { return last_line_; }

private:
    // Watch-pass steps 2 to 6 shared by StandWatch and Patrol: the handle of the
    // AttackTarget routine it started, invalid when it started none.
    mf::RoutineHandle watch_pass_perceive();
    void stop_moving();
    // The stop of the watch routines: standing, idle unless an attack is showing.
    void stop_and_idle(const char* debug_line, bool keep_attack);
    void follow_player(bool init_anim, const char* debug_line, bool keep_attack);
    mf::Vec3 eye() const;
    void play_anim(const char* state);
    std::string current_anim() const;
    void say(const std::vector<mf::AssetRef>& clips, float volume);
    void count_joke();
    float clip_length(const mf::AssetRef& clip) const;

    bool eye_height_provisional_ = false;
    bool missing_registry_logged_ = false;
    std::string last_line_;
};

}  // namespace game
