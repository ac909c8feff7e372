// The blast yard of the test level, driven through the console as a tester
// would: the lone barrel's falloff and sight, the pair's chain, both mines,
// a grenade thrown from the hand and a volley from the pool.
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "support/console_session.hpp"

namespace {

using nlohmann::json;

class BlastYardTest : public ::testing::Test {
protected:
    void start(const std::string& before = {}) {
        run("frames 1; " + before + "mission 1; level proving_ground; wait 2.5; teleport 0 1 92");
    }
    std::string run(std::string_view script) { return game_.run(script); }
    json last_line(std::string_view script) {
        const std::string out = run(script);
        const std::string line = out.substr(out.rfind('\n') == std::string::npos ? 0 : out.rfind('\n') + 1);
        json j = json::parse(line, nullptr, false);
        EXPECT_FALSE(j.is_discarded()) << out;
        return j;
    }
    std::map<std::string, json> explosives() {
        std::map<std::string, json> by_name;
        const json all = last_line("explosives");
        for (const json& e : all["explosives"]) by_name[e["name"].get<std::string>()] = e;
        return by_name;
    }
    // The hits of the n-th last blast by object name.
    std::map<std::string, json> hits(const json& blast) {
        std::map<std::string, json> by_name;
        for (const json& h : blast["hits"]) by_name[h["object"].get<std::string>()] = h;
        return by_name;
    }
    std::string state(const std::string& name) { return explosives()[name]["state"].get<std::string>(); }

    mf::test::ConsoleSession game_;
};

TEST_F(BlastYardTest, TheLoneBarrelThePairAndTheMines) {
    start();
    EXPECT_EQ(last_line("hit \"Barrel Lone\" 100")["hitPoints"], 0.0);
    EXPECT_EQ(state("Barrel Lone"), "detonated");
    run("wait 0.25");
    json blasts = last_line("blasts 1")["blasts"];
    ASSERT_EQ(blasts.size(), 1u);
    EXPECT_EQ(blasts[0]["source"], "Barrel Lone");
    auto h = hits(blasts[0]);
    EXPECT_NEAR(h["Crate 3.5m"]["damage"].get<float>(), 100, 0.01f);
    EXPECT_EQ(h["Crate 6.97m"]["skipped"], "falloff");
    EXPECT_FALSE(h["Crate 6.97m"]["pushed"].get<bool>());
    EXPECT_EQ(h["Crate Behind Wall"]["skipped"], "sight");
    auto e = explosives();
    EXPECT_NEAR(e["Crate 3.5m"]["hitPoints"].get<float>(), 50, 0.01f);
    EXPECT_EQ(e["Crate 6.97m"]["hitPoints"], 150.0);
    EXPECT_EQ(e["Crate Behind Wall"]["hitPoints"], 150.0);

    // One of the pair sets off the other, which waits its own delay.
    run("hit \"Barrel Pair A\" 100; wait 0.25");
    EXPECT_EQ(state("Barrel Pair A"), "exploded");
    EXPECT_EQ(state("Barrel Pair B"), "detonated");
    run("wait 0.25");
    blasts = last_line("blasts 2")["blasts"];
    ASSERT_EQ(blasts.size(), 2u);
    EXPECT_EQ(blasts[1]["source"], "Barrel Pair B");
    EXPECT_NEAR(blasts[1]["time"].get<double>() - blasts[0]["time"].get<double>(), 0.2, 0.03);

    // Shot: the explosion at once, its damage 0.2 s later, gone with its sound.
    run("hit \"Mine A\" 1");
    EXPECT_EQ(state("Mine A"), "exploded");
    EXPECT_EQ(last_line("blasts 1")["blasts"][0]["source"], "Barrel Pair B");
    run("wait 0.25");
    EXPECT_EQ(last_line("blasts 1")["blasts"][0]["source"], "Mine A");
    run("wait 3");
    EXPECT_EQ(explosives().count("Mine A"), 0u);
    // Stepped on by a zombie: a beep, then explosion and damage together.
    run("spawn templates/npcs/zombie.json 27.6 0 95 -90; frames 2");
    EXPECT_EQ(state("Mine B"), "triggered");
    run("wait 0.25");
    EXPECT_EQ(state("Mine B"), "exploded");
    EXPECT_EQ(last_line("npcs")["count"], 0) << "the zombie died in the blast";
}

TEST_F(BlastYardTest, AGrenadeFromTheHandAndAVolleyFromThePool) {
    start("pref TotalGarnade = 5; ");
    run("aim 0 0 110; select 9; wait 1; hold Fire 3.5");
    // Released half a second after the hold; its fuse is 0.2 s at a full hold.
    double seen = -1, det = -1, boom = -1;
    for (int i = 0; i < 40 && boom < 0; ++i) {
        const double t = 0.05 * (i + 1);
        run("wait 0.05");
        const json all = last_line("explosives");
        for (const json& g : all["explosives"]) {
            if (g["kind"] != "grenade") continue;
            if (seen < 0) seen = t;
            if (g["state"] == "detonated" && det < 0) det = t;
            if (g["state"] == "exploded" && boom < 0) boom = t;
        }
    }
    ASSERT_GE(seen, 0) << "thrown";
    EXPECT_NEAR(det - seen, 0.2, 0.06);
    EXPECT_NEAR(boom - det, 0.2, 0.06);
    EXPECT_EQ(last_line("hud")["grenadeText"], "4") << "the HUD counts the throw from the hand";
    EXPECT_EQ(run("pref TotalGarnade"), "4");

    // Six out at once and a seventh half a second later: the ring takes over
    // a copy still playing its sound, and it still goes off.
    run("launch grenade; launch grenade; launch grenade; launch grenade; launch grenade; launch grenade; wait 0.5");
    run("launch grenade; wait 1.5");
    int grenade_blasts = 0;
    const json volley = last_line("blasts 8");
    for (const json& b : volley["blasts"])
        if (b["kind"] == "grenade") ++grenade_blasts;
    EXPECT_EQ(grenade_blasts, 7);
}

}  // namespace
