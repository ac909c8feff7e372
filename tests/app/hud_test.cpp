// The mission HUD as a player reads it: the scope, the ammunition, grenade
// and armour counters and the armour's timed protection, through the `hud`
// command and the controls, on the real mission scene.
#include <algorithm>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/render/camera.hpp"
#include "engine/ui/image.hpp"
#include "engine/ui/slider.hpp"
#include "engine/ui/tween.hpp"
#include "game/profile/ProfileKeys.hpp"
#include "game/weapons/PlayerWeapons.hpp"
#include "game/weapons/WeaponBehavior.hpp"
#include "mission_fixture.hpp"

using game::PlayerPref;
using nlohmann::json;
namespace keys = game::keys;

namespace {

class HudTest : public MissionTest {
protected:
    // A fresh profile carries the Sniper as its primary gun.
    void start(std::string_view before = "") {
        run(std::string(before) + (before.empty() ? "" : "; ") + "mission 1; level proving_ground; wait 2.5");
    }
    json hud() {
        const std::string line = run("hud");
        json j = json::parse(line, nullptr, false);
        EXPECT_FALSE(j.is_discarded()) << line;
        return j;
    }
    int gun_layer() {
        const auto* inv = world().find_first<game::PlayerWeapons>();
        return inv->CurrentWeaponBehaviorComponent->object().layer();
    }
    bool glow() { return active("HUD/Menu_main/GlowArmor"); }
};

TEST_F(HudTest, ShowsTheMissionsCountsAsTheyAreDrawn) {
    start();
    json h = hud();
    EXPECT_EQ(h["time"], "0:03");
    EXPECT_EQ(h["kills"], "0/10");
    EXPECT_EQ(h["ammoText"], "5/30") << "the Sniper's magazine over its reserve";
    EXPECT_EQ(h["grenadeText"], "00");
    EXPECT_EQ(h["armourText"], "00");
    EXPECT_FLOAT_EQ(h["healthFill"].get<float>(), 1.f);
    EXPECT_TRUE(h["crosshair"]);
    EXPECT_FALSE(h["scope"]);
    EXPECT_FALSE(h["hitMarker"]);

    run("kill 2; damage 35; tap Fire; frames 2");
    h = hud();
    EXPECT_EQ(h["kills"], "2/10");
    EXPECT_EQ(h["ammoText"], "4/30");
    EXPECT_FLOAT_EQ(h["healthFill"].get<float>(), 0.65f);
}

// A pickup, a purchase or a switch may change only the reserve, or bring the
// same magazine count: the text follows either change.
TEST_F(HudTest, AmmunitionTextFollowsTheReserveAsWellAsTheMagazine) {
    start();
    run("set static PlayerPref.Ammo 55; call GP_Manager GP_manager Ammo");
    EXPECT_EQ(hud()["ammoText"], "5/55");
    run("set static PlayerPref.BulletLeft 3; call GP_Manager GP_manager Ammo");
    EXPECT_EQ(hud()["ammoText"], "3/55");
}

TEST_F(HudTest, AGrenadeSpentLeavesTheStockAboveNothing) {
    struct Case {
        int stock;
        int left;
    } cases[] = {{3, 2}, {1, 0}, {0, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stock);
        session_.reset();
        SetUp();
        store().set_int(keys::TotalGarnade, c.stock);
        start();
        run("call GP_Manager GP_manager usegarnade");
        EXPECT_EQ(hud()["grenadeText"], std::to_string(c.left));
        EXPECT_EQ(store().get_int(keys::TotalGarnade), c.left);
        EXPECT_EQ(PlayerPref::TotalGrenade, c.left);
    }
}

// The Sniper's scope goes up a quarter second after zooming in, over a view
// that is still zoomed; a zoom out before then never leaves it up.
TEST_F(HudTest, TheSnipersZoomShowsTheScopeAndAQuickZoomOutNeverLeavesIt) {
    start();
    run("tap Zoom; wait 0.5");
    json h = hud();
    EXPECT_TRUE(h["scope"]);
    EXPECT_FALSE(h["crosshair"]);
    EXPECT_EQ(gun_layer(), 22) << "the gun hides behind the scope";
    EXPECT_EQ(PlayerPref::Fov, 25);
    EXPECT_TRUE(active("HUD/Menu_main/Zoomimage/ZoomSlider"));
    EXPECT_TRUE(active("TouchControls/Fire") || !active("TouchControls")) << "the scope still fires";
    run("tap Zoom; wait 0.5");
    EXPECT_FALSE(hud()["scope"]);
    EXPECT_EQ(gun_layer(), 8);

    for (const char* gap : {"frames 1", "frames 3", "wait 0.2"}) {
        SCOPED_TRACE(gap);
        run(std::string("tap Zoom; ") + gap + "; tap Zoom; wait 1");
        EXPECT_FALSE(hud()["scope"]);
        EXPECT_FALSE(PlayerPref::IsZoom);
        EXPECT_EQ(gun_layer(), 8) << "the weapon camera still draws the gun";
    }
    // A reload started behind the scope leaves it the same way.
    run("tap Fire; wait 1.5; tap Zoom; frames 5; tap Reload; wait 1");
    EXPECT_FALSE(hud()["scope"]);
    EXPECT_EQ(gun_layer(), 8);
}

// The slider sets the scope's field of view only: moving it while the
// mission is over or paused must not start the clock again.
TEST_F(HudTest, TheZoomSliderSetsOnlyTheFieldOfView) {
    start();
    run("tap Zoom; wait 0.5");
    mf::Slider* slider = gm().GPZoom.ZoomSlider.get();
    ASSERT_NE(slider, nullptr);
    EXPECT_LE(slider->min_value, 5.f);
    EXPECT_GE(slider->max_value, 40.f);
    slider->set_value(40);
    EXPECT_EQ(PlayerPref::Fov, 40);
    run("wait 1");
    EXPECT_NEAR(mf::main_camera(world())->fov(), 40, 1) << "the scope's view follows the slider";

    struct Case {
        const char* state;
        bool* flag;
    } cases[] = {{"paused", &PlayerPref::IsGamePause}, {"over", &PlayerPref::IsGameOver}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.state);
        *c.flag = true;
        const std::string clock = hud()["time"];
        slider->set_value(12);
        run("call GP_Manager GP_manager ValueChangeCheck; wait 2");
        EXPECT_EQ(PlayerPref::Fov, 12);
        EXPECT_TRUE(*c.flag);
        EXPECT_EQ(hud()["time"], clock) << "the clock stays stopped";
        *c.flag = false;
    }
    // Zooming out resets the weapon camera but leaves the scope's setting.
    run("tap Zoom; frames 1");
    EXPECT_EQ(PlayerPref::Fov, 12);
}

// A charge protects from the first hit for 5 s per armour level; a key the
// shop never wrote counts as level 1, an edited one as at most 4, and the
// store keeps what it held.
TEST_F(HudTest, ArmourLastsFiveSecondsPerLevelFromTheFirstHit) {
    struct Case {
        int stored;  // -1: never written
        float seconds;
    } cases[] = {{-1, 5}, {1, 5}, {3, 15}, {4, 20}, {9, 20}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        session_.reset();
        SetUp();
        store().set_int(keys::TotalArmor, 2);
        if (c.stored >= 0) store().set_int(std::string(keys::upgradearmor), c.stored);
        start();
        EXPECT_EQ(hud()["armourText"], "02");
        run("press HUD/Menu_main/ArmorButton; press HUD/Menu_main/ArmorButton");
        EXPECT_EQ(hud()["armourText"], "01") << "a second press while one is taken spends nothing";
        EXPECT_EQ(store().get_int(keys::TotalArmor), 1);
        EXPECT_TRUE(glow());
        run("damage 30");
        run("wait " + std::to_string(c.seconds - 0.25f));
        EXPECT_TRUE(PlayerPref::IsPickArmor);
        EXPECT_TRUE(glow());
        EXPECT_EQ(run("damage 30"), "100") << "still protected";
        run("wait 0.5");
        EXPECT_FALSE(PlayerPref::IsPickArmor);
        EXPECT_FALSE(glow());
        EXPECT_EQ(run("damage 30"), "70");
        EXPECT_EQ(store().has_key(keys::upgradearmor), c.stored >= 0);
        if (c.stored >= 0) { EXPECT_EQ(store().get_int(keys::upgradearmor), c.stored); }
    }
}

// An armour offer mid-protection returns to Idle: the glow goes and the old
// countdown stops, so it can neither drive the bar nor end the next charge.
TEST_F(HudTest, AnOfferMidProtectionEndsItsCountdownAndGlow) {
    store().set_int(keys::TotalArmor, 2);
    start();
    run("call GP_Manager GP_manager usearmor; damage 10; wait 2");
    const int old_tween = gm().armour_tween();
    ASSERT_TRUE(mf::tweens().running(old_tween));
    run("call GP_Manager GP_manager ArmorAdsShow");
    EXPECT_FALSE(glow());
    EXPECT_FALSE(mf::tweens().running(old_tween));
    EXPECT_FALSE(PlayerPref::IsPickArmor);

    // The next charge runs its full five seconds.
    run("call GP_Manager GP_manager usearmor; damage 10; wait 4.5");
    EXPECT_TRUE(PlayerPref::IsPickArmor);
    EXPECT_TRUE(glow());
    EXPECT_EQ(run("damage 10"), "100");
    run("wait 1");
    EXPECT_FALSE(PlayerPref::IsPickArmor);
}

// Below 40 the warning shows and breathes; the crosshair takes the colours
// it is asked for.
TEST_F(HudTest, LowHealthWarnsAndTheCrosshairRecolours) {
    start();
    run("damage 70; frames 2");
    ASSERT_TRUE(active("HUD/Menu_main/healthanimation"));
    const auto* tint = world().find_path("HUD/Menu_main/healthanimation")->get<mf::Image>();
    float lo = 1, hi = 0;
    for (int i = 0; i < 60; ++i) {
        run("frames 1");
        lo = std::min(lo, tint->color.a);
        hi = std::max(hi, tint->color.a);
    }
    EXPECT_GT(hi - lo, 0.1f) << "the tint pulses";
    run("heal 50; frames 2");
    EXPECT_FALSE(active("HUD/Menu_main/healthanimation"));

    const auto* centre = world().find_path("HUD/Menu_main/crossHair1/crossCentre")->get<mf::Image>();
    run("call GP_Manager GP_manager CrossHairColer_red");
    EXPECT_EQ(centre->color, mf::Color::red());
    run("call GP_Manager GP_manager CrossHairColer_white");
    EXPECT_EQ(centre->color, mf::Color::white());
}

}  // namespace
