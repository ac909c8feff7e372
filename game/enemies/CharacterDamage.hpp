#pragma once
// CharacterDamage: an NPC's hit points. Turns damage into retaliation, the
// backstab multiplier and death in one of its styles (the death animation,
// the NPC's own ragdoll), counts the kill for the mission exactly once and
// hands the body to RemoveBody.
#include <vector>

#include "engine/core/component.hpp"
#include "engine/core/handle.hpp"
#include "engine/core/object.hpp"
#include "engine/core/routine.hpp"
#include "engine/core/types.hpp"
#include "engine/math/math.hpp"
#include "game/weapons/HitReceiver.hpp"

namespace mf {
class Rigidbody;
}

namespace game {

class AI;
class FacingtoCanera;
class GP_manager;
class RemoveBody;

class CharacterDamage : public mf::Component, public HitReceiver {
public:
    static constexpr const char* type_name = "CharacterDamage";
    static void reflect(mf::TypeBuilder<CharacterDamage>& t);

    float hitPoints = 100;
    float initialHitPoints = 100;
    float attackForce = 2.75f;
    mf::Handle<AI> AIComponent;
    mf::Handle<RemoveBody> RemoveBodyComponent;
    std::vector<mf::Handle<mf::Rigidbody>> bodies;
    bool ragdollActive = false;
    bool ragdollState = false;
    mf::AssetRef dieSound;
    bool notParent = false;
    bool removeBody = false;
    float bodyStayTime = 15;
    float sloMoDeathChance = 0;
    bool sloMoBackstab = true;
    float sloMoDeathTime = 0.9f, sloMoBackstabTime = 0.9f;
    mf::Vec3 attackerPos2{0.f}, attackDir2{0.f};
    bool explosionCheck = false;
    mf::LayerMask raymask = mf::LayerMask::of(13);
    mf::Handle<GP_manager> Ob_GPmanaer;
    bool DoNotUsetRegdoll = false;
    bool IsUseRandomAnimation = false;
    mf::Handle<FacingtoCanera> healthBar;  // "powerbar/redbar", found when enabled

    void on_enable() override;
    void on_frame() override;

    void ApplyDamage(float damage, mf::Vec3 attackDir, mf::Vec3 attackerPos, mf::Handle<mf::SceneObject> attacker,
                     bool isPlayer, bool isExplosion, mf::Handle<mf::Rigidbody> hitBody = {}, float bodyForce = 0);
    // A shot on the NPC's own object counts while its mind is switched on.
    bool accepts_hits() const override;
    bool ApplyDamage(const ShotHit& hit) override;
    void SetRagdollAnimation();
    void setpowerbar();
    void Die();
    void RagDollDie(mf::Handle<mf::Rigidbody> hitBody, float bodyForce);
    mf::Routine ApplyForce(mf::Handle<mf::Rigidbody> body, float force);

    // Kills counted into the mission by this NPC; never more than one.
    int kills_counted() const { return kills_counted_; }

private:
    // The steps every death style shares (the attack ends, the lists let go).
    void end_fighting();
    void start_bullet_time(float duration);
    void hand_body_over();

    int kills_counted_ = 0;
};

}  // namespace game
