// Shots on a small range: what reaches the objects hit (damage with the shop
// upgrade, layers, pellets, flesh and water), the shot clock across a change
// of clock, and the offhand grenade refused before it starts.
#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "engine/audio/audio_system.hpp"
#include "engine/console/console.hpp"
#include "engine/core/reflect.hpp"
#include "engine/core/world.hpp"
#include "engine/physics/collider.hpp"
#include "engine/physics/physics_types.hpp"
#include "engine/physics/shapes.hpp"
#include "engine/render/camera.hpp"
#include "engine/store/memory_store.hpp"
#include "game/player/FPSPlayer.hpp"
#include "game/player/InputControl.hpp"
#include "game/profile/PlayerPref.hpp"
#include "game/profile/ProfileKeys.hpp"
#include "game/weapons/HitReceiver.hpp"
#include "game/weapons/PlayerWeapons.hpp"
#include "game/weapons/WeaponBehavior.hpp"
#include "game/weapons/WeaponEffects.hpp"
#include "game/weapons/weapon_commands.hpp"
#include "player_rig.hpp"
#include "weapon_range.hpp"

namespace {

using game::PlayerPref;
using test::PlayerRig;
using test::Range;
using test::RangeTarget;

// The damage authored in a weapon's template, as the shop scales it.
int authored_damage(const std::string& file) {
    std::ifstream in(std::filesystem::path(MF_CONTENT_DIR) / "templates/weapons" / file);
    const nlohmann::json j = nlohmann::json::parse(in, nullptr, false);
    for (const auto& c : j["root"]["components"])
        if (c["type"] == "WeaponBehavior") return c["damage"].get<int>();
    ADD_FAILURE() << file << " has no WeaponBehavior";
    return 0;
}

TEST(WeaponHitsTest, AHitHandsTheUpgradedDamageToTheTarget) {
    const int damage = authored_damage("m4.json");
    struct Case {
        const char* stored;  // "upgrade1" (the M4 is shop weapon 1); nullptr: never bought or upgraded
        int want;
    } cases[] = {
        {nullptr, static_cast<int>(damage * 0.9f)},
        {"1", damage},
        {"3", static_cast<int>(damage * 1.2f)},
        {"9", static_cast<int>(damage * 1.3f)},  // an edited level counts as the top level, 4
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored ? c.stored : "missing");
        Range range(1);
        if (c.stored) range.store().set_int(game::keys::upgrade(1), std::stoi(c.stored));
        range.start();
        RangeTarget& target = range.board(10, mf::layer::npc);
        range.aim(target.object().transform().position());
        const float marked_before = range.rig().vitals().hitTime;
        range.rig().tap("Fire");
        ASSERT_EQ(target.hits.size(), 1u);
        EXPECT_FLOAT_EQ(target.hits[0].damage, static_cast<float>(c.want));
        EXPECT_TRUE(target.hits[0].isPlayer);
        EXPECT_FALSE(target.hits[0].isExplosion);
        EXPECT_EQ(target.hits[0].attacker.get(), &range.in_hand().object());
        EXPECT_GT(range.rig().vitals().hitTime, marked_before) << "the hit marker is told";
    }
}

// The grenade's level counts from 0: each level adds a tenth to damage, force and range.
TEST(WeaponHitsTest, TheGrenadesLevelScalesItsThrow) {
    std::ifstream in(std::filesystem::path(MF_CONTENT_DIR) / "templates/weapons/grenade.json");
    const nlohmann::json j = nlohmann::json::parse(in, nullptr, false);
    nlohmann::json authored;
    for (const auto& c : j["root"]["components"])
        if (c["type"] == "WeaponBehavior") authored = c;
    ASSERT_FALSE(authored.is_null());
    struct Case {
        int stored;  // -1: the shop never wrote it
        float factor;
    } cases[] = {{-1, 1.f}, {1, 1.1f}, {2, 1.2f}, {4, 1.4f}, {9, 1.4f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        Range range(1, 2);
        if (c.stored >= 0) range.store().set_int(game::keys::upgradegrenade, c.stored);
        range.start();
        // The levels apply when the weapon is first drawn.
        const game::WeaponBehavior* g = range.inventory().GrenadeWeaponBehaviorComponent.get();
        ASSERT_NE(g, nullptr);
        range.inventory().start_select(g->weaponNumber);
        range.rig().step(1.0);
        ASSERT_EQ(&range.in_hand(), g);
        EXPECT_EQ(g->damage, static_cast<int>(authored["damage"].get<float>() * c.factor));
        EXPECT_EQ(g->force, static_cast<int>(authored["force"].get<float>() * c.factor));
        EXPECT_FLOAT_EQ(g->range, std::trunc(authored["range"].get<float>() * c.factor));
    }
}

// The kick turns the camera in the same frame as the shot; the shot must
// still land on the head-sized spot the view was on.
TEST(WeaponHitsTest, AShotGoesWhereTheViewPointedBeforeItsKick) {
    for (int primary : {0, 1}) {  // the Sniper, the M4
        SCOPED_TRACE(primary);
        Range range(primary);
        range.start();
        range.in_hand().shotSpread = 0;  // the kick alone
        RangeTarget& target = range.board(12, mf::layer::npc);
        target.object().get<mf::BoxCollider>()->size = {0.25f, 0.25f, 0.2f};
        range.aim(target.object().transform().position());
        range.rig().step(0.5);
        const mf::Vec3 before = mf::main_camera(range.rig().world())->object().transform().forward();
        range.rig().tap("Fire");
        EXPECT_EQ(target.hits.size(), 1u);
        const mf::Vec3 after = mf::main_camera(range.rig().world())->object().transform().forward();
        EXPECT_GT(mf::angle_deg(before, after), 0.5f) << "the view did kick";
    }
}

TEST(WeaponHitsTest, TheLayerOfWhatIsHitDecidesWhetherItIsHurt) {
    struct Case {
        const char* name;
        int layer;
        bool awake;
        bool hurt;
    } cases[] = {
        {"a character", mf::layer::npc, true, true},
        {"level geometry and props", mf::layer::level, true, true},
        {"a breakable", mf::layer::breakables, true, true},
        {"the bomber", mf::layer::bomber, true, true},
        {"the debug layer only logs", mf::layer::debug_only, true, false},
        {"outside the bullet mask", mf::layer::casings, true, false},
        {"a character whose mind is off", mf::layer::npc, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Range range(1);
        range.start();
        RangeTarget& target = range.board(10, c.layer);
        target.awake = c.awake;
        range.aim(target.object().transform().position());
        range.rig().tap("Fire");
        EXPECT_EQ(target.hits.size(), c.hurt ? 1u : 0u);
    }
}

TEST(WeaponHitsTest, ShotgunSpendsOneShellOnEightPelletsAndShowsThreeFleshImpacts) {
    struct Case {
        const char* tag;
        int impacts, marks;
    } cases[] = {
        {"Flesh", 3, 0},  // flesh impacts stop after the third of a shot; flesh takes no mark
        {"Wood", 8, 8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tag);
        Range range(3);
        range.start();
        ASSERT_EQ(range.in_hand().object().name(), "Shotgun");
        const int pellets = range.in_hand().projectileCount;
        ASSERT_GT(pellets, 3);
        RangeTarget& target = range.board(3, mf::layer::npc, c.tag);
        range.aim(target.object().transform().position());
        const int left = range.in_hand().bulletsLeft;
        range.rig().tap("Fire");
        EXPECT_EQ(range.in_hand().bulletsLeft, left - 1);
        EXPECT_EQ(static_cast<int>(target.hits.size()), pellets);
        EXPECT_EQ(range.effects().impacts_requested(), c.tag == std::string("Flesh") ? c.impacts : pellets);
        EXPECT_EQ(range.effects().marks_requested(), c.tag == std::string("Flesh") ? c.marks : pellets);
    }
}

TEST(WeaponHitsTest, AShotIntoWaterHurtsWhatLiesBelowWithoutASecondImpact) {
    Range range(1);
    range.start();
    mf::SceneObject& water = range.rig().world().create_object("Water surface");
    water.set_layer(mf::layer::water);
    water.set_tag("Water");
    water.transform().set_position(range.eye() + mf::Vec3{0.f, 0.f, 5.f});
    water.add_component<mf::BoxCollider>()->size = {4.f, 4.f, 0.1f};
    RangeTarget& below = range.board(9, mf::layer::npc);
    range.aim(below.object().transform().position());
    range.rig().tap("Fire");
    EXPECT_EQ(below.hits.size(), 1u);
    EXPECT_EQ(range.effects().impacts_requested(), 1) << "only the surface shows an impact";
}

TEST(WeaponHitsTest, TriggersGetAnImpactButNoMark) {
    Range range(1);
    range.start();
    RangeTarget& target = range.board(10, mf::layer::level, {}, true);
    range.aim(target.object().transform().position());
    range.rig().tap("Fire");
    EXPECT_EQ(target.hits.size(), 1u);
    EXPECT_EQ(range.effects().impacts_requested(), 1);
    EXPECT_EQ(range.effects().marks_requested(), 0);
}

// The shot clock moves to game time while the audio clock stands still and
// back when it runs again. Times kept from the other clock must not hold the
// trigger back: after a long stall the audio clock is far behind game time.
TEST(WeaponHitsTest, FireKeepsItsRateAcrossAChangeOfClock) {
    Range range(1);
    range.start();
    auto* audio = range.rig().world().subsystem<mf::AudioSystem>();
    ASSERT_NE(audio, nullptr);
    game::WeaponBehavior& m4 = range.in_hand();
    audio->set_clock_frozen(true);
    range.rig().step(2.0);  // the stall: game time runs on, the audio clock does not
    range.rig().hold("Fire", 0.5);
    const int on_game_time = m4.shots_fired();
    EXPECT_GE(on_game_time, 5);
    audio->set_clock_frozen(false);
    range.rig().step(0.5);
    range.rig().hold("Fire", 0.5);
    EXPECT_GE(m4.shots_fired() - on_game_time, 5) << "the audio clock takes over without a pause";
}

// A quick throw whose switch to the grenade would be refused does not start:
// a pull left set would refuse every later switch and a grenade would be spent.
TEST(WeaponHitsTest, AQuickThrowStartsOnlyWhenTheGrenadeCanBeDrawn) {
    struct Case {
        const char* name;
        bool grenade_owned;
        bool throws;
    } cases[] = {
        {"grenade owned", true, true},
        {"grenade not owned", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Range range(1, 3);
        range.start();
        range.rig().step(1.0);  // input counts once the mission has run two seconds
        game::PlayerWeapons& inv = range.inventory();
        game::WeaponBehavior* grenade = inv.weapon_at(inv.grenadeWeapon);
        ASSERT_NE(grenade, nullptr);
        ASSERT_EQ(grenade->ammo, 3);
        grenade->haveWeapon = c.grenade_owned;
        range.rig().tap("Throw Grenade");
        EXPECT_EQ(inv.pullGrenadeState, c.throws);
        range.rig().step(4.0);
        EXPECT_FALSE(inv.pullGrenadeState);
        EXPECT_EQ(inv.currentWeapon, 3) << "back to the M4";
        EXPECT_EQ(grenade->ammo, c.throws ? 2 : 3);
        range.rig().tap("Select Weapon 1");
        range.rig().step(1.0);
        EXPECT_EQ(inv.currentWeapon, 1) << "later switches still go ahead";
    }
}

}  // namespace
