/*
 * Builds a small playable scene around a player rig and fills it with NPCs for the enemy tests.
 * The constructor bakes navigation, adds the optional registry and a gun, then runs one frame.
 * Spawning and routes add objects to that same world afterwards, and the remaining helpers reach
 * into the gun or an NPC and set or return its components directly.
 */
#include "enemy_yard.hpp"

#include <gtest/gtest.h>

#include "engine/core/world.hpp"
#include "engine/navigation/navigation.hpp"
#include "engine/scene/template.hpp"
#include "game/enemies/AI.hpp"
#include "game/enemies/CharacterDamage.hpp"
#include "game/enemies/LocationDamage.hpp"
#include "game/enemies/NPCRegistry.hpp"
#include "game/enemies/WaypointGroup.hpp"
#include "game/weapons/PlayerWeapons.hpp"
#include "game/weapons/WeaponBehavior.hpp"

namespace test {

EnemyYard::EnemyYard(Options options) : rig_(PlayerRig::Options{options.fixture, true, false}) {
    mf::World& w = world();
    mf::Navigation* nav = w.subsystem<mf::Navigation>();
    if (!nav) nav = &w.require_subsystem<mf::Navigation>();
    EXPECT_TRUE(nav->bake_level(rig_.level()));
    if (options.registry) w.create_object("NPC Manager").add_component<game::NPCRegistry>();
    mf::SceneObject* root = w.find("WeaponRoot");
    // Without a WeaponRoot no Gun is made, and weapon() and fire() need one because they
    // dereference the lookup.
    if (root) {
        mf::SceneObject& gun = w.create_object("Gun", root);
        game::WeaponBehavior* b = gun.add_component<game::WeaponBehavior>();
        root->get<game::PlayerWeapons>()->CurrentWeaponBehaviorComponent = b;
    }
    rig_.frames(1);
}

game::AI& EnemyYard::spawn(mf::Vec3 pos, float yaw, const std::function<void(game::AI&)>& configure,
                           const std::string& tpl_path) {
    mf::World& w = world();
    // Built under an inactive holder so nothing starts before the test's settings.
    mf::SceneObject& holder = w.create_object("NPC Holder");
    holder.set_active(false);
    std::string error;
    const auto tpl = w.templates().load(tpl_path, &error);
    EXPECT_TRUE(tpl) << error;
    mf::SceneObject* npc = w.instantiate(*tpl, pos, mf::quat_from_euler({0, yaw, 0}), &holder);
    game::AI* ai = npc->get<game::AI>();
    if (configure) configure(*ai);
    // Leaving the inactive holder lets the NPC start, now with configure's settings in place. This
    // must precede the destroy, so the holder goes without the NPC in it.
    npc->set_parent(nullptr);
    w.destroy(&holder);
    return *ai;
}

mf::SceneObject& EnemyYard::route(const std::vector<mf::Vec3>& points) {
    mf::World& w = world();
    mf::SceneObject& group = w.create_object("Route");
    group.add_component<game::WaypointGroup>();
    // Child order is route order, while names count from 1: child(0) is "Waypoint 1".
    for (std::size_t i = 0; i < points.size(); ++i)
        w.create_object("Waypoint " + std::to_string(i + 1), &group).transform().set_position(points[i]);
    return group;
}

game::WeaponBehavior& EnemyYard::weapon() { return *world().find("Gun")->get<game::WeaponBehavior>(); }

// No round is fired; stamping the shot's start time with the current time is enough for NPCs to
// hear it.
void EnemyYard::fire() { weapon().shootStartTime = static_cast<float>(mf::now()); }

game::CharacterDamage& EnemyYard::damage_of(game::AI& ai) { return *ai.object().get<game::CharacterDamage>(); }

void EnemyYard::die_by_animation(game::AI& ai) {
    game::CharacterDamage& d = damage_of(ai);
    d.IsUseRandomAnimation = false;
    d.DoNotUsetRegdoll = true;
}

std::vector<game::LocationDamage*> EnemyYard::parts_of(game::AI& ai) {
    return ai.object().all_in_children<game::LocationDamage>(true);
}

game::LocationDamage& EnemyYard::part(game::AI& ai, const std::string& name) {
    for (game::LocationDamage* p : parts_of(ai))
        if (p->object().name() == name) return *p;
    // ADD_FAILURE does not stop the test, so the first part is returned to keep the reference
    // valid; the NPC must have at least one.
    ADD_FAILURE() << "no body part " << name;
    return *parts_of(ai).front();
}

}  // namespace test
