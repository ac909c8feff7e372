// The missions' levels as the mission scene builds them: start point and
// yaw, kill target, environment, enemies on the navmesh and enough of them,
// the task text, the objective spacing the objectives rely on.
#include <cmath>

#include <nlohmann/json.hpp>

#include "engine/navigation/nav_mesh_agent.hpp"
#include "game/enemies/AI.hpp"
#include "game/enemies/WaveManager.hpp"
#include "game/mission/AllMissionInfo.hpp"
#include "game/mission/LevelZombieInfo.hpp"
#include "game/mission/leveleditor.hpp"
#include "game/objectives/TimeBomb.hpp"
#include "game/player/PlayerAngle.hpp"
#include "mission_fixture.hpp"

namespace {

using game::PlayerPref;
using nlohmann::json;

game::LevelZombieInfo& levels() { return *mf::find("GP_Manager")->get<game::LevelZombieInfo>(); }

// Missions whose levels are built out (the rest keep a start point only).
constexpr int kBuiltMissions = 10;

TEST_F(MissionTest, EveryBuiltMissionPlacesThePlayerAndCanSupplyItsKills) {
    for (int n = 1; n <= kBuiltMissions; ++n) {
        SCOPED_TRACE("mission " + std::to_string(n));
        run("mission " + std::to_string(n));
        mf::SceneObject* level = levels().ObLevel.get();
        ASSERT_NE(level, nullptr);
        const game::leveleditor* ed = levels().editor();
        ASSERT_NE(ed, nullptr);
        EXPECT_EQ(PlayerPref::TotalEnemy, ed->TotalEnemies);
        EXPECT_EQ(json::parse(run("objectives"))["killsNeeded"], ed->TotalEnemies);

        // On the start point, facing its yaw.
        mf::SceneObject* start = level->find_path("PlayerPosition");
        ASSERT_NE(start, nullptr);
        const mf::Vec3 p = mf::find("FPS Player")->transform().position();
        EXPECT_NEAR(p.x, start->transform().position().x, 0.05f);
        EXPECT_NEAR(p.z, start->transform().position().z, 0.05f);
        run("frames 2");
        const float yaw = mf::euler_from_quat(mf::find("FPS Camera")->transform().rotation()).y;
        const float off = std::remainder(yaw - start->get<game::PlayerAngle>()->PlayerLookRation.y, 360.f);
        EXPECT_NEAR(off, 0.f, 0.5f) << "the view faces " << yaw;

        // The level's environment, and only that one.
        mf::SceneObject* envs = world().find("Environments");
        ASSERT_NE(envs, nullptr);
        for (std::size_t i = 0; i < envs->child_count(); ++i)
            EXPECT_EQ(envs->child(i)->active_self(), static_cast<int>(i) == ed->environmentvalue) << "environment " << i;

        // Placed enemies (hidden ones included) and the waves deliver the kill target; on a
        // boss level the boss is the last of them.
        int enemies = 0;
        for (game::AI* ai : level->all_in_children<game::AI>(true)) {
            ++enemies;
            EXPECT_EQ(ai->randomSpawnChance, 1.f) << ai->object().path() << " must always appear";
            if (ai->object().active_in_hierarchy())
                EXPECT_TRUE(ai->object().get<mf::NavMeshAgent>()->is_on_navmesh()) << ai->object().path();
        }
        // Wave-driven spawners add one cycle of their waves.
        for (game::WaveManager* waves : level->all_in_children<game::WaveManager>(true))
            for (int w = 0; w < static_cast<int>(waves->waves.size()); ++w)
                for (int i = 0; i < static_cast<int>(waves->NpcSpawners.size()); ++i)
                    if (waves->NpcSpawners[static_cast<std::size_t>(i)]) {
                        const game::WaveEntry e = waves->entry(w, i);
                        enemies += e.count;
                        // What the spawner makes must be an NPC, or it stops for good.
                        mf::SceneObject* npc = e.type ? world().instantiate(*e.type.tpl) : nullptr;
                        EXPECT_TRUE(npc && npc->get<game::AI>()) << "wave " << w + 1 << " spawner " << i;
                        if (npc) mf::destroy(npc);
                    }
        EXPECT_GE(enemies, ed->TotalEnemies);
        mf::SceneObject* boss = level->find_path("FinalZombie");
        EXPECT_EQ(boss != nullptr, ed->bosslevel);
        if (boss) EXPECT_FALSE(boss->active_self());

        // Bombs far enough apart that one look reaches one bomb.
        const auto bombs = level->all_in_children<game::TimeBomb>(true);
        for (std::size_t a = 0; a < bombs.size(); ++a)
            for (std::size_t b = a + 1; b < bombs.size(); ++b)
                EXPECT_GT(mf::distance(bombs[a]->object().transform().position(), bombs[b]->object().transform().position()),
                          game::TimeBomb::defuse_reach);

        const auto* missions = mf::find("AllMissionInfo")->get<game::AllMissionInfo>();
        EXPECT_EQ(PlayerPref::MissionTask, missions->task(n));
        EXPECT_EQ(missions->kills(n), ed->TotalEnemies);
    }
}

TEST_F(MissionTest, MissionDataHasTwentyMissionsAndTheFirstTaskAsWritten) {
    run("mission 1");
    const auto* missions = mf::find("AllMissionInfo")->get<game::AllMissionInfo>();
    EXPECT_EQ(missions->count(), 20);
    for (const auto* list : {&missions->MissionTask, &missions->MissionDate, &missions->MissionLocation})
        EXPECT_EQ(list->size(), 20u);
    EXPECT_EQ(missions->task(1), "Eleminate all Enemies in the first mission");
    EXPECT_EQ(levels().GOLevel.size(), 20u);
}

}  // namespace
