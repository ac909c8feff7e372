// Consumables bought in the mission, the offer windows and the notice stack,
// through the console on the real mission scene: what is charged, what the
// player gets, which notice and window show and what happens to time.
#include <algorithm>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/ui/button.hpp"
#include "engine/ui/rect_transform.hpp"
#include "engine/ui/text.hpp"
#include "game/mission/ExtraItemADs.hpp"
#include "game/profile/ProfileKeys.hpp"
#include "game/weapons/WeaponBehavior.hpp"
#include "mission_fixture.hpp"

using game::ExtraItemADs;
using game::PlayerPref;
using nlohmann::json;

namespace {

constexpr const char* kAds = "call GP_Manager ExtraItemADs ";

class ConsumablesTest : public MissionTest {
public:
    // The table's set-up steps drive the session too.
    using MissionTest::run;
    // Profile keys are set before the mission reads them.
    void start(int dollars, const std::string& prefs = "") {
        run(prefs + "pref TotalDoller = " + std::to_string(dollars) + "; mission 1; level proving_ground; wait 2.5");
    }
    ExtraItemADs& ads() { return *world().find_first<ExtraItemADs>(); }
    game::WeaponBehavior& gun() { return *ads().weapon_in_hand(); }
    json notices() { return json::parse(run("notices")); }
    std::vector<std::string> notice_names() {
        std::vector<std::string> out;
        const json shown = notices()["notices"];
        for (const json& n : shown) out.push_back(n["name"]);
        return out;
    }
    std::vector<std::string> windows() { return notices()["windows"].get<std::vector<std::string>>(); }
    float timescale() { return notices()["timescale"].get<float>(); }
    int dollars() { return std::stoi(run("pref TotalDoller")); }
};

using Strings = std::vector<std::string>;

// One purchase per row: the state before it, the button pressed, and what it
// leaves: the balance, the player's health or reserve, the notice and the window.
struct Purchase {
    const char* name;
    int dollars;
    std::function<void(ConsumablesTest&)> before;
    const char* button;
    int dollars_after;
    std::function<int(ConsumablesTest&)> measure;  // health or reserve
    int measured;
    Strings notices;
    Strings windows;
};

void hurt5(ConsumablesTest& t) { t.run("damage 5"); }
void reserve(ConsumablesTest& t, int ammo) {
    t.gun().maxAmmo = 30;
    t.gun().ammo = ammo;
}
int health(ConsumablesTest&) { return PlayerPref::Health; }
int ammo(ConsumablesTest& t) { return t.gun().ammo; }

TEST_F(ConsumablesTest, PurchasesChargeOnlyForWhatThePlayerCanUse) {
    const Purchase table[] = {
        {"health at 95", 100, hurt5, "useButon_health", 0, health, 100, {"healthEquiped"}, {}},
        {"health, 99 dollars", 99, hurt5, "useButon_health", 99, health, 95, {}, {"Lackofcash"}},
        {"health when full", 500, nullptr, "useButon_health", 500, health, 100, {"healthFull"}, {}},
        {"health when dead", 100, [](ConsumablesTest& t) { t.run("damage 500"); }, "useButon_health", 100, health, 0,
         {}, {}},
        {"reserve 28 of 30", 100, [](ConsumablesTest& t) { reserve(t, 28); }, "useButon_Bullet", 100, ammo, 30,
         {"MagazineFull"}, {}},
        {"reserve 24 of 30", 100, [](ConsumablesTest& t) { reserve(t, 24); }, "useButon_Bullet", 0, ammo, 30,
         {"AmmoEquiped"}, {}},
        {"reserve 24, 99 dollars", 99, [](ConsumablesTest& t) { reserve(t, 24); }, "useButon_Bullet", 99, ammo, 24,
         {}, {"Lackofcash"}},
        {"a knife in hand",
         500,
         [](ConsumablesTest& t) {
             reserve(t, 24);
             t.gun().meleeSwingDelay = 0.5f;
         },
         "useButon_Bullet", 500, ammo, 24, {}, {}},
        {"empty hands",
         500,
         [](ConsumablesTest& t) {
             reserve(t, 24);
             t.gun().unarmed = true;
         },
         "useButon_Bullet", 500, ammo, 24, {}, {}},
        {"a gun that never reloads",
         500,
         [](ConsumablesTest& t) {
             reserve(t, 24);
             t.gun().doReload = false;
         },
         "useButon_Bullet", 500, ammo, 24, {}, {}},
        {"ammunition when dead",
         500,
         [](ConsumablesTest& t) {
             reserve(t, 24);
             t.run("damage 500");
         },
         "useButon_Bullet", 500, ammo, 24, {}, {}},
    };
    for (const Purchase& p : table) {
        SCOPED_TRACE(p.name);
        start(p.dollars);
        if (p.before) p.before(*this);
        run(std::string(kAds) + p.button);
        EXPECT_EQ(dollars(), p.dollars_after);
        EXPECT_EQ(PlayerPref::TotalDoller, p.dollars_after);
        EXPECT_EQ(p.measure(*this), p.measured);
        EXPECT_EQ(notice_names(), p.notices);
        EXPECT_EQ(windows(), p.windows);
    }
}

TEST_F(ConsumablesTest, GrenadesAndArmourOnTheResultPanelRefreshItsCounts) {
    start(250, "pref TotalGarnade = 2; pref TotalArmor = 0; ");
    run("kill 10; wait 3");
    ASSERT_TRUE(active("HUD/Gamecompleted"));
    const int balance = dollars();
    run("press HUD/Gamecompleted/BuyGrenade; press HUD/Gamecompleted/BuyArmor");
    EXPECT_EQ(dollars(), balance - 200);
    EXPECT_EQ(run("pref TotalGarnade"), "3");
    EXPECT_EQ(run("pref TotalArmor"), "1");
    EXPECT_EQ(text("HUD/Gamecompleted/Grenades/Value"), "3");
    EXPECT_EQ(text("HUD/Gamecompleted/Armour/Value"), "1");
    EXPECT_EQ(text("HUD/Gamecompleted/Balance/Value"), std::to_string(balance - 200));
    // The read-out counts down on the wall clock although the panel froze time.
    run("frames 70");
    EXPECT_EQ(text("HUD/Menu_main/TxtCash"), std::to_string(balance - 200));

    // A reward granted here shows on the panel too.
    run(std::string(kAds) + "ShowRewardedAd Playmode_Grenade");
    EXPECT_EQ(text("HUD/Gamecompleted/Grenades/Value"), "4");
    EXPECT_EQ(notice_names(), Strings{"FreeGrenade"});
}

TEST_F(ConsumablesTest, ARefusedPanelPurchaseSaysSoAndChargesNothing) {
    start(0);
    run("kill 10; wait 3");
    const int balance = dollars();
    ASSERT_LT(balance, ExtraItemADs::price);
    const mf::Color before = world().find_path("HUD/Gamecompleted/Balance/Value")->get<mf::Text>()->color;
    run("press HUD/Gamecompleted/BuyGrenade");
    EXPECT_EQ(dollars(), balance);
    EXPECT_EQ(run("pref TotalGarnade"), "0");
    EXPECT_EQ(world().find_path("HUD/Gamecompleted/Balance/Value")->get<mf::Text>()->color, mf::Color::red());
    EXPECT_TRUE(world().find_path("HUD/Lackofcash/Panel/LackoffCash_Health")->active_self());
    EXPECT_EQ(windows(), Strings{"Gamecompleted"}) << "the lack-of-cash window stays closed";
    run("frames 60");
    EXPECT_EQ(world().find_path("HUD/Gamecompleted/Balance/Value")->get<mf::Text>()->color, before);
}

// Closing the lack-of-cash window gives time back for good: a freeze it
// asked for and that is still waiting is dropped.
TEST_F(ConsumablesTest, TheLackOfCashWindowFreezesTimeOnlyWhileItIsOpen) {
    start(99);
    run("damage 5; " + std::string(kAds) + "useButon_health");
    EXPECT_EQ(windows(), Strings{"Lackofcash"});
    EXPECT_TRUE(active("HUD/Lackofcash/Panel/LackoffCash_Health"));
    EXPECT_FALSE(active("HUD/Lackofcash/Panel/LackoffCash_Bullet"));
    EXPECT_EQ(notices()["pending"][0]["name"], "delaytimetozero");
    run("wait 1.1");
    EXPECT_EQ(timescale(), 0.f);
    run("press HUD/Lackofcash/Panel/Close; frames 30");
    EXPECT_EQ(timescale(), 1.f);
    EXPECT_EQ(windows(), Strings{});

    // From the health window, which froze time already, the freeze waits on
    // scaled time; closing must not leave it armed.
    run("press HUD/Menu_main/Menu/HealthButton");
    EXPECT_EQ(windows(), Strings{"health"});
    EXPECT_EQ(timescale(), 0.f);
    run("press HUD/health/Panel/Buy; frames 30");
    EXPECT_EQ(windows(), Strings{"Lackofcash"});
    run("press HUD/Lackofcash/Panel/Close; wait 3");
    EXPECT_EQ(timescale(), 1.f);
    EXPECT_EQ(notices()["pending"], json::array());
    // Called late by hand it freezes nothing either.
    run(std::string(kAds) + "delaytimetozero");
    EXPECT_EQ(timescale(), 1.f);
}

// The ammunition path closes the ammunition window, so nothing runs on
// under an offer window once the lack-of-cash one is closed.
TEST_F(ConsumablesTest, TheAmmunitionWindowGivesWayToTheLackOfCashWindow) {
    start(99);
    world().find("TouchControls")->set_active(true);  // as on a phone
    run("press HUD/Menu_main/Menu/AmmoButton");
    EXPECT_EQ(windows(), Strings{"bullets"});
    EXPECT_FALSE(active("TouchControls")) << "they would take the window's taps";
    run("press HUD/bullets/Panel/Buy; frames 30");
    EXPECT_EQ(windows(), Strings{"Lackofcash"});
    EXPECT_TRUE(active("HUD/Lackofcash/Panel/LackoffCash_Bullet"));
    EXPECT_FALSE(active("HUD/Lackofcash/Panel/LackoffCash_Health"));
    run("press HUD/Lackofcash/Panel/Close; frames 30");
    EXPECT_EQ(windows(), Strings{});
    EXPECT_EQ(timescale(), 1.f);

    // The back key closes an offer window rather than pausing under it.
    run("press HUD/Menu_main/Menu/AmmoButton; call GP_Manager GP_manager BackKey; frames 30");
    EXPECT_EQ(windows(), Strings{});
    EXPECT_EQ(timescale(), 1.f);
    EXPECT_FALSE(PlayerPref::IsGamePause);
    EXPECT_TRUE(active("TouchControls"));
}

TEST_F(ConsumablesTest, TheAmmunitionWindowShowsItsButtonsDisabledForAKnife) {
    start(500);
    gun().meleeSwingDelay = 0.5f;
    run("press HUD/Menu_main/Menu/AmmoButton");
    EXPECT_FALSE(world().find_path("HUD/bullets/Panel/Buy")->get<mf::Button>()->interactable);
    EXPECT_NE(text("HUD/bullets/Panel/Status"), "");
    run("press HUD/bullets/Panel/Buy");
    EXPECT_EQ(dollars(), 500);
    gun().meleeSwingDelay = 0;
    run("press HUD/bullets/Panel/Close; frames 30; press HUD/Menu_main/Menu/AmmoButton");
    EXPECT_TRUE(world().find_path("HUD/bullets/Panel/Buy")->get<mf::Button>()->interactable);
    EXPECT_EQ(text("HUD/bullets/Panel/Status"), "");
}

TEST_F(ConsumablesTest, HealthBoughtWhileTimeStandsStillIsChargedAtOnce) {
    start(100);
    run("damage 5; press HUD/Menu_main/Menu/HealthButton; press HUD/health/Panel/Buy");
    EXPECT_EQ(run("pref TotalDoller"), "0");
    EXPECT_EQ(PlayerPref::Health, 100);
    run("frames 70");  // the read-out counts on the wall clock
    EXPECT_EQ(text("HUD/Menu_main/TxtCash"), "0");
    run("press HUD/health/Panel/Close; wait 3.1");
    EXPECT_EQ(notice_names(), Strings{});
}

// The reward entry grants each mission type as its window or button promises.
TEST_F(ConsumablesTest, RewardsGrantTheirTypeAndCloseTheOfferWindows) {
    start(0, "pref TotalArmor = 0; ");
    run(std::string(kAds) + "ShowRewardedAd Playmode_Armor");
    EXPECT_EQ(run("pref TotalArmor"), "1");
    EXPECT_EQ(text("HUD/Menu_main/TxtArmor"), "1");
    EXPECT_FALSE(active("HUD/Menu_main/ArmorAds"));

    run("press HUD/Menu_main/Menu/HealthButton; " + std::string(kAds) + "ShowRewardedAd Playmode_Health; frames 30");
    EXPECT_EQ(notice_names(), (Strings{"healthFull"}));
    EXPECT_EQ(windows(), Strings{});
    EXPECT_EQ(timescale(), 1.f);

    run("damage 30; press HUD/Menu_main/Menu/AmmoButton; press HUD/bullets/Panel/Buy; " + std::string(kAds) +
        "ShowRewardedAd Playmode_Health; frames 30");
    EXPECT_EQ(PlayerPref::Health, 80);
    EXPECT_EQ(windows(), Strings{});
    EXPECT_EQ(timescale(), 1.f);

    reserve(*this, 10);
    run(std::string(kAds) + "ShowRewardedAd Playmode_Bullet");
    EXPECT_EQ(gun().ammo, 16);
    EXPECT_EQ(text("HUD/Notices/AmmoEquiped/Plate/Count"), std::to_string(gun().bulletsLeft) + "/16");

    gun().meleeSwingDelay = 0.5f;  // nothing to load into a knife
    run(std::string(kAds) + "ShowRewardedAd Playmode_Bullet; " + kAds + "ShowRewardedAd Cash");
    EXPECT_EQ(gun().ammo, 16);
    EXPECT_EQ(run("pref TotalDoller"), "0");
}

TEST_F(ConsumablesTest, OffersAreRefusedWhenTheirGrantCouldNotBeUsed) {
    start(0);
    EXPECT_EQ(ads().refusal("Playmode_Health"), "");
    run("damage 500");
    EXPECT_NE(ads().refusal("Playmode_Health"), "");
    EXPECT_NE(ads().refusal("Playmode_Bullet"), "");
    EXPECT_EQ(ads().refusal("Playmode_Grenade"), "");
}

// Notices stack downwards in the column at the upper right: each takes the
// highest free place, none covers another, and each leaves on its own time.
TEST_F(ConsumablesTest, NoticesStackWithoutCoveringEachOtherAndLeaveOnTheirOwnTime) {
    start(0);
    run(std::string(kAds) + "healthfull_in; frames 10; " + kAds + "headshoot_in; frames 30");
    json n = notices();
    ASSERT_EQ(n["notices"].size(), 2u);
    EXPECT_EQ(n["notices"][0]["name"], "healthFull");
    EXPECT_EQ(n["notices"][1]["name"], "HeadShoot");
    EXPECT_EQ(n["notices"][1]["slot"], 1);
    run("wait 1.9");  // the headshot leaves after 2 s, the health notice after 3
    EXPECT_EQ(notice_names(), Strings{"healthFull"});
    run("wait 1");
    EXPECT_EQ(notice_names(), Strings{});

    // All nine at once: the column holds what fits, the oldest make room.
    for (const char* in : {"healthPick_in", "healthfull_in", "ammoPick_in", "MagazineFull_in", "armorPick_in",
                           "headshoot_in", "FreeGrenade_in", "MinesNearby_in", "ExtraTextShow_in"})
        run(std::string(kAds) + in);
    run("frames 30");
    n = notices();
    const int slots = ads().notice_slots;
    ASSERT_EQ(static_cast<int>(n["notices"].size()), slots);
    std::set<std::string> latest;
    for (const json& shown : n["notices"]) latest.insert(shown["name"]);
    EXPECT_EQ(latest, (std::set<std::string>{"HeadShoot", "FreeGrenade", "TextMinesNearby", "TextExtraWarning"}));
    std::vector<mf::Rect> plates;
    for (const json& shown : n["notices"]) {
        const mf::SceneObject* plate = world().find_path("HUD/Notices/" + shown["name"].get<std::string>() + "/Plate");
        ASSERT_NE(plate, nullptr);
        plates.push_back(mf::layout_rect(*plate));
        EXPECT_FALSE(shown["text"].get<std::string>().empty());
    }
    for (std::size_t i = 0; i < plates.size(); ++i)
        for (std::size_t j = i + 1; j < plates.size(); ++j)
            EXPECT_FALSE(plates[i].min.y < plates[j].max.y && plates[j].min.y < plates[i].max.y) << i << " " << j;
    EXPECT_EQ(n["pending"].size(), static_cast<std::size_t>(slots));

    // Shown again while up, a notice stays its full time from then on.
    run("wait 2; " + std::string(kAds) + "ExtraTextShow_in; wait 2");
    const Strings names = notice_names();
    EXPECT_NE(std::find(names.begin(), names.end(), "TextExtraWarning"), names.end());
    EXPECT_EQ(names.size(), 1u);
}

}  // namespace
