// Zombies in the mission scene: the yard level from the console, `npcs`, a
// head-shot kill reaching the mission's statistics once, and the yard's ten
// zombies shot down by the console's aim and trigger to complete mission 1.
#include <nlohmann/json.hpp>

#include <algorithm>
#include <string>

#include "engine/core/world.hpp"
#include "engine/math/format.hpp"
#include "game/enemies/AI.hpp"
#include "game/enemies/CharacterDamage.hpp"
#include "game/enemies/LocationDamage.hpp"
#include "game/enemies/NPCSpawner.hpp"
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

// The living zombie nearest the player, or null.
game::AI* nearest_zombie(mf::World& w, mf::Vec3 from) {
    game::AI* best = nullptr;
    float best_d = 1e9f;
    for (game::AI* ai : w.find_all<game::AI>()) {
        if (!ai->alive()) continue;
        const float d = mf::distance(ai->object().transform().position(), from);
        if (d < best_d) {
            best_d = d;
            best = ai;
        }
    }
    return best;
}

// Three zombies stand in the yard and its spawner brings seven more, three at
// a time. Every one is shot down with the console's aim and trigger (the
// player walks up to the far ones); the tenth kill completes the mission and
// pays 2 x 10 + 12 dollars once.
TEST_F(MissionTest, ShootingTheYardsTenZombiesCompletesTheMissionOnce) {
    run("mission 1; level zombie_yard; wait 2.5");
    const int dollars = store().get_int(keys::TotalDoller);
    auto* spawner = world().find_first<game::NPCSpawner>();
    ASSERT_NE(spawner, nullptr);
    for (int tries = 0; tries < 600 && game::PlayerPref::KillEnemy < 10; ++tries) {
        mf::SceneObject* player = mf::find("FPS Player");
        game::AI* z = nearest_zombie(world(), player->transform().position());
        if (!z) {
            run("wait 1");  // the spawner's next one is on its way
            continue;
        }
        EXPECT_LE(spawner->active_npcs(), 3);
        const mf::Vec3 at = z->object().transform().position();
        if (mf::distance(at, player->transform().position()) > 20) {
            const mf::Vec3 toward = mf::normalized(player->transform().position() - at);
            const mf::Vec3 stand = at + toward * 12.f;
            run("teleport " + mf::fmt_float(stand.x) + " 1 " + mf::fmt_float(stand.z) + "; wait 0.2");
        }
        if (json::parse(run("weapon"))["bulletsLeft"] == 0) {
            run("tap Reload; wait 3");
            continue;
        }
        // A zombie on the run is hard to hit in the head: wait for it to stand (watch or strike).
        const mf::SceneObject& head_bone = *z->object().find_path("Model/Hips/Spine/Chest/Head");
        const mf::Vec3 before = head_bone.transform().position();
        run("frames 1");
        const mf::Vec3 head = head_bone.transform().position();
        if (mf::distance(head, before) > 0.02f) {
            run("frames 5");
            continue;
        }
        const mf::Vec3 aim = head + mf::Vec3{0, 0.05f, 0};
        run("aim " + mf::fmt_float(aim.x) + " " + mf::fmt_float(aim.y) + " " + mf::fmt_float(aim.z) + "; tap Fire");
        run("wait 1.2");
    }
    EXPECT_EQ(game::PlayerPref::KillEnemy, 10);
    EXPECT_EQ(spawner->spawnedNpcAmt, 7) << "the spawner stops at its total";
    run("wait 3");
    EXPECT_EQ(store().get_int(keys::TotalDoller), dollars + 2 * 10 + 12);
    run("wait 5");
    EXPECT_EQ(store().get_int(keys::TotalDoller), dollars + 2 * 10 + 12) << "the reward is paid once";
    EXPECT_EQ(game::PlayerPref::KillEnemy, 10);
}

}  // namespace
