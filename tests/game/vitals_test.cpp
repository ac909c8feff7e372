// The player's vitals: damage, healing, regeneration, death, zoom, the hit
// marker, bullet time, the menu and pause keys. The hand-over to the mission
// manager is tested with the whole session (tests/app/mission_test.cpp).
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/audio/audio_source.hpp"
#include "engine/base/log.hpp"
#include "engine/input/touch_controls.hpp"
#include "engine/physics/physics_world.hpp"
#include "engine/render/camera.hpp"
#include "engine/render/overlay_image.hpp"
#include "engine/scene/template.hpp"
#include "engine/ui/image.hpp"
#include "engine/ui/text.hpp"
#include "game/menu/MainMenu.hpp"
#include "game/player/FPSPlayer.hpp"
#include "game/player/FPSRigidBodyWalker.hpp"
#include "game/player/HealthText.hpp"
#include "game/player/InputControl.hpp"
#include "game/player/LevelLoadFade.hpp"
#include "game/player/PainFade.hpp"
#include "game/profile/PlayerPref.hpp"
#include "game/profile/ProfileKeys.hpp"
#include "game/module.hpp"
#include "game/weapons/PlayerWeapons.hpp"
#include "game/weapons/WeaponBehavior.hpp"
#include "player_rig.hpp"
#include "support/test_world.hpp"

using game::FPSPlayer;
using game::PlayerPref;
using test::PlayerRig;

namespace {

// A failed load is reported with EXPECT, not ASSERT, so the reference still comes back with its
// path set and an empty template. The test then runs on, and the message names the path and the
// loader's error.
mf::TemplateRef load_template(mf::World& w, const std::string& path) {
    std::string error;
    mf::TemplateRef ref;
    ref.path = path;
    ref.tpl = w.templates().load(path, &error);
    EXPECT_TRUE(ref.tpl) << path << ": " << error;
    return ref;
}

// A rig whose player has the overlay templates and sound names of the real
// player, started after the test had its say.
class Vitals : public ::testing::Test {
protected:
    // GoogleTest calls this before each test, and two tests call it again inside their case loops
    // to get a fresh player. On such a repeat the new rig is built before the assignment destroys
    // the old one, so references into the old rig must not be kept across the call.
    void SetUp() override {
        // The false leaves the rig unsettled, so that the fields below, and those a test sets
        // itself, are in place before start() runs the first frames.
        rig_ = std::make_unique<PlayerRig>(PlayerRig::Options{"fixture_flat", false});
        FPSPlayer& p = rig_->vitals();
        mf::World& w = rig_->world();
        p.painFadeObj = load_template(w, "templates/player/pain_fade.json");
        p.levelLoadFadeObj = load_template(w, "templates/player/level_load_fade.json");
        p.healthGuiObj = load_template(w, "templates/player/health_text.json");
        p.CrosshairGuiObj = load_template(w, "templates/player/crosshair.json");
        p.hitmarkerGuiObj = load_template(w, "templates/player/hitmarker.json");
        // Each sound list gets exactly one clip, so a random pick within a list cannot change the
        // name that a test reads back through other_clip().
        p.painBig = {"pain_big"};
        p.painLittle = {"pain_little"};
        p.painDrown = {"pain_drown"};
        p.die = {"die"};
        p.dieDrown = {"die_drown"};
        p.hitMarker = {"hit_marker"};
    }
    // Anything the player reads at its start has to be set before this call. Tests that want
    // regeneration, hunger, a weapon or a menu therefore change those first and call start()
    // afterwards.
    void start() { rig_->settle(); }
    // A weapon in hand (the player's weapon list picks it up at start).
    game::WeaponBehavior& add_weapon() {
        mf::SceneObject* root = mf::find("WeaponRoot");
        EXPECT_NE(root, nullptr);
        mf::SceneObject& gun = rig_->world().create_object("TestGun", root);
        return *gun.add_component<game::WeaponBehavior>();
    }
    FPSPlayer& player() { return rig_->vitals(); }
    mf::AudioSource& otherfx() { return *player().otherfx.get(); }
    // Tests first clear the clip with set_clip({}) and then read it here, so an empty name means
    // that nothing was played since.
    std::string other_clip() { return otherfx().clip().name; }
    // Looks at root objects only and skips those already marked for destruction, so an object on
    // its way out in the current frame does not count. Callers compare two counts rather than
    // trust one, because the start itself makes a fade.
    int count_named(std::string_view name) {
        int n = 0;
        for (mf::SceneObject* o : rig_->world().roots())
            if (o->name() == name && !o->pending_destroy()) ++n;
        return n;
    }

    std::unique_ptr<PlayerRig> rig_;
};

}  // namespace

// ---------------------------------------------------------------------------
// Damage entry

TEST_F(Vitals, ArmourChargeSwallowsHitsUntilALethalVolume) {
    start();
    PlayerPref::IsPickArmor = true;
    for (float dmg : {5.f, 50.f, 500.f}) {
        // The charge is not a pool that wears down: 5, 50 and 500 in a row each leave the hit
        // points at 100, though the last alone is five times what the player has.
        player().ApplyDamage(dmg, {}, false);
        EXPECT_EQ(player().hitPoints, 100.f) << dmg;
        EXPECT_TRUE(PlayerPref::IsStartArmor);
    }
    // The kill volume still kills an armoured player.
    player().ApplyDamage(player().maximumHitPoints + 1, {}, false, true);
    // The fourth argument is what gets past the armour, since 500 without it did nothing. Dead
    // means below 1 hit point here, not at or below 0, which is the limit the other death tests
    // use too.
    EXPECT_LT(player().hitPoints, 1.f);
    EXPECT_TRUE(player().dead());
}

TEST_F(Vitals, HitsOnTheDeadAreIgnored) {
    struct Case {
        bool showHpUnderZero;
        float expected;
    } cases[] = {{true, 0.5f}, {false, 0.f}};
    start();
    for (const Case& c : cases) {
        // Writing the field directly puts the player below 1 without running Die(), so dead()
        // stays false and the same player can serve both cases. With showHpUnderZero the 0.5 is
        // left as it was, and without it the value is cleaned up to 0.
        player().hitPoints = 0.5f;
        player().showHpUnderZero = c.showHpUnderZero;
        player().ApplyDamage(10, {}, false);
        EXPECT_EQ(player().hitPoints, c.expected) << c.showHpUnderZero;
        EXPECT_FALSE(player().dead());  // the hit itself never reached "Die"
    }
}

// Either a heavy hit or little health left selects the big sound. 35 at 100 still leaves 65 but is
// heavy in itself, 10 at 45 is light but leaves 35, and 10 at 90 is light and leaves 80, so it
// gets the little one.
TEST_F(Vitals, PainSoundDependsOnDamageAndWhatIsLeft) {
    struct Case {
        float damage, hp;
        const char* clip;
    } cases[] = {{35, 100, "pain_big"}, {10, 45, "pain_big"}, {10, 90, "pain_little"}};
    start();
    for (const Case& c : cases) {
        player().hitPoints = c.hp;
        // A time in the past ends the quiet period left by the previous case, which would
        // otherwise mute this hit as well.
        player().gotHitTimer = -1;
        otherfx().set_clip({});
        player().ApplyDamage(c.damage, {}, false);
        EXPECT_EQ(other_clip(), c.clip) << c.damage << " at " << c.hp;
        // The quiet period after a hit ends between 0.5 and 0.75 seconds from now. The tiny extra
        // at the upper bound only allows for float rounding of the clock value.
        EXPECT_GE(player().gotHitTimer, mf::now() + 0.5);
        EXPECT_LE(player().gotHitTimer, mf::now() + 0.75 + 1e-4);
        // A second hit straight after stays silent.
        otherfx().set_clip({});
        // No frame runs between the two hits, so gotHitTimer is still ahead of the clock and the
        // cleared clip must stay empty.
        player().ApplyDamage(1, {}, false);
        EXPECT_EQ(other_clip(), "") << c.damage << " at " << c.hp;
    }
}

// The second argument is the frame time, 0.016 s. The kick grows with the damage, as 0.008 gives
// 0.05 and 0.024 gives 0.15, and is capped there, as 100 also gives 0.15. Aiming through the zoom
// cuts 0.15 to a third, and blocking cuts it to a sixth, 0.025.
TEST(VitalsKick, AmountAndAngles) {
    struct Amount {
        float damage;
        bool zoomedAiming, blocked;
        float expected;
    } amounts[] = {
        {0.024f, false, false, 0.15f}, {100.f, false, false, 0.15f}, {0.008f, false, false, 0.05f},
        {0.024f, true, false, 0.05f},  {100.f, false, true, 0.025f}, {0.f, false, false, 0.f},
    };
    for (const Amount& a : amounts)
        EXPECT_NEAR(FPSPlayer::view_kick_amount(a.damage, 0.016f, a.zoomedAiming, a.blocked), a.expected, 1e-5f)
            << a.damage << " zoomed " << a.zoomedAiming << " blocked " << a.blocked;
    struct Angle {
        int raw;
        float expected;
    } angles[] = {{0, 0}, {1, 50}, {49, 50}, {50, 50}, {100, 100}, {-1, -50}, {-50, -50}, {-51, -51}, {-99, -99}};
    // A drawn angle between -50 and 50 other than 0 is pushed out to 50 with its sign kept, so 1
    // becomes 50 and -1 becomes -50. Zero stays zero, and from 50 outwards the value passes
    // unchanged, so -51 stays -51.
    for (const Angle& a : angles) EXPECT_EQ(FPSPlayer::kick_angle(a.raw), a.expected) << a.raw;
}

TEST_F(Vitals, AHitKicksTheView) {
    start();
    mf::SceneObject& cam = mf::main_camera(rig_->world())->object();
    int kicked = 0;
    for (int i = 0; i < 4; ++i) {
        const mf::Quat before = cam.transform().local_rotation();
        // The rotation is read right before and right after the hit with no frame in between, so
        // camera motion from ordinary updates cannot be taken for a kick.
        player().ApplyDamage(1, {}, false);
        const mf::Quat after = cam.transform().local_rotation();
        // Two unit quaternions describe the same rotation when their dot product is 1 or -1, hence
        // the inner abs. Any distance from 1 above the tolerance counts as a kick.
        if (std::abs(std::abs(mf::dot(mf::Vec4(before.x, before.y, before.z, before.w),
                                      mf::Vec4(after.x, after.y, after.z, after.w))) - 1.f) > 1e-6f)
            ++kicked;
    }
    EXPECT_GE(kicked, 3);  // both drawn angles are zero only rarely
}

// The strength is 0.2 plus 0.03 per point of damage, capped at 1. So 10 gives 0.5 and 20 gives
// 0.8, while 30 would give 1.1 and is held at 1.
TEST_F(Vitals, PainFlashStrengthFollowsTheDamageUpToFull) {
    struct Case {
        float damage, alpha;
    } cases[] = {{0.5f, 0.215f}, {1.f, 0.23f}, {10.f, 0.5f}, {20.f, 0.8f}, {30.f, 1.f}, {80.f, 1.f}};
    start();
    for (const Case& c : cases) {
        // Health is refilled for each case, because the damages together exceed 100 and a hit on a
        // dead player would be ignored, leaving the previous case's colour in place.
        player().hitPoints = 100;
        player().ApplyDamage(c.damage, {}, false);
        EXPECT_FLOAT_EQ(player().painFadeColor.a, c.alpha) << c.damage;
    }
    // The cap has to hold on the live fade objects as well as on the colour stored in the player,
    // since several fades may be on screen at once after this many hits.
    for (game::PainFade* f : rig_->world().find_all<game::PainFade>()) EXPECT_LE(f->current_alpha(), 1.f);
}

TEST_F(Vitals, HealthReadOutShowsRoundedHitPoints) {
    start();
    // Index 1 is read below, so a shorter list has to end the test here instead of reading past
    // its end.
    ASSERT_GE(player().HealthText2.size(), 2u);
    player().ApplyDamage(12.5f, {}, false);  // 87.5 → 88 (halves to even)
    EXPECT_EQ(player().HealthText2[1]->healthGui, 88.f);
    // ApplyDamage sets only the number. The text object takes it over in its own update, so one
    // frame must pass before the string is compared.
    rig_->frames(1);
    mf::SceneObject& shown = player().HealthText2[1]->object();
    EXPECT_EQ(shown.get<mf::Text>()->text, "88");
}

// ---------------------------------------------------------------------------
// Healing and regeneration

TEST_F(Vitals, HealPlayerTable) {
    struct Case {
        float hp, amount;
        float expected;
        bool hurts;
    } cases[] = {{90, 25, 100, false}, {0.5f, 25, 0.5f, false}, {50, -10, 40, true}, {100, 150, 100, false}};
    start();
    for (const Case& c : cases) {
        player().hitPoints = c.hp;
        // Both times are moved into the past, so that afterwards a time equal to or ahead of the
        // clock can only come from this call.
        player().timeLastDamaged = -100;
        player().gotHitTimer = -1;
        player().HealPlayer(c.amount, false);
        EXPECT_FLOAT_EQ(player().hitPoints, c.expected) << c.hp << " + " << c.amount;
        // A negative heal is a real hit: its time, sound and flash.
        EXPECT_EQ(player().timeLastDamaged == static_cast<float>(mf::now()), c.hurts) << c.hp << " + " << c.amount;
        EXPECT_EQ(player().gotHitTimer > mf::now(), c.hurts) << c.hp << " + " << c.amount;
    }
}

TEST_F(Vitals, RegenerationWaitsSevenSecondsThenRestoresTo100) {
    player().regenerateHealth = true;
    start();
    player().ApplyDamage(60, {}, false);
    // Everything after this is timed from a known 40, so a different starting value ends the test
    // rather than producing misleading later failures.
    ASSERT_FLOAT_EQ(player().hitPoints, 40.f);
    // 6.8 s stays just inside the seven-second wait, and the next step reaches 8.0 s.
    rig_->step(6.8);
    EXPECT_FLOAT_EQ(player().hitPoints, 40.f);
    rig_->step(1.2);  // about one second of healing at 25 per second
    // One second at 25 per second takes 40 to about 65. The band of 10 either way leaves room for
    // the frame in which the wait ends.
    EXPECT_GT(player().hitPoints, 55.f);
    EXPECT_LT(player().hitPoints, 75.f);
    // About 35 points are missing, which takes 1.4 s. The rest of the 3 s shows that the healing
    // stops at 100.
    rig_->step(3.0);
    EXPECT_FLOAT_EQ(player().hitPoints, 100.f);
}

// ---------------------------------------------------------------------------
// Zoom

TEST_F(Vitals, ZoomModeBothTapsToggleAndLongHoldsRelease) {
    start();
    rig_->hold("Zoom", 0.2);
    // The release has to be processed before the state is read. A tap must leave the zoom on after
    // the button is up, which cannot be told while it is still held.
    rig_->frames(2);
    EXPECT_TRUE(player().zoomed) << "a short tap zooms and stays";
    rig_->hold("Zoom", 0.2);
    rig_->frames(2);
    EXPECT_FALSE(player().zoomed) << "a tap while zoomed unzooms";
    rig_->hold("Zoom", 1.0);
    // Read before any further frame, so the release of the long hold has not taken effect yet. Two
    // frames later it has, and the zoom is gone.
    EXPECT_TRUE(player().zoomed) << "zoomed while held";
    rig_->frames(2);
    EXPECT_FALSE(player().zoomed) << "a long hold unzooms on release";
}

// ---------------------------------------------------------------------------
// Hit marker

TEST_F(Vitals, HitMarkerShowsForAThirdOfASecondButNotForMelee) {
    // A swing delay above 0 stands for a melee weapon here, and that alone suppresses the marker.
    // The same gun object serves both cases.
    struct Case {
        float meleeSwingDelay;
        bool shown;
    } cases[] = {{0.f, true}, {0.4f, false}};
    game::WeaponBehavior& gun = add_weapon();
    start();
    for (const Case& c : cases) {
        gun.meleeSwingDelay = c.meleeSwingDelay;
        player().UpdateHitTime();
        rig_->frames(1);
        mf::OverlayImage* marker = player().hitmarkerGuiTexture.get();
        ASSERT_NE(marker, nullptr);
        EXPECT_EQ(marker->enabled(), c.shown) << c.meleeSwingDelay;
        // 0.35 s is just over a third of a second, so the marker from the first case has run out
        // before the second one begins.
        rig_->step(0.35);
        EXPECT_FALSE(marker->enabled()) << c.meleeSwingDelay;
    }
}

// ---------------------------------------------------------------------------
// Bullet time

TEST_F(Vitals, BulletTimeEasesDownAndSnapsBackToOne) {
    start();
    // The unscaled step is kept for the comparison below, where the slowed step has to be this
    // value times the time scale.
    const float step0 = player().initialFixedTime;
    mf::start(player(), "ActivateBulletTime", player().ActivateBulletTime(1.5f));
    rig_->step(0.2);
    // After 0.2 s the scale is still on its way down, which shows an easing and not a jump. After
    // 0.6 s in total it rests at 0.35 exactly.
    EXPECT_GT(mf::time_scale(), 0.35f);
    rig_->step(0.4);
    EXPECT_FLOAT_EQ(mf::time_scale(), 0.35f);
    // The physics step shrinks by the same factor as time, so the number of steps per real second
    // stays the same and motion remains smooth in slow motion.
    EXPECT_NEAR(rig_->world().clock().physics_step, step0 * 0.35f, 1e-4f);
    // The routine ends after 1.5 s of game time; the scale climbs back.
    std::vector<float> scales;
    // The frame limit ends the loop if the scale never returns to 1. At 0.35 the 1.5 s of game
    // time last about 4.3 s of real time, so many of the recorded values are still 0.35.
    for (int i = 0; i < 600 && mf::time_scale() < 1.f; ++i) {
        rig_->frames(1);
        scales.push_back(mf::time_scale());
    }
    ASSERT_FALSE(scales.empty());
    EXPECT_EQ(scales.back(), 1.f);
    EXPECT_FALSE(player().bulletTimeActive);
    // Within 0.05 of 1 the next frame snaps to exactly 1.
    for (std::size_t i = 0; i + 1 < scales.size(); ++i)
        if (scales[i] >= 0.95f) {
            // Each value is checked against its successor, so the outer loop stops one short of
            // the end. The climb may not creep through the last 0.05.
            EXPECT_EQ(scales[i + 1], 1.f) << scales[i];
        }
}

// ---------------------------------------------------------------------------
// Death

TEST_F(Vitals, DeathSoundUnderWater) {
    struct Case {
        bool holdingBreath;
        const char* clip;
    } cases[] = {{true, "die_drown"}, {false, "die"}};
    for (const Case& c : cases) {
        // A dead player handles no second death, so each case needs a new rig with its own player.
        SetUp();
        start();
        // The breath state is set after the start and right before the fatal hit, with no frame in
        // between in which the walker could change it. It alone picks the drowning clip, not the
        // kind of damage.
        rig_->walker().holdingBreath = c.holdingBreath;
        player().ApplyDamage(150, {}, false);
        EXPECT_TRUE(player().dead());
        EXPECT_EQ(other_clip(), c.clip);
    }
}

TEST_F(Vitals, DieIsHandledOnce) {
    start();
    // The start has already made a fade of the same name, so only the difference tells how many
    // deaths were handled. No frame runs until the second count, so that first fade cannot expire
    // in between.
    const int fades_before = count_named("LevelLoadFade");
    player().ApplyDamage(150, {}, false);
    // The damage has already run Die() once. It is now reached again by message and by a direct
    // call, and neither may add a second fade.
    mf::send(rig_->player(), "Die");
    player().Die();
    EXPECT_EQ(count_named("LevelLoadFade") - fades_before, 1);
}

TEST_F(Vitals, StarvationOnlyHurtsTheLiving) {
    struct Case {
        float hp;
        bool dies;
        float after;
    } cases[] = {{0.5f, false, 0.5f}, {4.f, true, 0.f}, {50.f, false, 45.f}};
    for (const Case& c : cases) {
        SetUp();
        player().usePlayerHunger = true;
        // Starvation begins when hunger is at its maximum, so the test starts there instead of
        // waiting for it to build up.
        player().hungerPoints = player().maxHungerPoints;
        player().hungerInterval = 1000;
        start();
        player().hitPoints = c.hp;
        // Last tick 2.5 s ago and next one in 0.5 s makes a tick every 3 s. The 1 s step below
        // therefore contains exactly one, and the one after it comes far too late.
        player().lastStarveTime = static_cast<float>(mf::now()) - 2.5f;  // the next tick is due in 0.5 s
        const int fades_before = count_named("LevelLoadFade");
        rig_->step(1.0);
        EXPECT_FLOAT_EQ(player().hitPoints, c.after) << c.hp;
        EXPECT_EQ(player().dead(), c.dies) << c.hp;
        // The fade count shows that Die() ran exactly once for the player who starved, and not at
        // all for the one who was below 1 beforehand.
        EXPECT_EQ(count_named("LevelLoadFade") - fades_before, c.dies ? 1 : 0) << c.hp;
    }
}

// ---------------------------------------------------------------------------
// Start

TEST_F(Vitals, PhysicsStepBaselineIsTheConfiguredDefault) {
    // A mission that ended in slow motion left a short step behind.
    rig_->world().set_physics_step(0.007f);
    start();
    // Bullet time scales from initialFixedTime. Had the start adopted the leftover 0.007, a later
    // slowdown to 0.35 would give 0.00245, and returning to normal speed would restore the wrong
    // step.
    EXPECT_FLOAT_EQ(player().initialFixedTime, rig_->world().config().default_physics_step);
    EXPECT_NEAR(rig_->world().clock().physics_step, rig_->world().config().default_physics_step, 1e-6f);
}

TEST(VitalsStart, TemplateRootIsLeftOnlyWhenThereIsOne) {
    for (bool with_parent : {true, false}) {
        // These tests build their own world without the rig, so they reset the saved preferences
        // and register the game's component types themselves, before any component is added.
        PlayerPref::reset_for_tests();
        game::module().register_all_types();
        mf::test::TestWorld w{MF_CONTENT_DIR};
        mf::SceneObject* root = with_parent ? &w.create_object("PlayerRoot") : nullptr;
        mf::SceneObject& p = w.create_object("FPS Player", root);
        p.add_component<FPSPlayer>();
        const mf::Handle<mf::SceneObject> root_h = root;
        // The player's start and the removal of the root it leaves both need frames to take
        // effect, so the state is read only after three.
        for (int i = 0; i < 3; ++i) w.step_frame(1.0 / 60);
        EXPECT_TRUE(p.is_root()) << with_parent;
        // With a parent, the handle turns false once that root is destroyed. Without one it was
        // made from a null pointer and is false from the beginning.
        EXPECT_FALSE(root_h) << with_parent;
        // The player must have left the root before it was destroyed, or it would have gone with
        // it.
        EXPECT_TRUE(p.get<FPSPlayer>()->live()) << with_parent;
    }
}

TEST(VitalsStart, MissingPiecesAreLoggedOnceAndSkipped) {
    PlayerPref::reset_for_tests();
    game::module().register_all_types();
    std::vector<std::string> lines;
    // The sink writes into the vector by reference, so it has to be removed while the vector still
    // exists.
    const int sink = mf::Log::instance().add_sink([&](std::string_view l) { lines.emplace_back(l); });
    {
        // The world lives in an inner block and is gone before the sink is removed, so a complaint
        // repeated during teardown would be counted too.
        mf::test::TestWorld w{MF_CONTENT_DIR};
        // No "NPC Manager", no audio sources, a read-out without a second
        // HealthText, and a camera rig without a menu.
        mf::SceneObject& pivot = w.create_object("FPS Camera");
        mf::SceneObject& cam = w.create_object("Main Camera", &pivot);
        cam.add_component<mf::Camera>();
        mf::SceneObject& p = w.create_object("FPS Player");
        p.add_component<game::InputControl>();
        FPSPlayer& fps = *p.add_component<FPSPlayer>();
        fps.healthGuiObj = load_template(w, "templates/player/crosshair.json");
        fps.painFadeObj = load_template(w, "templates/player/pain_fade.json");
        fps.hitMarker = {"hit_marker"};
        for (int i = 0; i < 3; ++i) w.step_frame(1.0 / 60);
        // Each missing piece is needed in both rounds, so a message that is not held back after
        // the first time would show up twice in the count.
        for (int i = 0; i < 2; ++i) {
            mf::touch_controls().script_tap("Main Menu");
            w.step_frame(1.0 / 60);
            fps.ApplyDamage(10, {}, false);
            fps.UpdateHitTime();
            w.step_frame(1.0 / 60);
        }
        // Two hits of 10 still land in full although their sounds and read-out are missing, and
        // the menu key leaves no open state without a menu.
        EXPECT_FLOAT_EQ(fps.hitPoints, 80.f);
        EXPECT_FALSE(fps.menuDisplayed);
    }
    mf::Log::instance().remove_sink(sink);
    for (const char* what : {"NPC Manager", "audio sources", "HealthText", "MainMenu"}) {
        const auto n = std::count_if(lines.begin(), lines.end(),
                                     [&](const std::string& l) { return l.find(what) != std::string::npos; });
        // Exactly one line per piece: 0 would mean it was skipped silently, 2 that the second
        // round complained again.
        EXPECT_EQ(n, 1) << what;
    }
}

// ---------------------------------------------------------------------------
// Menu and pause keys

TEST_F(Vitals, PauseKeyEndsOnlyItsOwnFreeze) {
    start();
    // Frozen by a result panel: the key does nothing.
    mf::set_time_scale(0);
    rig_->tap("Pause");
    rig_->frames(1);
    EXPECT_EQ(mf::time_scale(), 0.f);
    EXPECT_FALSE(player().paused);
    // Its own pause is ended by the next press.
    mf::set_time_scale(1);
    rig_->tap("Pause");
    EXPECT_TRUE(player().paused);
    EXPECT_EQ(mf::time_scale(), 0.f);
    // Three frames without a press show that the pause holds by itself and that one press is not
    // taken twice.
    rig_->frames(3);
    EXPECT_EQ(mf::time_scale(), 0.f);
    rig_->tap("Pause");
    EXPECT_FALSE(player().paused);
    EXPECT_EQ(mf::time_scale(), 1.f);
}

TEST_F(Vitals, PauseResumedByAnotherDoesNotEndTheNextFreeze) {
    start();
    rig_->tap("Pause");
    ASSERT_TRUE(player().paused);
    // The console's timescale runs the game on; later the failure panel freezes it.
    mf::set_time_scale(1);
    // While time runs, the player has to drop its paused flag. Otherwise the press below would
    // take the new freeze for its own pause and lift it.
    rig_->frames(2);
    mf::set_time_scale(0);
    rig_->frames(1);
    rig_->tap("Pause");
    rig_->frames(1);
    EXPECT_EQ(mf::time_scale(), 0.f);
    EXPECT_FALSE(player().paused);
}

TEST_F(Vitals, MenuClosedByAnotherDoesNotEndTheNextFreeze) {
    mf::SceneObject* pivot = mf::find("FPS Camera");
    ASSERT_NE(pivot, nullptr);
    // The menu sits on the camera pivot and is added before start(), so that it is there when the
    // player looks for it.
    auto* menu = pivot->add_component<game::MainMenu>();
    menu->useMainMenu = true;
    start();
    rig_->tap("Main Menu");
    ASSERT_TRUE(player().menuDisplayed);
    // The console runs the game on; later the failure panel freezes it.
    mf::set_time_scale(1);
    // Within these frames the player notices that time runs again, clears its flag and switches
    // the menu off, although no key was pressed.
    rig_->frames(2);
    EXPECT_FALSE(player().menuDisplayed);
    EXPECT_FALSE(menu->enabled());
    mf::set_time_scale(0);
    rig_->frames(1);
    rig_->tap("Main Menu");
    rig_->frames(1);
    EXPECT_EQ(mf::time_scale(), 0.f) << "the menu key lifted a freeze it did not make";
    EXPECT_FALSE(player().menuDisplayed);
    // And the pause key is not blocked by a menu nobody sees.
    mf::set_time_scale(1);
    rig_->tap("Pause");
    EXPECT_TRUE(player().paused);
}

TEST_F(Vitals, MenuKeyOpensAndClosesItsOwnFreezeOnly) {
    mf::SceneObject* pivot = mf::find("FPS Camera");
    ASSERT_NE(pivot, nullptr);
    auto* menu = pivot->add_component<game::MainMenu>();
    menu->useMainMenu = true;
    start();
    // Held frozen by a panel: the key neither opens the menu nor runs time.
    mf::set_time_scale(0);
    rig_->tap("Main Menu");
    rig_->frames(1);
    EXPECT_FALSE(player().menuDisplayed);
    EXPECT_EQ(mf::time_scale(), 0.f);
    mf::set_time_scale(1);
    rig_->tap("Main Menu");
    EXPECT_TRUE(player().menuDisplayed);
    EXPECT_TRUE(menu->enabled());
    EXPECT_EQ(mf::time_scale(), 0.f);
    // No press, no change: the time block belongs to the press.
    rig_->frames(5);
    EXPECT_TRUE(player().menuDisplayed);
    EXPECT_EQ(mf::time_scale(), 0.f);
    rig_->tap("Main Menu");
    EXPECT_FALSE(player().menuDisplayed);
    EXPECT_FALSE(menu->enabled());
    EXPECT_EQ(mf::time_scale(), 1.f);
}

TEST_F(Vitals, PauseAndMenuKeysInAnyOrderNeverLeaveAHiddenFreeze) {
    mf::SceneObject* pivot = mf::find("FPS Camera");
    ASSERT_NE(pivot, nullptr);
    auto* menu = pivot->add_component<game::MainMenu>();
    menu->useMainMenu = true;
    menu->set_enabled(false);  // as the player template has it
    start();
    // Each order starts at its own pace (bullet time would ease it to 1), so
    // a pace left over from an earlier order cannot pass for the right one.
    player().allowBulletTime = false;
    const char* const keys[] = {"Pause", "Main Menu"};
    float pace = 0;
    // Time stands still exactly while the pause or the menu is up, and runs
    // at the pace it had otherwise.
    const auto check = [&](const std::string& order) {
        const FPSPlayer& p = player();
        EXPECT_EQ(menu->enabled(), p.menuDisplayed) << order;
        // The comparison is exact, because the pace has to be restored from a stored value and not
        // computed anew.
        EXPECT_EQ(mf::time_scale(), p.paused || p.menuDisplayed ? 0.f : pace) << order;
    };
    // Every order of up to four presses of the two keys.
    int n = 0;
    for (int length = 1; length <= 4; ++length) {
        for (int bits = 0; bits < (1 << length); ++bits) {
            // There are 2 + 4 + 8 + 16 = 30 orders, so the pace runs from 0.3 to 0.88 and is
            // different for each one.
            pace = 0.3f + 0.02f * static_cast<float>(n++);
            mf::set_time_scale(pace);
            std::string order;
            for (int i = 0; i < length; ++i) {
                // Bit i of the number picks the key for press i, with 0 for the pause and 1 for
                // the menu. For length 2, bits 2 means the pause first and then the menu.
                const char* key = keys[(bits >> i) & 1];
                order += std::string(i ? ", " : "") + key;
                rig_->tap(key);
                rig_->frames(1);
                check(order);
            }
            // Whichever key holds the freeze ends it.
            for (int i = 0; i < 2 && !(mf::time_scale() > 0); ++i) {
                rig_->tap(player().menuDisplayed ? "Main Menu" : "Pause");
                check(order + " then its own key");
            }
            // ASSERT, because a freeze left over here would spoil every order that follows on the
            // same player.
            ASSERT_EQ(mf::time_scale(), pace) << order << ": still frozen";
        }
    }
}

TEST_F(Vitals, PressesWhileTimeStandsStillAreSpentNotKept) {
    start();
    struct Case {
        const char* control;
        bool held_past_resume;
    } cases[] = {
        {"Jump", false}, {"Jump", true}, {"Crouch", false}, {"Crouch", true},
        {"Prone", false}, {"Prone", true}, {"Zoom", false}, {"Zoom", true},
    };
    const game::FPSRigidBodyWalker& walker = rig_->walker();
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.control) + (c.held_past_resume ? " held past the resume" : " tapped"));
        // The resting height is taken before the pause, as the reference for detecting a jump
        // after it.
        const float y0 = rig_->position().y;
        rig_->tap("Pause");
        ASSERT_EQ(mf::time_scale(), 0.f);
        rig_->frames(2);
        // Against the 0.2 s that follow, a press of 0.1 s ends while time is still frozen, and one
        // of 0.5 s is still down when the game resumes. Neither may act later.
        rig_->press(c.control, c.held_past_resume ? 0.5 : 0.1);
        rig_->step(0.2);
        EXPECT_FALSE(walker.crouched || walker.prone || player().zoomed) << "changed while paused";
        rig_->tap("Pause");
        ASSERT_EQ(mf::time_scale(), 1.f);
        float highest = y0;
        // The peak over 60 frames is kept, since a jump could already be over by the time a single
        // reading at the end is taken.
        for (int i = 0; i < 60; ++i) {
            rig_->frames(1);
            highest = std::max(highest, rig_->position().y);
        }
        EXPECT_LT(highest, y0 + 0.05f) << "jumped on resume";
        EXPECT_FALSE(walker.crouched);
        EXPECT_FALSE(walker.prone);
        EXPECT_FALSE(player().zoomed);
    }
    // Presses after the resume work as always.
    rig_->tap("Crouch");
    rig_->step(0.5);
    EXPECT_TRUE(walker.crouched);
}

TEST_F(Vitals, StartFadeCoversTheViewThenGoes) {
    start();
    std::vector<game::LevelLoadFade*> fades = rig_->world().find_all<game::LevelLoadFade>();
    ASSERT_EQ(fades.size(), 1u);
    mf::SceneObject& fade = fades[0]->object();
    // The handle turns false when the object is destroyed, while the reference must not be used
    // after that. The last two checks therefore go through the handle alone.
    const mf::Handle<mf::SceneObject> fade_h = fade.handle();
    EXPECT_EQ(fade.layer(), mf::OverlayImage::overlay_layer);
    const mf::Vec3 pos = fade.transform().position();
    EXPECT_EQ(pos, mf::Vec3(0.5f, 0.5f, 1000.f));
    const mf::OverlayImage* image = fade.get<mf::OverlayImage>();
    ASSERT_NE(image, nullptr);
    ASSERT_TRUE(image->texture());
    EXPECT_EQ(image->texture()->get_pixel(0, 0).r, 0.f);
    EXPECT_TRUE(fade.keep_across_loads());
    // The fade is still there after one second and gone after two, so it removes itself without
    // any call from the test.
    rig_->step(1.0);
    EXPECT_TRUE(fade_h);
    rig_->step(1.0);
    EXPECT_FALSE(fade_h);
}
