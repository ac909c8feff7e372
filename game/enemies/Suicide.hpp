#pragma once
// Suicide: the bomber. It stands at its post; within 30 m its arms go up (layer
// 1 at 0.3) and the warning notice shows once; within 3 m, or when shot, it
// goes off: the mission fails by an explosion where it stood. It goes off once.
#include <string>
#include <vector>

#include "engine/core/component.hpp"
#include "engine/core/handle.hpp"
#include "engine/core/object.hpp"
#include "game/enemies/SpecialActor.hpp"
#include "game/weapons/HitReceiver.hpp"

namespace mf {
class Animator;
}

namespace game {

class Suicide : public mf::Component, public HitReceiver, public SpecialActor {
public:
    static constexpr const char* type_name = "Suicide";
    static void reflect(mf::TypeBuilder<Suicide>& t);

    mf::Handle<mf::SceneObject> Target;

    mf::Handle<mf::Animator> anim;
    std::string behavior = "default";
    bool is_suiciderNearbyShow = false;
    bool isDead = false;
    float playerDistance = 0;

    void on_enable() override;
    void on_disable() override;
    void on_first_frame() override;
    void on_frame() override;
    void Attack();

    // The bombers standing in the world (the autopilot keeps clear of them).
    static const std::vector<Suicide*>& live() { return live_; }

    // Any hit on the bomber sets it off.
    bool ApplyDamage(const ShotHit& hit) override;

    const char* special_kind() const override { return "bomber"; }
    std::string special_behavior() const override { return behavior; }
    std::optional<float> special_distance() const override;
    bool special_dead() const override { return isDead; }

    // How often it went off (once at most; read by tests and the listing).
    int detonations() const { return detonations_; }

private:
    static inline std::vector<Suicide*> live_;
    int detonations_ = 0;
};

}  // namespace game
