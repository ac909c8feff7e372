// The mission flow through the whole session: kills, rewards, the result
// panels, the profile counters, and the player's hand-over to the mission manager.
#include <cmath>
#include <limits>

#include "engine/base/log.hpp"
#include "engine/input/touch_controls.hpp"
#include "engine/math/format.hpp"
#include "engine/particles/particle_system.hpp"
#include "engine/render/camera.hpp"
#include "engine/render/color_correction_effect.hpp"
#include "engine/ui/image.hpp"
#include "game/profile/ProfileKeys.hpp"
#include "mission_fixture.hpp"

using game::PlayerPref;
namespace keys = game::keys;

// The reward works out as 2 * kills + 12, so ten kills pay 2 * 10 + 12 = 32. The ninth kill must
// leave the panel closed; the tenth reaches the target, and the three-second wait covers the delay
// before the panel opens.
TEST_F(MissionTest, TenKillsCompleteTheMissionAndPay32) {
    run("mission 1; kill 9");
    EXPECT_FALSE(active("HUD/Gamecompleted"));
    run("kill; wait 3");
    EXPECT_TRUE(active("HUD/Gamecompleted"));
    EXPECT_TRUE(active("HUD/Gamecompleted/tutorial"));  // first mission
    EXPECT_FALSE(active("HUD/Menu_main/Menu"));
    EXPECT_EQ(run("pref TotalDoller"), "32");
    EXPECT_EQ(text("HUD/Gamecompleted/Reward/Value"), "+32");
    EXPECT_EQ(text("HUD/Gamecompleted/Balance/Value"), "32");
    EXPECT_EQ(text("HUD/Menu_main/TxtKill"), "10/10");
    // The result panel freezes game time and mutes the world, so the console's waits after this
    // point have to run on real time.
    EXPECT_EQ(mf::time_scale(), 0.f);
    EXPECT_EQ(world().audio_volume(), 0.f);
    // Finishing mission 1 opens mission 2: the stored count becomes the finished mission's number
    // plus one.
    EXPECT_EQ(store().get_int(keys::Total_unlock_levels), 2);
    EXPECT_EQ(store().get_int(keys::TotalKillsAllMissions), 10);
    // No weapon is chosen in this test, so the kills land under the name the mission starts with.
    EXPECT_EQ(store().get_int(keys::KillsByWeapon("Sniper")), 10);
    EXPECT_EQ(store().get_int(keys::TotalEnemyInMission(1)), 10);
    EXPECT_GT(store().get_float(keys::TotalTimePlayed), 0.f);
}

// Three kills pay 2 * 3 + 12 = 18, by the same formula as a completed mission. The 200 damage is
// well above the player's 100 hit points, so one hit is enough.
TEST_F(MissionTest, DeathAfterThreeKillsFailsAndPays18Once) {
    run("mission 1; kill 3");
    player().ApplyDamage(200, {}, false);
    EXPECT_TRUE(PlayerPref::IsGameOver);
    run("wait 0.5");
    EXPECT_FALSE(active("HUD/GameOver"));  // one second later
    // The first wait ends 1.5 seconds after the death, past the one-second delay. The second
    // leaves room for a repeated failure to show up as a balance above 18.
    run("wait 1; wait 2");
    EXPECT_TRUE(active("HUD/GameOver"));
    EXPECT_EQ(run("pref TotalDoller"), "18");
    EXPECT_EQ(text("HUD/GameOver/Reward/Value"), "+18");
    auto* effect = mf::main_camera(world())->object().get<mf::ColorCorrectionEffect>();
    EXPECT_TRUE(effect->enabled());
    // A failed mission adds no play time and unlocks nothing.
    EXPECT_FALSE(store().has_key(keys::TotalTimePlayed));
    EXPECT_LE(store().get_int(keys::Total_unlock_levels), 1);  // at most the menu's first-run 1
}

// Completing a mission stores the larger of the old count and the mission number plus one. Mission
// 4 offers 5, so a stored 9 stays 9, while 4 and 0 both become 5.
TEST_F(MissionTest, UnlockCountOnlyGrows) {
    struct Case {
        int mission, stored, expected;
    } cases[] = {{4, 9, 9}, {4, 4, 5}, {4, 0, 5}, {1, 1, 2}};
    for (const Case& c : cases) {
        // The old session is destroyed before SetUp builds the next; the assignment in SetUp alone
        // would construct the new one while the old was still alive.
        session_.reset();
        SetUp();
        store().set_int(keys::Total_unlock_levels, c.stored);
        run("mission " + std::to_string(c.mission));
        // The target is read only after the mission command has run, because it belongs to the
        // mission that was loaded.
        run("kill " + std::to_string(PlayerPref::TotalEnemy) + "; wait 3");
        EXPECT_EQ(store().get_int(keys::Total_unlock_levels), c.expected) << "mission " << c.mission;
    }
}

// Completes mission 2 twice on a profile that already has 9 unlocked, then moves on. Neither the
// replay nor the next mission may lower the count to 3.
TEST_F(MissionTest, NextMissionAfterReplayKeepsUnlockCount) {
    store().set_int(keys::Total_unlock_levels, 9);
    run("mission 2");
    const std::string all = "kill " + std::to_string(PlayerPref::TotalEnemy) + "; wait 3";
    run(all);
    // Replay reloads the scene, and the two frames let that happen before the kills are counted
    // towards the new run.
    run("call GP_Manager GP_manager Replay; frames 2; " + all);
    EXPECT_EQ(PlayerPref::MissionNo, 2);
    run("press HUD/Gamecompleted/NextMission; frames 2");
    EXPECT_EQ(world().active_scene_index(), 2);
    EXPECT_EQ(PlayerPref::MissionNo, 3);
    EXPECT_EQ(PlayerPref::LevelNo, 3);
    EXPECT_FALSE(PlayerPref::IsComeFromMenu);  // cleared by the starter once the mission runs
    EXPECT_FALSE(PlayerPref::IsReplayGame);
    EXPECT_EQ(store().get_int(keys::Total_unlock_levels), 9);
    EXPECT_EQ(mf::time_scale(), 1.f);  // the player's start runs time again
}

// The best count is written as each kill happens, so it can be read with no wait and without
// finishing the mission. The replay's 5 kills stay below the stored 8 and must not replace it.
TEST_F(MissionTest, PerMissionBestKillsIsKept) {
    run("mission 3; kill 7");
    EXPECT_EQ(store().get_int(keys::BestKillsInMission(3)), 7);
    run("kill");
    // The key is spelled out here to pin the text under which profiles are stored: this one has no
    // space before the mission number, while the enemy total's key below has one. A change in a
    // key helper would orphan saved values.
    EXPECT_EQ(store().get_int("Total Enemies Kill In Mission3"), 8);
    run("call GP_Manager GP_manager Replay; frames 2; kill 5");
    EXPECT_EQ(store().get_int(keys::BestKillsInMission(3)), 8);
    EXPECT_EQ(store().get_int("Total Enemy In Mission 3"), PlayerPref::TotalEnemy);
}

TEST_F(MissionTest, KillKeysFollowTheWeaponName) {
    run("mission 1");
    // Set after the mission has started, since the name is looked up when a kill is counted and
    // not once at the start.
    PlayerPref::CurrentWeaponName = "AK47";
    run("kill 2");
    EXPECT_EQ(store().get_int("Total Enemies Kills By Weapon AK47"), 2);
}

// The time-out's blast shows on the player's effects, where the camera was
// (a dead player's camera sinks to the ground).
void expect_blast_at_camera(mf::World& world) {
    // An ASSERT in a helper returns from the helper only, so the calling test carries on with its
    // own checks after a failure here.
    const mf::SceneObject* blast = world.find_path("Effects/Explosion");
    ASSERT_NE(blast, nullptr);
    const mf::Vec3 eye = mf::main_camera(world)->object().transform().position();
    const mf::Vec3 at = blast->transform().position();
    // Height is zeroed on both points so that only the horizontal distance counts. The eye may
    // already have sunk, which is why the height is checked separately and only as a lower bound.
    EXPECT_LT(mf::distance(mf::Vec3{at.x, 0.f, at.z}, mf::Vec3{eye.x, 0.f, eye.z}), 0.1f);
    EXPECT_GE(at.y, eye.y - 0.01f) << "where the eye was before it sank";
    const mf::SceneObject* smoke = blast->child_by_name("Smoke");
    ASSERT_NE(smoke, nullptr);
    // Live particles show that the effect was really played, which the object's presence alone
    // would not.
    EXPECT_GT(smoke->get<mf::ParticleSystem>()->particle_count(), 0u);
}

TEST_F(MissionTest, TimedMissionCountsDownTurnsRedAndTimesOut) {
    load_mission_unstarted(5);
    // The first value is the limit in minutes: 2 gives the "2:00" below. It has to be set before
    // the first frame, hence the unstarted load.
    gm().GPMissionInfo = {2, true, 1};
    run("frames 1; level proving_ground");  // no zombie cuts the clock short
    EXPECT_EQ(text("HUD/Menu_main/TxtTime"), "2:00");
    auto* time_text = world().find_path("HUD/Menu_main/TxtTime")->get<mf::Text>();
    // After 100 of 120 seconds 20 remain and the text is not yet red. Another 10.5 seconds leave
    // 9.5, where it must be red, and the last 10 carry the clock past zero.
    run("wait 100");
    EXPECT_EQ(text("HUD/Menu_main/TxtTime"), "0:20");
    EXPECT_NE(time_text->color, mf::Color::red());
    run("wait 10.5");
    EXPECT_EQ(time_text->color, mf::Color::red());
    run("wait 10");
    EXPECT_EQ(text("HUD/Menu_main/TxtTime"), "0:00");
    expect_blast_at_camera(world());
    EXPECT_TRUE(player().dead());
    run("wait 3");
    EXPECT_TRUE(active("HUD/GameOver"));
    // Death and the time-out each schedule the failure; it runs once.
    EXPECT_EQ(store().get_int(keys::TotalDoller), 12);
    // With no kills the reward is 2 * 0 + 12 = 12; a second payment would give 24. The static
    // balance and the stored one must agree.
    EXPECT_EQ(PlayerPref::TotalDoller, 12);
}

TEST_F(MissionTest, TimeOutEndsTheMissionOnceWhenThePlayerSurvives) {
    load_mission_unstarted(5);
    gm().GPMissionInfo = {1, true, 1};
    run("frames 1; level proving_ground");
    // With this many hit points the blast cannot kill, so only the time-out itself is left to end
    // the mission.
    player().hitPoints = 1e6f;  // armour or invulnerability keeps the player alive
    run("wait 60.5");
    expect_blast_at_camera(world());
    run("wait 3.5");
    EXPECT_TRUE(active("HUD/GameOver"));
    EXPECT_EQ(store().get_int(keys::TotalDoller), 12);
}

// The timer counts played time upwards and must stand exactly still while paused, so it is
// compared for equality. The single frame after Resume adds one step of 1/60 second.
TEST_F(MissionTest, PauseStopsTheClockAndResumeContinues) {
    run("mission 1; wait 5");
    const float before = game::GP_manager::timer;
    run("press HUD/Menu_main/Menu/PauseButton; wait 5");
    EXPECT_TRUE(PlayerPref::IsGamePause);
    EXPECT_TRUE(active("HUD/Pause"));
    EXPECT_EQ(game::GP_manager::timer, before);
    // Offline: the row without online controls.
    EXPECT_FALSE(active("HUD/Pause/Panel/BOTTOM"));
    EXPECT_TRUE(active("HUD/Pause/Panel/BOTTOM_withoutnet"));
    run("press HUD/Pause/Panel/BOTTOM_withoutnet/Resume; frames 1");
    EXPECT_FALSE(PlayerPref::IsGamePause);
    EXPECT_FALSE(active("HUD/Pause"));
    EXPECT_NEAR(game::GP_manager::timer, before + 1.0 / 60, 1e-4);
    session().platform().set_reachability(mf::Reachability::lan);
    // The row is chosen when Pause runs, so the changed reachability shows only after this new
    // call.
    run("call GP_Manager GP_manager Pause");
    EXPECT_TRUE(active("HUD/Pause/Panel/BOTTOM"));
    EXPECT_FALSE(active("HUD/Pause/Panel/BOTTOM_withoutnet"));
}

TEST_F(MissionTest, KillsPastTheTargetCompleteOnce) {
    run("mission 1; kill 9");
    // Two kills in one frame (one grenade) and more after.
    PlayerPref::KillEnemy += 1;
    // The static holds the count and the method of the same name reacts to it, so the count is
    // raised first. The first call sees 10 and completes the mission; the second sees 11 and must
    // not complete it again.
    gm().KillEnemy();
    PlayerPref::KillEnemy += 1;
    gm().KillEnemy();
    run("kill 2; wait 3");
    // 9 + 2 + 2 kills make 13, which pays 2 * 13 + 12 = 38. Kills made before the panel opens
    // therefore still raise the reward.
    EXPECT_EQ(store().get_int(keys::TotalDoller), 2 * 13 + 12);  // paid once, for every kill counted
    EXPECT_EQ(store().get_int(keys::TotalKillsAllMissions), 13);
    const float played = store().get_float(keys::TotalTimePlayed);
    run("press HUD/Gamecompleted/Home; frames 2");
    EXPECT_EQ(world().active_scene_index(), 1);
    // Completion already added the mission time; Home does not add it again.
    EXPECT_EQ(store().get_float(keys::TotalTimePlayed), played);
}

TEST_F(MissionTest, HomeFromPauseAddsTheTimeOnce) {
    run("mission 1; wait 4; call GP_Manager GP_manager Pause; press HUD/Pause/Panel/BOTTOM_withoutnet/Home; frames 2");
    // Only the four seconds before the pause count. The tolerance allows for a few frames around
    // the commands.
    EXPECT_NEAR(store().get_float(keys::TotalTimePlayed), 4.0, 0.05);
    EXPECT_EQ(mf::time_scale(), 1.f);
}

// Mission 20 is the last one, so NextMission loads scene 1, the same scene Home leads to. The
// unlock count still follows the usual rule and becomes 20 + 1 = 21.
TEST_F(MissionTest, NextMissionAfterTheLastMissionGoesHome) {
    run("mission 20; kill 10; wait 3; press HUD/Gamecompleted/NextMission; frames 2");
    EXPECT_EQ(world().active_scene_index(), 1);
    EXPECT_EQ(store().get_int(keys::Total_unlock_levels), 21);
}

TEST_F(MissionTest, EmptyHintListGivesAnEmptyHint) {
    load_mission_unstarted(1);
    // Cleared before the first frame. Pause takes a hint from this list, and with nothing to
    // choose from the text must end up empty.
    gm().hints.clear();
    run("frames 1; call GP_Manager GP_manager Pause");
    EXPECT_EQ(text("HUD/Pause/hint"), "");
}

// Opening the settings remembers the current time scale, sets it to 0, and closing puts the
// remembered value back. Over a paused mission that is 0; after Resume it is 1.
TEST_F(MissionTest, SettingsRestoreTheTimeScaleTheyFound) {
    run("mission 1; call GP_Manager GP_manager Pause; call GP_Manager GP_manager setting;"
        "call GP_Manager GP_manager unsetting");
    EXPECT_EQ(mf::time_scale(), 0.f);
    run("call GP_Manager GP_manager Resume; call GP_Manager GP_manager setting");
    EXPECT_EQ(mf::time_scale(), 0.f);
    run("call GP_Manager GP_manager unsetting");
    EXPECT_EQ(mf::time_scale(), 1.f);
}

TEST_F(MissionTest, RefusedRewardWriteStillFinishesTheResultPanel) {
    // There is no wait here on purpose: the writes made by the kills are over before the failures
    // are armed, so the two refusals fall on the completion's own writes.
    run("mission 1; kill 10");
    mf::LogCapture log;
    store().fail_next_writes(2);  // the play time, then the reward
    run("wait 3");
    EXPECT_TRUE(active("HUD/Gamecompleted"));
    EXPECT_EQ(mf::time_scale(), 0.f);
    EXPECT_EQ(PlayerPref::TotalDoller, 32);
    EXPECT_EQ(text("HUD/Gamecompleted/Balance/Value"), "32");
    EXPECT_TRUE(log.contains("[game] profile: writing 'TotalDoller' failed"));
    // A refused write still leaves the new value readable from the store. It counts as dirty until
    // a flush succeeds, which the last two lines check.
    EXPECT_EQ(store().get_int(keys::TotalDoller), 32);
    store().flush();
    EXPECT_EQ(store().dirty_count(), 0u);
}

TEST_F(MissionTest, RatingWindowOpensAfterRealTimeWhenOnline) {
    session().platform().set_reachability(mf::Reachability::lan);
    // The window is still closed 2.1 seconds after the last kill and open at 3.1, so the rating
    // delay has to start from the completion and ignore the frozen time scale.
    run("mission 1; kill 10; wait 2.1");
    EXPECT_EQ(mf::time_scale(), 0.f);  // completion froze time; the rating delay runs on real time
    EXPECT_FALSE(active("HUD/EnjoyingWindow"));
    run("wait 1");
    EXPECT_TRUE(active("HUD/EnjoyingWindow"));
    run("press HUD/EnjoyingWindow/Yes; wait 1; press HUD/RateusWindow/Rate; wait 1");
    EXPECT_EQ(store().get_int(keys::IsRate), 1);
    EXPECT_FALSE(active("HUD/RateusWindow"));
}

// Balances are clamped to zero from below before use, while counters keep a negative value and
// simply add to it: a stored -7 becomes a balance of 0 + 32 = 32 but a kill counter of -7 + 10 =
// 3. Both stop at int max: max - 5 plus 32, or plus 10, gives max, whereas one headshot gives max
// - 4.
TEST_F(MissionTest, EditedBalancesAndCountersStayInIntRange) {
    constexpr int max = std::numeric_limits<int>::max();
    struct Case {
        const char* name;
        int stored;            // in every balance and counter the mission touches
        int shown;             // the balances on the HUD at the start
        int dollars_after;     // reward of 32 paid
        int counter_after;     // 10 kills, one headshot
        int headshots_after;
    } cases[] = {
        {"at int max", max, max, max, max, max},
        {"just below", max - 5, max - 5, max, max, max - 4},
        {"negative", -7, 0, 32, 3, -6},
        {"int min", std::numeric_limits<int>::min(), 0, 32, std::numeric_limits<int>::min() + 10,
         std::numeric_limits<int>::min() + 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        session_.reset();
        SetUp();
        // The values go in before the mission command, so the HUD's starting texts already come
        // from them.
        for (std::string_view key : {keys::TotalDoller, keys::TotalMedal, keys::TotalGarnade, keys::TotalArmor,
                                     keys::TotalKillsAllMissions})
            store().set_int(key, c.stored);
        store().set_int(keys::KillsByWeapon("Sniper"), c.stored);
        store().set_int(keys::TotalShot("HeadShot"), c.stored);
        run("mission 1");
        EXPECT_EQ(text("HUD/Menu_main/TxtCash"), std::to_string(c.shown));
        EXPECT_EQ(text("HUD/Menu_main/TxtMedal"), std::to_string(c.shown));
        EXPECT_EQ(text("HUD/Menu_main/TxtGarnade"), mf::pad2(c.shown));
        run("call GP_Manager GP_manager SaveTotalHeadShoot \"HeadShot\"; kill 10; wait 3");
        EXPECT_EQ(store().get_int(keys::TotalDoller), c.dollars_after);
        EXPECT_EQ(text("HUD/Gamecompleted/Balance/Value"), std::to_string(c.dollars_after));
        EXPECT_EQ(store().get_int(keys::TotalKillsAllMissions), c.counter_after);
        EXPECT_EQ(store().get_int(keys::KillsByWeapon("Sniper")), c.counter_after);
        EXPECT_EQ(store().get_int(keys::TotalShot("HeadShot")), c.headshots_after);
        EXPECT_EQ(store().get_int(keys::TotalGarnade), c.shown);  // written back as the mission used it
    }
}

// ---------------------------------------------------------------------------
// The player and the mission manager

TEST_F(MissionTest, FirstArmouredHitStartsTheCountdownOnce) {
    run("mission 1; wait 0.5");
    PlayerPref::IsPickArmor = true;
    player().ApplyDamage(30, {}, false);
    EXPECT_TRUE(PlayerPref::IsStartArmor);
    run("wait 2");
    mf::Image* bar = gm().GPMain.ImgArmor.get();
    const float fill = bar ? bar->fill_amount() : 0.f;
    player().ApplyDamage(30, {}, false);  // must not restart the countdown
    run("wait 0.1");
    // A restarted countdown would refill the bar, so the fill may only stay equal or fall. The bar
    // is optional in the scene, and the flags below check the same rule without it.
    if (bar) { EXPECT_LE(bar->fill_amount(), fill); }
    EXPECT_FLOAT_EQ(player().hitPoints, 100.f);
    // This ends 6.1 seconds after the first hit, past the five seconds of armour. Had the second
    // hit restarted the countdown at 2 seconds, it would run until 7 and both flags would still be
    // set.
    run("wait 4");  // one upgrade level: five seconds of armour
    EXPECT_FALSE(PlayerPref::IsPickArmor);
    EXPECT_FALSE(PlayerPref::IsStartArmor);
    player().ApplyDamage(30, {}, false);
    EXPECT_FLOAT_EQ(player().hitPoints, 70.f);
}

TEST_F(MissionTest, FailurePanelASecondAfterDeathAndOneReward) {
    run("mission 1; kill 3; wait 0.5");
    // The first hit kills; the second hit and the direct Die() reach a player who is already dead.
    // None of the later calls may schedule another failure or another payment of 18.
    player().ApplyDamage(200, {}, false);
    player().ApplyDamage(50, {}, false);
    player().Die();
    // 0.9 seconds is just short of the one-second delay and the next 0.3 takes it to 1.2. The
    // extra two seconds would expose a second reward.
    run("wait 0.9");
    EXPECT_FALSE(active("HUD/GameOver"));
    run("wait 0.3; wait 2");
    EXPECT_TRUE(active("HUD/GameOver"));
    EXPECT_EQ(run("pref TotalDoller"), "18");
}

TEST_F(MissionTest, ScopeIsLeftWhenTheViewUnzoomsBehindTheHudsBack) {
    run("mission 1; wait 0.5");
    PlayerPref::CurrentWeaponName = "Sniper";
    mf::touch_controls().script_hold("Zoom", 6);
    run("wait 0.5");
    ASSERT_TRUE(player().zoomed);
    EXPECT_TRUE(PlayerPref::IsZoom);
    mf::SceneObject* move = gm().GPZoom.MoveInput.get();
    if (move) { EXPECT_FALSE(move->active_self()); }
    // Sprinting (or a weapon switch) clears the zoom without a HUD call.
    player().zoomed = false;
    // The player's flag and the HUD's IsZoom are separate. The manager has to notice the
    // difference within these frames and bring back the movement control it had hidden.
    run("wait 0.1");
    EXPECT_FALSE(PlayerPref::IsZoom);
    if (move) { EXPECT_TRUE(move->active_self()); }
    // A second request to leave is skipped: the controls stay as they are.
    if (move) move->set_active(false);
    // The control was hidden by hand just above, so a Zoom_out that did its work again would show
    // it and be caught.
    gm().Zoom_out();
    if (move) { EXPECT_FALSE(move->active_self()); }
}

// A kill count near the top of int range (a tester's `set`, an edited run)
// must neither overflow the count nor pay a negative reward.
TEST_F(MissionTest, HugeKillCountsSaturateTheCountAndTheReward) {
    constexpr int max = std::numeric_limits<int>::max();
    // The reward is 2 * kills + 12, capped at int max, 2147483647. In the third case the count
    // becomes 1073741821: doubled it is 2147483642 and still fits, but 12 more would pass the
    // limit.
    struct Case {
        int kills_before;
        int kills_after;  // after one more `kill`
        int reward;
    } cases[] = {
        {max, max, max},
        {max - 1, max, max},
        {max / 2 - 3, max / 2 - 2, max},  // 2 * kills alone fits, + 12 does not
        {1000, 1001, 2014},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kills_before);
        session_.reset();
        SetUp();
        // The count is set directly, so the single kill after it is what makes the manager see
        // that the target has been passed.
        run("mission 1; set static PlayerPref.KillEnemy " + std::to_string(c.kills_before) + "; kill; wait 3");
        EXPECT_EQ(PlayerPref::KillEnemy, c.kills_after);
        EXPECT_TRUE(active("HUD/Gamecompleted"));
        EXPECT_EQ(text("HUD/Gamecompleted/Reward/Value"), "+" + std::to_string(c.reward));
        // Each case starts from a new session with an empty balance, so the stored total equals
        // the reward alone.
        EXPECT_EQ(store().get_int(keys::TotalDoller), c.reward);
    }
}
