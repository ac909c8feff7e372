#pragma once
// WeaponEffects: what a hit leaves behind. On the player's weapon root it
// picks the impact particles and sound by the hit surface's tag, places
// bullet marks from the effect pool, draws tracers (bubbles under water) and
// the explosion particles. NPC shots, grenades and the mission's time-out
// use the same component.
#include <vector>

#include "engine/core/component.hpp"
#include "engine/core/handle.hpp"
#include "engine/core/object.hpp"
#include "engine/core/types.hpp"
#include "engine/math/math.hpp"
#include "engine/particles/particle.hpp"
#include "engine/physics/collider.hpp"
#include "engine/physics/collision.hpp"

namespace mf {
class ParticleSystem;
}

namespace game {

class PlayerWeapons;
class WeaponBehavior;
class FPSRigidBodyWalker;
class SmoothMouseLook;

// How one surface tag looks and sounds when hit.
struct SurfaceImpact {
    mf::SceneObject* impact = nullptr;
    bool aimed = false;  // particles fly along the hit normal
    const std::vector<mf::AssetRef>* sounds = nullptr;
};

class WeaponEffects : public mf::Component {
public:
    static constexpr const char* type_name = "WeaponEffects";
    static void reflect(mf::TypeBuilder<WeaponEffects>& t);

    mf::Handle<PlayerWeapons> PlayerWeaponsComponent;
    mf::Handle<WeaponBehavior> WeaponBehaviorComponent;
    mf::Handle<FPSRigidBodyWalker> FPSWalkerComponent;
    mf::Handle<mf::SceneObject> weaponObj;
    mf::Handle<mf::SceneObject> dirtImpact, metalImpact, woodImpact, waterImpact, glassImpact, fleshImpact, stoneImpact;
    mf::Handle<mf::SceneObject> explosion;
    mf::Handle<mf::SceneObject> explosionObj;
    mf::Handle<mf::SceneObject> waterSplash;
    mf::Handle<mf::SceneObject> rippleEffect;
    mf::Handle<mf::SceneObject> bubblesEffect;
    mf::Handle<mf::SceneObject> splashTrail;
    int impactObjID = 0;
    mf::Handle<mf::SceneObject> impactObj;
    mf::Handle<mf::ParticleSystem> npcTracerParticles, playerTracerParticles, bubbleParticles;
    std::vector<int> dirtMarksID, metalMarksID, woodMarksID, glassMarksID, stoneMarksID;
    std::vector<int> dirtMarksMeleeID, metalMarksMeleeID, woodMarksMeleeID;
    int markObjID = -1;
    std::vector<mf::AssetRef> defaultImpactSounds, metalImpactSounds, woodImpactSounds, waterImpactSounds,
        glassImpactSounds, fleshImpactSounds, stoneImpactSounds;
    std::vector<mf::AssetRef> defaultImpactSoundsMelee, metalImpactSoundsMelee, woodImpactSoundsMelee,
        fleshImpactSoundsMelee, stoneImpactSoundsMelee;
    mf::AssetRef hitSound;
    float hitVolumeAmt = 1;
    mf::Handle<mf::ParticleSystem> partSys;
    mf::Handle<mf::ParticleSystem> tracerParticles;
    std::vector<mf::Particle> activeParticles;
    int numparticles = 0;
    int numParticlesAlive = 0;
    bool rotateParticle = false;
    float randvel = 0;
    bool isGarnade = true;

    void on_create() override;
    void on_first_frame() override;

    // The surface's impact (particles and sound) at a hit; always true.
    bool ImpactEffects(const mf::Handle<mf::Collider>& hitcol, mf::Vec3 hitPoint, bool NpcAttack, bool meleeAttack,
                       mf::Vec3 rayNormal);
    // One burst of a system, aimed along `direction` when the surface says so.
    void EmitRotatedParticle(mf::ParticleSystem& partSysToRotate, mf::Vec3 direction);
    // The surface's bullet mark where a shot or a blade struck.
    void BulletMarks(const mf::RaycastHit& hit, bool meleeAttack);
    // One tracer streak, or a bubble trail with the player's head under water.
    void BulletTracers(mf::Vec3 direction, mf::Vec3 position, float tracerDist, float tracerDistSwim, bool isPlayer);
    // The explosion particles at a point.
    void ExplosionEffect(mf::Vec3 position);

    // The row of the surface table for a tag (ranged or melee sounds).
    SurfaceImpact surface_for(const mf::SceneObject& hit_object, bool melee) const;
    // The mark kinds for a hit; null when the hit leaves no mark.
    const std::vector<int>* mark_list(const mf::SceneObject* hit_object, const mf::Collider* collider,
                                      bool melee) const;

    int impacts_requested() const { return impacts_; }
    int marks_requested() const { return marks_; }

private:
    void emit_children(mf::SceneObject& effect, mf::Vec3 direction);

    mf::Handle<SmoothMouseLook> look_;
    int impacts_ = 0;
    int marks_ = 0;
};

}  // namespace game
