// The movers station of the world course as testers reach it through the
// console: the markers, riding the platform and the elevator, casings
// falling on the platform, and being crushed under the car.
#include <sstream>
#include <string>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "engine/console/console.hpp"
#include "engine/core/world.hpp"
#include "support/console_session.hpp"

namespace {

using nlohmann::json;

class CourseMoversTest : public ::testing::Test {
protected:
    void SetUp() override { run("mission 1; level proving_ground; frames 2"); }

    std::string run(std::string_view script) { return game_.run(script); }
    json run_json(std::string_view script) { return json::parse(run(script)); }
    // The mover of that kind in `movers`.
    json mover(const char* kind) {
        const json all = run_json("movers");
        for (const json& m : all["movers"])
            if (m["kind"] == kind) return m;
        ADD_FAILURE() << "no " << kind << " in movers";
        return json::object();
    }
    static mf::Vec3 vec(const json& a) { return {a[0].get<float>(), a[1].get<float>(), a[2].get<float>()}; }
    mf::Vec3 player_position() { return vec(run_json("player")["position"]); }
    // Onto the mover, the body's centre a metre above its top.
    void step_onto(const char* kind, mf::Vec3 offset = mf::Vec3(0.f)) {
        const mf::Vec3 p = vec(mover(kind)["position"]) + offset;
        const float top = p.y + (std::string(kind) == "platform" ? 0.2f : 0.15f);
        run("teleport " + std::to_string(p.x) + " " + std::to_string(top + 1.05f) + " " + std::to_string(p.z));
    }
    int active_casings() {
        int n = 0;
        const json pool = run_json("pool");
        for (const json& k : pool["kinds"])
            if (k["name"].get<std::string>().find("casing") != std::string::npos) n += k["active"].get<int>();
        return n;
    }

    mf::test::ConsoleSession game_;
};

TEST_F(CourseMoversTest, TheStationListsItsMoversAndCrushSlabWithTheirData) {
    const json m = run_json("movers");
    ASSERT_EQ(m["movers"].size(), 2u);
    for (const json& e : m["movers"]) {
        EXPECT_EQ(e["carrying"], false);
        EXPECT_FLOAT_EQ(e["speed"].get<float>(), e["kind"] == "platform" ? 0.025f : 0.03f) << e.dump();
    }
    ASSERT_EQ(m["crush"].size(), 1u);
    EXPECT_EQ(m["crush"][0]["armed"], true);
}

TEST_F(CourseMoversTest, GotoPutsThePlayerAtAMarkerFacingItsForwardAndListsTheMarkersOtherwise) {
    run("goto Balcony");
    const json p = run_json("player");
    EXPECT_NEAR(p["position"][1].get<float>(), 7.f, 0.1f) << "on the balcony, 6 m up";
    EXPECT_NEAR(p["yaw"].get<float>(), -90.f, 0.5f) << "looking west at the shaft";
    std::ostringstream out, err;
    EXPECT_FALSE(game_.session().console().execute_script("goto Nowhere", out, err));
    for (const char* name : {"Platform", "Elevator", "Balcony", "Under Elevator"})
        EXPECT_NE(err.str().find(std::string("\"") + name + "\""), std::string::npos) << name << ": " << err.str();
}

TEST_F(CourseMoversTest, BothMoversCarryThePlayer) {
    for (const char* kind : {"platform", "elevator"}) {
        SCOPED_TRACE(kind);
        step_onto(kind);
        run("frames 20");
        EXPECT_EQ(mover(kind)["carrying"], true);
        const mf::Vec3 m0 = vec(mover(kind)["position"]), p0 = player_position();
        run("wait 1.5");
        const mf::Vec3 m1 = vec(mover(kind)["position"]), p1 = player_position();
        EXPECT_GT(mf::distance(m0, m1), 1.f) << "it moved";
        EXPECT_LT(mf::distance(m1 - m0, p1 - p0), 0.1f) << "and the player with it";
        EXPECT_EQ(mover(kind)["carrying"], true);
    }
}

TEST_F(CourseMoversTest, CasingsFallingOnThePlatformGoBackToThePoolAtOnce) {
    // Off the platform a casing lies on the floor for its whole duration.
    run("wait 1.5; goto Platform; tap Fire; wait 1.5");
    EXPECT_GE(active_casings(), 1) << "on the floor, still out";
    run("wait 5");
    ASSERT_EQ(active_casings(), 0);
    // Near its south-east corner, looking south-west: the casing flies out to
    // the right, the way the platform goes, and comes down on it.
    step_onto("platform", {1.2f, 0, -1.2f});
    const mf::Vec3 at = player_position();
    run("frames 20; aim " + std::to_string(at.x - 30) + " 1.6 " + std::to_string(at.z - 30) + "; tap Fire; wait 1.5");
    EXPECT_EQ(active_casings(), 0) << "landed on the platform and went home";
}

TEST_F(CourseMoversTest, UnderTheCarOneLethalHitThenArmedOnlyAfterALateExit) {
    run("goto \"Under Elevator\"");
    // The car starts at the balcony; it reaches the player within one run down.
    for (int i = 0; i < 50 && run_json("movers")["crush"][0]["armed"] == true; ++i) run("wait 0.2");
    const json crush = run_json("movers")["crush"][0];
    ASSERT_EQ(crush["armed"], false);
    EXPECT_LT(run_json("player")["hitPoints"].get<float>(), 1.f);
    const float t = crush["crushTime"].get<float>();
    run("wait 0.5");
    EXPECT_EQ(run_json("movers")["crush"][0]["crushTime"].get<float>(), t) << "one hit";
}

}  // namespace
