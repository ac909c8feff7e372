#pragma once
// ShellEjection: one spent casing from the effect pool. It rides with the
// weapon for a moment after the throw (so it leaves the port, not the spot
// where the player stood), then flies free with the player's motion, plays
// one landing sound and goes back to the pool after its duration.
#include <vector>

#include "engine/core/component.hpp"
#include "engine/core/handle.hpp"
#include "engine/core/object.hpp"
#include "engine/core/types.hpp"
#include "engine/math/math.hpp"

namespace mf {
class Rigidbody;
struct Collision;
}  // namespace mf

namespace game {

class FPSPlayer;
class FPSRigidBodyWalker;
class PlayerWeapons;
class WeaponBehavior;

class ShellEjection : public mf::Component {
public:
    static constexpr const char* type_name = "ShellEjection";
    static void reflect(mf::TypeBuilder<ShellEjection>& t);

    mf::Handle<FPSPlayer> FPSPlayerComponent;
    mf::Handle<FPSRigidBodyWalker> FPSWalkerComponent;
    mf::Handle<PlayerWeapons> PlayerWeaponsComponent;
    mf::Handle<WeaponBehavior> WeaponBehaviorComponent;
    mf::Handle<mf::Rigidbody> RBComponent;
    mf::Handle<mf::Rigidbody> playerRBComponent;
    mf::Handle<mf::SceneObject> playerObj;
    mf::Handle<mf::SceneObject> gunObj;
    mf::Handle<mf::SceneObject> gunObjTransform;
    bool lerpShell = true;
    mf::Vec3 tempPos{0.f};
    mf::Quat tempRot = mf::quat_identity();
    bool rotated = false;
    mf::Handle<mf::SceneObject> myTransform;
    mf::Handle<mf::SceneObject> FPSMainTransform;
    std::vector<mf::AssetRef> shellSounds;
    bool parentState = true;
    bool soundState = true;
    float rotateAmt = 0;
    float shellRotateUp = 0.25f;
    float shellRotateSide = 0.25f;
    float shellRemovalTime = 0;
    int shellDuration = 5;
    float startTime = 0;
    int shellPoolIndex = 0;
    int RBPoolIndex = 0;
    bool dzAiming = false;

    void on_create() override;
    void on_frame() override;
    void on_collision_enter(const mf::Collision& c) override;

    // Starts a casing's flight from the weapon that threw it.
    void InitializeShell();

private:
    void release_check();
};

}  // namespace game
