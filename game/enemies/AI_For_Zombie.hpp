#pragma once
// AI_For_Zombie: the runner. It sprints once to where the player stood when it
// appeared, strikes once (10) if it gets within 2 m and is gone a second
// later; its own hit points take shots, head shots and (through the Sample
// relay on its colliders) blasts. A runner's death counts as a kill.
#include <string>
#include <vector>

#include "engine/core/component.hpp"
#include "engine/core/handle.hpp"
#include "engine/core/object.hpp"
#include "engine/core/types.hpp"
#include "game/enemies/SpecialActor.hpp"
#include "game/objectives/HeadShoot.hpp"
#include "game/weapons/HitReceiver.hpp"

namespace mf {
class Animator;
class CapsuleCollider;
class NavMeshAgent;
}  // namespace mf

namespace game {

class FPSPlayer;

class AI_For_Zombie : public mf::Component, public HitReceiver, public HeadShotVictim, public SpecialActor {
public:
    static constexpr const char* type_name = "AI_For_Zombie";
    static void reflect(mf::TypeBuilder<AI_For_Zombie>& t);

    mf::Handle<mf::SceneObject> Target;
    float Zombie_power = 100;
    mf::AssetRef acHurt;
    mf::AssetRef acDeath;

    mf::Handle<mf::NavMeshAgent> nav;
    mf::Handle<mf::Animator> anim;
    mf::Handle<FPSPlayer> fpsplayer;
    std::string behavior = "SeeTarget";
    float TargetDistance = 0;
    bool Is_zombie_kill = false;
    bool is_play_hurtsound = false;

    void on_enable() override;
    void on_disable() override;
    void on_first_frame() override;
    void on_frame() override;

    // The runners live in the world now (the autopilot's eyes read it).
    static const std::vector<AI_For_Zombie*>& live() { return live_; }

    void ApplyDemange(float demage) override;
    void Hit();

    // A shot or a knife; blasts reach the runner through its Sample relays.
    bool ApplyDamage(const ShotHit& hit) override;
    bool killed() const override { return Is_zombie_kill; }

    const char* special_kind() const override { return "runner"; }
    std::string special_behavior() const override { return behavior; }
    std::optional<float> special_distance() const override;
    std::optional<float> special_hp() const override { return Zombie_power; }
    bool special_dead() const override { return Is_zombie_kill; }

private:
    static inline std::vector<AI_For_Zombie*> live_;
};

}  // namespace game
