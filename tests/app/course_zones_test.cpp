// The course's zone station on the proving ground, driven through the
// console: the surface strip, the pool, the fire pit and the chasm.
#include <string>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "engine/core/world.hpp"
#include "engine/render/render_state.hpp"
#include "game/player/WaterZone.hpp"
#include "support/console_session.hpp"

namespace {

using nlohmann::json;

// GoogleTest builds a new fixture for each test, so every test gets its own console session with
// the level loaded by SetUp, and no health, position or pool state carries over between tests.
class CourseZonesTest : public ::testing::Test {
protected:
    void SetUp() override { run("mission 1; level proving_ground; frames 2"); }

    std::string run(std::string_view script) { return game_.run(script); }
    json zone() { return json::parse(run("zone")); }
    json player() { return json::parse(run("player")); }
    // Teleports to a course marker (feet on its floor).
    void go(const std::string& marker) {
        const mf::SceneObject* m = game_.world().find(marker);
        ASSERT_NE(m, nullptr) << marker;
        const mf::Vec3 p = m->transform().position();
        run("teleport " + std::to_string(p.x) + " " + std::to_string(p.y) + " " + std::to_string(p.z) + "; frames 10");
    }

    mf::test::ConsoleSession game_;
};

TEST_F(CourseZonesTest, EachPadOfTheStripSoundsItsOwnSteps) {
    struct Pad {
        const char* tag;
        const char* clips;  // the list its steps come from
    } pads[] = {{"Dirt", "dirt"},     {"Stone", "stone"}, {"Wood", "wood"},   {"Metal", "metal"},
                {"Gravel", "gravel"}, {"Sand", "sand"},   {"Grass", "grass"}, {"Untagged", "default"}};
    for (const Pad& pad : pads) {
        SCOPED_TRACE(pad.tag);
        const mf::SceneObject* o = game_.world().find(std::string("Pad ") + pad.tag);
        ASSERT_NE(o, nullptr);
        const mf::Vec3 p = o->transform().position();
        // From the pad's near edge, a short walk that stays on it.
        run("teleport " + std::to_string(p.x) + " 1.05 " + std::to_string(p.z - 1.2f) + "; frames 5; hold Forward 0.6");
        // Each parse is a snapshot of one moment, so it has to be taken after the walk for the
        // last step to belong to this pad.
        const json z = zone();
        EXPECT_EQ(z["surface"], pad.tag);
        ASSERT_TRUE(z["lastStep"].is_object());
        // Searching backwards from position 0 can only match at the start, so this is a prefix
        // test: the Dirt pad accepts any clip beginning "footstep_dirt_", whichever variant was
        // played.
        EXPECT_EQ(z["lastStep"]["clip"].get<std::string>().rfind(std::string("footstep_") + pad.clips + "_", 0), 0u)
            << z["lastStep"];
    }
}

TEST_F(CourseZonesTest, ThePoolWadesSwimsDrownsAndGivesTheLookBack) {
    // The settings are held by reference and the colours and density by value, so later
    // comparisons set the live look against the one from before the dive.
    const mf::RenderSettings& rs = mf::render_state(game_.world()).settings();
    const mf::Color fog = rs.fog_color, ambient = rs.ambient_color, sun = rs.sun_color;
    const float density = rs.fog_density;

    go("Pool Shallow");
    json z = zone();
    EXPECT_TRUE(z["inWater"]);
    EXPECT_FALSE(z["swimming"]);
    // Comparing the whole array also fails if a second volume overlaps the shallow end.
    EXPECT_EQ(z["volumes"], json::parse(R"([{"name":"Water","kind":"water"}])"));

    go("Pool Bottom");
    // 1190 + 10 frames at 60 a second make 20 s. With ticks 1.75 s apart the next would come at
    // 20.25 s, so only about 15 frames can be added before the expected health changes.
    run("frames 1190");  // 20 s under with the ten frames of the teleport
    z = zone();
    EXPECT_TRUE(z["holdingBreath"]);
    EXPECT_TRUE(z["underwater"]);
    EXPECT_TRUE(z["swimming"]);
    EXPECT_FLOAT_EQ(player()["hitPoints"].get<float>(), 79.f) << "ticks at 15, 16.75 and 18.5 s";
    EXPECT_NE(rs.fog_color, fog);

    go("Pool Edge");
    z = zone();
    EXPECT_FALSE(z["underwater"]);
    EXPECT_FALSE(z["inWater"]);
    // Exact equality is intended: leaving the water must put back the very values saved above, not
    // something close to them.
    EXPECT_EQ(rs.fog_color, fog);
    EXPECT_EQ(rs.ambient_color, ambient);
    EXPECT_EQ(rs.sun_color, sun);
    EXPECT_EQ(rs.fog_density, density);
}

TEST_F(CourseZonesTest, TheCratePushedInSplashesOnce) {
    const auto* water = game_.world().find("Water")->get<game::WaterZone>();
    ASSERT_NE(water, nullptr);
    go("Pool Edge");
    // The extra 120 frames give the crate 2 s to sink, and would also expose a second splash.
    run("hold Forward 2.5; frames 120");
    const mf::SceneObject* crate = game_.world().find("Pool Crate");
    EXPECT_LT(crate->transform().position().y, water->water_top()) << "under the surface";
    EXPECT_EQ(water->splashes, 1);
}

TEST_F(CourseZonesTest, TheFirePitBurnsAndTheChasmKillsThroughArmour) {
    go("Fire Pit");
    // 200 + 10 frames at 60 a second give the 3.5 s.
    run("frames 200");  // 3.5 s in the fire with the teleport's frames
    EXPECT_FLOAT_EQ(player()["hitPoints"].get<float>(), 60.f);

    // The armour flag is set only after the burn is measured, so it can't affect that figure, and
    // healing 40 on top of 60 means the death below isn't owed to the burns.
    run("heal 40; set static PlayerPref.IsPickArmor true");
    go("Chasm");
    run("hold Forward 2; frames 60");
    const json p = player();
    EXPECT_TRUE(p["dead"]);
    EXPECT_LT(p["position"][1].get<float>(), -6.f) << "at the bottom";
}

}  // namespace
