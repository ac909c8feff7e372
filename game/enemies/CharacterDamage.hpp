#pragma once
// CharacterDamage: an NPC's hit points. Turns damage into retaliation, the
// backstab multiplier and death in one of its styles (a dead replacement
// model put in its place, the NPC's own ragdoll, or a death animation),
// counts the kill for the mission exactly once and hands the body to
// RemoveBody.
#include <vector>

#include "engine/core/component.hpp"
#include "engine/core/handle.hpp"
#include "engine/core/object.hpp"
#include "engine/core/routine.hpp"
#include "engine/core/types.hpp"
#include "engine/math/math.hpp"
#include "engine/ui/event_entry.hpp"
#include "game/weapons/HitReceiver.hpp"

namespace mf {
class Collider;
class MinimapMarker;
class Rigidbody;
}  // namespace mf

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
    std::vector<mf::EventEntry> onDie;  // run once at death
    mf::Handle<AI> AIComponent;
    mf::Handle<RemoveBody> RemoveBodyComponent;
    mf::TemplateRef gunItem;             // the pickup dropped when the NPC falls as its own ragdoll
    mf::Handle<mf::SceneObject> gunObj;  // the gun model the living NPC holds
    mf::Handle<mf::SceneObject> gunInst;
    std::vector<mf::Handle<mf::Rigidbody>> bodies;
    bool ragdollActive = false;
    bool ragdollState = false;
    mf::TemplateRef deadReplacement;  // a model with the same bone names put in the NPC's place
    mf::Handle<mf::SceneObject> dead;
    mf::AssetRef dieSound;
    bool notParent = false;
    bool removeBody = false;
    float bodyStayTime = 15;
    float gunStayTime = -1;  // <= 0: the dropped gun stays for good
    float sloMoDeathChance = 0;
    bool sloMoBackstab = true;
    float sloMoDeathTime = 0.9f, sloMoBackstabTime = 0.9f;
    mf::Vec3 attackerPos2{0.f}, attackDir2{0.f};
    bool explosionCheck = false;
    mf::LayerMask raymask = mf::LayerMask::of(13);
    mf::Handle<GP_manager> Ob_GPmanaer;
    bool DoNotUsetRegdoll = false;
    bool IsUseRandomAnimation = false;
    mf::Handle<mf::SceneObject> Hostage;    // told "Rescue_hostage" when this NPC dies
    mf::Handle<mf::MinimapMarker> MMIcon;  // taken off the map at death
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
    // Gives each object below `dst` the world pose of the same-named object below `src`.
    static void CopyTransformsRecurse(mf::SceneObject& src, mf::SceneObject& dst);

    // Kills counted into the mission by this NPC; never more than one.
    int kills_counted() const { return kills_counted_; }

private:
    // The steps every death style shares (the attack ends, the lists let go).
    void end_fighting();
    void start_bullet_time(float duration);
    void hand_body_over(RemoveBody* remover);
    void replace_with_dead();
    void push_dead(mf::SceneObject& body);
    void drop_gun();
    // A body's parts never meet each other (its joints hold them) nor the player.
    void loosen_colliders(const std::vector<mf::Collider*>& parts) const;

    int kills_counted_ = 0;
};

}  // namespace game
