// Waves on a small fixture: two spawners driven by a wave manager. The
// release times after the start and after a wave's last death (also when it
// was cleared while the release was still fresh), the wrap to wave 1, a
// zero-count wave, and the checks of a broken wave list at load.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/audio/audio_source.hpp"
#include "engine/base/log.hpp"
#include "engine/core/world.hpp"
#include "engine/scene/template.hpp"
#include "game/enemies/AI.hpp"
#include "game/enemies/CharacterDamage.hpp"
#include "game/enemies/NPCSpawner.hpp"
#include "game/enemies/WaveManager.hpp"
#include "game/mission/leveleditor.hpp"
#include "game/player/FPSPlayer.hpp"
#include "game/profile/PlayerPref.hpp"
#include "enemy_yard.hpp"

namespace {

using game::NPCSpawner;
using game::PlayerPref;
using game::WaveManager;
using test::EnemyYard;

constexpr const char* kZombie = "templates/npcs/zombie_spawned.json";

class WaveYard {
public:
    explicit WaveYard(const std::vector<game::MultiDimensionalInt>& list) {
        PlayerPref::TotalEnemy = 999;
        PlayerPref::Total_Enemy_Instantitale = 0;
        yard.rig().teleport({0, 1, -20});
        level.add_component<game::leveleditor>();
        mf::SceneObject& mo = yard.world().create_object("Wave Manager", &level);
        mo.set_active(false);
        manager = mo.add_component<WaveManager>();
        for (const float x : {-6.f, 6.f}) {
            mf::SceneObject& o = yard.world().create_object("Spawner", &level);
            o.transform().set_position({x, 0, 10});
            NPCSpawner* s = o.add_component<NPCSpawner>();
            s->pauseSpawning = true;
            s->WaveManager = mo.handle();
            manager->NpcSpawners.emplace_back(s);
            spawners.push_back(s);
        }
        manager->waves = list;
        for (auto& w : manager->waves)
            for (auto& t : w.NpcTypes) t.tpl = yard.world().templates().load(t.path);
        manager->waveStartFx = {"wave_start"};
        manager->waveEndFx = {"wave_end"};
        started_at = now();
        mo.set_active(true);
        yard.step(1.0 / 60);  // the manager's first frame
    }

    static game::MultiDimensionalInt wave(std::vector<int> counts, std::vector<int> loads, std::vector<float> delays) {
        game::MultiDimensionalInt w;
        const mf::TemplateRef t{kZombie, nullptr};  // loaded once the world is up
        w.NpcCounts = std::move(counts);
        w.NpcLoads = std::move(loads);
        w.NpcDelay = std::move(delays);
        w.NpcTypes.assign(w.NpcCounts.size(), t);
        return w;
    }

    double now() const { return mf::now(); }
    // Steps frames until the phase is `phase`; the time it was reached, or -1.
    double until(const std::string& phase, double limit = 60) {
        const double end = now() + limit;
        while (now() < end) {
            if (manager->phase() == phase) return now();
            yard.step(1.0 / 60);
        }
        return -1;
    }
    // Kills every NPC of the wave as it appears, until the wave is over; the time of the last death.
    double clear_wave(double limit = 30) {
        const int wave = manager->waveNumber;
        const double end = now() + limit;
        while (now() < end && manager->waveNumber == wave) {
            for (NPCSpawner* s : spawners)
                while (!s->Npcs.empty() && s->Npcs.front())
                    EnemyYard::damage_of(*s->Npcs.front().get()).ApplyDamage(500, {0, 0, 1}, {0, 1, 0}, {}, true, false);
            if (manager->waveNumber != wave) return now();
            yard.step(1.0 / 60);
        }
        return -1;
    }
    int sounds() const { return manager->asource ? manager->asource->started_voices() : 0; }

    EnemyYard yard;
    mf::SceneObject& level = yard.world().create_object("Level");
    WaveManager* manager = nullptr;
    std::vector<NPCSpawner*> spawners;
    double started_at = 0;
};

// The release comes `warmupTime` after the start and the hold plus the warm-up
// after a wave's last death, however soon after its release the wave was
// cleared; a single routine counts down (two would halve the wait).
TEST(Waves, ReleaseTimesAfterTheStartAndAfterEachWavesLastDeath) {
    struct Case {
        const char* name;
        float delay;          // between two creations
        double fight_before;  // seconds waited after the release before the killing starts
    };
    const Case cases[] = {
        {"cleared long after its release", 0.5f, 4.0},
        {"cleared within 2.75 s of its release", 0.f, 0.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WaveYard y({WaveYard::wave({2, 2}, {2, 2}, {c.delay, c.delay}), WaveYard::wave({1, 1}, {1, 1}, {0, 0})});
        WaveManager& m = *y.manager;
        const double start = y.started_at;
        EXPECT_EQ(m.phase(), "counting") << "the first wave is not held";
        EXPECT_EQ(m.waveNumber, 1);
        EXPECT_TRUE(y.spawners[0]->pauseSpawning);
        const double released = y.until("released");
        ASSERT_GT(released, 0);
        EXPECT_NEAR(released - start, m.warmupTime, 0.05);
        EXPECT_EQ(y.sounds(), 1) << "the start sound";
        EXPECT_FALSE(y.spawners[0]->pauseSpawning);
        EXPECT_EQ(m.NpcsToSpawn, 4);

        y.yard.step(c.fight_before);
        const double last_death = y.clear_wave();
        ASSERT_GT(last_death, 0);
        if (c.fight_before == 0) EXPECT_LT(last_death - released, WaveManager::release_linger);
        EXPECT_EQ(m.waveNumber, 2);
        EXPECT_FALSE(m.fxPlayed) << "the next wave's start sound is still to come";
        EXPECT_EQ(y.sounds(), 2) << "the end sound";
        EXPECT_TRUE(m.FPSPlayerComponent->bulletTimeActive) << "the end brings bullet time";
        EXPECT_EQ(m.phase(), "held");
        EXPECT_TRUE(y.spawners[0]->pauseSpawning);

        const double next = y.until("released");
        ASSERT_GT(next, 0);
        EXPECT_NEAR(next - last_death, WaveManager::hold_after_wave + m.warmupTime, 0.05);
        EXPECT_FALSE(m.FPSPlayerComponent->bulletTimeActive);
    }
}

// After the last wave comes the first again, with the end sound and bullet
// time; a wave whose counts add up to 0 is never ended by deaths.
TEST(Waves, TheLastWaveWrapsToTheFirstAndAZeroCountWaveNeverEnds) {
    WaveYard y({WaveYard::wave({1, 1}, {1, 1}, {0, 0}), WaveYard::wave({0, 0}, {1, 1}, {0, 0})});
    WaveManager& m = *y.manager;
    y.manager->warmupTime = 2;
    ASSERT_GT(y.until("released"), 0);
    ASSERT_GT(y.clear_wave(), 0);
    EXPECT_EQ(m.waveNumber, 2);
    ASSERT_GT(y.until("fighting"), 0);
    EXPECT_EQ(m.NpcsToSpawn, 0);
    y.yard.step(20);
    EXPECT_EQ(m.waveNumber, 2) << "nothing to kill, nothing ends it";
    EXPECT_EQ(m.phase(), "fighting");

    m.waves[1] = m.waves[0];
    m.waves[1].NpcCounts = {1, 0};
    m.begin_wave();  // as the death of wave 2's last NPC would
    EXPECT_EQ(m.waveNumber, 1);
    EXPECT_FALSE(m.lastWave) << "cleared by the end-of-wave step";
    EXPECT_EQ(y.sounds(), 4) << "two starts, two ends";
}

// A wave list with faults is checked once at load: each fault logged with the
// file and the wave, a missing entry counts 0, a missing spawner is skipped,
// and a list without waves leaves the manager idle.
TEST(Waves, ABrokenWaveListIsReportedAtLoadAndRunsWhatItCan) {
    PlayerPref::TotalEnemy = 999;
    PlayerPref::Total_Enemy_Instantitale = 0;
    EnemyYard yard;
    yard.rig().teleport({0, 1, -20});
    mf::LogCapture log;
    std::string error;
    const auto tpl = yard.world().templates().load("templates/test/fixture_waves.json", &error);
    ASSERT_TRUE(tpl) << error;
    mf::SceneObject* root = yard.world().instantiate(*tpl);
    ASSERT_NE(root, nullptr);
    yard.step(0.1);
    const std::string file = "templates/test/fixture_waves.json";
    EXPECT_TRUE(log.contains(file)) << "messages name the file";
    EXPECT_TRUE(log.contains("NpcSpawners[2] is missing"));
    EXPECT_TRUE(log.contains("waves[1] (wave 2).NpcCounts has 1 entries for 3 spawners"));
    EXPECT_TRUE(log.contains("waves[1] (wave 2).NpcTypes has 1 entries for 3 spawners"));
    EXPECT_TRUE(log.contains("waves[0] (wave 1) spawner 1: NpcLoads 0 lets nothing live"));

    WaveManager* m = root->find_path("Mixed")->get<WaveManager>();
    EXPECT_EQ(m->entry(0, 0).count, 2);
    EXPECT_EQ(m->entry(0, 1).count, 0) << "no room to live: makes nothing";
    EXPECT_EQ(m->entry(1, 1).count, 0) << "a missing entry counts 0";
    EXPECT_EQ(m->entry(5, 0).count, 0) << "no such wave";
    EXPECT_EQ(m->NpcsToSpawn, 2) << "only what can be made counts toward the wave";

    WaveManager* idle = root->find_path("Empty")->get<WaveManager>();
    EXPECT_TRUE(log.contains("Empty: WaveManager.waves is empty"));
    EXPECT_FALSE(idle->routine_running());
    EXPECT_EQ(idle->waveNumber, 0);
    idle->begin_wave();
    EXPECT_EQ(idle->phase(), "preparing") << "nothing to start";
}

}  // namespace
