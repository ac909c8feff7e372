#pragma once
// LocationDamage: one body part of an NPC (head, chest, limbs). Weapons call
// ApplyDamage on the part they hit; it scales the damage for the part and
// reports the hit area of a kill to the mission manager.
#include <string>

#include "engine/core/component.hpp"
#include "engine/core/handle.hpp"
#include "engine/core/object.hpp"
#include "engine/core/types.hpp"
#include "engine/math/math.hpp"
#include "game/weapons/HitReceiver.hpp"

namespace mf {
class Rigidbody;
}

namespace game {

class AI;
class GP_manager;

class LocationDamage : public mf::Component, public HitReceiver {
public:
    static constexpr const char* type_name = "LocationDamage";
    static void reflect(mf::TypeBuilder<LocationDamage>& t);

    mf::Handle<AI> AIComponent;
    float damageMultiplier = 1.0f;
    float damageForce = 2.75f;
    mf::AssetRef headShot;
    bool headShotState = false;
    float sloMoKillChance = 0;
    float sloMoTime = 0.9f;
    std::string ShotArea = "BodyHit";
    mf::Handle<mf::Rigidbody> thisRigidBody;
    mf::Handle<GP_manager> Ob_GPmanaer;

    void on_enable() override;

    void ApplyDamage(float damage, mf::Vec3 attackDir, mf::Vec3 attackerPos, mf::Handle<mf::SceneObject> attacker,
                     bool isPlayer, bool isExplosion);

    // A shot reaches the part while its NPC's mind is switched on.
    bool accepts_hits() const override;
    bool ApplyDamage(const ShotHit& hit) override;
};

}  // namespace game
