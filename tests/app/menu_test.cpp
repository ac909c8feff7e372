// The menu scene through its buttons and the console: unlocks and loading,
// the shop, roles reaching the mission, quests, settings and the faults the
// menu guards against.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "engine/audio/audio_source.hpp"
#include "engine/base/log.hpp"
#include "engine/core/world.hpp"
#include "engine/render/render_state.hpp"
#include "engine/store/settings_store.hpp"
#include "engine/ui/slider.hpp"
#include "engine/ui/text.hpp"
#include "game/menu/Loading.hpp"
#include "game/menu/MM_manager.hpp"
#include "game/menu/Quest.hpp"
#include "game/mission/AllMissionInfo.hpp"
#include "game/profile/PlayerPref.hpp"
#include "game/weapons/WeaponBehavior.hpp"
#include "support/console_session.hpp"
#include "support/temp_dir.hpp"

namespace {

using nlohmann::json;
using PP = game::PlayerPref;

constexpr const char* kLevels = "Canvas/LevelSelection/Scroll/Levels/";
constexpr const char* kShop = "Canvas/Shop/";

class MenuTest : public ::testing::Test {
protected:
    mf::test::ConsoleSession game;
    std::string run(std::string_view s) { return game.run(s); }
    json menu() { return json::parse(run("menu")); }
    std::string level(int n, const char* child = "") {
        return std::string("\"") + kLevels + "Level " + std::to_string(n) + child + "\"";
    }
    mf::World& world() { return game.world(); }
    std::string text(const std::string& path) { return world().find_path(path)->get<mf::Text>()->text; }
    // Back to the menu scene, as a return from a mission does.
    void menu_again() { run("scene 1; frames 2"); }
};

TEST_F(MenuTest, AFreshProfileStartsWithMissionOneOpenAndWinningItOpensTheNext) {
    run("frames 3");
    EXPECT_EQ(menu()["unlocked"], 1);
    for (const auto& [key, value] : std::vector<std::pair<std::string, std::string>>{
             {"Total_unlock_levels", "1"}, {"Star 0", "2"}, {"Star 19", "2"}, {"TutotialComplete", "1"},
             {"IsGunBuyed0", "1"}, {"IsGunBuyed1", "1"}, {"upgrade0", "1"}, {"upgrade1", "1"}, {"Primary", "0"},
             {"Secandary", "1"}, {"sound", "1"}, {"music", "1"}, {"autoshoot", "1"}, {"lowquality", "1"},
             {"sensivity", "1"}, {"launchCounter", "2"}})
        EXPECT_EQ(run("pref " + key), value) << key;
    run("press Canvas/MainMenu/Play; frames 2");
    EXPECT_EQ(run("active " + level(1, "/Lock")), "false");
    EXPECT_EQ(run("active " + level(2, "/Lock")), "true");
    // The lock takes the tap meant for a locked mission.
    run("press " + level(2, "/Lock") + "; frames 3");
    EXPECT_EQ(world().active_scene_index(), 1);

    run("press " + level(1));
    const game::Loading* loading = world().find_first<game::Loading>();
    ASSERT_NE(loading, nullptr);
    EXPECT_EQ(run("active LoadingCanvas"), "true");
    run("frames 1");  // the load happens at the end of this frame
    EXPECT_EQ(world().active_scene_index(), 2);
    // The bar moved with the scene's objects as they were built, not in one jump.
    EXPECT_GT(loading->progress_steps(), 3);
    EXPECT_GE(loading->progress(), 0.5f);
    EXPECT_EQ(PP::MissionName, "Mission1");
    // The mission's first frame builds its level and bakes the navmesh: the panel is still up and the bar full.
    const int scene_steps = loading->progress_steps();
    run("frames 1");
    EXPECT_EQ(run("active LoadingCanvas"), "true");
    EXPECT_GT(loading->progress_steps(), scene_steps);
    EXPECT_NEAR(loading->progress(), 1.f, 1e-5f);
    run("frames 2");
    EXPECT_EQ(world().find("LoadingCanvas"), nullptr);  // gone once the mission runs

    run("kill 10; wait 3; press HUD/Gamecompleted/Home; frames 3");
    EXPECT_EQ(menu()["unlocked"], 2);
    run("press Canvas/MainMenu/Play; frames 2");
    EXPECT_EQ(run("active " + level(2, "/Lock")), "false");
}

TEST_F(MenuTest, EachMissionCarriesItsOwnTaskAndBadLevelNumbersLoadNothing) {
    run("pref Total_unlock_levels = 3; scene 1; frames 2; press Canvas/MainMenu/Play");
    const auto* info = world().find("AllMissionInfo")->get<game::AllMissionInfo>();
    ASSERT_GE(info->count(), 3);
    const std::string third_task = info->task(3);  // the menu's data goes with the menu scene
    const mf::LogCapture log;
    // Out of range: ignored and said, the record left alone.
    run("call MM MM_manager OpenLevel 21; call Loader Loading LoadLevel 0; call Loader Loading LoadLevel 21; frames 2");
    EXPECT_EQ(world().active_scene_index(), 1);
    EXPECT_TRUE(log.contains("mission 21 has no level button"));
    // Two presses in one frame load once.
    const auto loads = world().scenes_loaded();
    run("press " + level(3) + "; press " + level(2) + "; frames 1");
    EXPECT_EQ(world().scenes_loaded(), loads + 1);
    EXPECT_FALSE(log.contains("already requested"));
    EXPECT_EQ(PP::MissionNo, 3);
    EXPECT_EQ(PP::MissionTask, third_task);
}

TEST_F(MenuTest, TheShopSellsForEitherCurrencyOnceAndRefusesWithoutTheMoney) {
    run("pref TotalDoller = 700; pref TotalMedal = 60; scene 1; frames 2; press Canvas/MainMenu/Shop; frames 2");
    run(std::string("press \"") + kShop + "List/Tiles/Tile 2\"; press " + kShop + "Actions/Guns/Buy");
    EXPECT_EQ(run("active Canvas/SWantoBuyGun"), "true");
    // The confirmation is modal: the tiles under it take no press.
    run(std::string("press \"") + kShop + "List/Tiles/Tile 3\"");
    EXPECT_EQ(menu()["gun"], 2);
    run("press Canvas/SWantoBuyGun/Panel/Yes");
    EXPECT_EQ(run("pref TotalDoller"), "100");
    EXPECT_EQ(run("pref IsGunBuyed2"), "1");
    EXPECT_EQ(menu()["owned"], true);
    // A second confirm (a stale window) charges nothing.
    run("call MM MM_manager YesBuyGun");
    EXPECT_EQ(run("pref TotalDoller"), "100");

    // 100 dollars do not buy the 1200-dollar MP5.
    run(std::string("press \"") + kShop + "List/Tiles/Tile 5\"; press " + kShop + "Actions/Guns/Buy");
    EXPECT_EQ(run("active Canvas/SWantoBuyGun"), "false");
    EXPECT_EQ(run("active Canvas/LOfMondy"), "true");
    EXPECT_EQ(run("active Canvas/LOfMondy/Panel/Cash"), "true");
    run("call MM MM_manager YesBuyGun");  // even confirmed by hand
    EXPECT_EQ(run("pref TotalDoller"), "100");
    EXPECT_EQ(run("pref IsGunBuyed5"), "absent");
    run("press Canvas/LOfMondy/Panel/Ok");

    // The M9 costs 50 medals.
    run(std::string("press \"") + kShop + "List/Tiles/Tile 4\"; press " + kShop + "Actions/Guns/Buy; press Canvas/SWantoBuyGun/Panel/Yes");
    EXPECT_EQ(run("pref TotalMedal"), "10");
    EXPECT_EQ(run("pref IsGunBuyed4"), "1");
    // Every page's balance chips follow the spending once the shop's count has run and the shop is left.
    run("frames 240; press Canvas/Shop/Back; frames 2");
    for (const char* page : {"Canvas/Shop/", "Canvas/MainMenu/", "Canvas/LevelSelection/"}) {
        EXPECT_EQ(text(std::string(page) + "Cash/Value"), "100") << page;
        EXPECT_EQ(text(std::string(page) + "Medal/Value"), "10") << page;
    }
}

TEST_F(MenuTest, UpgradesClimbToLevelFourAndTheChosenGunsGoIntoTheMission) {
    run("pref TotalDoller = 2000; pref IsGunBuyed2 = 1; scene 1; frames 2; press Canvas/MainMenu/Shop; frames 2");
    run(std::string("press \"") + kShop + "List/Tiles/Tile 2\"");
    EXPECT_EQ(menu()["level"], 1);
    const int prices[] = {250, 400, 600};  // the price of the level the weapon is at
    int dollars = 2000;
    for (int step = 0; step < 3; ++step) {
        run(std::string("press ") + kShop + "Actions/Guns/Upgrade; press Canvas/SWantoUpgradeGun/Panel/Yes");
        dollars -= prices[step];
        EXPECT_EQ(run("pref TotalDoller"), std::to_string(dollars));
        EXPECT_EQ(menu()["level"], step + 2);
        // AK-47 damage 50 -> 80: a third of the way per level before this one.
        EXPECT_EQ(run("pref PlusDamage2"), std::to_string((step + 1) * 10));
    }
    EXPECT_EQ(run(std::string("active ") + kShop + "Actions/Guns/Upgrade"), "false");  // level 4 is the top
    run("call MM MM_manager YesUpdrage 1");
    EXPECT_EQ(run("pref TotalDoller"), std::to_string(dollars));
    EXPECT_EQ(run("pref upgrade2"), "4");

    // The AK-47 as primary, the sniper (the old primary) swaps to secondary.
    run(std::string("press ") + kShop + "Actions/Guns/Primary");
    EXPECT_EQ(run("pref Primary"), "2");
    EXPECT_EQ(run("pref Secandary"), "1");
    run(std::string("press \"") + kShop + "List/Tiles/Tile 1\"; press " + kShop + "Actions/Guns/Primary");
    EXPECT_EQ(run("pref Primary"), "1");
    EXPECT_EQ(run("pref Secandary"), "2");  // was the secondary: the roles swap
    run(std::string("press \"") + kShop + "List/Tiles/Tile 2\"; press " + kShop + "Actions/Guns/Primary");
    // Back on the main menu its card shows the new loadout.
    run("press Canvas/Shop/Back; frames 2");
    EXPECT_EQ(text("Canvas/MainMenu/Card/Primary/TxtPrimary"), "AK-47  LV 4");
    EXPECT_EQ(text("Canvas/MainMenu/Card/Secondary/TxtSecondary"), "M4  LV 1");

    const std::string mission_one = level(1);
    const auto ak_damage = [this, &mission_one](int l) {
        run("pref upgrade2 = " + std::to_string(l) + "; scene 1; frames 2; press Canvas/MainMenu/Play; press " +
            mission_one + "; frames 3");
        const json w = json::parse(run("weapon"));
        EXPECT_EQ(w["name"], "AK47");  // the primary is drawn first
        return world().find("AK47")->get<game::WeaponBehavior>()->damage;
    };
    const int d1 = ak_damage(1);
    const int d2 = ak_damage(2);
    EXPECT_GT(d1, 0);
    EXPECT_NEAR(d2, d1 * 1.1, 1.0);
}

TEST_F(MenuTest, AReadyQuestPaysItsMedalsOnceAndItsRowChangesAtOnce) {
    run("pref Total Enemies Kills In All Missions = 10; pref TotalMedal = 20; scene 1; frames 2");
    const json q = json::parse(run("quests"));
    ASSERT_EQ(q["quests"].size(), 100u);
    EXPECT_EQ(q["quests"][0]["task"], "Kill 10 Zombies");
    EXPECT_EQ(q["quests"][0]["progress"], 100);
    EXPECT_EQ(q["quests"][10]["progress"], 40);  // 10 of 25
    EXPECT_EQ(q["quests"][22]["task"], "Clear Mission 3");
    EXPECT_EQ(q["quests"][57]["task"], "FNP-90 [10] Kills");
    EXPECT_EQ(text("Canvas/MainMenu/Quests/Badge/Count"), "01");
    run("press Canvas/MainMenu/Quests; frames 2");
    const std::string row = "\"Canvas/Quest/List/Rows/quest1 (1)";
    EXPECT_EQ(text("Canvas/Quest/List/Rows/quest1 (1)/Task"), "Kill 10 Zombies");  // ready ones first
    EXPECT_EQ(run("active " + row + "/Claim\""), "true");
    run("press " + row + "/Claim\"; wait 1");
    EXPECT_EQ(run("pref TotalMedal"), "25");
    EXPECT_EQ(text("Canvas/Quest/Medal/Value"), "25");  // counted up
    EXPECT_EQ(run("pref TaskCompleted0"), "1");
    EXPECT_EQ(world().store().get_int("Temp_percentage =0", 7), 0);
    // The row shows the next quest at once; the collected one sorts last.
    EXPECT_NE(text("Canvas/Quest/List/Rows/quest1 (1)/Task"), "Kill 10 Zombies");
    EXPECT_EQ(text("Canvas/Quest/List/Rows/quest1 (100)/Task"), "Kill 10 Zombies");
    EXPECT_EQ(run("active \"Canvas/Quest/List/Rows/quest1 (100)/Completed\""), "true");
    // The claim of a collected quest, and of a quest number off the list, pay nothing.
    auto* mm = world().find_first<game::MM_manager>();
    mf::SceneObject* claim = world().find_path("Canvas/Quest/List/Rows/quest1 (1)/Claim");
    auto* no = claim->child_by_name("No")->get<mf::Slider>();
    for (float n : {0.f, 150.f}) {
        no->set_value(n);
        mm->QuestTaskComplete(mf::Handle<mf::SceneObject>(claim));
    }
    EXPECT_EQ(run("pref TotalMedal"), "25");
    EXPECT_EQ(PP::TotalQuest, 0);
}

TEST_F(MenuTest, ANewCountOnATextReplacesTheRunningOneAndItsTick) {
    run("frames 2");
    auto* mm = world().find_first<game::MM_manager>();
    const auto* tick = world().find_path("Sfx/Counting")->get<mf::AudioSource>();
    mm->animation_number(0, 1000, "shopCashAnaimation");  // 2 s
    mm->animation_number(0, 5, "shopCashAnaimation");     // 0.5 s
    run("wait 1");
    EXPECT_EQ(text("Canvas/Shop/Cash/Value"), "5");
    EXPECT_FALSE(tick->is_playing());  // the newer count's end stopped it
    run("wait 2");
    EXPECT_EQ(text("Canvas/Shop/Cash/Value"), "5");  // the older count never comes back
    EXPECT_FLOAT_EQ(game::MM_manager::count_seconds_per_unit(201) * 201, 0.402f);
}

TEST_F(MenuTest, SettingsApplyAtOnceAndComeBackAtTheNextLaunch) {
    const mf::test::TempDir dir("menu_settings");
    mf::app::Options o;
    o.profile_dir = dir.path();
    {
        mf::test::ConsoleSession s(o);
        s.run("frames 2");
        auto* music = s.world().find("MenuMusic")->get<mf::AudioSource>();
        ASSERT_TRUE(music->is_playing());
        s.run("wait 1");
        const std::string base = "Canvas/Setting/Options/";
        s.run("call " + base + "Music/Toggle Toggle set_is_on false; frames 2");
        EXPECT_TRUE(music->is_paused());
        const float at = music->time();
        EXPECT_GT(at, 0.5f);
        s.run("call " + base + "Music/Toggle Toggle set_is_on true; frames 1");
        EXPECT_TRUE(music->is_playing());
        EXPECT_GE(music->time(), at);  // carried on, not started over
        s.run("call " + base + "Music/Toggle Toggle set_is_on false");
        s.run("call " + base + "Sensitivity/Slider Slider set_value 2");
        EXPECT_FLOAT_EQ(PP::Sensitivity, 2.f);
        s.run("call " + base + "Quality/Toggle Toggle set_is_on false; call " + base + "AutoShoot/Toggle Toggle set_is_on false");
        EXPECT_EQ(s.world().require_subsystem<mf::RenderState>().quality(), 3);
        EXPECT_FALSE(PP::AutoFire);
        EXPECT_TRUE(s.world().find_path(base + "Music/Toggle/Background")->active_self());
    }
    mf::test::ConsoleSession again(o);  // a new launch: the mirrors come from the profile before any scene
    EXPECT_FALSE(PP::IsMusicOn);
    EXPECT_FLOAT_EQ(PP::Sensitivity, 2.f);
    EXPECT_FALSE(PP::IsQualityLow);
    EXPECT_FALSE(PP::AutoFire);
    again.run("mission 1; frames 2");
    EXPECT_FALSE(again.world().find("MissionMusic")->get<mf::AudioSource>()->is_playing());
}

TEST_F(MenuTest, TheStatisticsPageShowsTheProfilesTotals) {
    run("pref Total Time Played = 3725.4; pref Total HeadShot = 7; pref TotalDoller = 41; scene 1; frames 2");
    run("press Canvas/MainMenu/Score; frames 2");
    EXPECT_EQ(text("Canvas/Score/TIME PLAYED/TxtTotalTime"), "62:05");
    EXPECT_EQ(text("Canvas/Score/HEAD SHOTS/TxtHeadshot"), "7");
    EXPECT_EQ(text("Canvas/Score/DOLLARS/TxtCash"), "41");
    EXPECT_EQ(menu()["panel"], "Score");
}

TEST_F(MenuTest, AGamepadMovesTheFocusPressesAndGoesBack) {
    run("frames 2");
    run("axis \"Xbox Dpad Y\" -1 0.05; frames 1; tap \"UI Submit\"; frames 2");
    EXPECT_EQ(menu()["panel"], "Levelselection");
    run("tap \"UI Cancel\"; frames 2");
    EXPECT_EQ(menu()["panel"], "Menu");
}

}  // namespace
