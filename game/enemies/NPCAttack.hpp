#pragma once
// NPCAttack: turns one attack decision of the NPC's AI into blows or shots: a
// ray from the eye toward the believed target position, damage to whatever it
// meets first (the player, another NPC), the impact, fire sound and muzzle
// flash, and bursts of further shots.
#include <vector>

#include "engine/core/component.hpp"
#include "engine/core/handle.hpp"
#include "engine/core/object.hpp"
#include "engine/core/types.hpp"
#include "engine/math/math.hpp"
#include "engine/physics/collider.hpp"
#include "engine/physics/collision.hpp"

namespace game {

class AI;
class FPSRigidBodyWalker;
class WeaponEffects;

class NPCAttack : public mf::Component {
public:
    static constexpr const char* type_name = "NPCAttack";
    static void reflect(mf::TypeBuilder<NPCAttack>& t);

    float inaccuracy = 0.5f;
    float fireRate = 0.097f;
    int burstShots = 0;
    int randomShots = 0;
    float force = 20;
    float damage = 10;
    bool isMeleeAttack = false;
    mf::Handle<mf::SceneObject> muzzleFlash;  // shown for the first third of the fire interval after a shot
    mf::AssetRef firesnd;
    float fireFxRandPitch = 0.86f;

    mf::Handle<AI> AIComponent;
    mf::Handle<WeaponEffects> WeaponEffectsComponent;
    mf::Handle<mf::SceneObject> playerObj;
    mf::Handle<FPSRigidBodyWalker> FPSWalker;
    mf::Vec3 targetPos{0.f}, rayOrigin{0.f}, targetDir{0.f};
    bool hitObject = false;
    float damageAmt = 0;
    bool shooting = false;
    float shootStartTime = 0;
    bool doneShooting = true;
    int shotsFired = 0;
    bool randBurstState = false;
    int randShotsAmt = 0;
    bool mFlashState = false;

    void on_enable() override;
    void on_frame() override;
    void on_after_frame() override;

    void Fire();
    void FireOneShot();
    void hide_muzzle_flash();
    // Shots fired since the component was set up (for tests and tools).
    int shots_total() const { return shots_total_; }

private:
    bool target_fightable() const;

    int shots_total_ = 0;
};

}  // namespace game
