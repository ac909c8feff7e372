#pragma once
// ArrowObject: a fired arrow from the effect pool. It flies under physics
// with a short look-ahead ray, sticks into what it strikes (riding along on a
// moving body), deals its damage once and then lies there as a pickup; it is
// let loose when its host breaks and goes back to the pool 30 s after the strike.
#include "engine/core/component.hpp"
#include "engine/core/handle.hpp"
#include "engine/core/object.hpp"
#include "engine/core/types.hpp"
#include "engine/math/math.hpp"
#include "engine/physics/collision.hpp"

namespace mf {
class BoxCollider;
class Collider;
class Rigidbody;
}  // namespace mf

namespace game {

class FPSPlayer;

class ArrowObject : public mf::Component {
public:
    static constexpr const char* type_name = "ArrowObject";
    static void reflect(mf::TypeBuilder<ArrowObject>& t);

    bool hit = false;
    bool falling = false;
    float damage = 50;
    float damageAdd = 20;
    float force = 3;
    float damageAddAmt = 0;
    mf::Handle<FPSPlayer> FPSPlayerComponent;
    mf::Handle<mf::Component> AmmoPickupComponent;  // the pickup that makes a stuck arrow collectable
    float hitTime = 0;
    float startTime = 0;
    bool startState = false;
    float waitDuration = 30;
    int objectPoolIndex = 0;
    mf::Handle<mf::Collider> hitCol;
    mf::Handle<mf::BoxCollider> myBoxCol;
    mf::Handle<mf::SceneObject> emptyObject;
    mf::Vec3 scale{1.f};
    mf::Vec3 initialColSize{0.05f, 0.05f, 0.8f};
    bool drawHelperGizmos = false;
    mf::RaycastHit arrowRayHit;
    float hitCheckDist = 0.4f;
    mf::LayerMask rayMask{(1u << 0) | (1u << 1) | (1u << 13)};
    float velFactor = 0;
    float visibleDelay = 0;

    void on_first_frame() override;
    void on_frame() override;

    // Readies a copy just taken from the pool; false (said once) when it has
    // no pickup to become, and then it must not fly.
    bool InitializeProjectile();
    void HitTarget(const mf::RaycastHit& struck);
    // Let loose as a physics pickup; `detach` takes it off whatever holds it.
    void Release(bool detach);

    // "flying", "stuck" or "loose".
    const char* state() const;

private:
    mf::SceneObject* pool_object() const;
    void home();
    void damage_target(mf::SceneObject& target, const mf::RaycastHit& struck);
    mf::Handle<mf::Rigidbody> body_;
};

// The pickup component an arrow becomes (none until the pickups are built).
mf::Component* arrow_pickup(mf::SceneObject& obj);

}  // namespace game
