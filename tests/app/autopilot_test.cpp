// The autopilot in a headless mission: it clears the zombie yard the same way
// for a seed with the view turning no faster than its limit, keeps its guns
// fed (reload, switch, knife), throws at a group, falls back when hurt, and
// the command's errors.
#include <cmath>
#include <sstream>
#include <string>

#include <nlohmann/json.hpp>

#include "game/autopilot/Autopilot.hpp"
#include "game/player/SmoothMouseLook.hpp"
#include "game/weapons/WeaponBehavior.hpp"
#include "mission_fixture.hpp"

namespace {

using nlohmann::json;

constexpr const char* kYard = "mission 1; level zombie_yard; set static PlayerPref.TotalEnemy 3";
constexpr const char* kWeaponRoot = "WeaponSway/WeaponPivot/WeaponRoot/";

struct YardRun {
    json report;
    float fastest_turn = 0;  // degrees per frame of the view's yaw
};

// The yard's three zombies, played out frame by frame in a session of its own.
YardRun clear_the_yard(std::uint64_t seed) {
    mf::app::Options options;
    options.seed = seed;
    mf::test::ConsoleSession s(options);
    s.run(kYard);
    s.run("autopilot on");
    const auto* look = s.world().find("FPS Camera")->get<game::SmoothMouseLook>();
    YardRun r;
    float yaw = look->rotationX;
    for (int frame = 0; frame < 60 * 60; ++frame) {
        s.run("frames 1");
        r.fastest_turn = std::max(r.fastest_turn, std::abs(mf::delta_angle(yaw, look->rotationX)));
        yaw = look->rotationX;
        r.report = json::parse(s.run("autopilot"));
        if (r.report["result"] != "running") break;
    }
    return r;
}

TEST(AutopilotYardTest, ClearsTheYardTheSameWayForASeedTurningNoFasterThanAPlayer) {
    const YardRun first = clear_the_yard(2);
    ASSERT_EQ(first.report["result"], "completed") << first.report.dump();
    EXPECT_EQ(first.report["kills"], 3);
    EXPECT_GT(first.report["hits"].get<int>(), 0);
    EXPECT_LE(first.report["hits"].get<int>(), first.report["shots"].get<int>());
    const float limit = game::Autopilot{}.turnRate / 60.f;
    EXPECT_LE(first.fastest_turn, limit + 1e-3f) << "the view never snaps onto a target";
    EXPECT_GT(first.fastest_turn, limit * 0.5f) << "it did turn to fight";

    const YardRun again = clear_the_yard(2);
    EXPECT_EQ(again.report, first.report) << "a seed replays the same run";
}

class AutopilotTest : public MissionTest {
protected:
    json weapon() { return json::parse(run("weapon")); }
    void set_gun(const char* name, int clip, int reserve) {
        run(std::string("set ") + kWeaponRoot + name + " WeaponBehavior bulletsLeft " + std::to_string(clip));
        run(std::string("set ") + kWeaponRoot + name + " WeaponBehavior ammo " + std::to_string(reserve));
    }
};

// On the proving ground, with no enemy, the Sniper (2) in hand and the AK47 (4) carried.
TEST_F(AutopilotTest, ReloadsThenSwitchesToACarriedGunThenToTheKnifeAsTheAmmunitionRunsOut) {
    struct Case {
        const char* what;
        int sniper_clip, sniper_reserve, ak_clip, ak_reserve;
        int in_hand;
        int clip_after;
    };
    const Case cases[] = {
        {"an empty magazine with rounds in reserve is reloaded", 0, 10, 30, 120, 2, 5},
        {"a dry gun gives way to the other one", 0, 0, 30, 120, 4, 30},
        {"with every gun dry the knife comes out", 0, 0, 0, 0, 1, -1},
    };
    // The Sniper and the AK47, set after the menu's first frame has loaded the profile's pair.
    run("frames 1; set static PlayerPref.secondarygun 2");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        run("mission 1; level proving_ground; wait 2.5");
        set_gun("Sniper", c.sniper_clip, c.sniper_reserve);
        set_gun("AK47", c.ak_clip, c.ak_reserve);
        run("autopilot run 5");
        const json w = weapon();
        EXPECT_EQ(w["index"], c.in_hand) << w.dump();
        if (c.clip_after >= 0) EXPECT_EQ(w["bulletsLeft"], c.clip_after) << w.dump();
        EXPECT_FALSE(w["switching"].get<bool>());
        run("autopilot off");
    }
}

TEST_F(AutopilotTest, ThrowsAGrenadeAtAGroupAndFallsBackWhenHurt) {
    run("pref TotalGarnade = 3; mission 1; level zombie_yard; wait 3");
    // Four standing close together 15 m ahead of the start.
    run("spawn templates/npcs/zombie.json 0 0 -5; spawn templates/npcs/zombie.json 1.5 0 -5;"
        "spawn templates/npcs/zombie.json -1.5 0 -4; spawn templates/npcs/zombie.json 0 0 -3.5");
    const std::string grenade = std::string("get ") + kWeaponRoot + "Grenade WeaponBehavior ammo";
    run("autopilot run 3");
    EXPECT_EQ(run(grenade), "2") << "one throw at the group";

    // Hurt, with a zombie three metres away: it runs.
    run("autopilot off; mission 1; level zombie_yard; wait 3; damage 70");
    run("spawn templates/npcs/zombie.json 0 0 -17");
    const json before = json::parse(run("player"));
    run("autopilot run 2");
    const json after = json::parse(run("player"));
    const float dz = after["position"][2].get<float>() - before["position"][2].get<float>();
    EXPECT_LT(dz, -5.f) << "away from the zombie, faster than it follows";
}

// Runners are enemies no registry lists; the bomber is never shot, and a bomber
// standing between the autopilot and its target holds its fire.
TEST_F(AutopilotTest, ShootsRunnersAndNeverTheBomberKeepingClearOfIt) {
    run("mission 1; level specials_yard; set static PlayerPref.TotalEnemy 3; wait 1");
    run("set \"specials_yard/Stations/Runner Station\" ZombieInstantiate enabled true");
    const json r = json::parse(run("autopilot run 40"));
    EXPECT_EQ(r["result"], "completed") << r.dump();
    const json specials = json::parse(run("specials"));
    for (const json& s : specials["specials"])
        if (s["kind"] == "bomber") EXPECT_FALSE(s["dead"].get<bool>());

    // A runner coming at it from behind the bomber: it steps aside or waits, never fires through it.
    run("autopilot off; mission 1; level specials_yard; wait 1");
    run("teleport 34 1 -14; wait 0.5");
    run("spawn templates/enemies/runner.json 58 0 -23 290");
    const json r2 = json::parse(run("autopilot run 6"));
    EXPECT_NE(r2["result"], "failed") << r2.dump();
    const json after = json::parse(run("specials"));
    for (const json& s : after["specials"]) {
        if (s["kind"] != "bomber") continue;
        EXPECT_FALSE(s["dead"].get<bool>());
        EXPECT_GT(s["distance"].get<float>(), 3.f);
    }
}

TEST_F(AutopilotTest, TheCommandSwitchesAndRefusesWhatItCannotDo) {
    std::ostringstream out, err;
    mf::Console& console = session().console();
    EXPECT_FALSE(console.execute("autopilot", out, err)) << "no mission, no player";
    EXPECT_NE(err.str().find("no mission is running"), std::string::npos);
    for (const char* bad : {"autopilot sideways", "autopilot on off", "autopilot run 0", "autopilot run nan",
                            "autopilot run 4000"}) {
        err.str("");
        EXPECT_FALSE(console.execute(bad, out, err)) << bad;
        EXPECT_NE(err.str().find("usage: autopilot"), std::string::npos) << bad;
    }
    EXPECT_EQ(run("autopilot on"), "autopilot on");
    EXPECT_TRUE(game::Autopilot::switchedOn);
    run("mission 1");
    EXPECT_EQ(json::parse(run("autopilot"))["result"], "running");
    EXPECT_EQ(run("autopilot off"), "autopilot off");
    EXPECT_FALSE(game::Autopilot::switchedOn);
}

}  // namespace
