#pragma once
// Autopilot: plays a mission the way a player would, through the same named
// controls the touch layout and the keyboard feed ("Fire", "Reload",
// "Joystick Move X", "Mouse X", ...) and nothing else. It reads what a player
// can see: the HUD values, the objective markers and the enemies it has a
// clear line of sight to; it walks navmesh paths. It turns at a bounded rate,
// aims for the head with a small seeded error, fires in bursts, reloads,
// switches weapons when one runs dry, throws grenades at groups, defuses
// bombs by looking at them, shoots computers, uses trapped items, follows the areas in order and
// falls back when its health is low. It sits on the player, idle until
// switched on (`autopilot on`, `--autopilot`).
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/component.hpp"
#include "engine/core/handle.hpp"
#include "engine/core/object.hpp"
#include "engine/math/math.hpp"
#include "engine/math/rng.hpp"

namespace game {

class AI;
class AI_For_Zombie;
class CharacterDamage;
class ComputerDestroy;
class FPSPlayer;
class GP_manager;
class Hostage;
class MonsterItemTrap;
class NPCRegistry;
class PlayerWeapons;
class SmoothMouseLook;
class TimeBomb;
class WeaponBehavior;

// How a run stands, as the player sees it on the panels and the HUD.
struct AutopilotReport {
    std::string result;  // "running", "completed", "failed"
    float time = 0;      // mission seconds (scaled game time)
    int kills = 0;
    int killsNeeded = 0;
    int health = 0;
    int shots = 0;  // shots fired with every weapon
    int hits = 0;   // shots that hurt something (the hit marker showed)
    float accuracy = 0;
};

class Autopilot : public mf::Component {
public:
    static constexpr const char* type_name = "Autopilot";
    static void reflect(mf::TypeBuilder<Autopilot>& t);

    // Switched on for every mission from now on (`autopilot on`, --autopilot).
    static inline bool switchedOn = false;

    // A good player's limits.
    float turnRate = 240;        // degrees per second, yaw and pitch each
    float aimError = 0.5f;       // degrees, spread of the aim point per burst
    float sightRange = 80;       // metres
    float viewCone = 110;        // degrees; nearer than hearRange is noticed anyway
    float hearRange = 18;        // metres
    float retreatHealth = 40;    // below this, fall back from enemies that come close
    float keepAway = 5;          // metres kept from an enemy that strikes up close
    float bomberKeepAway = 6;    // metres kept from a bomber (it goes off within 3)
    int groupSize = 3;           // enemies close together that earn a grenade
    float grenadeMinRange = 9;   // metres
    float grenadeMaxRange = 22;
    float grenadeElevation = 12;  // degrees above the group for the throw's arc

    void on_first_frame() override;
    void on_frame() override;

    // The mission so far (or its end), from the HUD and the result panels.
    AutopilotReport report() const;
    const char* mode_name() const;

private:
    struct Seen {
        mf::Handle<AI> ai;                   // an NPC, or
        mf::Handle<AI_For_Zombie> runner;    // a runner
        mf::Handle<mf::SceneObject> body;    // the object of either
        float eyeHeight = 1.6f;
        mf::Handle<mf::SceneObject> head;  // the body part whose hit counts as a head shot
        mf::Vec3 aim{0.f};                 // head centre as last seen
        mf::Vec3 feet{0.f};
        double lastSeen = -1e9;
        bool visible = false;
        bool melee = true;
    };
    enum class Mode : std::uint8_t { idle, explore, hunt, fight, retreat, objective };

    // Senses.
    bool playing() const;
    void cache_references();
    void look_around();
    bool line_of_sight(mf::Vec3 from, mf::Vec3 to, const mf::SceneObject* owner) const;
    // A bomber is what the gun points at first: hold fire (a hit sets it off).
    bool bomber_in_line(float distance) const;
    // The nearest standing bomber closer than `within`, if any.
    bool bomber_near(float within, mf::Vec3& at) const;
    Seen* pick_target();
    int group_near(mf::Vec3 centre, float radius) const;
    mf::Vec3 eye() const;
    mf::Vec3 feet() const;
    mf::Vec3 view_forward() const;     // where the view is being turned to (input already given)
    mf::Vec3 camera_forward() const;   // where the camera and the gun point this frame

    // Decisions.
    void decide();
    void fight(Seen& target);
    void weapons_upkeep(bool threatened);
    bool objectives();
    bool objective_pending();
    void find_objectives();
    void explore();

    // Moving.
    void go_to(mf::Vec3 goal, bool sprint);
    void steer(mf::Vec3 along, float speed, bool sprint);
    bool fall_back_from(mf::Vec3 threat);
    void round_corners();
    void build_explore_points();
    void note_progress();

    // Hands on the controls (each lasts the next frame).
    void turn_towards(mf::Vec3 point);
    void hold(const char* control);
    void tap(const char* control);
    void aim_error();
    bool on_target(mf::Vec3 point, float tolerance_deg) const;
    void trigger(bool want, float distance);
    // A live hostage near the line of fire, before or behind what is aimed at.
    bool hostage_in_line() const;

    // References, found once.
    mf::Handle<FPSPlayer> player;
    mf::Handle<SmoothMouseLook> look;
    mf::Handle<mf::SceneObject> cameraObj;
    mf::Handle<PlayerWeapons> weapons;
    mf::Handle<NPCRegistry> registry;
    mf::Handle<GP_manager> manager;

    mf::Rng rng_;
    bool seeded_ = false;
    Mode mode_ = Mode::idle;
    std::vector<Seen> seen_;
    mf::Handle<mf::SceneObject> target_;
    int sight_cursor_ = 0;

    // Aim and fire.
    mf::Vec2 aim_offset_{0.f};  // degrees, yaw and pitch
    int burst_left_ = 0;        // shots still to fire in this burst
    double burst_pause_until_ = 0;
    double next_semi_press_ = 0;
    bool fire_down_ = false;
    double last_fire_at_ = -1e9;
    double grenade_ready_at_ = 0;
    double switch_ready_at_ = 0;
    std::vector<int> dry_weapons_;  // weapon numbers found empty

    // Moving.
    mf::Vec3 goal_{0.f};
    bool has_goal_ = false;
    std::vector<mf::Vec3> path_;
    std::size_t corner_ = 0;
    double replan_at_ = 0;
    mf::Vec3 progress_pos_{0.f};
    double progress_at_ = 0;
    int stuck_count_ = 0;
    mf::Vec3 sidestep_{0.f};
    double sidestep_until_ = 0;
    double retreat_until_ = 0;
    mf::Vec3 retreat_goal_{0.f};
    const void* explore_mesh_ = nullptr;  // the navmesh the explore points were made on
    std::vector<mf::Vec3> explore_points_;
    std::vector<bool> explored_;
    int explore_index_ = -1;

    // Objectives, found once per level.
    const void* objectives_mesh_ = nullptr;
    std::vector<mf::Handle<TimeBomb>> bombs_;
    std::vector<mf::Handle<ComputerDestroy>> computers_;
    std::vector<mf::Handle<Hostage>> hostages_;
    std::vector<mf::Handle<MonsterItemTrap>> traps_;
    double next_use_at_ = 0;  // the USE button's lockout
};

}  // namespace game
