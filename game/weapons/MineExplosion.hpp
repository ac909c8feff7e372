#pragma once
// MineExplosion: a land mine, two objects. The mine itself (box collider,
// mesh, audio source) goes off when it takes any damage; its child's trigger
// sphere (a second MineExplosion marked isRadiusCollider) sets it off when
// the player, an NPC or a loose body steps in: a beep, a short delay, then
// full damage to everything in sight within 1.5 times the sphere's radius.
#include "engine/core/component.hpp"
#include "engine/core/handle.hpp"
#include "engine/core/object.hpp"
#include "engine/core/routine.hpp"
#include "engine/core/types.hpp"
#include "engine/math/math.hpp"
#include "engine/physics/collision.hpp"

namespace mf {
class AudioSource;
class Collider;
class MinimapMarker;
}  // namespace mf

namespace game {

class WeaponEffects;

class MineExplosion : public mf::Component {
public:
    static constexpr const char* type_name = "MineExplosion";
    static void reflect(mf::TypeBuilder<MineExplosion>& t);

    mf::Handle<WeaponEffects> WeaponEffectsComponent;
    float explosionDamage = 200;
    float damageDelay = 0.2f;
    float blastForce = 15;
    mf::AssetRef explosionFX;
    mf::AssetRef beepFx;
    float radius = 0;  // from the trigger sphere at start
    bool isRadiusCollider = false;
    // Props, breakables, the player and characters.
    mf::LayerMask blastMask{(1u << 0) | (1u << 1) | (1u << 11) | (1u << 13)};
    mf::LayerMask initPosMask{1u};  // the level
    mf::Handle<mf::SceneObject> myTransform;
    bool audioPlayed = false;
    bool triggered = false;
    bool detonated = false;
    bool inPosition = false;
    mf::RaycastHit hit, hitInit;
    mf::Vec3 explodePos{0.f};
    mf::Handle<mf::MinimapMarker> MMIcon;

    void on_create() override;
    void on_first_frame() override;
    void on_trigger_enter(mf::Collider& other) override;

    void ApplyDamage(float damage);
    // Puts the mine on the ground below it, its up along the ground's normal.
    void AlignToGround();
    mf::Routine Detonate();
    mf::Routine CleanUp();

    // "intact", "triggered" (stepped on, beeping), "detonated" (shot, its
    // damage still to come) or "exploded".
    const char* state() const;
    // The mine this trigger part belongs to (itself for the mine).
    MineExplosion* mine();
    bool exploded() const { return exploded_; }
    bool damage_done() const { return damage_done_; }

private:
    void explode();
    void damage_step();
    mf::Collider* trigger_sphere();
    bool exploded_ = false;
    bool damage_done_ = false;
    double exploded_at_ = 0;
};

}  // namespace game
