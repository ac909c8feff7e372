// The firing range on the test level, through the console: every surface's
// target shows its impact and mark kind on `pool`, water leaves none, and
// the dummy takes the weapon's damage as an NPC body part does.
#include <string>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "engine/core/world.hpp"
#include "game/weapons/TargetDummy.hpp"
#include "game/weapons/WeaponBehavior.hpp"
#include "game/weapons/WeaponEffects.hpp"
#include "support/console_session.hpp"

namespace {

using nlohmann::json;

class FiringRangeTest : public ::testing::Test {
protected:
    // The M4 (shop index 1) reaches the 100 m row; the player stands on the firing point. The
    // kick, which lifts the view before the ray leaves, is off: each shot goes where it is aimed.
    void SetUp() override {
        run("frames 1; set static PlayerPref.primarygun 1; mission 1; level proving_ground; wait 2.5; teleport 0 1 -34; "
            "set WeaponSway/WeaponPivot/WeaponRoot/M4 WeaponBehavior useWeaponKick false; wait 0.5");
    }
    std::string run(std::string_view script) { return game_.run(script); }
    mf::SceneObject& at(const std::string& path) {
        mf::SceneObject* o = game_.world().find_path("proving_ground/Range/" + path);
        EXPECT_NE(o, nullptr) << path;
        return *o;
    }
    // Active copies per pool kind name.
    json active() {
        const json j = json::parse(run("pool"), nullptr, false);
        json out = json::object();
        for (const auto& k : j["kinds"]) out[k["name"].get<std::string>()] = k["active"];
        return out;
    }
    void shoot(mf::SceneObject& target) {
        const mf::Vec3 p = target.transform().position();
        run("aim " + std::to_string(p.x) + " " + std::to_string(p.y) + " " + std::to_string(p.z) +
            "; tap Fire; wait 0.3");
    }
    mf::test::ConsoleSession game_;
};

TEST_F(FiringRangeTest, EverySurfaceAtEveryDistanceShowsItsImpactAndMark) {
    struct Case {
        const char* surface;
        const char* impact;
        const char* sound;
        const char* mark;  // nullptr: none
    } cases[] = {
        {"Dirt", "DirtImpact", "impact_dirt", "dirt mark"},
        {"Stone", "StoneImpact", "impact_stone", "stone mark"},
        {"Wood", "WoodImpact", "impact_wood", "wood mark"},
        {"Metal", "MetalImpact", "impact_metal", "metal mark"},
        {"Glass", "GlassImpact", "impact_glass", "glass mark"},
        {"Water", "WaterImpact", "impact_water", nullptr},
        {"Untagged", "MetalImpact", "impact_dirt", "dirt mark"},
    };
    auto* fx = game_.world().find_first<game::WeaponEffects>();
    ASSERT_NE(fx, nullptr);
    for (int d : {10, 25, 50, 100}) {
        for (const Case& c : cases) {
            const std::string name = std::string(c.surface) + " " + std::to_string(d) + "m";
            SCOPED_TRACE(name);
            const json before = active();
            shoot(at(name));
            const json after = active();
            ASSERT_NE(fx->impactObj.get(), nullptr);
            EXPECT_EQ(fx->impactObj->name(), c.impact);
            EXPECT_LT(mf::distance(fx->impactObj->transform().position(), at(name).transform().position()), 0.1f * d);
            for (const auto& [kind, n] : after.items()) {
                if (kind.find("mark") == std::string::npos) continue;
                const int grew = n.get<int>() - before[kind].get<int>();
                EXPECT_EQ(grew, c.mark && kind == c.mark ? 1 : 0) << kind;
            }
            EXPECT_EQ(fx->hitSound.name, c.sound);
            run("tap Reload; wait 2.5");
        }
    }
}

TEST_F(FiringRangeTest, TheDummyTakesTheShopScaledDamageTimesItsPart) {
    auto& dummy = *at("Dummy").get<game::TargetDummy>();
    const float full = dummy.hitPoints;
    const game::WeaponBehavior* m4 = nullptr;
    for (auto* w : game_.world().find_all<game::WeaponBehavior>())
        if (w->object().name() == "M4") m4 = w;
    ASSERT_NE(m4, nullptr);
    // The gun's damage after the shop's scaling (the weapon hit tests check that scaling).
    const float per_shot = static_cast<float>(m4->damage);
    shoot(at("Dummy/Torso"));
    EXPECT_FLOAT_EQ(dummy.hitPoints, full - per_shot);
    shoot(at("Dummy/Head"));
    EXPECT_FLOAT_EQ(dummy.lastDamage, 3 * per_shot);
    EXPECT_EQ(active()["dirt mark"], 0) << "flesh takes no mark";
}

}  // namespace
