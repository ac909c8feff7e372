#pragma once
// EdgeClimbTrigger: a volume at a ledge's lip that pulls the player up and
// over once; it switches its own trigger off on the way out.
// EdgeClimbTriggerActivate: a volume on the approach that arms it again.
#include "engine/core/handle.hpp"
#include "engine/core/object.hpp"
#include "game/player/zone_volume.hpp"

namespace mf {
class BoxCollider;
}

namespace game {

class EdgeClimbTrigger : public ZoneVolume {
public:
    static constexpr const char* type_name = "EdgeClimbTrigger";
    static void reflect(mf::TypeBuilder<EdgeClimbTrigger>& t);

    float upwardPullForce = 0.3f;
    mf::Handle<mf::SceneObject> playerObj;

    // Vaults since the scene began (tests and the console).
    int vaults = 0;

    const char* zone_kind() const override { return "edgeClimb"; }

    void on_trigger_enter(mf::Collider& other) override;
    void on_trigger_stay(mf::Collider& other) override;
    void on_trigger_exit(mf::Collider& other) override;
};

class EdgeClimbTriggerActivate : public ZoneVolume {
public:
    static constexpr const char* type_name = "EdgeClimbTriggerActivate";
    static void reflect(mf::TypeBuilder<EdgeClimbTriggerActivate>& t);

    mf::Handle<mf::BoxCollider> triggerToActivate;

    const char* zone_kind() const override { return "edgeClimbActivate"; }

    void on_trigger_enter(mf::Collider& other) override;
    void on_trigger_exit(mf::Collider& other) override;
};

}  // namespace game
