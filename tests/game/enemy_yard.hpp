#pragma once
// NPCs on a small fixture: the player rig, a baked navmesh, the "NPC Manager"
// and zombies made from the real template, each configured before it starts.
//
//   test::EnemyYard yard;
//   game::AI& z = yard.spawn({0, 0, 20}, 0, [](game::AI& ai) { ai.standWatch = true; });
//   yard.fire();
//   yard.step(3);
#include <functional>
#include <string>
#include <vector>

#include "engine/math/math.hpp"
#include "player_rig.hpp"

namespace game {
class AI;
class CharacterDamage;
class LocationDamage;
class WeaponBehavior;
}  // namespace game

namespace test {

class EnemyYard {
public:
    struct Options {
        std::string fixture = "fixture_flat";
        bool registry = true;  // the scene's "NPC Manager"
    };
    EnemyYard() : EnemyYard(Options{}) {}
    explicit EnemyYard(Options options);

    PlayerRig& rig() { return rig_; }
    mf::World& world() { return rig_.world(); }

    // A regular zombie (or the NPC of `tpl`) at `pos` turned `yaw` degrees;
    // `configure` runs before it is enabled.
    game::AI& spawn(mf::Vec3 pos, float yaw = 0, const std::function<void(game::AI&)>& configure = {},
                    const std::string& tpl = "templates/npcs/zombie.json");
    // A patrol route of empty waypoints under one WaypointGroup.
    mf::SceneObject& route(const std::vector<mf::Vec3>& points);

    // The weapon in the player's hand.
    game::WeaponBehavior& weapon();
    // The player fires now (what NPCs hear).
    void fire();
    void step(double seconds) { rig_.step(seconds); }

    static game::CharacterDamage& damage_of(game::AI& ai);
    // The NPC dies by its death animation, not at random (call before it is enabled).
    static void die_by_animation(game::AI& ai);
    static std::vector<game::LocationDamage*> parts_of(game::AI& ai);
    static game::LocationDamage& part(game::AI& ai, const std::string& name);

private:
    PlayerRig rig_;
};

}  // namespace test
