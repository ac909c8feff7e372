// The special enemies on the specials yard: the runner and its spawner, the
// bomber, the snowman and the set pieces, each through its own edge cases.
#include <functional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/animation/animator.hpp"
#include "engine/audio/audio_source.hpp"
#include "engine/audio/audio_system.hpp"
#include "engine/base/log.hpp"
#include "engine/core/world.hpp"
#include "engine/navigation/nav_mesh_agent.hpp"
#include "engine/scene/template.hpp"
#include "engine/ui/tween.hpp"
#include "game/enemies/AI_For_Zombie.hpp"
#include "game/enemies/SetPieces.hpp"
#include "game/enemies/Suicide.hpp"
#include "game/enemies/ZombieInstantiate.hpp"
#include "game/enemies/snowman.hpp"
#include "mission_fixture.hpp"

namespace {

using game::PlayerPref;
using nlohmann::json;

// Ends in a slash so a station's path can be appended directly. Console commands that use it wrap
// the whole path in quotes, because station names such as "Runner Station" contain a space.
constexpr const char* kStations = "specials_yard/Stations/";

class SpecialsTest : public MissionTest {
protected:
    // The base fixture goes first, then mission 1 starts before the level is switched to the yard.
    // A test that overrides this must keep that order, because the helpers below look up objects
    // that exist only under the yard.
    void SetUp() override {
        MissionTest::SetUp();
        run("mission 1; level specials_yard");
    }
    // Takes a path relative to the stations root. The path must name an existing object, since the
    // result is a reference and has no way to say "not found".
    mf::SceneObject& station(std::string_view path) {
        mf::SceneObject* o = world().find_path(std::string(kStations) + std::string(path));
        EXPECT_NE(o, nullptr) << path;
        return *o;
    }
    // Runs the console command anew on each call, so the result is a snapshot. Ask again after
    // stepping frames instead of keeping an old one.
    json specials() { return json::parse(run("specials")); }
    std::vector<json> of_kind(const std::string& kind) {
        std::vector<json> out;
        // The parsed report needs a named local. Looping straight over specials()["specials"]
        // would leave the loop reading from a temporary that is already destroyed.
        const json all = specials();
        for (const json& s : all["specials"])
            if (s["kind"] == kind) out.push_back(s);
        return out;
    }
    // Counts entries in the audio system's record of one-shots, not sounds still playing, so a
    // short clip that has finished is not missed. The comparison adds 1 for a matching clip and 0
    // otherwise.
    int one_shots_of(std::string_view clip) {
        int n = 0;
        for (const auto& r : world().subsystem<mf::AudioSystem>()->one_shot_records()) n += r.clip == clip;
        return n;
    }
    game::ZombieInstantiate& runner_spawner() {
        return *station("Runner Station").get<game::ZombieInstantiate>();
    }
    // A runner made by hand at a point, aimed at the player.
    game::AI_For_Zombie& runner_at(mf::Vec3 p) {
        mf::SceneObject* o = world().instantiate(*world().templates().load("templates/enemies/runner.json"), p,
                                                 mf::quat_identity());
        EXPECT_NE(o, nullptr);
        // The runner looks for the player in its first frame, so that frame has to pass before a
        // test can rely on its target.
        run("frames 1");
        return *o->get<game::AI_For_Zombie>();
    }
    std::vector<game::AI_For_Zombie*> runners() { return world().find_all<game::AI_For_Zombie>(); }
    game::Suicide& bomber() { return *station("Bomber Station/Bomber").get<game::Suicide>(); }
    mf::Vec3 bomber_pos() { return bomber().object().transform().position(); }
    // The player placed `d` metres from the bomber, on the side toward the yard's start.
    void player_from_bomber(float d) {
        // The player's body is held a metre up; the distance is the straight one.
        const mf::Vec3 b = bomber_pos();
        // Turns the straight distance into equal steps along x and z. The 1 m of height is removed
        // first, then the ground distance is split by the square root of 2. For d = 2.9 the ground
        // distance is sqrt(8.41 - 1) = 2.72, so s is about 1.92. This takes the bomber to stand at
        // ground level, and d must be at least 1 or the root is of a negative number.
        const float s = std::sqrt(d * d - 1.f) / std::sqrt(2.f);
        run("teleport " + std::to_string(b.x - s) + " 1 " + std::to_string(b.z - s) + "; frames 2");
    }
};

TEST_F(SpecialsTest, TheYardAppliesItsEnemyCountAndListsItsSpecials) {
    EXPECT_EQ(PlayerPref::TotalEnemy, 999);
    run("frames 1");
    const json j = specials();
    EXPECT_EQ(j["count"], j["specials"].size());
    const std::vector<json> bombers = of_kind("bomber");
    ASSERT_EQ(bombers.size(), 1u);
    // Comparing with nullptr asks for a JSON null: the bomber has an "hp" entry but no number in
    // it, unlike an entry that reports 0.
    EXPECT_EQ(bombers[0]["hp"], nullptr);
    EXPECT_EQ(bombers[0]["dead"], false);
    EXPECT_GT(bombers[0]["distance"].get<float>(), 30.f) << "the bomber's warning must not show at the start";
    EXPECT_TRUE(of_kind("runner").empty()) << "the runner spawner waits to be switched on";
}

TEST_F(SpecialsTest, TheRunnerSpawnerUsesItsPointsInTurnEveryThreeSecondsAndNeverStops) {
    game::ZombieInstantiate& sp = runner_spawner();
    // The spawner sits disabled in the yard, so enabling it here starts its clock, and the times
    // below are measured from the end of this first frame.
    run("set \"" + std::string(kStations) + "Runner Station\" ZombieInstantiate enabled true; frames 1");
    const double enabled_at = mf::now();
    std::vector<int> points;
    std::vector<double> times;
    // Six runners are due by about 0.1 + 5 x 3 = 15.1 s, so the 20 s limit only ends the loop when
    // the spawner stalls. The size check on the times then reports it.
    while (sp.made() < 6 && mf::now() < enabled_at + 20) {
        const int before = sp.made();
        // Stepping one frame at a time catches a runner in the frame it appears, before it has
        // walked away from its point, and keeps the recorded time accurate to a frame.
        run("frames 1");
        if (sp.made() == before) continue;
        points.push_back(sp.temp);
        times.push_back(mf::now() - enabled_at);
        // The newest "Enemy" stands on its point when it appears.
        game::AI_For_Zombie* newest = nullptr;
        // The runners share one name, so the highest sequence number is what tells the latest one
        // from those made earlier and still alive.
        for (game::AI_For_Zombie* r : runners())
            if (!newest || r->object().seq() > newest->object().seq()) newest = r;
        ASSERT_NE(newest, nullptr);
        EXPECT_EQ(newest->object().name(), "Enemy");
        const mf::Vec3 at = sp.Point[static_cast<std::size_t>(sp.temp)]->transform().position();
        EXPECT_LT(mf::distance(newest->object().transform().position(), at), 0.5f);
    }
    // After a spawn, temp holds the index of the point just used. It moves on before it is used,
    // so from 0 the first runner stands on point 1, and point 0 comes third.
    EXPECT_EQ(points, (std::vector<int>{1, 2, 0, 1, 2, 0}));
    ASSERT_EQ(times.size(), 6u);
    EXPECT_NEAR(times[0], 0.1, 0.05);
    for (std::size_t i = 1; i < times.size(); ++i) EXPECT_NEAR(times[i] - times[i - 1], 3.0, 0.05) << i;
}

TEST_F(SpecialsTest, ARunnerShotFor60Then50FlinchesWithOneHurtSoundThenDiesOnce) {
    game::AI_For_Zombie& r = runner_at({-20, 0, 40});
    // The body is destroyed later in the test, after which the reference r must not be touched.
    // The handle can still be asked, and turns false once the object is gone.
    mf::Handle<mf::SceneObject> obj = r.object().handle();
    // Without this the runner would set off for the player during the waits, and a strike would
    // remove it by another route than the one tested.
    r.nav->stop();
    const int kills = PlayerPref::KillEnemy;
    r.ApplyDemange(60);
    EXPECT_EQ(r.anim->current_state(), "hit");
    EXPECT_EQ(one_shots_of("runner_yelp"), 1);
    EXPECT_FALSE(r.killed());
    run("wait 0.5");
    r.ApplyDemange(50);
    EXPECT_TRUE(r.killed());
    EXPECT_EQ(one_shots_of("runner_yelp"), 1) << "the hurt sound plays the first time only";
    EXPECT_EQ(one_shots_of("runner_gurgle"), 1);
    const std::string death = r.anim->current_state();
    EXPECT_TRUE(death == "death1" || death == "death2") << death;
    EXPECT_EQ(PlayerPref::KillEnemy, kills + 1);
    EXPECT_EQ(json::parse(run("objectives"))["kills"], kills + 1);
    // Later hits, a shot at the corpse's head included, change nothing.
    r.ApplyDemange(50);
    game::ShotHit shot;
    shot.damage = 80;
    EXPECT_FALSE(r.ApplyDamage(shot));
    EXPECT_EQ(PlayerPref::KillEnemy, kills + 1);
    // 100 - 60 - 50 leaves -10. The third hit of 50 and the shot of 80 are not subtracted, so the
    // power stays where the killing hit left it.
    EXPECT_EQ(r.Zombie_power, -10.f);
    EXPECT_EQ(r.anim->current_state(), death);
    run("wait 2.8");
    EXPECT_TRUE(obj) << "the body lies 3 s";
    run("wait 0.3");
    EXPECT_FALSE(obj);
}

TEST_F(SpecialsTest, ARunnerThatReachesThePlayerStrikesOnceForTenAndIsGoneASecondLater) {
    mf::LogCapture log;
    const float before = player().hitPoints;
    game::AI_For_Zombie& r = runner_at({0, 0, 12});
    mf::Handle<mf::SceneObject> obj = r.object().handle();
    // The strike is found by watching the player's health frame by frame, with 5 s as the limit.
    // Stopping in the frame of the blow matters, because the checks at 0.9 s and 1.05 s below are
    // timed from it.
    const double start = mf::now();
    while (player().hitPoints == before && mf::now() < start + 5) run("frames 1");
    EXPECT_EQ(player().hitPoints, before - 10);
    EXPECT_EQ(r.behavior, "default");
    EXPECT_EQ(log.count("behavior   = rrrrrr  "), 1u);
    run("wait 0.9");
    EXPECT_TRUE(obj);
    run("wait 0.15");
    EXPECT_FALSE(obj) << "gone a second after the blow";
    // Long enough for a second blow to land if one were still pending, so the final check proves
    // the total cost is 10.
    run("wait 2");
    EXPECT_EQ(player().hitPoints, before - 10);
}

// A runner killed close by keeps its "SeeTarget" state; walking onto its body
// must not cost the player anything.
TEST_F(SpecialsTest, ARunnerKilledThreeMetresAwayNeverStrikes) {
    const float before = player().hitPoints;
    game::AI_For_Zombie& r = runner_at({0, 0, 3.5f});
    // Exactly the runner's full power: reaching 0 already counts as killed.
    r.ApplyDemange(100);
    ASSERT_TRUE(r.killed());
    EXPECT_EQ(r.behavior, "SeeTarget");
    const mf::Vec3 p = r.object().transform().position();
    // Puts the player 0.6 m from the body and 1 m up, about 1.17 m in a straight line. The wait of
    // 1 s stays under the 3 s the body lies, so r can still be read afterwards.
    run("teleport " + std::to_string(p.x) + " 1 " + std::to_string(p.z + 0.6f) + "; wait 1");
    // Shows that the dead runner really had the player in reach. Without it, the unchanged health
    // could simply mean the player stood too far off.
    EXPECT_LE(r.TargetDistance, 2.f);
    EXPECT_EQ(player().hitPoints, before);
}

TEST_F(SpecialsTest, BlastsReachTheRunnerThroughItsRelaysAndShotsDoNot) {
    game::AI_For_Zombie& r = runner_at({-20, 0, 40});
    r.nav->stop();
    mf::SceneObject* head = r.object().find_path("Model/Hips/Spine/Chest/Head");
    ASSERT_NE(head, nullptr);
    game::ShotHit shot;
    shot.damage = 30;
    // A shot at the head goes through the head-shot part only: once.
    for (const auto& c : head->components())
        if (auto* rec = dynamic_cast<game::HitReceiver*>(c.get())) rec->ApplyDamage(shot);
    EXPECT_EQ(r.Zombie_power, 70.f);
    // A blast calls every receiver on the collider's object: the relay passes it on, the runner itself does not.
    game::ShotHit blast = shot;
    blast.isExplosion = true;
    for (mf::SceneObject* o : {&r.object(), head})
        for (const auto& c : o->components())
            if (auto* rec = dynamic_cast<game::HitReceiver*>(c.get())) rec->ApplyDamage(blast);
    // The blast of 30 is delivered to two objects, the runner's own and the head, and counts once
    // for each: 70 - 30 - 30 = 10.
    EXPECT_EQ(r.Zombie_power, 10.f);
}

// A barrel going off beside a runner reaches it through the relay on its colliders.
TEST_F(SpecialsTest, ABarrelBlastReachesARunnerThroughItsRelay) {
    game::AI_For_Zombie& r = runner_at({-20, 0, 40});
    r.nav->stop();
    mf::SceneObject* barrel = world().instantiate(*world().templates().load("templates/world/barrel.json"),
                                                  mf::Vec3{-18, 0, 40}, mf::quat_identity());
    ASSERT_NE(barrel, nullptr);
    // A name of its own lets the hit command pick out this barrel and not another one in the
    // level.
    barrel->set_name("Relay Barrel");
    run("frames 1; hit \"Relay Barrel\" 100; wait 0.5");
    EXPECT_LT(r.Zombie_power, 100.f);
    EXPECT_TRUE(r.killed()) << "a barrel's 200 at 2 m is more than a runner's 100";
}

TEST_F(SpecialsTest, ARunnerSpawnerWithNothingToPickLogsOnceAndMakesNothing) {
    mf::LogCapture log;
    struct Case {
        bool points, templates;
    };
    int n = 0;
    // The three ways to be short of something: no points, no templates, neither. The fourth
    // combination is left out because it would make runners.
    for (const Case c : {Case{false, true}, Case{true, false}, Case{false, false}}) {
        mf::SceneObject& o = world().create_object("Empty Spawner " + std::to_string(++n));
        auto& sp = *o.add_component<game::ZombieInstantiate>();
        if (c.points) sp.Point.push_back(o.handle());
        if (c.templates) {
            const std::string path = "templates/enemies/runner.json";
            sp.Zombie.push_back(mf::TemplateRef{path, world().templates().load(path)});
        }
        sp.timeinstantiate = 0.5f;
        // Two seconds at an interval of 0.5 s gives each spawner several turns, so a message
        // logged per turn would push the total well past 3.
        run("wait 2");
        EXPECT_EQ(sp.made(), 0);
        world().destroy(&o);
        run("frames 1");
    }
    EXPECT_TRUE(runners().empty());
    EXPECT_EQ(log.count("no runner is made"), 3u) << "once per spawner, not per turn";
    // A runner without a player to strike measures nothing and strikes nobody.
    mf::SceneObject& lone = world().create_object("Lone Runner");
    auto& r = *lone.add_component<game::AI_For_Zombie>();
    mf::SceneObject* player_obj = mf::find("FPS Player");
    // The runner finds the player by object name, so renaming the player for its first frames
    // makes the search fail without removing the player. The name is put back before the checks,
    // and the runner must still have no target.
    player_obj->set_name("Somebody");
    run("frames 3");
    player_obj->set_name("FPS Player");
    EXPECT_FALSE(r.Target);
    EXPECT_EQ(r.behavior, "SeeTarget");
    r.Hit();  // no FPSPlayer found at its first frame either
    EXPECT_TRUE(log.contains("Lone Runner: Target is unset"));
}

TEST_F(SpecialsTest, TheBomberWarnsOnceAt25MetresAndGoesOffOnceAt29) {
    mf::LogCapture log;
    game::Suicide& b = bomber();
    player_from_bomber(25);
    EXPECT_TRUE(b.is_suiciderNearbyShow);
    EXPECT_FLOAT_EQ(b.anim->layer_weight(1), 0.3f);
    // Leaving and coming back to 25 m must not set the bomber off: only closeness does that, not a
    // second warning.
    player_from_bomber(40);
    player_from_bomber(25);
    EXPECT_EQ(b.detonations(), 0);
    player_from_bomber(2.9f);
    EXPECT_EQ(b.detonations(), 1);
    EXPECT_TRUE(b.isDead);
    // The bomber is switched off, not destroyed, which is why b can still be read here.
    EXPECT_FALSE(b.object().active_self());
    EXPECT_TRUE(player().dead()) << "killed by the blast where the bomber stood";
    run("wait 1.5");
    EXPECT_TRUE(gm().ended());
    EXPECT_TRUE(specials()["specials"][0]["dead"]);
}

// Eight pellets of one shotgun shot each reach the bomber's receiver.
TEST_F(SpecialsTest, EveryPelletOfAShotgunShotAfterTheFirstFindsTheBomberGoneOff) {
    game::Suicide& b = bomber();
    game::ShotHit pellet;
    pellet.damage = 12;
    int told = 0;
    // The return value tells whether the hit counted. The first pellet sets the bomber off and the
    // other seven get false, so the sum is 1 and the blast happens once.
    for (int i = 0; i < 8; ++i) told += b.ApplyDamage(pellet) ? 1 : 0;
    EXPECT_EQ(told, 1);
    EXPECT_EQ(b.detonations(), 1);
    b.Attack();
    EXPECT_EQ(b.detonations(), 1);
}

TEST_F(SpecialsTest, TheSnowmanRisesOnlyWhenSeenWithinSixtyMetresAndTheSledBurstsIt) {
    game::snowman& s = *station("Snowman Station/Snowman").get<game::snowman>();
    const mf::Vec3 p = s.object().transform().position();
    auto from = [&](float dz, bool facing) {
        // Turned away first, so the view never sweeps over it on the way.
        const float look = facing ? p.z : p.z + dz + 10;
        run("aim " + std::to_string(p.x) + " 1 " + std::to_string(p.z + 200) + "; frames 2");
        run("teleport " + std::to_string(p.x) + " 1 " + std::to_string(p.z + dz) + "; frames 2");
        run("aim " + std::to_string(p.x) + " 1 " + std::to_string(look) + "; frames 10");
    };
    from(80, true);
    EXPECT_EQ(s.behaviour, "hidden") << "seen, but 80 m off";
    from(30, false);
    EXPECT_EQ(s.behaviour, "hidden") << "near, but out of view";
    // Rising takes both view and range, while staying up takes range alone. That is why the next
    // step, unseen at 50 m, keeps it standing, and unseen at 70 m sends it back down.
    from(30, true);
    EXPECT_EQ(s.behaviour, "idle");
    EXPECT_FALSE(s.anim->get_bool("hidden"));
    from(50, false);
    EXPECT_EQ(s.behaviour, "idle") << "out of view but within 60 m: it stays up";
    from(70, false);
    EXPECT_EQ(s.behaviour, "hidden");
    EXPECT_TRUE(s.anim->get_bool("hidden"));
    // Hidden, the sled passes over it; standing, it bursts.
    mf::Handle<mf::SceneObject> obj = s.object().handle();
    // The snowman was just sent back into hiding, so it has to be seen again before the sled is
    // let go.
    from(30, true);
    run("call \"" + std::string(kStations) + "Snowman Station/Sled\" Sled Go; wait 2.5");
    EXPECT_FALSE(obj);
    bool burst = false;
    for (mf::SceneObject* r : world().roots()) burst |= r->name() == "Snow Burst";
    EXPECT_TRUE(burst);
}

// Each set piece's timed steps, read off against the clock from the level's
// first frame: a state just before its time and just after.
TEST_F(SpecialsTest, TheSetPiecesPassTheirStatesAtTheirTimes) {
    run("frames 1");
    const double t0 = mf::now();
    auto& dog = *station("Dog Station/Dog").get<game::DogEating>();
    auto& survivor = *station("Survivor Station/Survivor").get<game::Helpme>();
    auto& laugher = *station("Laugher Station/Laughing Boss").get<game::EvilLaughing3level>();
    auto& car = *station("Car Station/Zombie Car").get<game::CarMovement>();
    // The dog and the survivor are destroyed while the table below is running. Rows timed after
    // that point may only ask these handles, not the references above.
    const mf::Handle<mf::SceneObject> dog_obj = dog.object().handle();
    const mf::Handle<mf::SceneObject> survivor_obj = survivor.object().handle();
    const mf::Handle<mf::SceneObject> other_dog = station("Dog Station/Other Dog").handle();
    auto playing = [](const mf::Handle<mf::AudioSource>& a) { return a && a->is_playing(); };
    auto state_of = [](mf::Animator* a) { return a ? a->current_state() : std::string("<none>"); };
    struct Row {
        const char* component;
        double at;
        const char* state;
        std::function<bool()> holds;
    };
    // Rows must stay in order of time, because the loop only steps forward and a row placed too
    // late would be checked at the wrong moment. Pairs bracket a change: 0.9 and 1.1 enclose the
    // bark at 1 s, 3.4 and 3.6 the run at 3.5 s.
    const std::vector<Row> rows = {
        {"DogEating", 0.2, "eating, its companion out", [&] { return dog.special_behavior() == "eating" && playing(dog.Dog_eatingSound) && other_dog->active_self(); }},
        {"CarMovement", 0.4, "engine not yet", [&] { return car.behavior == "FirstTarget" && !playing(car.sound_engine); }},
        {"CarMovement", 0.6, "engine at half volume", [&] { return playing(car.sound_engine) && car.sound_engine->volume == 0.5f; }},
        {"DogEating", 0.9, "still eating", [&] { return dog.special_behavior() == "eating"; }},
        {"DogEating", 1.1, "barking", [&] { return dog.special_behavior() == "barking" && playing(dog.Dog_Barking) && !playing(dog.Dog_eatingSound); }},
        {"DogEating", 3.4, "still barking", [&] { return dog.special_behavior() == "barking"; }},
        {"DogEating", 3.6, "running at its target", [&] { return dog.special_behavior() == "running" && dog.agr->has_path(); }},
        {"EvilLaughing3level", 3.9, "no laugh yet", [&] { return !playing(laugher.asEvilLaughing); }},
        {"EvilLaughing3level", 4.1, "laughing", [&] { return playing(laugher.asEvilLaughing) && laugher.behavior == "SeeTarget"; }},
        {"DogEating", 4.4, "still running", [&] { return dog.special_behavior() == "running"; }},
        {"DogEating", 4.7, "biting, the bark stopped", [&] { return dog.special_behavior() == "biting" && playing(dog.Dog_Bite) && !playing(dog.Dog_Barking); }},
        {"DogEating", 6.0, "still there", [&] { return static_cast<bool>(dog_obj); }},
        {"DogEating", 6.4, "gone after its bite (finalstep)", [&] { return !dog_obj; }},
        {"Helpme", 8.9, "not talking yet", [&] { return state_of(survivor.anim.get()) != "Talk"; }},
        {"Helpme", 9.1, "talking, crying for help", [&] { return state_of(survivor.anim.get()) == "Talk" && playing(survivor.asPleaseHelpme); }},
        {"Helpme", 10.9, "not running yet", [&] { return !survivor.agr->has_path(); }},
        {"Helpme", 11.1, "running to its refuge", [&] { return state_of(survivor.anim.get()) == "Run" && survivor.agr->has_path(); }},
        {"Helpme", 29.9, "still there", [&] { return static_cast<bool>(survivor_obj); }},
        {"Helpme", 30.2, "gone", [&] { return !survivor_obj; }},
    };
    for (const Row& r : rows) {
        while (mf::now() - t0 < r.at) run("frames 1");
        EXPECT_TRUE(r.holds()) << r.component << " at " << r.at << " s: " << r.state;
    }
}

TEST_F(SpecialsTest, TheDistanceTriggeredSetPiecesActOnceInReach) {
    mf::LogCapture log;
    // The jump-scare lunges at 4.5 m, screams and is gone 2 s later.
    auto& scare = *station("Jump Scare Station/Jump Scare").get<game::AttackonCamera>();
    const mf::Handle<mf::SceneObject> scare_obj = scare.object().handle();
    const mf::Vec3 j = scare.object().transform().position();
    run("teleport " + std::to_string(j.x - 5) + " 1 " + std::to_string(j.z) + "; frames 3");
    // The flag starts true and is cleared by the lunge, so true at 5 m means it is still waiting
    // and false at 4 m means it has acted.
    EXPECT_TRUE(scare.checkedrun) << "5 m off";
    run("teleport " + std::to_string(j.x - 4) + " 1 " + std::to_string(j.z) + "; frames 3");
    EXPECT_FALSE(scare.checkedrun);
    EXPECT_EQ(scare.behavior, "default");
    EXPECT_TRUE(scare.Zombie->get<mf::Animator>()->get_bool("action"));
    EXPECT_TRUE(scare.sound_scream->is_playing());
    EXPECT_EQ(log.count("zombieactionoccur"), 1u);
    run("wait 1.9");
    EXPECT_TRUE(scare_obj);
    run("wait 0.2");
    EXPECT_FALSE(scare_obj);

    // The laughing boss strikes within 6 m, shakes the view a second later and
    // sends its extras away after 10 s; it strikes once.
    auto& boss = *station("Laugher Station/Laughing Boss").get<game::EvilLaughing3level>();
    // Copied before the wait, so the test can tell when the extras are destroyed.
    const mf::Handle<mf::SceneObject> extras = boss.AllZombie;
    const mf::Vec3 b = boss.object().transform().position();
    run("teleport " + std::to_string(b.x + 5.5f) + " 1 " + std::to_string(b.z) + "; frames 3");
    EXPECT_EQ(boss.behavior, "default");
    EXPECT_EQ(boss.object().get<mf::Animator>()->current_state(), "attack");
    EXPECT_TRUE(boss.asAttack->is_playing());
    run("wait 1.1");
    EXPECT_TRUE(mf::tweens().punching(*boss.Target.get()));
    // Together with the 1.1 s above this makes 9.8 s since the strike, just short of the 10 s. The
    // next 0.3 s passes it.
    run("wait 8.7");
    EXPECT_TRUE(extras);
    run("wait 0.3");
    EXPECT_FALSE(extras);

    // The zombie car has long since crashed at P1, reached P2 and burned; its
    // riders went 2 s after it stopped.
    auto& car = *station("Car Station/Zombie Car").get<game::CarMovement>();
    // The car has been driving since the level began, and the waits above add up to more than 12
    // s, so its whole run is over and only the end state is checked.
    EXPECT_EQ(car.behavior, "default");
    EXPECT_TRUE(car.IsReachAtTarget);
    EXPECT_TRUE(car.Fire->active_self());
    EXPECT_FALSE(car.agr->enabled());
    EXPECT_TRUE(car.special_dead());
    // These are handles, so a destroyed rider reads as false while the car itself remains.
    for (const auto& rider : car.Zombie) EXPECT_FALSE(rider);
}

}  // namespace
