/*
 * Checks how a particle emitter spawns, moves, ages and removes particles inside a small test
 * world. The shared fixture holds the world, one scene object and its emitter with automatic
 * emission off, so a test decides when particles appear by calling emit(). It then runs fixed
 * 0.125 s frames through step() and looks at the outcome through read(), which lists the oldest
 * particle first. Emitter settings have to be changed before the emit() or the frame that is meant
 * to use them. The last tests cover random number use, self-destruction and the tracking of
 * emitters per world.
 */
#include <cmath>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/world.hpp"
#include "engine/math/rng.hpp"
#include "engine/particles/particle_system.hpp"
#include "engine/particles/particle_systems.hpp"
#include "support/test_world.hpp"

namespace mf {
namespace {

// 1/8 s frames keep every position and age exact in binary floats.
constexpr double kFrame = 0.125;

void expect_vec(Vec3 actual, Vec3 expected, float tol = 1e-4f) {
    EXPECT_NEAR(actual.x, expected.x, tol);
    EXPECT_NEAR(actual.y, expected.y, tol);
    EXPECT_NEAR(actual.z, expected.z, tol);
}

// A burst-style emitter (no automatic emission, no gravity) shooting along
// its forward at 2 m/s, the way impact effects are authored.
class ParticlesTest : public ::testing::Test {
protected:
    ParticlesTest() {
        ps = obj.add_component<ParticleSystem>();
        ps->auto_emit = false;
        ps->shape = ParticleShape::point;
        ps->start_speed = 2;
        ps->start_lifetime = 10;
    }
    void step(int frames = 1) {
        for (int i = 0; i < frames; ++i) w.step_frame(kFrame);
    }
    // Copies the live particles into a fresh vector, so editing the result changes nothing until
    // it is passed to set_particles(). The returned count must match the vector's size, which
    // checks that get_particles() resizes it to what it wrote.
    std::vector<Particle> read(std::size_t cap = ParticleSystem::default_read_cap) const {
        std::vector<Particle> out;
        const std::size_t count = ps->get_particles(out, cap);
        EXPECT_EQ(count, out.size());
        return out;
    }

    // The world must be declared before obj, because members are initialised in declaration order
    // and obj is created from w. The constructor body then fills ps. Tests that let the object be
    // destroyed watch it through a Handle and leave obj and ps alone afterwards.
    test::TestWorld w;
    SceneObject& obj = w.create_object("Sparks");
    ParticleSystem* ps = nullptr;
};

TEST_F(ParticlesTest, EmitsAtTheCurrentPoseAndSimulatesInWorldSpace) {
    obj.transform().set_position({1, 2, 3});
    obj.transform().set_euler({0, 90, 0});  // forward is +X
    ps->emit(5);
    EXPECT_EQ(ps->particle_count(), 5u);
    for (const Particle& p : read()) {
        expect_vec(p.position, {1, 2, 3});
        expect_vec(p.velocity, {2, 0, 0});
        EXPECT_EQ(p.age, 0.f);
    }

    // Moving the emitter leaves the live particles where they fly.
    obj.transform().set_position({10, 0, 0});
    step();
    // One frame at 2 m/s for 0.125 s adds 0.25 along +X, the direction the emitter faced at
    // emission, so x goes from 1 to 1.25.
    for (const Particle& p : read()) expect_vec(p.position, {1.25f, 2, 3});

    // A new burst starts from where the emitter is now.
    ps->emit(1);
    expect_vec(read().back().position, {10, 0, 0});
    EXPECT_EQ(ps->particle_count(), 6u);
}

TEST_F(ParticlesTest, ReadsKeepTheNewestAtTheHighestIndices) {
    ps->emit(3);
    step();
    obj.transform().set_position({0, 5, 0});
    // No frame runs after this burst, so its age stays 0 while the first three particles are 0.125
    // s old. The age therefore tells the two bursts apart below.
    ps->emit(2);

    const auto all = read();
    ASSERT_EQ(all.size(), 5u);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(all[i].age, 0.125f);
    for (int i = 3; i < 5; ++i) {
        EXPECT_EQ(all[i].age, 0.f);
        expect_vec(all[i].position, {0, 5, 0});
    }

    // A capped read returns min(live, cap): the newest ones, still newest last.
    const auto capped = read(2);
    ASSERT_EQ(capped.size(), 2u);
    for (const Particle& p : capped) EXPECT_EQ(p.age, 0.f);
    // Four slots for five live particles drop only the oldest one, so slot 0 still holds a
    // particle of the first burst and slot 3 the newest.
    std::vector<Particle> buf(4);
    EXPECT_EQ(ps->get_particles(std::span<Particle>(buf)), 4u);
    EXPECT_EQ(buf[0].age, 0.125f);
    EXPECT_EQ(buf[3].age, 0.f);
    EXPECT_EQ(read(0).size(), 0u);
}

TEST_F(ParticlesTest, SetParticlesWritesBackAlignedToTheNewest) {
    ps->emit(3);
    // Steer only the newest, as tracers do, through a one-particle read.
    auto newest = read(1);
    newest[0].velocity = {0, 8, 0};
    newest[0].colour = Color::red();
    // The array is matched to the end of the live list: one entry for three particles lands on
    // index 2. After one frame at 8 m/s it is at y = 1, while the untouched two have flown 0.25
    // along the default forward, +Z.
    ps->set_particles(newest, newest.size());
    step();

    const auto all = read();
    ASSERT_EQ(all.size(), 3u);
    expect_vec(all[2].position, {0, 1, 0});
    EXPECT_EQ(all[2].colour, Color::red());
    for (int i = 0; i < 2; ++i) {
        expect_vec(all[i].position, {0, 0, 0.25f});
        EXPECT_EQ(all[i].colour, Color::white());
    }

    // Positions are written too, and n beyond the live count is clamped.
    auto moved = read();
    for (Particle& p : moved) p.position = {7, 7, 7};
    // Four entries now face three live particles. The count must stay 3, since writing back edits
    // particles and does not create them.
    moved.push_back(moved.back());
    ps->set_particles(moved, moved.size());
    EXPECT_EQ(ps->particle_count(), 3u);
    for (const Particle& p : read()) expect_vec(p.position, {7, 7, 7});
}

TEST_F(ParticlesTest, DeactivationClearsAndReactivationReplays) {
    ps->emit(4);
    obj.set_active(false);
    EXPECT_EQ(ps->particle_count(), 0u);
    EXPECT_FALSE(ps->is_playing());
    ps->emit(2);  // nothing emits while inactive
    EXPECT_EQ(ps->particle_count(), 0u);

    obj.set_active(true);
    // Still zero, so the emit(2) made while inactive was dropped and not queued for later.
    EXPECT_EQ(ps->particle_count(), 0u);
    EXPECT_TRUE(ps->is_playing());  // play_on_enable
    ps->emit(2);
    step();
    EXPECT_EQ(ps->particle_count(), 2u);

    ps->set_enabled(false);
    EXPECT_EQ(ps->particle_count(), 0u);
    // Changed while the component is disabled, because the flag is consulted at the moment of
    // enabling.
    ps->play_on_enable = false;
    ps->set_enabled(true);
    EXPECT_FALSE(ps->is_playing());
}

TEST_F(ParticlesTest, FreezesAtTimeScaleZero) {
    ps->auto_emit = true;
    ps->emission_rate = 8;  // one per frame
    ps->emit(1);
    w.set_time_scale(0);
    step(4);
    // Four frames at a rate of one per frame have added nothing, so a zero time scale stops
    // emission as well as movement and ageing.
    const auto frozen = read();
    ASSERT_EQ(frozen.size(), 1u);
    expect_vec(frozen[0].position, {0, 0, 0});
    EXPECT_EQ(frozen[0].age, 0.f);

    w.set_time_scale(1);
    step();
    const auto running = read();
    // The manual particle plus one emitted in the single running frame. Index 0 is the older one,
    // so its flight of 0.25 can be checked.
    ASSERT_EQ(running.size(), 2u);
    expect_vec(running[0].position, {0, 0, 0.25f});
}

TEST_F(ParticlesTest, ExpiredParticlesLeaveAndTheRestKeepTheirOrder) {
    ps->start_lifetime = 0.25f;
    ps->emit(2);
    step();
    // The lifetime is stored at emission, so this change affects later particles and leaves the
    // first pair at 0.25 s. Colour works the same way, which lets the two survivors be told apart.
    ps->start_lifetime = 1;
    ps->start_colour = Color::red();
    ps->emit(1);
    ps->start_colour = Color::black();
    ps->emit(1);
    EXPECT_EQ(ps->particle_count(), 4u);
    step();  // the first two reach their 0.25 s lifetime
    const auto left = read();
    ASSERT_EQ(left.size(), 2u);
    EXPECT_EQ(left[0].colour, Color::red());
    EXPECT_EQ(left[1].colour, Color::black());
    // The survivors were 0.125 s old, so six more frames bring them to 0.875 s, still under their
    // 1 s lifetime. The next frame makes it exactly 1.
    step(6);
    EXPECT_EQ(ps->particle_count(), 2u);
    step();  // an age of exactly the lifetime is dead
    EXPECT_EQ(ps->particle_count(), 0u);
}

TEST_F(ParticlesTest, GravityBendsTheFlight) {
    ps->start_speed = 0;
    ps->gravity_modifier = 2;
    ps->emit(1);
    step();
    const Particle p = read().at(0);
    expect_vec(p.velocity, {0, -9.81f * 2 * 0.125f, 0});
    // The particle starts at rest, so moving it by its old velocity would leave y at 0. A negative
    // y shows that gravity already counts in the first frame's movement.
    EXPECT_LT(p.position.y, 0.f);
}

TEST_F(ParticlesTest, MaxParticlesCapsBurstsAndAutoEmission) {
    ps->max_particles = 4;
    ps->emit(3);
    ps->emit(3);
    EXPECT_EQ(ps->particle_count(), 4u);
    ps->clear();
    EXPECT_EQ(ps->particle_count(), 0u);

    ps->auto_emit = true;
    // 1000 per second is 125 per frame, far above the limit of 4.
    ps->emission_rate = 1000;
    step(2);
    EXPECT_EQ(ps->particle_count(), 4u);
}

TEST_F(ParticlesTest, AutoEmissionFollowsTheRateUntilStopped) {
    ps->auto_emit = true;
    ps->emission_rate = 12;  // 1.5 per frame: the fraction carries over
    step(2);
    EXPECT_EQ(ps->particle_count(), 3u);
    ps->stop();
    EXPECT_FALSE(ps->is_playing());
    step(2);
    EXPECT_EQ(ps->particle_count(), 3u);  // live particles play out
    ps->play();
    // Two more frames at 1.5 add three to the three still alive. The 10 s lifetime keeps expiry
    // out of the counts.
    step(2);
    EXPECT_EQ(ps->particle_count(), 6u);
}

// Exact halves go to the even neighbour: 0.5 gives 0 and 2.5 gives 2, where std::round would give
// 1 and 3. The emitter here belongs to no scene object, so the count needs no world.
TEST(ParticleBurst, CountRoundsHalfToEven) {
    struct Case {
        float rate;
        int burst;
    };
    const Case cases[] = {{0.5f, 0}, {1.5f, 2}, {2.5f, 2}, {3.5f, 4}, {2.4f, 2}, {0.f, 0}, {30.f, 30}};
    ParticleSystem ps;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rate);
        ps.emission_rate = c.rate;
        EXPECT_EQ(ps.burst_count(), c.burst);
    }
}

TEST_F(ParticlesTest, ShapesAimAndPlaceParticles) {
    ps->start_speed = 3;
    ps->shape_radius = 0.5f;
    ps->cone_angle = 30;
    obj.transform().set_position({0, 1, 0});
    obj.transform().set_euler({-90, 0, 0});  // forward is +Y
    for (const ParticleShape shape : {ParticleShape::point, ParticleShape::cone, ParticleShape::sphere}) {
        SCOPED_TRACE(static_cast<int>(shape));
        // Without clearing, read() would mix in particles of the previous shape and the per-shape
        // limits would be checked against the wrong ones.
        ps->clear();
        ps->shape = shape;
        ps->emit(200);
        for (const Particle& p : read()) {
            EXPECT_NEAR(length(p.velocity), 3.f, 1e-4f);
            const float off_axis = angle_deg(p.velocity, {0, 1, 0});
            const Vec3 offset = p.position - Vec3{0, 1, 0};
            if (shape == ParticleShape::point) {
                EXPECT_LT(off_axis, 0.01f);
                EXPECT_LT(length(offset), 1e-5f);
            } else if (shape == ParticleShape::cone) {
                // The cone angle is measured from the axis to the side, so 30 allows a full
                // opening of 60 degrees.
                EXPECT_LE(off_axis, 30.01f);
                EXPECT_LE(length(offset), 0.5001f);
                EXPECT_NEAR(offset.y, 0.f, 1e-5f);  // on the base disc, across the forward axis
            } else {
                EXPECT_LE(length(offset), 0.5001f);
            }
        }
        if (shape == ParticleShape::sphere) {
            // All round, not just forward.
            int backward = 0;
            // Adds 1 for each particle heading down. An even spread would give about 100 of 200,
            // so a limit of 50 leaves plenty of room for chance.
            for (const Particle& p : read()) backward += p.velocity.y < 0;
            EXPECT_GT(backward, 50);
        }
    }
}

TEST_F(ParticlesTest, SpeedRandomOnlySlowsParticles) {
    ps->start_speed_random = 0.5f;
    ps->emit(100);
    // The speed is cut by a random share of up to 0.5, so values lie between 2 * (1 - 0.5) = 1 and
    // 2. Finding slowest below fastest proves that they do vary.
    float slowest = 2, fastest = 0;
    for (const Particle& p : read()) {
        slowest = std::min(slowest, length(p.velocity));
        fastest = std::max(fastest, length(p.velocity));
    }
    EXPECT_GE(slowest, 1.f - 1e-4f);
    EXPECT_LE(fastest, 2.f + 1e-4f);
    EXPECT_LT(slowest, fastest);
}

TEST_F(ParticlesTest, EmissionLeavesTheGameRandomStreamAlone) {
    // A sphere with random speed makes emission draw random numbers. Had they come from the game's
    // generator, the value drawn after reseeding would differ from the expected one.
    ps->shape = ParticleShape::sphere;
    ps->start_speed_random = 1;
    seed_all(42);
    const auto expected = game_rng().next_u64();
    seed_all(42);
    ps->emit(50);
    EXPECT_EQ(game_rng().next_u64(), expected);
}

TEST_F(ParticlesTest, DestroyWhenFinishedRemovesTheObjectAfterTheLastParticle) {
    ps->destroy_when_finished = true;
    ps->start_lifetime = 0.25f;
    const Handle<SceneObject> handle(&obj);
    step(3);  // never used yet: it waits for its burst
    ASSERT_TRUE(handle);

    ps->emit(2);
    // Age 0.125 of 0.25, so the object stays. The next frame ends both particles and removes the
    // object.
    step();
    EXPECT_TRUE(handle);
    step();
    EXPECT_FALSE(handle);
}

TEST_F(ParticlesTest, DestroyWhenFinishedWaitsForALoopingSystemToStop) {
    ps->destroy_when_finished = true;
    ps->auto_emit = true;
    ps->emission_rate = 8;
    ps->start_lifetime = 0.25f;
    const Handle<SceneObject> handle(&obj);
    step(4);
    ASSERT_TRUE(handle);
    ps->stop();
    step();
    EXPECT_TRUE(handle);  // the last particles still fly
    // With the frame above, this makes 0.375 s since stop(), longer than the 0.25 s lifetime of
    // even the newest particle.
    step(2);
    EXPECT_FALSE(handle);
}

TEST_F(ParticlesTest, SubsystemTracksLiveSystemsOnly) {
    ParticleSystems& systems = particle_systems(w);
    EXPECT_TRUE(systems.tracks(*ps));
    ps->set_enabled(false);
    EXPECT_FALSE(systems.tracks(*ps));
    ps->set_enabled(true);
    EXPECT_TRUE(systems.tracks(*ps));

    SceneObject& other = w.create_object("Smoke");
    other.add_component<ParticleSystem>();
    EXPECT_EQ(systems.tracked_count(), 2u);
    w.destroy(&other);
    // The count is read after a frame has run, so the test does not ask destroy() to untrack the
    // emitter at once.
    step();
    EXPECT_EQ(systems.tracked_count(), 1u);
}

}  // namespace
}  // namespace mf
