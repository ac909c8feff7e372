#pragma once
// ExplosiveObject: anything that blows up when its hit points run out, placed
// barrels and every thrown grenade alike. Its blast damages what it can see
// inside its radius with linear falloff and pushes rigid bodies; explosives
// and mines it damages go off in turn, each after its own delay.
#include "engine/core/component.hpp"
#include "engine/core/handle.hpp"
#include "engine/core/object.hpp"
#include "engine/core/routine.hpp"
#include "engine/core/types.hpp"

namespace mf {
class AudioSource;
class Collider;
}  // namespace mf

namespace game {

class WeaponEffects;

class ExplosiveObject : public mf::Component {
public:
    static constexpr const char* type_name = "ExplosiveObject";
    static void reflect(mf::TypeBuilder<ExplosiveObject>& t);

    mf::Handle<WeaponEffects> WeaponEffectsComponent;
    float hitPoints = 100;
    float initialHitPoints = 100;
    float explosionDamage = 200;
    float damageDelay = 0.2f;
    float explosionDamageAmt = 0;
    float blastForce = 15;
    float radius = 7;
    // Props, breakables, the player and characters.
    mf::LayerMask blastMask{(1u << 0) | (1u << 1) | (1u << 11) | (1u << 13)};
    mf::LayerMask obstructionMask{0};
    mf::Handle<mf::SceneObject> myTransform;
    bool detonated = false;
    bool audioPlayed = false;
    int objectPoolIndex = 0;  // 0: placed, destroyed after use; else its pool kind
    mf::Handle<mf::AudioSource> aSource;
    mf::Handle<mf::Collider> hitCollider;
    bool isGarnade = true;

    void on_create() override;
    void on_enable() override;
    void on_first_frame() override;

    void ApplyDamage(float damage);
    // A public entry worth 200 damage.
    void ExplosionBarral();
    // Back to unexploded: a pooled copy is whole again on every hand-out.
    void ResetExplosiveObject();

    mf::Routine Detonation();
    mf::Routine CleanUp();

    // "intact", "detonated" (its delay running) or "exploded".
    const char* state() const;
    bool pooled() const;

private:
    void explode();
    bool exploded_ = false;
};

}  // namespace game
