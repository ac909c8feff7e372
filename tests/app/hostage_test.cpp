// The hostage compound of the specials yard in the mission scene: the guards'
// deaths free the hostage, it runs to its safe point and waits there; a shot
// from the player's gun kills it and fails the mission two seconds later.
// Also the yard's wave arena as the `waves` command shows it.
#include <nlohmann/json.hpp>

#include "engine/animation/animator.hpp"
#include "engine/base/log.hpp"
#include "engine/navigation/nav_mesh_agent.hpp"
#include "game/enemies/AI.hpp"
#include "game/enemies/CharacterDamage.hpp"
#include "game/enemies/Hostage.hpp"
#include "game/enemies/WaveManager.hpp"
#include "mission_fixture.hpp"

namespace {

using nlohmann::json;

constexpr const char* kCompound = "specials_yard/Hostage Compound";

class HostageTest : public MissionTest {
protected:
    void SetUp() override {
        MissionTest::SetUp();
        run("mission 1; level specials_yard; frames 2");
        hostage_obj = world().find_path(std::string(kCompound) + "/Hostage");
        ASSERT_NE(hostage_obj, nullptr);
        hostage = hostage_obj->get<game::Hostage>();
    }
    json hostage_json() { return json::parse(run("hostages"))["hostages"][0]; }
    void kill_guard(const char* name) {
        mf::SceneObject* g = world().find_path(std::string(kCompound) + "/" + name);
        ASSERT_NE(g, nullptr) << name;
        g->get<game::CharacterDamage>()->ApplyDamage(500, {0, 0, 1}, {0, 1, 0}, {}, true, false);
    }
    std::string anim_state() { return hostage->anim->current_state(0); }

    mf::SceneObject* hostage_obj = nullptr;
    game::Hostage* hostage = nullptr;
};

// Held through the first guard's death, freed by the second, running to a
// safe point at least 8 m off, and there idle with its agent stopped.
TEST_F(HostageTest, TheSecondGuardsDeathFreesItAndItEndsAtItsSafePoint) {
    const json held = hostage_json();
    EXPECT_EQ(held["state"], "held");
    EXPECT_EQ(held["name"], "Hostage");
    EXPECT_GE(held["TargetDistance"].get<double>(), 8.0) << "the safe point is well away";
    EXPECT_EQ(anim_state(), "Idle");
    EXPECT_EQ(hostage->anim->layer_weight(1), 1.f) << "the bound hands";
    EXPECT_EQ(hostage_obj->layer(), 13);
    EXPECT_NE(hostage->Target->in_children<mf::MinimapMarker>(), nullptr) << "the safe point is on the map";

    mf::LogCapture log;
    kill_guard("Guard Zombie");
    run("frames 2");
    EXPECT_EQ(log.count("Rescue Hostage"), 1u);
    EXPECT_EQ(hostage_json()["state"], "held");
    EXPECT_EQ(hostage_json()["KillEnemies"], 1);

    kill_guard("Guard Gunman");
    run("frames 2");
    const json freed = hostage_json();
    EXPECT_EQ(freed["state"], "freed");
    EXPECT_EQ(freed["behavior"], "default") << "the order is taken once";
    EXPECT_EQ(anim_state(), "Run");
    EXPECT_TRUE(hostage->agent->has_path());

    for (int i = 0; i < 20 && hostage_json()["state"] != "arrived"; ++i) run("wait 1");
    const json safe = hostage_json();
    EXPECT_EQ(safe["state"], "arrived");
    EXPECT_LE(safe["TargetDistance"].get<double>(), game::Hostage::arrive_distance);
    EXPECT_EQ(anim_state(), "Idle");
    EXPECT_TRUE(hostage->agent->is_stopped());
    EXPECT_FALSE(game::PlayerPref::IsGameOver);
}

// The player's shot on a running hostage stops it and plays "Death"; the
// failure panel comes two seconds later, not before, and a second shot only
// logs.
TEST_F(HostageTest, AShotOnTheRunningHostageFailsTheMissionTwoSecondsLater) {
    kill_guard("Guard Zombie");
    kill_guard("Guard Gunman");
    run("wait 1.5");
    ASSERT_EQ(hostage_json()["state"], "freed");
    const mf::Vec3 p = hostage_obj->transform().position();
    mf::LogCapture log;
    run("teleport " + std::to_string(p.x + 6) + " 1 " + std::to_string(p.z) + "; frames 2");
    const mf::Vec3 at = hostage_obj->transform().position();
    run("aim " + std::to_string(at.x) + " 1.3 " + std::to_string(at.z) + "; tap Fire; frames 3");
    ASSERT_EQ(hostage_json()["state"], "dead") << "the gun's hit reaches the hostage from its body part";
    const double shot_at = mf::now();
    EXPECT_EQ(anim_state(), "Death");
    EXPECT_TRUE(hostage->agent->is_stopped());
    EXPECT_EQ(log.count("Die Hostage"), 1u);

    run("wait 1.8");
    EXPECT_FALSE(active("HUD/GameOver")) << "not before two seconds";
    EXPECT_FALSE(game::PlayerPref::IsGameOver);
    hostage->Die();
    EXPECT_EQ(log.count("Die Hostage"), 2u) << "a second death only logs";
    while (!game::PlayerPref::IsGameOver && mf::now() - shot_at < 3) run("frames 1");
    EXPECT_NEAR(mf::now() - shot_at, game::Hostage::game_over_delay, 0.05);
    EXPECT_TRUE(active("HUD/GameOver"));
}

// The yard's arena: three waves, released 30 s after the start, two
// spawners paused until then.
TEST_F(HostageTest, TheYardsWaveArenaReleasesItsFirstWaveAfterTheWarmUp) {
    json w = json::parse(run("waves"));
    EXPECT_EQ(w["waves"], 3);
    EXPECT_EQ(w["waveNumber"], 1);
    EXPECT_EQ(w["phase"], "counting");
    ASSERT_EQ(w["spawners"].size(), 2u);
    EXPECT_EQ(w["spawners"][0]["paused"], true);
    EXPECT_EQ(w["NpcsToSpawn"], 4);
    run("wait 29.8");
    EXPECT_EQ(json::parse(run("waves"))["phase"], "counting");
    run("wait 0.4");
    w = json::parse(run("waves"));
    EXPECT_EQ(w["phase"], "released");
    EXPECT_EQ(w["fxPlayed"], true);
    EXPECT_EQ(w["spawners"][1]["paused"], false);
    EXPECT_EQ(w["spawners"][0]["spawnedNpcAmt"], 1);
}

}  // namespace
