// The weapons on the test level, driven the way a tester drives them: the
// console's weapon, select and aim commands and the scripted controls, on the
// real mission scene and player rig.
#include <string>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "engine/core/world.hpp"
#include "game/enemies/CharacterDamage.hpp"
#include "game/enemies/LocationDamage.hpp"
#include "game/profile/PlayerPref.hpp"
#include "game/weapons/PlayerWeapons.hpp"
#include "game/weapons/WeaponBehavior.hpp"
#include "support/console_session.hpp"

namespace {

using nlohmann::json;

constexpr const char* kRoot = "WeaponSway/WeaponPivot/WeaponRoot/";

class WeaponPlayTest : public ::testing::Test {
protected:
    // The carried guns are shop indices: 1 is the M4 (weapon 3), 3 the Shotgun (weapon 5).
    void start(int primary = 1, int secondary = 3) {
        // After the menu's first frame, which loads the roles from the profile.
        run("frames 1; set static PlayerPref.primarygun " + std::to_string(primary) + "; set static PlayerPref.secondarygun " +
            std::to_string(secondary) + "; mission 1; level proving_ground; wait 2.5");
    }
    void SetUp() override { start(); }

    std::string run(std::string_view script) { return game_.run(script); }
    json weapon() {
        const std::string line = run("weapon");
        json j = json::parse(line, nullptr, false);
        EXPECT_FALSE(j.is_discarded()) << line;
        return j;
    }
    game::WeaponBehavior& gun(const std::string& name) {
        mf::SceneObject* o = game_.world().find_path(kRoot + name);
        EXPECT_NE(o, nullptr) << name;
        return *o->get<game::WeaponBehavior>();
    }
    game::PlayerWeapons& inventory() { return *game_.world().find_first<game::PlayerWeapons>(); }
    // Selects a weapon and waits until it is drawn and ready.
    void draw(int index) {
        EXPECT_EQ(run("select " + std::to_string(index)).rfind("selecting", 0), 0u);
        run("wait 1");
    }

    mf::test::ConsoleSession game_;
};

TEST_F(WeaponPlayTest, CarriesTheProfilesGunsAndTheWeaponsOfTheTemplate) {
    const json w = weapon();
    EXPECT_EQ(w["index"], 3);
    EXPECT_EQ(w["name"], "M4");
    EXPECT_EQ(w["owned"], json::array({1, 3, 5, 9})) << "the knife, both guns and the grenade; the empty hands go";
    EXPECT_EQ(w["bulletsLeft"], 30);
    EXPECT_EQ(w["ammo"], 120);
    EXPECT_EQ(w["fireMode"], "auto");
    // The order the shop, the quests and the scope rely on, read from the rig itself.
    const char* names[] = {"Unarmed", "Knife", "Sniper", "M4", "AK47", "Shotgun", "M1911", "MP5", "FNP", "Grenade"};
    for (int i = 0; i < 10; ++i) {
        const game::WeaponBehavior* w = inventory().weapon_at(i);
        ASSERT_NE(w, nullptr) << i;
        EXPECT_EQ(w->object().name(), names[i]);
        EXPECT_EQ(w->weaponNumber, i);
    }
    EXPECT_EQ(inventory().grenadeWeapon, 9);
}

// 60 frames a second, fireRate 0.09. Shots are spaced on the audio clock at
// exactly 0.09 s; each is let through as soon as 0.8 x fireRate has passed
// since the one before was due, so shot k (due at 0.09 k) leaves in the first
// frame at or after 0.09 k - 0.018. The held second spans frames 0 .. 0.983 s:
// shots 0 .. 11 (the last due at 0.99, released from 0.972) make 12.
TEST_F(WeaponPlayTest, M4HeldForOneSecondFiresTwelveRounds) {
    run("hold Fire 1");
    const json w = weapon();
    EXPECT_EQ(w["shots"], 12);
    EXPECT_EQ(w["bulletsLeft"], 30 - 12);
    EXPECT_EQ(w["ammo"], 120) << "firing spends the magazine only";
}

TEST_F(WeaponPlayTest, MagazineReloadMovesExactlyWhatIsMissing) {
    struct Case {
        int left, ammo;
        int want_left, want_ammo;
    } cases[] = {
        {18, 120, 30, 108},  // the usual top-up
        {5, 10, 15, 0},      // not enough in reserve: all of it goes in
        {30, 120, 30, 120},  // a full magazine: the press does nothing
        {0, 0, 0, 0},        // nothing to reload from
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.left) + " in the magazine, " + std::to_string(c.ammo) + " in reserve");
        gun("M4").bulletsLeft = c.left;
        gun("M4").ammo = c.ammo;
        run("tap Reload; wait 0.5");
        const bool started = c.want_left != c.left;
        EXPECT_EQ(weapon()["reloading"], started);
        run("wait 1.5");
        const json w = weapon();
        EXPECT_EQ(w["bulletsLeft"], c.want_left);
        EXPECT_EQ(w["ammo"], c.want_ammo);
        EXPECT_EQ(w["reloading"], false);
    }
}

TEST_F(WeaponPlayTest, ShotgunLoadsOneShellPerStepAndAPressBreaksOff) {
    draw(5);
    game::WeaponBehavior& shotgun = gun("Shotgun");
    const float step = shotgun.reloadTime;
    ASSERT_EQ(shotgun.bulletsToReload, 1);
    run("tap Fire; wait 1; tap Fire; wait 1; tap Fire; wait 1");
    ASSERT_EQ(weapon()["bulletsLeft"], 5);
    ASSERT_EQ(weapon()["ammo"], 32);

    // The first shell goes in at once, each next one a step later.
    run("tap Reload");
    EXPECT_EQ(weapon()["bulletsLeft"], 6);
    run("wait " + std::to_string(step + 0.05f));
    EXPECT_EQ(weapon()["bulletsLeft"], 7);
    EXPECT_EQ(weapon()["reloading"], true);
    // Two shells went in during this reload: holding fire now ends it when
    // the next shell is due, and that frame's shot goes out instead.
    run("hold Fire " + std::to_string(step));
    const json w = weapon();
    EXPECT_EQ(w["reloading"], false);
    EXPECT_EQ(w["shots"], 4);
    EXPECT_EQ(w["bulletsLeft"], 6) << "7 loaded, one fired, the eighth never loaded";
    EXPECT_EQ(w["ammo"], 30);
}

TEST_F(WeaponPlayTest, ShotgunReloadRunsToFullOneShellAtATime) {
    draw(5);
    run("tap Fire; wait 1; tap Fire; wait 1");
    run("tap Reload");
    EXPECT_EQ(weapon()["bulletsLeft"], 7);
    run("wait 3");
    EXPECT_EQ(weapon()["bulletsLeft"], 8);
    EXPECT_EQ(weapon()["ammo"], 30);
    EXPECT_EQ(weapon()["reloading"], false);
}

TEST_F(WeaponPlayTest, RefusedSwitchChangesNothing) {
    const std::string before = run("weapon");
    const std::string record_before = run("record");
    struct Case {
        const char* line;
        const char* reply;
    } cases[] = {
        {"select 4", "refused: not owned"},  // the AK47 was not carried
        {"select 3", "refused: already in hand"},
        {"select 12", "refused: no weapon 12"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(run(c.line), c.reply);
        EXPECT_EQ(run("weapon"), before);
        EXPECT_EQ(run("record"), record_before) << "the record still names the weapon in the hands";
    }
    // A switch under way refuses the next one until it is done.
    EXPECT_EQ(run("select 5"), "selecting 5 Shotgun");
    EXPECT_EQ(run("select 1"), "refused: switching");
    run("wait 1");
    EXPECT_EQ(weapon()["name"], "Shotgun");
    EXPECT_EQ(run("get static PlayerPref.CurrentWeaponName"), "Shotgun");
    EXPECT_EQ(run("select 1"), "selecting 1 Knife");
}

TEST_F(WeaponPlayTest, FireModesSemiBurstAuto) {
    // The M4 steps auto -> semi -> burst -> auto.
    run("tap Fire Mode");
    EXPECT_EQ(weapon()["fireMode"], "semi");
    run("hold Fire 1");
    EXPECT_EQ(weapon()["shots"], 1) << "one shot per press however long it is held";
    run("wait 0.2; tap Fire Mode");
    EXPECT_EQ(weapon()["fireMode"], "burst");
    run("hold Fire 1");
    EXPECT_EQ(weapon()["shots"], 1 + 3) << "a burst, then nothing until the trigger is let go";
    run("tap Fire; wait 0.5");
    EXPECT_EQ(weapon()["shots"], 1 + 3 + 3) << "a tap gives the whole burst";
    EXPECT_EQ(weapon()["bulletsLeft"], 30 - 7);
    run("tap Fire Mode");
    EXPECT_EQ(weapon()["fireMode"], "auto");
}

// Automatic fire switched off in the settings: the M4 fires once per pull,
// and switched back on it runs on again, without a new mission.
TEST_F(WeaponPlayTest, AutomaticFireOffFiresOncePerPull) {
    game::PlayerPref::AutoFire = false;
    EXPECT_EQ(weapon()["fireMode"], "semi");
    run("hold Fire 1; frames 1; tap Fire; wait 0.3");
    EXPECT_EQ(weapon()["shots"], 2) << "a held trigger and a tap: one shot each";
    game::PlayerPref::AutoFire = true;
    EXPECT_EQ(weapon()["fireMode"], "auto");
    run("hold Fire 1");
    EXPECT_EQ(weapon()["shots"], 2 + 12);
}

TEST_F(WeaponPlayTest, DropsPickTheNextWeaponAndHolsterEmptiesTheHands) {
    struct Step {
        const char* script;
        int index;
        json owned;
    } steps[] = {
        // The next gun is drawn; the backup weapon is skipped while another gun is carried.
        {"tap Drop Weapon; wait 1", 5, json::array({1, 5, 9})},
        // The last gun gone: the backup weapon.
        {"tap Drop Weapon; wait 1", 1, json::array({1, 9})},
        {"tap Drop Weapon; wait 1", 1, json::array({1, 9})},  // the knife is never dropped
        {"tap Holster Weapon; wait 1", 0, json::array({1, 9})},
        {"tap Select Weapon 1; wait 1", 1, json::array({1, 9})},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.script);
        run(s.script);
        const json w = weapon();
        EXPECT_EQ(w["index"], s.index);
        EXPECT_EQ(w["owned"], s.owned);
    }
}

TEST_F(WeaponPlayTest, DeathDropsTheWeaponAndEmptiesTheHands) {
    run("damage 500; wait 1");
    const json w = weapon();
    EXPECT_EQ(w["index"], 0);
    EXPECT_EQ(w["owned"], json::array({1, 5, 9}));
}

// A shot on a zombie's body part goes through the part to the NPC's hit
// points, scaled for the part, with the shop's upgrade applied.
TEST_F(WeaponPlayTest, AShotOnAZombiesChestTakesTheWeaponsDamage) {
    run("level zombie_yard; wait 1; teleport -14 1 8; wait 0.5");
    mf::SceneObject* chest = game_.world().find_path("zombie_yard/Watch Zombie/Model/Hips/Spine/Chest");
    ASSERT_NE(chest, nullptr);
    const auto* part = chest->get<game::LocationDamage>();
    ASSERT_NE(part, nullptr);
    const auto* npc = game_.world().find_path("zombie_yard/Watch Zombie")->get<game::CharacterDamage>();
    const float before = npc->hitPoints;
    const mf::Vec3 at = chest->transform().position();
    run("aim " + std::to_string(at.x) + " " + std::to_string(at.y) + " " + std::to_string(at.z) + "; tap Fire");
    EXPECT_FLOAT_EQ(npc->hitPoints, before - static_cast<float>(gun("M4").damage) * part->damageMultiplier);
}

// A profile pointing past the weapon list (edited or from another version)
// starts with the backup weapon instead of indexing out of the list.
TEST(WeaponStartTest, OutOfRangeProfileGunsFallBackToTheBackupWeapon) {
    mf::test::ConsoleSession game;
    game.run("frames 1; set static PlayerPref.primarygun 40; set static PlayerPref.secondarygun -7; mission 1; wait 2.5");
    const json w = json::parse(game.run("weapon"));
    EXPECT_EQ(w["index"], 1);
    EXPECT_EQ(w["name"], "Knife");
    EXPECT_EQ(w["owned"], json::array({1, 9}));
    EXPECT_EQ(game.run("get static PlayerPref.CurrentWeaponName"), "Knife");
}

// Zero shells per step would load nothing and start the next step at once,
// without end; the weapon loads one per step instead.
TEST_F(WeaponPlayTest, ShotgunWithZeroShellsPerStepStillLoadsOneAtATime) {
    gun("Shotgun").bulletsToReload = 0;  // before its first frame, as the template would give it
    draw(5);
    EXPECT_EQ(gun("Shotgun").bulletsToReload, 1);
    run("tap Fire; wait 1; tap Fire; wait 1; tap Reload; wait 3");
    EXPECT_EQ(weapon()["bulletsLeft"], 8);
    EXPECT_EQ(weapon()["ammo"], 30);
}

TEST_F(WeaponPlayTest, AimTurnsTheViewOntoAPoint) {
    const mf::Vec3 eye = game_.world().find("Main Camera")->transform().position();
    const mf::Vec3 targets[] = {eye + mf::Vec3{10, 0, 0}, eye + mf::Vec3{-3, 4, -3}, eye + mf::Vec3{0, -2, 20}};
    for (const mf::Vec3& t : targets) {
        run("aim " + std::to_string(t.x) + " " + std::to_string(t.y) + " " + std::to_string(t.z) + "; frames 1");
        const mf::Transform& cam = game_.world().find("Main Camera")->transform();
        EXPECT_GT(mf::dot(cam.forward(), mf::normalized(t - cam.position())), 0.999f);
    }
}

// A gun comes into the hands below the view and the sights raise it into
// its pose; a shot pushes it back toward the player for a moment.
TEST_F(WeaponPlayTest, ADrawnGunRisesIntoItsPoseAndKicksBack) {
    game::WeaponBehavior& shotgun = gun("Shotgun");
    run("select 5; wait 0.22");
    const float drawn = shotgun.object().transform().local_position().y;
    EXPECT_LT(drawn, shotgun.weaponUnzoomYPosition - 0.1f) << "starts below its pose";
    run("wait 1.5");
    const mf::Vec3 pose = shotgun.object().transform().local_position();
    EXPECT_NEAR(pose.y, shotgun.weaponUnzoomYPosition, 0.01f);
    run("tap Fire; frames 4");
    EXPECT_LT(shotgun.object().transform().local_position().z, pose.z - 0.001f);
    run("wait 1");
    EXPECT_NEAR(shotgun.object().transform().local_position().z, pose.z, 0.0005f);
}

// Free-aim looking: a small look moves the gun inside its box and leaves the
// view; what goes past the box's edge turns the view; switched off, the gun
// comes back to the middle.
TEST_F(WeaponPlayTest, FreeAimMovesTheGunInsideItsBoxBeforeTheViewTurns) {
    const auto yaw = [&] { return json::parse(run("player"))["yaw"].get<float>(); };
    const auto gun_yaw = [&] { return std::stof(run("get \"WeaponSway/WeaponPivot\" WeaponPivot x")); };
    run("tap \"Toggle Deadzone Aiming\"");
    const float before = yaw();
    run("look 4 0; frames 30");
    EXPECT_FLOAT_EQ(yaw(), before) << "inside the box the view stays";
    const float inside = gun_yaw();
    EXPECT_GT(inside, 5.f);
    EXPECT_GT(gun("M4").weaponLookDirection.x, 0.1f) << "and the gun's aim, which free-aim shots take, turns right";
    run("look 100 0; frames 30");
    EXPECT_NEAR(gun_yaw(), gun("M4").horizontalDZ, 0.5f) << "held at the box's edge";
    EXPECT_NE(yaw(), before) << "past the edge the view turns";
    run("tap \"Toggle Deadzone Aiming\"; wait 1");
    EXPECT_NEAR(gun_yaw(), 0.f, 0.5f);
    const float off = yaw();
    run("look 4 0; frames 2");
    EXPECT_NE(yaw(), off) << "free aim off: the look turns the view again";
}

}  // namespace
