// Zombies in the mission scene: the yard level from the console, `npcs`, and
// a head-shot kill reaching the mission's statistics once.
#include <nlohmann/json.hpp>

#include "engine/core/world.hpp"
#include "game/enemies/AI.hpp"
#include "game/enemies/CharacterDamage.hpp"
#include "game/enemies/LocationDamage.hpp"
#include "game/profile/ProfileKeys.hpp"
#include "mission_fixture.hpp"

namespace {

using nlohmann::json;
namespace keys = game::keys;

const json* npc_named(const json& list, const std::string& name) {
    for (const json& n : list["npcs"])
        if (n["name"] == name) return &n;
    return nullptr;
}

TEST_F(MissionTest, TheZombieYardStandsItsWatchAndPatrolAndAHeadShotKillCountsOnce) {
    run("mission 1; level zombie_yard; wait 1.5");
    const json placed = json::parse(run("npcs"));
    ASSERT_EQ(placed["count"], 4) << "three placed and the spawner's first";
    const json* patrol = npc_named(placed, "Patrol Zombie");
    const json* watch = npc_named(placed, "Watch Zombie");
    ASSERT_TRUE(patrol && watch);
    EXPECT_EQ((*patrol)["state"], "Patrol");
    EXPECT_EQ((*watch)["state"], "StandWatch");
    EXPECT_EQ((*watch)["kind"], "zombie");
    EXPECT_EQ((*watch)["faction"], 2);
    EXPECT_EQ((*watch)["hitPoints"], 100);

    const std::string path = run("spawn templates/npcs/zombie.json 0 0 -10");
    mf::SceneObject* npc = world().find_path(path);
    ASSERT_NE(npc, nullptr);
    EXPECT_EQ(json::parse(run("npcs"))["count"], 5);

    game::LocationDamage* head = npc->find_path("Model/Hips/Spine/Chest/Head")->get<game::LocationDamage>();
    ASSERT_NE(head, nullptr);
    const int head_shots = store().get_int(keys::TotalShot("HeadShot"));
    const int all_kills = store().get_int(keys::TotalKillsAllMissions);
    for (int i = 0; i < 2; ++i)
        head->ApplyDamage(40, {0, 0, 1}, {0, 1, -20}, mf::find("FPS Player")->handle(), true, false);
    EXPECT_EQ(game::PlayerPref::KillEnemy, 1);
    EXPECT_EQ(store().get_int(keys::TotalKillsAllMissions), all_kills + 1);
    EXPECT_EQ(store().get_int(keys::TotalShot("HeadShot")), head_shots + 1);
    EXPECT_EQ(json::parse(run("npcs"))["count"], 4);

    const mf::Handle<mf::SceneObject> body = npc->handle();
    run("wait 16");
    EXPECT_FALSE(body) << "the body is removed after its stay time";
    EXPECT_EQ(game::PlayerPref::KillEnemy, 1);
}

}  // namespace
