#pragma once
// Hostage: a civilian held by guards. It kneels bound until enough of its
// guards have died, then runs by navmesh agent to its safe point and waits
// there. A player's shot kills it, and the mission fails two seconds later.
#include <string>

#include "engine/animation/animator.hpp"
#include "engine/audio/audio_source.hpp"
#include "engine/core/component.hpp"
#include "engine/core/handle.hpp"
#include "engine/core/object.hpp"
#include "engine/core/types.hpp"
#include "engine/navigation/nav_mesh_agent.hpp"
#include "engine/ui/minimap.hpp"
#include "game/weapons/HitReceiver.hpp"

namespace game {

class GP_manager;

class Hostage : public mf::Component, public HitReceiver {
public:
    static constexpr const char* type_name = "Hostage";
    static void reflect(mf::TypeBuilder<Hostage>& t);

    // Within this of the safe point the hostage has arrived.
    static constexpr float arrive_distance = 1;
    // From the shot to the failure panel (scaled seconds), and to the body going.
    static constexpr double game_over_delay = 2;
    static constexpr double remove_delay = 10;

    mf::Handle<mf::NavMeshAgent> agent;
    std::string behavior = "default";  // one-shot order: "default", "Fredom", "ReachToTargetPosition"
    mf::Handle<mf::SceneObject> Target;  // the safe point
    mf::Handle<mf::Animator> anim;
    bool isDead = false;
    mf::Handle<GP_manager> Ob_GPmanaer;
    float TargetDistance = 0;
    int RescueAfterKillEnemies = 2;
    int KillEnemies = 0;
    // Ours: its voice, the plea at each guard's death and the scream when shot,
    // and its own marker on the map, taken off when it dies.
    mf::Handle<mf::AudioSource> voice;
    mf::AssetRef pleaSnd;
    mf::AssetRef screamSnd;
    mf::Handle<mf::MinimapMarker> MMIcon;

    void on_first_frame() override;
    void on_frame() override;

    void Rescue_hostage();
    void Die();
    void ShowWindowGameover();

    // Only the player's own shots, on any part of the body.
    bool accepts_hits() const override { return !isDead; }
    bool hears_part_hits() const override { return true; }
    bool ApplyDamage(const ShotHit& hit) override;

    // "held", "freed", "arrived" or "dead", for the console and the autopilot.
    std::string state_name() const;

private:
    void say(const mf::AssetRef& clip) const;
    bool arrived_ = false;
};

}  // namespace game
