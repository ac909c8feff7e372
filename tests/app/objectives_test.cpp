// The mission objectives and the intro in the mission scene: the fly-through
// and its skip, the boss at one kill left, bombs, computers, head shots,
// ambushes, areas and the time-out, each counted once.
#include <cmath>

#include <nlohmann/json.hpp>

#include "engine/base/log.hpp"
#include "engine/render/camera.hpp"
#include "engine/render/mesh_renderer.hpp"
#include "engine/scene/template.hpp"
#include "game/enemies/AI.hpp"
#include "game/mission/FlythroughCameraController.hpp"
#include "game/mission/LevelZombieInfo.hpp"
#include "game/objectives/ComputerDestroy.hpp"
#include "game/objectives/HeadShoot.hpp"
#include "game/objectives/MineLight.hpp"
#include "game/objectives/MonsterTrigger.hpp"
#include "game/objectives/TimeBomb.hpp"
#include "game/profile/ProfileKeys.hpp"
#include "mission_fixture.hpp"

namespace {

using game::PlayerPref;
using nlohmann::json;

// Drives the real mission scene through console commands and direct calls, then reads the result
// back from the console's JSON, the scene objects and the stored profile values.
class ObjectivesTest : public MissionTest {
protected:
    // A fresh snapshot on each call. Output that is not valid JSON makes the parse throw, which
    // fails the test.
    json objectives() { return json::parse(run("objectives")); }
    // Needs a loaded mission scene: the manager object and its component are dereferenced
    // unchecked.
    game::LevelZombieInfo& levels() { return *mf::find("GP_Manager")->get<game::LevelZombieInfo>(); }
    // The path starts below the level's root, so it leaves out the level's own name.
    mf::SceneObject& level_object(std::string_view path) {
        mf::SceneObject* o = levels().ObLevel->find_path(path);
        EXPECT_NE(o, nullptr) << path;
        return *o;
    }
    // Mission `n` played on a small fixture level instead of its own.
    void mission_on_fixture(int n, const char* fixture) {
        // The order matters: the level's template must be swapped after the scene has loaded but
        // before the first frame runs. Missions count from 1 and the list from 0, so mission 4
        // replaces entry 3.
        load_mission_unstarted(n);
        levels().GOLevel[static_cast<std::size_t>(n - 1)].tpl = world().templates().load(fixture);
        run("frames 1");
    }
    float far_clip() { return mf::main_camera(world())->far_clip(); }
    void kill(int n) { run("kill " + std::to_string(n)); }
};

TEST_F(ObjectivesTest, TheFlyThroughHandsOverOnceAndSkipWorksOnlyWhileItRuns) {
    // Capturing starts before the mission loads, so lines logged during the intro are counted too.
    mf::LogCapture log;
    run("mission 4");
    EXPECT_TRUE(objectives()["introActive"]);
    EXPECT_TRUE(active("HUD/SkipButton"));
    EXPECT_FALSE(active("HUD/Menu_main"));
    EXPECT_TRUE(active("HUD/TargetTask"));
    EXPECT_EQ(far_clip(), game::FlythroughCameraController::hidden_far_clip);
    // Hold, fly for 10 s, hand over 1.5 s later.
    run("wait 10");
    EXPECT_TRUE(objectives()["introActive"]);
    // Now 14 s in: the 11.5 s of flight and hand-over fit, with 2.5 s to spare for the hold before
    // them.
    run("wait 4");
    EXPECT_FALSE(objectives()["introActive"]);
    EXPECT_TRUE(active("HUD/Menu_main"));
    EXPECT_FALSE(active("HUD/SkipButton"));
    EXPECT_EQ(far_clip(), 1000.f);
    EXPECT_EQ(levels().FlyCamera.get(), nullptr) << "the rig is gone";
    // The button is gone and the flag is down: a late skip changes nothing.
    EXPECT_EQ(run("skip"), "no intro to skip");
    // Calls the component directly, past the console command that has just refused, so the
    // method's own guard is tested as well.
    run("call GP_Manager LevelZombieInfo skipFlyCamera");
    EXPECT_FALSE(PlayerPref::isSkipCamera);
    EXPECT_EQ(log.count("show canva"), 1u);
}

TEST_F(ObjectivesTest, SkipDuringTheHoldEndsTheIntroAtOnceAndStartsTheSpawnerOnce) {
    mf::LogCapture log;
    mission_on_fixture(4, "templates/test/fixture_objectives.json");
    ASSERT_TRUE(objectives()["introActive"]);
    mf::SceneObject& spawner = level_object("Spawner");
    // A handle, not a reference: it reads as empty once the object is destroyed, so it can still
    // be checked after the skip.
    const mf::Handle<mf::SceneObject> prop = level_object("Intro Prop").handle();
    EXPECT_FALSE(spawner.active_self());
    EXPECT_EQ(run("skip"), "skipped");
    EXPECT_FALSE(objectives()["introActive"]);
    EXPECT_TRUE(spawner.active_self());
    EXPECT_TRUE(PlayerPref::isSkipCamera);
    EXPECT_FALSE(prop) << "the skip list is destroyed";
    // An unset far plane (0) would draw nothing: the view gets 1000.
    EXPECT_EQ(far_clip(), 1000.f);
    // Switched off by hand so that a second hand-over would show by switching it on again. The 15
    // s wait below outlasts the whole unskipped intro, so a hand-over still pending would have run
    // by then.
    spawner.set_active(false);
    EXPECT_EQ(run("skip"), "no intro to skip");
    run("wait 15");
    EXPECT_FALSE(spawner.active_self()) << "the hand-over ran once";
    EXPECT_EQ(log.count("show canva"), 1u);
}

TEST_F(ObjectivesTest, TheBossComesWhenOneKillIsLeftAndIsTheLastKill) {
    run("mission 4; skip");
    mf::SceneObject& boss = level_object("FinalZombie");
    const int total = PlayerPref::TotalEnemy;
    // Leaves two kills to go. With a total of 20, say, 18 kills bring no boss, the 19th wakes it
    // and the 20th completes the mission.
    kill(total - 2);
    EXPECT_FALSE(boss.active_self());
    EXPECT_FALSE(objectives()["bossSpawned"]);
    kill(1);
    EXPECT_TRUE(boss.active_self());
    EXPECT_TRUE(objectives()["bossSpawned"]);
    EXPECT_FALSE(active("HUD/Gamecompleted"));
    kill(1);
    run("wait 3");
    EXPECT_TRUE(active("HUD/Gamecompleted"));
}

TEST_F(ObjectivesTest, ABossLevelWithoutItsBossIsLoggedAndStillCompletes) {
    mf::LogCapture log;
    mission_on_fixture(8, "templates/test/fixture_objectives.json");
    // Checked before the skip: the missing boss is reported as the level starts, not when its turn
    // comes.
    EXPECT_EQ(log.count("has no \"FinalZombie\""), 1u);
    run("skip");
    // Ends the bombs directly, without aiming and waiting, so that the kills are what is left to
    // do.
    for (game::TimeBomb* bomb : levels().ObLevel->all_in_children<game::TimeBomb>()) bomb->EndDefusingBomb();
    kill(3);
    run("wait 3");
    EXPECT_TRUE(active("HUD/Gamecompleted"));
}

TEST_F(ObjectivesTest, AMissionNumberWithoutALevelGoesBackToTheMenu) {
    // One number below the first mission and one past the last.
    for (int n : {0, 21}) {
        SCOPED_TRACE(n);
        // A new capture for each number, so the count below starts from zero both times.
        mf::LogCapture log;
        load_mission_unstarted(n);
        run("frames 3");
        EXPECT_EQ(world().active_scene_index(), 1);
        EXPECT_EQ(log.count("back to the menu"), 1u);
    }
}

TEST_F(ObjectivesTest, LookingAtABombDefusesThatBombOnlyAndCountsItOnce) {
    mission_on_fixture(3, "templates/test/fixture_objectives.json");
    auto& near = *level_object("Bombs/Near").get<game::TimeBomb>();
    auto& beside = *level_object("Bombs/Beside").get<game::TimeBomb>();
    run("teleport -1 1 0; frames 2; aim -1 0.5 3");
    // A fresh defuse takes 3 s; breaking off keeps the progress.
    run("wait 1.5; aim -1 0.5 9; frames 2");
    EXPECT_FALSE(near.IsDifuseBump);
    const float reached = near.defusetime;
    EXPECT_LT(reached, 6.f);
    EXPECT_GT(reached, 1.f);
    // These 2 s alone are too short for a fresh 3 s defuse. Only with the 1.5 s kept from before
    // does the bomb finish, at 3.5 s in all.
    run("aim -1 0.5 3; wait 2");
    EXPECT_TRUE(near.IsDifuseBump);
    EXPECT_FALSE(beside.IsDifuseBump) << "the bomb beside it was not looked at";
    EXPECT_EQ(PlayerPref::ExtraTask_achivement, 1);
    EXPECT_EQ(text("HUD/ExtraTaskComplete/Text"), "Diffuse Bomb  1/2");
    // Looking away and back at a defused bomb counts nothing more.
    run("aim -1 0.5 9; frames 3; aim -1 0.5 3; wait 4");
    // The 4 s spent aiming again would have been enough for a complete second defuse, had one been
    // possible.
    EXPECT_EQ(PlayerPref::ExtraTask_achivement, 1);
    EXPECT_EQ(objectives()["tasks"], 1);
}

TEST_F(ObjectivesTest, TimedMissionWithBothBombsDefusedCompletesAtTheKillTarget) {
    run("mission 3");
    const json o = objectives();
    EXPECT_EQ(o["tasksNeeded"], 2);
    // The tolerance allows for the frames that have already run since the mission started.
    EXPECT_NEAR(o["timeLeft"].get<double>(), 180.0, 0.5);
    for (game::TimeBomb* bomb : levels().ObLevel->all_in_children<game::TimeBomb>()) bomb->EndDefusingBomb();
    EXPECT_EQ(PlayerPref::ExtraTask_achivement, 2);
    kill(PlayerPref::TotalEnemy);
    run("wait 3");
    EXPECT_TRUE(active("HUD/Gamecompleted"));
}

TEST_F(ObjectivesTest, RunningOutOfTimeFailsTheTimedMissionAndPaysOnce) {
    run("mission 3; level proving_ground");  // keeps the clock, not the zombies
    kill(3);
    // The timer counts up towards the 180 s limit, so this leaves one second.
    game::GP_manager::timer = 179.f;
    run("wait 3; wait 2");
    EXPECT_TRUE(active("HUD/GameOver"));
    // 2 * 3 + 12 = 18, the 3 being the kills above. The extra 2 s of waiting give a second payment
    // time to show up as a larger sum.
    EXPECT_EQ(store().get_int(game::keys::TotalDoller), 2 * 3 + 12);
}

TEST_F(ObjectivesTest, AComputerCountsOnceHoweverOftenItIsShot) {
    mission_on_fixture(9, "templates/test/fixture_objectives.json");
    auto& computer = *level_object("Computer").get<game::ComputerDestroy>();
    EXPECT_TRUE(computer.ApplyDamage({}));
    // The return value tells whether the hit was accepted: true for the first, false from then on.
    // The direct call below must not count either.
    EXPECT_FALSE(computer.ApplyDamage({}));
    computer.FireAtComputer();
    EXPECT_EQ(PlayerPref::ExtraTask_achivement, 1);
    EXPECT_EQ(text("HUD/ExtraTaskComplete/Text"), "Target Destroy  1/2");
    run("wait 1.5");
    EXPECT_FALSE(level_object("Computer/Screen").get<mf::MeshRenderer>()->enabled()) << "the screen went dark";
}

game::ShotHit hit(float damage) {
    game::ShotHit h;
    h.damage = damage;
    return h;
}

// A runner's own damage entry, as the head collider sees it.
class TestRunner : public mf::Component, public game::HeadShotVictim {
public:
    static constexpr const char* type_name = "TestRunner";
    static void reflect(mf::TypeBuilder<TestRunner>&) {}
    // Exactly 0 hit points is already dead.
    bool killed() const override { return hp <= 0; }
    void ApplyDemange(float d) override {
        hp -= d;
        // Reads the stored count at the moment the damage arrives, which is how the test can tell
        // the order of the two steps.
        headshots_when_hit = mf::prefs().get_int(game::keys::TotalShot("HeadShot"));
    }
    float hp = 100;
    // -1 means not hit yet, which keeps it apart from 0, a hit that arrived before its headshot
    // was counted.
    int headshots_when_hit = -1;
};

TEST_F(ObjectivesTest, AHeadShotReachesOnlyALiveRunnerAndIsCountedBeforeTheDamage) {
    // The type has to be registered before a component of it is added below.
    mf::register_type<TestRunner>();
    run("mission 1");
    const std::string key = game::keys::TotalShot("HeadShot");
    mf::SceneObject& bare = world().create_object("Bare Head");
    auto& lonely = *bare.add_component<game::HeadShoot>();
    lonely.HeadShotf(50);  // no runner at its root: nothing happens
    // Stricter than comparing with 0: the key must not even have been created.
    EXPECT_FALSE(store().has_key(key));

    mf::SceneObject& runner = world().create_object("Runner");
    auto& ai = *runner.add_component<TestRunner>();
    // The head is a child of the runner, so the victim is found at the root of its hierarchy.
    auto& head = *world().create_object("Head", &runner).add_component<game::HeadShoot>();
    EXPECT_TRUE(head.ApplyDamage(hit(60)));
    EXPECT_EQ(store().get_int(key), 1);
    EXPECT_EQ(ai.headshots_when_hit, 1) << "reported first, then damaged";
    // The other way in, past ApplyDamage, counts too: 100 - 60 = 40, then 40 - 50 = -10.
    head.HeadShotf(50);
    EXPECT_LE(ai.hp, 0.f);
    EXPECT_EQ(store().get_int(key), 2);
    // The corpse's head lingers; shots at it pay no more headshots.
    EXPECT_FALSE(head.ApplyDamage(hit(60)));
    head.HeadShotf(60);
    EXPECT_EQ(store().get_int(key), 2);
    // Still -10, so neither shot at the corpse got through; a single one would have left -70.
    EXPECT_EQ(ai.hp, -10.f);
}

TEST_F(ObjectivesTest, AmbushersWakeOnceWhenThePlayerWalksInOrUsesTheItem) {
    run("mission 7; wait 0.5");
    mf::SceneObject& ambush = level_object("Ambush 1");
    // Counts only the sleeping children that have an AI, so the trigger and the item in the group
    // do not matter.
    auto hidden = [&](mf::SceneObject& group) {
        int n = 0;
        for (mf::SceneObject* c : group.children()) n += c->get<game::AI>() && !c->active_self();
        return n;
    };
    EXPECT_EQ(hidden(ambush), 4);
    EXPECT_EQ(hidden(level_object("Ambush 2")), 3);
    // Copied now, because walking in destroys the trigger.
    const mf::Vec3 trigger = level_object("Ambush 1/Trigger").transform().position();
    run("teleport " + std::to_string(trigger.x) + " 1 " + std::to_string(trigger.z) + "; frames 5");
    EXPECT_EQ(hidden(ambush), 0);
    EXPECT_EQ(levels().ObLevel->find_path("Ambush 1/Trigger"), nullptr) << "the trigger is used up";
    EXPECT_TRUE(objectives()["kinds"].dump().find("ambush") != std::string::npos);
    level_object("Ambush 2/Trapped Item").get<game::MonsterItemTrap>()->ActivateObject();
    EXPECT_EQ(hidden(level_object("Ambush 2")), 0);
}

TEST_F(ObjectivesTest, AreasOpenInOrderAndKillsAfterTheLastCountNowhere) {
    run("mission 10");
    // Counts the active direct children of an area; areas are numbered from 1 in the level, while
    // the reported index starts at 0.
    auto awake = [&](int area) {
        int n = 0;
        for (mf::SceneObject* c : level_object("Areas/Area " + std::to_string(area)).children()) n += c->active_self();
        return n;
    };
    EXPECT_EQ(objectives()["areas"], 3);
    EXPECT_EQ(awake(1), 6);
    EXPECT_EQ(awake(2), 0);
    // One short of the six in the first area, so it must stay current; the sixth kill opens the
    // next.
    kill(5);
    EXPECT_EQ(objectives()["area"], 0);
    kill(1);
    EXPECT_EQ(objectives()["area"], 1);
    EXPECT_EQ(awake(2), 7);
    EXPECT_EQ(awake(3), 0);
    kill(7);
    EXPECT_EQ(objectives()["area"], 2);
    EXPECT_EQ(awake(3), 7);
    kill(7);
    // After 6 + 7 + 7 = 20 kills the index equals the number of areas, which means that all are
    // cleared. Further kills must not push it higher.
    EXPECT_EQ(objectives()["area"], 3);
    kill(2);
    EXPECT_EQ(objectives()["area"], 3);
}

// Counts the mines notice where the mission's notices live.
class TestNotices : public mf::Component {
public:
    static constexpr const char* type_name = "TestNotices";
    static void reflect(mf::TypeBuilder<TestNotices>& t) {
        // Exposed by name so that a message sent to the object can reach it.
        t.method("MinesNearby_in", &TestNotices::MinesNearby_in, mf::expose_message);
    }
    void MinesNearby_in() { ++shown; }
    int shown = 0;
};

TEST_F(ObjectivesTest, TheMinesNoticeShowsOnceForTheFirstMineWithinNineMetres) {
    mf::register_type<TestNotices>();
    run("mission 1; level proving_ground; frames 2");
    auto& notices = *mf::find("GP_Manager")->add_component<TestNotices>();
    // The mines are placed relative to the player: 12 m is outside the nine metres, 8 m and 5 m
    // are inside.
    const mf::Vec3 p = mf::find("FPS Player")->transform().position();
    world().create_empty("Far Mine", p + mf::Vec3(0.f, 0.f, 12.f)).add_component<game::MineLight>();
    run("frames 3");
    EXPECT_EQ(notices.shown, 0);
    // The distant mine must leave the flag down, or it would use up the one notice.
    EXPECT_FALSE(PlayerPref::isMinesTextShow);
    world().create_empty("Near Mine", p + mf::Vec3(8.f, 0.f, 0.f)).add_component<game::MineLight>();
    // Two mines come into range together, yet the notice may show only once.
    world().create_empty("Nearer Mine", p + mf::Vec3(-5.f, 0.f, 0.f)).add_component<game::MineLight>();
    run("frames 3");
    EXPECT_EQ(notices.shown, 1);
    EXPECT_TRUE(PlayerPref::isMinesTextShow);
}

}  // namespace
