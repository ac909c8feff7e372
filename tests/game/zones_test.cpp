// The movement volumes on a small fixture: water flags by depth, the
// under-water look and its restore, drowning, caustics, damage and kill
// volumes, the ladder, the one-shot ledge vault and the steps with sound off.
#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/audio/audio_system.hpp"
#include "engine/core/scheduler.hpp"
#include "engine/physics/shapes.hpp"
#include "engine/render/render_state.hpp"
#include "engine/render/texture_projector.hpp"
#include "enemy_yard.hpp"
#include "game/enemies/AI.hpp"
#include "game/enemies/CharacterDamage.hpp"
#include "game/enemies/LocationDamage.hpp"
#include "engine/navigation/nav_mesh_agent.hpp"
#include "game/player/DamageZone.hpp"
#include "game/player/EdgeClimbTrigger.hpp"
#include "game/player/FPSPlayer.hpp"
#include "game/player/FPSRigidBodyWalker.hpp"
#include "game/player/Footsteps.hpp"
#include "game/player/WaterZone.hpp"
#include "game/profile/PlayerPref.hpp"
#include "player_rig.hpp"

namespace {

using game::WaterZone;
using test::PlayerRig;

// The pools lie along x at z = 0, ten metres apart, so an x alone picks the pool. z = -20 is dry
// ground, used to take the player out of the water.
constexpr const char* kFixture = "fixture_zones";

template <class T>
T& in_fixture(PlayerRig& rig, const char* path) {
    mf::SceneObject* o = rig.level().find_path(path);
    EXPECT_NE(o, nullptr) << path;
    return *o->get<T>();
}

// Feet on the floor of the pool `x` metres along.
void stand_in(PlayerRig& rig, float x) {
    // The 0.3 s gives the player time to settle and the zone's physics steps time to set its flags
    // before the caller reads them.
    rig.teleport({x, 1.f, 0.f});
    rig.step(0.3);
}

// Each deeper pool turns on one more flag than the pool before it, and only the deepest also
// muffles the steps. A threshold that moves shows up in the row whose depth lies next to it.
TEST(WaterZoneTest, FlagsAndStepVolumeFollowTheDepth) {
    struct Case {
        const char* pool;
        float x;
        bool swimming, below, breath;
        float step_volume;
    } cases[] = {
        {"Pool 0.8", -30, false, false, false, 1.f},  // wading
        {"Pool 1.07", -20, true, false, false, 1.f},  // the shoulders under: swimming
        {"Pool 1.3", -10, true, true, false, 1.f},    // the head under the top, the eyes still out
        {"Pool 3", 0, true, true, true, 0.5f},        // the eyes under: holding breath, muffled steps
    };
    // One rig visits all the pools in turn, so the flags must also follow a change of pool, not
    // just a first entry.
    PlayerRig rig(kFixture);
    auto* steps = rig.player().get<game::Footsteps>();
    // With a single water clip the choice of sound is certain, and with a volume of 1 volumeAmt
    // reads directly as the factor applied: 0.5 means halved.
    steps->waterSounds = {{"footstep_water_1"}};
    steps->waterSoundVol = 1;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pool);
        stand_in(rig, c.x);
        const game::FPSRigidBodyWalker& w = rig.walker();
        EXPECT_TRUE(w.inWater);
        EXPECT_EQ(w.swimming, c.swimming);
        EXPECT_EQ(w.belowWater, c.below);
        EXPECT_EQ(w.holdingBreath, c.breath);
        // Called by hand, so the volume and clip checked next don't depend on the player walking.
        steps->FootstepSfx();
        EXPECT_FLOAT_EQ(steps->volumeAmt, c.step_volume);
        EXPECT_EQ(steps->footStepClip.name, "footstep_water_1");
        EXPECT_TRUE(in_fixture<WaterZone>(rig, c.pool).playerInside());
    }
    // Leaves from the deepest pool, where every flag was set, so each one has to be cleared.
    rig.teleport({0.f, 1.f, -20.f});
    rig.step(0.3);
    EXPECT_FALSE(rig.walker().inWater || rig.walker().swimming || rig.walker().holdingBreath);
}

// A copy of the settings the water may change, taken by value so that it outlives later changes. A
// further setting is compared only once it is added both here and in of().
struct Look {
    bool fog;
    mf::FogMode mode;
    mf::Color fog_color, ambient, sun;
    float density, start, end;
    static Look of(const mf::RenderSettings& s) {
        return {s.fog, s.fog_mode, s.fog_color, s.ambient_color, s.sun_color, s.fog_density, s.fog_start, s.fog_end};
    }
    // Compares member by member with no tolerance: a restore has to put back the saved values, not
    // recompute them.
    bool operator==(const Look&) const = default;
};

TEST(WaterZoneTest, TheUnderWaterLookComesBackExactlyAndTwoPoolsNeverFight) {
    PlayerRig rig(kFixture);
    // A live reference, so each check below reads the settings as they are after the latest step.
    mf::RenderSettings& rs = mf::render_state(rig.world()).settings();
    // The scene's look changes after the pools started: what comes back is
    // what was there when the camera went under.
    rs.fog_mode = mf::FogMode::linear;
    rs.fog_color = {0.7f, 0.6f, 0.5f, 1.f};
    rs.fog_start = 3;
    rs.ambient_color = {0.41f, 0.42f, 0.43f, 1.f};
    const Look before = Look::of(rs);
    const WaterZone& deep = in_fixture<WaterZone>(rig, "Pool 3");
    const WaterZone& other = in_fixture<WaterZone>(rig, "Pool Other");

    stand_in(rig, 0);
    ASSERT_TRUE(deep.effectsState);
    EXPECT_FALSE(other.effectsState);
    EXPECT_EQ(rs.fog_color, deep.underwaterFogColor) << "the other pool leaves the look alone";
    EXPECT_EQ(rs.fog_mode, mf::FogMode::exponential_squared);
    EXPECT_FLOAT_EQ(rs.fog_density, 0.12f);
    EXPECT_EQ(rs.ambient_color, deep.underwaterLightColor);
    EXPECT_EQ(rs.sun_color, deep.underwaterSunightColor);

    // The second pool must not keep the first one's under-water look as the look to restore. If it
    // did, the final comparison on dry ground would find the first pool's fog and light.
    stand_in(rig, 10);  // straight from one pool's floor to the other's
    EXPECT_FALSE(deep.effectsState);
    ASSERT_TRUE(other.effectsState);
    EXPECT_EQ(rs.fog_color, other.underwaterFogColor);

    rig.teleport({0.f, 1.f, -20.f});
    rig.step(0.2);
    EXPECT_FALSE(other.effectsState);
    EXPECT_TRUE(Look::of(rs) == before);
}

TEST(WaterZoneTest, DrowningTicksAfterFifteenSecondsThenEveryOneAndThreeQuarters) {
    PlayerRig rig(kFixture);
    rig.teleport({0.f, 1.f, 0.f});
    std::vector<double> ticks;
    float hp = rig.vitals().hitPoints;
    const double start = rig.world().clock().now;
    // At 60 frames a second the loop ends at 20 s. The fourth tick would be due at 18.5 + 1.75 =
    // 20.25 s, so exactly three are expected.
    for (int i = 0; i < 1200; ++i) {  // 20 s
        rig.frames(1);
        // A tick is recognised as a drop since the previous frame. hp is refreshed every frame, so
        // one loss is counted once.
        if (rig.vitals().hitPoints < hp) ticks.push_back(rig.world().clock().now - start);
        hp = rig.vitals().hitPoints;
    }
    ASSERT_EQ(ticks.size(), 3u);
    // Each tick comes on the first physics step past its time, seen at the next frame.
    const double expected[] = {15.0, 16.75, 18.5};
    // The times count from the teleport, so the 0.07 s, a little over four frames, also has to
    // cover any delay before the breath starts to run.
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(ticks[static_cast<std::size_t>(i)], expected[i], 0.07) << "tick " << i;
    EXPECT_FLOAT_EQ(rig.vitals().hitPoints, 79.f);
    EXPECT_TRUE(rig.walker().drowning);
}

// A zone without pictures or without a usable rate must schedule nothing. NAN has its own row
// because every ordered comparison with it is false: a test for fps <= 0 would let it through,
// while a test for fps > 0 turns it away.
TEST(WaterZoneTest, CausticsStepOnlyWithFramesAndAPositiveRate) {
    struct Case {
        float fps;
        int frames;
        bool steps;
    } cases[] = {{15, 8, true}, {0, 8, false}, {-5, 8, false}, {NAN, 8, false}, {15, 0, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE("fps " + std::to_string(c.fps) + ", frames " + std::to_string(c.frames));
        // Each case gets a new world, so no picture step scheduled by an earlier case can be found
        // pending.
        PlayerRig rig(PlayerRig::Options{"fixture_flat", true, false});
        mf::SceneObject& o = rig.world().create_object("Pool");
        o.add_component<mf::BoxCollider>()->is_trigger = true;
        auto* projector = rig.world().create_object("Caustics").add_component<mf::TextureProjector>();
        auto* zone = o.add_component<WaterZone>();
        zone->fps = c.fps;
        for (int i = 0; i < c.frames; ++i) zone->frames.push_back("caustics_" + std::to_string(i));
        zone->causticsLight = projector;
        zone->index = 5;
        std::vector<std::string> shown;
        // One second of frames. At 15 pictures a second each one stays for about four frames, and
        // shown keeps a name only when it differs from the last, so it lists the changes in order.
        for (int i = 0; i < 60; ++i) {
            rig.frames(1);
            if (shown.empty() || shown.back() != projector->texture) shown.push_back(projector->texture);
        }
        EXPECT_EQ(rig.world().scheduler().is_pending(*zone, "NextFrame"), c.steps);
        if (!c.steps) continue;
        // From picture 5 on, round past the last and back to the first.
        ASSERT_GE(shown.size(), 5u);
        // shown[0] is what the projector held before the first step. From index 5 the list goes on
        // 5, 6, 7, 0, which puts the wrap at shown[4].
        EXPECT_EQ(shown[1], "caustics_5");
        EXPECT_EQ(shown[3], "caustics_7");
        EXPECT_EQ(shown[4], "caustics_0");
        EXPECT_GE(zone->index, 0);
        EXPECT_LT(zone->index, 8);
    }
}

// With one clock for the whole zone, a hit on one body would use up the interval for the others.
// Three bodies in the fire at once must each take their full share.
TEST(DamageZoneTest, ThePlayerAndEachNpcKeepTheirOwnClock) {
    test::EnemyYard yard(test::EnemyYard::Options{kFixture, true});
    PlayerRig& rig = yard.rig();
    // Two zombies that stand still in the fire beside the player.
    const auto still = [](game::AI& ai) { ai.set_enabled(false); };
    // With the AI disabled the zombies neither leave the fire nor go for the player, so the hit
    // points change through the fire alone.
    game::AI& a = yard.spawn({19.f, 0.f, -1.f}, 0, still);
    game::AI& b = yard.spawn({21.f, 0.f, 1.f}, 0, still);
    game::CharacterDamage& da = test::EnemyYard::damage_of(a);
    game::CharacterDamage& db = test::EnemyYard::damage_of(b);
    const float a0 = da.hitPoints, b0 = db.hitPoints;
    rig.teleport({20.f, 1.f, 0.f});
    // 3.5 s ends midway between the hit at 3 s and the one due at 4 s, so a few steps of delay
    // don't change the count of four.
    rig.step(3.5);
    EXPECT_FLOAT_EQ(rig.vitals().hitPoints, 60.f) << "hits at 0, 1, 2 and 3 s";
    // Four hits of 10 each.
    EXPECT_FLOAT_EQ(a0 - da.hitPoints, 40.f);
    EXPECT_FLOAT_EQ(b0 - db.hitPoints, 40.f);
    auto& fire = in_fixture<game::DamageZone>(rig, "Fire");
    EXPECT_EQ(fire.npcs_timed(), 2u);
    // The warp takes the zombie out in one move, since its disabled AI can't walk it. The other
    // stays in the fire, so one clock remains.
    ASSERT_TRUE(b.object().get<mf::NavMeshAgent>()->warp({30.f, 0.f, 10.f}));
    rig.step(0.2);
    EXPECT_EQ(fire.npcs_timed(), 1u) << "a zombie that walked out loses its clock";
}

TEST(KillVolumeTest, KillsThroughAnArmourCharge) {
    for (const bool armour : {false, true}) {
        SCOPED_TRACE(armour ? "armoured" : "bare");
        PlayerRig rig(kFixture);
        // PlayerPref is shared by the whole process, so the charge is taken away again at the end
        // of each pass, or later tests would start with it.
        game::PlayerPref::IsPickArmor = armour;
        rig.teleport({0.f, 1.f, 20.f});
        rig.step(0.2);
        EXPECT_LT(rig.vitals().hitPoints, 1.f);
        game::PlayerPref::IsPickArmor = false;
    }
}

TEST(LadderTest, ClimbsToTheLandingAndCrouchAtRestChangesNothing) {
    PlayerRig rig(kFixture);
    rig.teleport({-20.f, 1.f, 18.5f});
    rig.face(0);
    // The key is only set to stay down here; the loop below runs the 14 s frame by frame so that
    // it can watch the climb.
    rig.press("Forward", 14.0);
    float top_feet = 0;
    double climb_start = -1, climb_end = -1;
    for (int i = 0; i < 14 * 60; ++i) {
        rig.frames(1);
        const double t = i / 60.0;
        // The climb is timed between feet heights of 0.5 m and 3.5 m, which leaves out getting on
        // and off. Those 3 m are the 3.0 in the printed speed: 1.5 s would give 2 m/s.
        if (rig.walker().climbing && rig.feet() > 0.5f && climb_start < 0) climb_start = t;
        if (rig.feet() > 3.5f && climb_end < 0) climb_end = t;
        top_feet = std::max(top_feet, rig.feet());
        if (rig.position().z > 21.f) break;
    }
    EXPECT_GT(rig.position().z, 21.f) << "walked onto the landing";
    EXPECT_NEAR(rig.feet(), 4.f, 0.1f);
    // Both times start at -1 for not reached, so this fails when the top was never reached and
    // keeps the divisor below positive.
    ASSERT_GT(climb_end, climb_start);
    std::printf("ladder climb: %.2f m/s looking level\n", 3.0 / (climb_end - climb_start));

    rig.teleport({-20.f, 1.f, 19.45f});  // at the foot of the rungs, standing still
    rig.step(0.3);
    ASSERT_TRUE(rig.walker().climbing);
    rig.hold("Crouch", 1.0);
    EXPECT_FALSE(rig.walker().crouched);
    EXPECT_FLOAT_EQ(rig.capsule().height, 2.f);
}

TEST(EdgeClimbTest, VaultsOnceAndAgainOnlyAfterTheActivator) {
    PlayerRig rig(kFixture);
    auto& lip = in_fixture<game::EdgeClimbTrigger>(rig, "Ledge Lip");
    // The order of the runs matters: they share one lip, and whether it is armed or spent carries
    // over. vaults is the running total, so the second run expects it still at 1.
    struct Run {
        float start_z;
        bool on_top;
        int vaults;
    } runs[] = {
        {14.f, true, 1},   // through the activator, over the lip
        {18.f, false, 1},  // past the activator: the lip is spent
        {14.f, true, 2},   // the activator armed it again
    };
    for (const Run& r : runs) {
        SCOPED_TRACE("from z " + std::to_string(r.start_z) + ", vault " + std::to_string(r.vaults));
        rig.teleport({20.f, 1.f, r.start_z});
        rig.face(0);
        rig.press("Forward", 4.0);
        // Only heights between z 21 and 23 count, the stretch beyond the lip, so a hop elsewhere
        // can't pass for a vault. Feet above 1.5 m there mean the player got on top.
        float best = 0;
        for (int i = 0; i < 240; ++i) {
            rig.frames(1);
            if (rig.position().z > 21.f && rig.position().z < 23.f) best = std::max(best, rig.feet());
        }
        EXPECT_EQ(best > 1.5f, r.on_top);
        EXPECT_EQ(lip.vaults, r.vaults);
    }
}

TEST(StepSoundsTest, SoundOffStopsSteps) {
    PlayerRig rig(PlayerRig::Options{"fixture_flat", false, false});
    auto* steps = rig.player().get<game::Footsteps>();
    steps->dirtSteps = {{"footstep_dirt_1"}};
    rig.settle();
    rig.hold("Forward", 2.0);
    const int walked = steps->stepsPlayed;
    // Steps must be heard first, or the unchanged count after switching sound off would prove
    // nothing.
    EXPECT_GT(walked, 0);
    game::PlayerPref::IsSoundOn = false;
    rig.hold("Forward", 2.0);
    EXPECT_EQ(steps->stepsPlayed, walked);
    // The setting outlives this rig, so it is switched back on for the tests that follow.
    game::PlayerPref::IsSoundOn = true;
}

}  // namespace
