// The player on the test level, driven the way a tester drives it: console
// commands and scripted controls on the real mission scene and player rig.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "engine/core/world.hpp"
#include "game/mission/GP_manager.hpp"
#include "game/profile/PlayerPref.hpp"
#include "support/console_session.hpp"

namespace {

using nlohmann::json;

class PlayerPlayTest : public ::testing::Test {
protected:
    void SetUp() override { run("mission 1; level proving_ground; wait 1"); }

    std::string run(std::string_view script) { return game_.run(script); }
    json player() {
        const std::string line = run("player");
        json j = json::parse(line, nullptr, false);
        EXPECT_FALSE(j.is_discarded()) << line;
        return j;
    }
    static mf::Vec3 vec(const json& j) { return {j[0].get<float>(), j[1].get<float>(), j[2].get<float>()}; }
    mf::Vec3 position() { return vec(player()["position"]); }
    static float ground_distance(mf::Vec3 a, mf::Vec3 b) { return mf::length(mf::Vec3{a.x - b.x, 0, a.z - b.z}); }

    // Places the player, lets it settle, and returns where it stands.
    mf::Vec3 stand_at(float x, float y, float z) {
        run("teleport " + std::to_string(x) + " " + std::to_string(y) + " " + std::to_string(z) + "; wait 1");
        return position();
    }
    // Distance covered on the ground while a control is held.
    float distance_while(std::string_view hold) {
        const mf::Vec3 a = position();
        run(hold);
        return ground_distance(a, position());
    }
    // Highest body position over the next `seconds`.
    float peak_height_over(float seconds) {
        float peak = position().y;
        const int frames = static_cast<int>(seconds * 60);
        for (int i = 0; i < frames; ++i) {
            run("frames 1");
            peak = std::max(peak, position().y);
        }
        return peak;
    }

    mf::test::ConsoleSession game_;
};

TEST_F(PlayerPlayTest, StartsStandingOnTheLevelAlive) {
    const json p = player();
    EXPECT_TRUE(p["grounded"].get<bool>()) << p.dump();
    EXPECT_FALSE(p["crouched"].get<bool>());
    EXPECT_FALSE(p["prone"].get<bool>());
    EXPECT_FLOAT_EQ(p["hitPoints"].get<float>(), 100.f);
    EXPECT_EQ(p["camera"], "first");
}

TEST_F(PlayerPlayTest, PostureSetsTheSpeed) {
    // Open ground in the south-west quarter, facing north (+z).
    stand_at(-15, 1, -5);
    const float walk = distance_while("hold Forward 2");
    stand_at(-15, 1, -5);
    const float sprint = distance_while("axis \"Joystick Move Y\" 1 2");
    stand_at(-15, 1, -5);
    run("tap Crouch; wait 1");
    EXPECT_TRUE(player()["crouched"].get<bool>());
    const float crouch_height = player()["capsule_height"].get<float>();
    const float crouch = distance_while("hold Forward 2");
    run("tap Crouch; wait 1");
    stand_at(-15, 1, -5);
    run("tap Prone; wait 1");
    EXPECT_TRUE(player()["prone"].get<bool>());
    const float prone_height = player()["capsule_height"].get<float>();
    const float prone = distance_while("hold Forward 2");

    // Walk speed 4 m/s after a short ramp-up.
    EXPECT_GT(walk, 7.0f);
    EXPECT_LT(walk, 8.1f);
    EXPECT_GT(sprint, walk * 1.6f);
    EXPECT_LT(crouch, walk * 0.7f);
    EXPECT_LT(prone, crouch);
    EXPECT_LT(crouch_height, 1.3f);
    EXPECT_LT(prone_height, crouch_height);
}

TEST_F(PlayerPlayTest, JumpLiftsTheBodyAndLandsAgain) {
    const float ground = stand_at(-15, 1, -5).y;
    run("tap Jump");
    const float peak = peak_height_over(1.5f);
    EXPECT_GT(peak - ground, 1.0f);
    EXPECT_LT(peak - ground, 2.5f);
    EXPECT_TRUE(player()["grounded"].get<bool>());
    EXPECT_NEAR(position().y, ground, 0.05f);
}

TEST_F(PlayerPlayTest, WalkingIntoThePitLandsWithFallDamage) {
    // East of the start, facing the pit (+x).
    stand_at(11, 1, 0);
    run("look 0 0");
    const float hp = player()["hitPoints"].get<float>();
    run("teleport 13 1 0; frames 1; axis \"Joystick Move X\" 1 2; wait 2");
    const json p = player();
    EXPECT_LT(vec(p["position"]).y, -8.f) << p.dump();
    // The whole drop of about 10 m counts, twice.
    EXPECT_NEAR(hp - p["hitPoints"].get<float>(), 20.f, 1.5f) << p.dump();
}

TEST_F(PlayerPlayTest, TeleportMidFallIsNotADrop) {
    run("teleport -15 20 -5; frames 20");
    ASSERT_FALSE(player()["grounded"].get<bool>());
    run("teleport -15 1.2 -5; wait 1");
    EXPECT_TRUE(player()["grounded"].get<bool>());
    EXPECT_FLOAT_EQ(player()["hitPoints"].get<float>(), 100.f);
}

TEST_F(PlayerPlayTest, SteepRampStopsTheClimbShallowRampDoesNot) {
    // Both ramps rise to the north from z 5 to the top at z 11.
    stand_at(-20, 1, 3);
    run("hold Forward 3");
    const float shallow = position().y;
    stand_at(-12, 1, 3);
    run("hold Forward 3");
    const float steep = position().y;
    EXPECT_GT(shallow, 3.0f);  // on top of the 30° ramp
    EXPECT_LT(steep, 2.0f);    // still at the foot of the 50° one
}

TEST_F(PlayerPlayTest, LowCeilingKeepsACrouchedPlayerDown) {
    // The ceiling's underside is 1.4 m up, over z -13 .. -7.
    stand_at(8, 1, -15);
    run("tap Crouch; wait 1; hold Forward 2");
    ASSERT_GT(position().z, -12.4f);
    ASSERT_LT(position().z, -7.6f);
    run("tap Crouch; wait 1");
    EXPECT_TRUE(player()["crouched"].get<bool>());
    run("hold Back 5; tap Crouch; wait 1");
    ASSERT_LT(position().z, -13.6f);
    EXPECT_FALSE(player()["crouched"].get<bool>());
}

TEST_F(PlayerPlayTest, StandingUnderTheLowCeilingDucksInsteadOfSinking) {
    // Put there standing, the 2 m body does not fit under 1.4 m: the ceiling
    // must not press it into the floor.
    run("teleport 8 1 -10; wait 1");
    const json p = player();
    EXPECT_TRUE(p["crouched"].get<bool>()) << p.dump();
    const float bottom = vec(p["position"]).y - p["capsule_height"].get<float>() / 2;
    EXPECT_NEAR(bottom, 0.f, 0.05f) << p.dump();
    // Out from under it, standing up works again.
    run("hold Back 4; tap Crouch; wait 1");
    ASSERT_LT(position().z, -13.6f);
    EXPECT_FALSE(player()["crouched"].get<bool>());
    EXPECT_NEAR(position().y, 1.f, 0.05f);
}

TEST_F(PlayerPlayTest, LethalDamageShowsTheFailurePanelOnceASecondLater) {
    const int dollars = game::PlayerPref::TotalDoller;
    mf::SceneObject* manager = game_.world().find("GP_Manager");
    ASSERT_NE(manager, nullptr);
    mf::SceneObject* panel = manager->get<game::GP_manager>()->GPGameOver.GameOver.get();
    ASSERT_NE(panel, nullptr);
    run("damage 200; frames 1");
    EXPECT_TRUE(player()["dead"].get<bool>());
    run("wait 0.8");
    EXPECT_FALSE(panel->active_self());
    EXPECT_EQ(game::PlayerPref::TotalDoller, dollars);
    run("wait 0.4");
    EXPECT_TRUE(panel->active_self());
    const int paid = game::PlayerPref::TotalDoller - dollars;
    EXPECT_GT(paid, 0);
    run("damage 50; wait 2");
    EXPECT_EQ(game::PlayerPref::TotalDoller - dollars, paid);
}

}  // namespace
