// Spawners: the limit of living NPCs, the total, the mission's enemy count,
// how a new NPC is set up, and what counts when one of its NPCs dies or goes.
#include <string>

#include <gtest/gtest.h>

#include "engine/core/reflect.hpp"
#include "engine/core/world.hpp"
#include "engine/scene/template.hpp"
#include "game/enemies/AI.hpp"
#include "game/enemies/CharacterDamage.hpp"
#include "game/enemies/NPCSpawner.hpp"
#include "game/enemies/WaypointGroup.hpp"
#include "game/mission/leveleditor.hpp"
#include "game/profile/PlayerPref.hpp"
#include "enemy_yard.hpp"

namespace {

using game::AI;
using game::NPCSpawner;
using game::PlayerPref;
using test::EnemyYard;

// Stands in for the wave manager: counts what the spawners report.
class WaveTally : public mf::Component, public game::WaveKills {
public:
    static constexpr const char* type_name = "TestWaveTally";
    static void reflect(mf::TypeBuilder<WaveTally>&) {}
    void count_wave_kill(NPCSpawner&) override { ++kills; }
    int kills = 0;
};

class SpawnerTest : public ::testing::Test {
protected:
    SpawnerTest() {
        mf::register_type<WaveTally>();
        yard.rig().teleport({0, 1, -28});  // out of hearing and sight of the spawn point
        level.add_component<game::leveleditor>();
    }

    NPCSpawner& spawner(mf::Vec3 at) {
        mf::SceneObject& o = yard.world().create_object("Spawner", &level);
        o.transform().set_position(at);
        NPCSpawner* s = o.add_component<NPCSpawner>();
        std::string error;
        s->NPCTemplate.path = "templates/npcs/zombie.json";
        s->NPCTemplate.tpl = yard.world().templates().load(s->NPCTemplate.path, &error);
        EXPECT_TRUE(s->NPCTemplate) << error;
        s->spawnDelay = 0.5f;
        return *s;
    }

    static void kill(AI& ai) { EnemyYard::damage_of(ai).ApplyDamage(500, {0, 0, 1}, {0, 1, 0}, {}, true, false); }

    EnemyYard yard;
    mf::SceneObject& level = yard.world().create_object("Level");
};

// At most three alive, one per delay, and nothing past the total; a death and
// a plain destroy both free a slot and count for the wave, only the death for
// the mission.
TEST_F(SpawnerTest, KeepsAtMostThreeAliveStopsAtItsTotalAndFreesSlots) {
    NPCSpawner& s = spawner({0, 0, 15});
    s.maxActiveNpcs = 3;
    s.unlimitedSpawning = false;
    s.NpcsToSpawn = 5;
    WaveTally* tally = yard.world().create_object("Waves").add_component<WaveTally>();
    s.WaveManager = tally->object().handle();

    yard.step(0.3);
    EXPECT_EQ(s.spawnedNpcAmt, 1) << "the first comes at once";
    yard.step(3);
    EXPECT_EQ(s.spawnedNpcAmt, 3);
    EXPECT_EQ(s.active_npcs(), 3);

    const int kills = PlayerPref::KillEnemy;
    s.pauseSpawning = true;  // holds the count still while it is read
    kill(*s.Npcs[0].get());
    EXPECT_EQ(s.active_npcs(), 2);
    mf::destroy(&s.Npcs[0]->object());
    yard.step(0.1);
    EXPECT_EQ(s.active_npcs(), 1) << "a destroyed NPC frees its slot";
    EXPECT_EQ(s.npcs_gone(), 2);
    EXPECT_EQ(tally->kills, 2);
    EXPECT_EQ(PlayerPref::KillEnemy, kills + 1) << "only the death is a mission kill";

    s.pauseSpawning = false;
    yard.step(3);
    EXPECT_EQ(s.spawnedNpcAmt, 5);
    EXPECT_EQ(s.active_npcs(), 3);
    while (!s.Npcs.empty()) kill(*s.Npcs.front().get());
    yard.step(3);
    EXPECT_EQ(s.spawnedNpcAmt, 5) << "the total is the total";
    EXPECT_EQ(s.active_npcs(), 0);
    EXPECT_EQ(tally->kills, 5);
    EXPECT_EQ(PlayerPref::Total_Enemy_Instantitale, 5);
}

// All spawners together stop at the mission's enemy count, one short on a
// level that keeps its last enemy for the boss; a scene without level data
// spawns nothing.
TEST_F(SpawnerTest, TheMissionsEnemyCountCapsEverySpawner) {
    struct Case {
        const char* name;
        bool has_level, boss_level;
        int created;
    };
    for (const Case& c : {Case{"plain level", true, false, 4}, Case{"boss level", true, true, 3},
                          Case{"no level data", false, false, 0}}) {
        SCOPED_TRACE(c.name);
        EnemyYard yard2;
        yard2.rig().teleport({0, 1, -28});
        PlayerPref::TotalEnemy = 4;
        mf::SceneObject& level = yard2.world().create_object("Level");
        if (c.has_level) level.add_component<game::leveleditor>()->bosslevel = c.boss_level;
        std::string error;
        const auto tpl = yard2.world().templates().load("templates/npcs/zombie.json", &error);
        for (const float x : {-8.f, 8.f}) {
            mf::SceneObject& o = yard2.world().create_object("Spawner", &level);
            o.transform().set_position({x, 0, 15});
            NPCSpawner* s = o.add_component<NPCSpawner>();
            s->NPCTemplate = {"templates/npcs/zombie.json", tpl};
            s->spawnDelay = 0.2f;
            s->maxActiveNpcs = 10;
        }
        yard2.step(3);
        EXPECT_EQ(PlayerPref::Total_Enemy_Instantitale, c.created);
        int made = 0;
        for (NPCSpawner* s : yard2.world().find_all<NPCSpawner>()) made += s->spawnedNpcAmt;
        EXPECT_EQ(made, c.created);
    }
}

// A new NPC is the spawner's: it hunts when told to, or runs to where the
// player stood and keeps watch there; a paused spawner makes nothing.
TEST_F(SpawnerTest, ANewNpcIsSetUpByItsSpawner) {
    NPCSpawner& s = spawner({10, 0, 15});
    s.pauseSpawning = true;
    s.waypointGroup = yard.route({{10, 0, 10}, {-10, 0, 10}}).get<game::WaypointGroup>();
    yard.step(1);
    EXPECT_EQ(s.spawnedNpcAmt, 0);
    s.pauseSpawning = false;
    yard.step(0.1);
    ASSERT_EQ(s.active_npcs(), 1);
    AI& ai = *s.Npcs[0].get();
    EXPECT_TRUE(ai.spawned);
    EXPECT_EQ(ai.NPCSpawnerComponent.get(), &s);
    EXPECT_FALSE(ai.walkOnPatrol);
    EXPECT_TRUE(ai.orderedMove);
    EXPECT_EQ(ai.waypointGroup.get(), s.waypointGroup.get());
    EXPECT_LT(mf::distance(ai.startPosition, yard.rig().player().transform().position()), 0.01f);
    EXPECT_EQ(s.NPCInstance.get(), &ai.object());

    s.huntPlayer = true;
    s.spawnTime = -1024;
    yard.step(0.1);
    ASSERT_EQ(s.active_npcs(), 2);
    AI& hunter = *s.Npcs[1].get();
    EXPECT_TRUE(hunter.huntPlayer);
    EXPECT_EQ(hunter.state_name(), "AttackTarget");
    EXPECT_EQ(hunter.target.get(), &yard.rig().player());
}

}  // namespace
