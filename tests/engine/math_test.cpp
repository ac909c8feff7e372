/*
 * Checks the numeric rules of the math layer: rounding, rotations, interpolation, springs,
 * vectors, bounds, colour packing, noise, number formatting and random draws. Many tests walk a
 * table of inputs and expected outputs, with traces naming the row that failed. Exact comparison
 * is used where a result must match to the bit, and a tolerance where float error is expected.
 * Angles are in degrees throughout. Two tests touch shared state, the log singleton and the global
 * random streams, and they reset or reseed it themselves.
 */
#include <cmath>
#include <set>
#include <vector>

#include <gtest/gtest.h>

#include "engine/base/log.hpp"
#include "engine/math/format.hpp"
#include "engine/math/math.hpp"
#include "engine/math/rng.hpp"

namespace mf {
namespace {

// The rotation tables are written against these axes: +X right, +Y up, +Z forward.
constexpr Vec3 kRight{1, 0, 0};
constexpr Vec3 kUp{0, 1, 0};
constexpr Vec3 kForward{0, 0, 1};

// Each axis is checked on its own, so an error of up to tol on all three still passes. A failure
// is reported at the lines in here, so callers that loop add a trace to tell rows apart.
void expect_vec_near(Vec3 actual, Vec3 expected, float tol = 1e-4f) {
    EXPECT_NEAR(actual.x, expected.x, tol);
    EXPECT_NEAR(actual.y, expected.y, tol);
    EXPECT_NEAR(actual.z, expected.z, tol);
}

// q and -q are the same rotation.
void expect_same_rotation(Quat a, Quat b) { EXPECT_NEAR(std::fabs(glm::dot(a, b)), 1.f, 1e-5f); }

// --- Rounding ---------------------------------------------------------------

TEST(MathRounding, EachRuleOverTheTieTable) {
    struct Case {
        float x;
        float half_up, half_even, trunc;
    };
    // 2.5 separates the three rules: half-up gives 3, half-to-even gives 2, truncation gives 2. At
    // -0.5 half-up moves toward positive infinity and gives 0, not -1.
    const Case cases[] = {
        {0.5f, 1, 0, 0},      {1.5f, 2, 2, 1},      {2.5f, 3, 2, 2},
        {-0.5f, 0, -0.f, -0}, {39.5f, 40, 40, 39}, {119.98f, 120, 120, 119},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.x);
        EXPECT_EQ(round_half_up(c.x), c.half_up);
        EXPECT_EQ(round_half_even(c.x), c.half_even);
        EXPECT_EQ(trunc_toward_zero(c.x), c.trunc);
        // The int variants must agree with the float ones on every row, so both are driven from
        // the same expected value.
        EXPECT_EQ(round_half_up_i(c.x), static_cast<int>(c.half_up));
        EXPECT_EQ(round_half_even_i(c.x), static_cast<int>(c.half_even));
        EXPECT_EQ(trunc_i(c.x), static_cast<int>(c.trunc));
    }
    // The table cannot catch a lost sign because -0.f == 0.f compares equal, so the sign bit is
    // read directly.
    EXPECT_TRUE(std::signbit(round_half_even(-0.5f)));
    // Just below a tie must not be pushed over it by float addition.
    EXPECT_EQ(round_half_up(0.49999997f), 0.f);
}

TEST(MathRounding, IntVariantsSaturateInsteadOfOverflowing) {
    // 1e20 does not fit an int, and a plain cast of it would be undefined behaviour. The variants
    // clamp to the nearest int limit, and NaN, which has no nearest limit, becomes 0.
    EXPECT_EQ(round_half_up_i(1e20f), INT_MAX);
    EXPECT_EQ(round_half_even_i(-1e20f), INT_MIN);
    EXPECT_EQ(trunc_i(NAN), 0);
}

// --- Rotations --------------------------------------------------------------

TEST(MathEuler, SingleAxisTurnsMoveTheBasisAsTheGameExpects) {
    struct Case {
        Vec3 euler, forward, right, up;
    };
    const Case cases[] = {
        {{0, 90, 0}, {1, 0, 0}, {0, 0, -1}, {0, 1, 0}},   // yaw turns forward toward +X
        {{90, 0, 0}, {0, -1, 0}, {1, 0, 0}, {0, 0, 1}},   // pitch tips forward down
        {{0, 0, 90}, {0, 0, 1}, {0, 1, 0}, {-1, 0, 0}},   // roll keeps forward
    };
    for (const auto& c : cases) {
        // Following all three axes fixes the handedness as well as the angle; forward alone would
        // not notice a wrong roll.
        const Quat q = quat_from_euler(c.euler);
        expect_vec_near(rotate(q, kForward), c.forward);
        expect_vec_near(rotate(q, kRight), c.right);
        expect_vec_near(rotate(q, kUp), c.up);
    }
}

TEST(MathEuler, ComposesYawPitchRollWithRollFirst) {
    // No component is zero and the three angles differ, so swapping any two turns would change the
    // result.
    const Vec3 v{0.3f, -0.5f, 0.8f};
    const Quat q = quat_from_euler({20, 30, 40});
    // Read from the inside out: 40 degrees of roll about forward, then 20 of pitch about right,
    // then 30 of yaw about up, each about the fixed world axes.
    const Vec3 step = rotate(quat_angle_axis(30, kUp), rotate(quat_angle_axis(20, kRight), rotate(quat_angle_axis(40, kForward), v)));
    expect_vec_near(rotate(q, v), step);
}

// Each angle read back must lie in [0, 360): -30 becomes 330 and 400 becomes 40. A pitch of 120
// becomes 180 - 120 = 60, with yaw and roll both shifted by 180.
TEST(MathEuler, ReadBackIsCanonicalAndRebuildsTheSameRotation) {
    struct Case {
        Vec3 in, out;
    };
    const Case cases[] = {
        {{10, 20, 30}, {10, 20, 30}},
        {{-30, 400, -10}, {330, 40, 350}},
        {{0, 720, 0}, {0, 0, 0}},
        {{0, -90, 0}, {0, 270, 0}},
        {{-89, 15, 25}, {271, 15, 25}},
        {{720, -360, 360}, {0, 0, 0}},
        {{120, 0, 0}, {60, 180, 180}},  // past vertical comes back as the equivalent upright triple
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.in.x << "," << c.in.y << "," << c.in.z);
        const Vec3 e = euler_from_quat(quat_from_euler(c.in));
        for (int i = 0; i < 3; ++i) {
            EXPECT_GE(e[i], 0.f);
            EXPECT_LT(e[i], 360.f);
            // Compared as angles, since 359.999 and 0 are nearly the same turn while their plain
            // difference is almost 360.
            EXPECT_NEAR(delta_angle(e[i], c.out[i]), 0.f, 1e-2f);
        }
        expect_same_rotation(quat_from_euler(e), quat_from_euler(c.in));
    }
}

TEST(MathEuler, GimbalPolesReadBackWithoutNaN) {
    // 89.999 sits just beside the pole, where a test for the exact pole could miss and leave badly
    // conditioned values.
    for (const float pitch : {90.f, -90.f, 89.999f}) {
        SCOPED_TRACE(pitch);
        const Quat q = quat_from_euler({pitch, 30, 40});
        const Vec3 e = euler_from_quat(q);
        EXPECT_FALSE(std::isnan(e.x) || std::isnan(e.y) || std::isnan(e.z));
        // A pitch of -90 may come back as 270, and delta_angle treats the two as equal.
        EXPECT_NEAR(delta_angle(e.x, pitch), 0.f, 1e-2f);
        // Yaw and roll share an axis here; the rotation itself must survive.
        expect_vec_near(rotate(quat_from_euler(e), kForward), rotate(q, kForward), 1e-3f);
        expect_vec_near(rotate(quat_from_euler(e), kRight), rotate(q, kRight), 1e-3f);
    }
}

TEST(MathQuat, LookRotationAndFromToHandleDegenerateInput) {
    const Vec3 dir = normalized({1, 2, 3});
    const Quat look = quat_look_rotation({1, 2, 3});
    expect_vec_near(rotate(look, kForward), dir);
    EXPECT_NEAR(dot(rotate(look, kRight), kUp), 0.f, 1e-5f);  // no roll: right stays level
    EXPECT_GT(rotate(look, kUp).y, 0.f);

    // A zero direction has no heading, so identity is the agreed answer instead of NaN.
    expect_same_rotation(quat_look_rotation({0, 0, 0}), quat_identity());
    expect_vec_near(rotate(quat_look_rotation(kUp), kForward), kUp);  // up parallel to forward

    // Opposite vectors have no unique turning axis, so any half turn that lands on the target is
    // accepted.
    expect_vec_near(rotate(quat_from_to(kForward, -kForward), kForward), -kForward);
    // The target has length 3, which shows that only its direction counts.
    expect_vec_near(rotate(quat_from_to(kRight, {0, 3, 0}), kRight), kUp);
    expect_same_rotation(quat_from_to({0, 0, 0}, kUp), quat_identity());
}

TEST(MathQuat, RemoveRollKeepsWhereItLooks) {
    const Quat q = quat_from_euler({25, 70, 50});
    const Quat flat = remove_roll(q);
    expect_vec_near(rotate(flat, kForward), rotate(q, kForward));
    EXPECT_NEAR(rotate(flat, kRight).y, 0.f, 1e-5f);
}

// --- Interpolation and springs ---------------------------------------------

TEST(MathLerp, InterpolatorsClampTButUnclampedExtrapolates) {
    const Quat a = quat_identity();
    const Quat b = quat_from_euler({0, 90, 0});
    // Values of t below 0 land on the first rotation and above 1 on the second. Halfway through a
    // 90 degree yaw is 45.
    expect_same_rotation(quat_slerp(a, b, -1.f), a);
    expect_same_rotation(quat_slerp(a, b, 2.f), b);
    expect_same_rotation(quat_slerp(a, b, 0.5f), quat_from_euler({0, 45, 0}));

    EXPECT_EQ(lerp(0.f, 10.f, 2.f), 10.f);
    EXPECT_EQ(lerp(0.f, 10.f, -1.f), 0.f);
    EXPECT_EQ(lerp_unclamped(0.f, 10.f, 2.f), 20.f);
    EXPECT_EQ(lerp(Vec3{0}, Vec3{2, 4, 6}, 3.f), (Vec3{2, 4, 6}));
    EXPECT_EQ(color_lerp(Color::black(), Color::white(), 5.f), Color::white());
    EXPECT_EQ(inverse_lerp(10.f, 20.f, 15.f), 0.5f);
}

TEST(MathSpring, ZeroDtChangesNothingAndZeroTimeDoesNotBlowUp) {
    float vel = 3.f;
    // With dt of 0 both the position and the caller's velocity must come back unchanged, which
    // matters while time is paused.
    EXPECT_EQ(smooth_damp(1.f, 10.f, vel, 0.3f, 0.f), 1.f);
    EXPECT_EQ(vel, 3.f);

    vel = 0.f;
    // A smoothing time of 0 would divide by zero if used as is. The value should reach the target
    // in one frame, without passing it or leaving NaN in vel.
    const float snapped = smooth_damp(0.f, 10.f, vel, 0.f, 1.f / 60.f);
    EXPECT_NEAR(snapped, 10.f, 1e-3f);
    EXPECT_LE(snapped, 10.f);
    EXPECT_FALSE(std::isnan(vel));
}

TEST(MathSpring, ApproachesWithoutOvershoot) {
    struct Case {
        float from, to, start_velocity;
    };
    // A big head start toward the target is the overshoot-prone case.
    const Case cases[] = {{0, 10, 0}, {10, 0, 0}, {0, 10, 500}, {10, 0, -500}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.start_velocity);
        float x = c.from;
        float vel = c.start_velocity;
        // One scalar fills all three components, so the vector version runs the same problem on
        // every axis and can be held to the same limits.
        Vec3 p{c.from};
        Vec3 pvel{c.start_velocity};
        // 300 steps of 1/60 s are 5 s, 25 times the 0.2 s smoothing time, so the value has settled
        // by the final check.
        for (int i = 0; i < 300; ++i) {
            x = smooth_damp(x, c.to, vel, 0.2f, 1.f / 60.f);
            p = smooth_damp(p, Vec3{c.to}, pvel, 0.2f, 1.f / 60.f);
            const float lo = std::min(c.from, c.to), hi = std::max(c.from, c.to);
            ASSERT_GE(x, lo);
            ASSERT_LE(x, hi);
            ASSERT_GE(p.x, lo);
            ASSERT_LE(p.x, hi);
        }
        EXPECT_NEAR(x, c.to, 1e-3f);
        EXPECT_NEAR(p.z, c.to, 1e-3f);
    }
}

TEST(MathAngles, DeltaAngleIsShortestAndRepeatWraps) {
    struct Case {
        float cur, target, delta;
    };
    // Results lie in (-180, 180], so an exact half turn is reported as +180 even when the target
    // is -180. For -181 the shorter way round is 179.
    const Case cases[] = {{10, 350, -20}, {350, 10, 20}, {0, 180, 180}, {0, -180, 180}, {0, 540, 180}, {0, -181, 179}};
    for (const auto& c : cases) EXPECT_FLOAT_EQ(delta_angle(c.cur, c.target), c.delta) << c.cur << " -> " << c.target;

    EXPECT_FLOAT_EQ(repeat(-30.f, 360.f), 330.f);
    // Adding 360 to -1e-7 rounds to exactly 360 in float, so a simple wrap would return the
    // excluded upper end.
    EXPECT_EQ(repeat(-1e-7f, 360.f), 0.f);  // never returns len itself

    float vel = 0.f;
    float a = 350.f;
    for (int i = 0; i < 5; ++i) a = smooth_damp_angle(a, 10.f, vel, 0.3f, 1.f / 60.f);
    EXPECT_GT(a, 350.f);  // heads up through 360, not back down through 180
}

// --- Vectors ----------------------------------------------------------------

TEST(MathVector, ZeroSafeNormalizeAndAngles) {
    EXPECT_EQ(normalized(Vec3{0}), Vec3{0});
    // A length of 1e-6 counts as zero, so tiny noise is not blown up into a full-size direction.
    EXPECT_EQ(normalized(Vec3{1e-6f, 0, 0}), Vec3{0});
    expect_vec_near(normalized({3, 0, 4}), {0.6f, 0, 0.8f});
    EXPECT_EQ(angle_deg(Vec3{0}, kUp), 0.f);
    EXPECT_NEAR(angle_deg(kRight, {0, 5, 0}), 90.f, 1e-4f);
    // The plane normal has length 2. Removing the (0, 2, 0) part correctly requires dividing by
    // its squared length: dot 4 over 4 is 1.
    expect_vec_near(project_on_plane({1, 2, 3}, {0, 2, 0}), {1, 0, 3});
    EXPECT_EQ(move_towards(Vec3{0}, Vec3{10, 0, 0}, 3.f), (Vec3{3, 0, 0}));
    EXPECT_EQ(move_towards(9.f, 10.f, 3.f), 10.f);
}

TEST(MathBounds, EncapsulateGrowsAndContainsIncludesFaces) {
    Bounds b = Bounds::from_center_size({1, 1, 1}, {2, 2, 2});
    EXPECT_EQ(b.min, Vec3{0});
    EXPECT_TRUE(b.contains({2, 2, 2}));
    EXPECT_FALSE(b.contains({2.01f, 1, 1}));
    // The box from (0,0,0) to (2,2,2) grows to (-1,0,0) to (2,5,2). Extents are half sizes, so x
    // gives 3 / 2 = 1.5.
    b.encapsulate({-1, 5, 1});
    EXPECT_EQ(b.center(), (Vec3{0.5f, 2.5f, 1}));
    EXPECT_EQ(b.extents(), (Vec3{1.5f, 2.5f, 1}));
}

TEST(MathColor, PacksClampedChannels) {
    EXPECT_EQ(Color::red().to_rgba8(), 0xFF0000FFu);
    // Red is the highest byte and alpha the lowest. 2 clamps to FF, -1 to 00, 0.5 * 255 = 127.5
    // rounds up to 128 or 80 hex, and NaN packs as 00.
    EXPECT_EQ((Color{2.f, -1.f, 0.5f, NAN}).to_rgba8(), 0xFF008000u);
    EXPECT_EQ(Color::white().with_alpha(0.f).a, 0.f);
}

TEST(MathNoise, DeterministicAndInRange) {
    // The limits start reversed so that the first in-range sample replaces both.
    float lo = 1.f, hi = 0.f;
    for (int i = 0; i < 2000; ++i) {
        const float x = static_cast<float>(i) * 0.173f - 100.f, y = static_cast<float>(i) * 0.091f;
        const float n = perlin2(x, y);
        ASSERT_EQ(n, perlin2(x, y));
        lo = std::min(lo, n);
        hi = std::max(hi, n);
    }
    EXPECT_GE(lo, 0.f);
    EXPECT_LE(hi, 1.f);
    EXPECT_GT(hi - lo, 0.4f);  // actually varies
    // Gradient noise is zero at whole-number coordinates, which maps to the middle of the 0 to 1
    // range.
    EXPECT_EQ(perlin2(3.f, -7.f), 0.5f);
}

// --- Formatting ---------------------------------------------------------------

TEST(MathFormat, NumbersClockAndBool) {
    struct FloatCase {
        double v;
        const char* text;
    };
    // 0.1f widened to double is about 0.100000001, yet it must print the same text as the double
    // 0.1.
    for (const auto& c : std::vector<FloatCase>{{73.5, "73.5"}, {100, "100"}, {0.1f, "0.1"}, {0.1, "0.1"}, {-2.25, "-2.25"}})
        EXPECT_EQ(fmt_float(c.v), c.text);

    struct IntCase {
        int v;
        const char* text;
    };
    for (const auto& c : std::vector<IntCase>{{2, "02"}, {12, "12"}, {123, "123"}, {-3, "-03"}, {0, "00"}})
        EXPECT_EQ(pad2(c.v), c.text);
    EXPECT_EQ(pad2(2) + ":" + pad2(0), "02:00");

    struct ClockCase {
        float s;
        const char* text;
    };
    // Seconds are rounded before being split into minutes: 119.98 becomes 120 and then 2:00, never
    // 1:60. Minutes run past 59 without an hours field, and negative times show as zero.
    for (const auto& c : std::vector<ClockCase>{{119.98f, "2:00"}, {59.4f, "0:59"}, {59.5f, "1:00"}, {0, "0:00"}, {3599.6f, "60:00"}, {-3, "0:00"}})
        EXPECT_EQ(fmt_clock(c.s), c.text) << c.s;

    EXPECT_EQ(fmt_int(-1234567890123LL), "-1234567890123");
    EXPECT_EQ(fmt_bool(true), "True");
    EXPECT_EQ(fmt_bool(false), "False");
}

// --- Random -----------------------------------------------------------------

TEST(MathRng, IntRangeExcludesTheTopAndFloatRangeStaysInside) {
    Rng rng{123};
    std::set<int> seen;
    for (int i = 0; i < 10000; ++i) {
        const int v = rng.range(0, 2);
        ASSERT_TRUE(v == 0 || v == 1) << v;
        seen.insert(v);
        const int w = rng.range(-3, 3);
        ASSERT_GE(w, -3);
        ASSERT_LT(w, 3);
        // The offset moves -3..2 to 97..102, clear of the 0 and 1 already in the set. The final
        // size of 2 + 6 then proves that every allowed value of both ranges was drawn.
        seen.insert(w + 100);
        const float f = rng.range(0.f, 1.f);
        ASSERT_GE(f, 0.f);
        ASSERT_LE(f, 1.f);
        const float g = rng.range(5.f, -5.f);
        ASSERT_GE(g, -5.f);
        ASSERT_LE(g, 5.f);
        ASSERT_LT(rng.value01_open(), 1.f);
    }
    EXPECT_EQ(seen.size(), 2u + 6u);
    EXPECT_EQ(rng.range(2.5f, 2.5f), 2.5f);
}

TEST(MathRng, EmptyIntRangeReturnsLowerEndAndLogs) {
    // The log is a singleton, so this setting outlives the test and has to be restored at the end.
    Log::instance().set_diagnostics_to_stderr(false);
    LogCapture cap;
    Rng rng;
    EXPECT_EQ(rng.range(5, 5), 5);
    EXPECT_EQ(rng.range(5, 2), 5);
    EXPECT_EQ(cap.count("[engine] "), 2u);
    Log::instance().set_diagnostics_to_stderr(true);
}

TEST(MathRng, SeedReproducesAndEngineDrawsLeaveGameStreamAlone) {
    Rng a{42}, b{42}, c{43};
    std::vector<uint64_t> seq_a, seq_c;
    for (int i = 0; i < 8; ++i) {
        seq_a.push_back(a.next_u64());
        seq_c.push_back(c.next_u64());
        EXPECT_EQ(b.next_u64(), seq_a.back());
    }
    EXPECT_NE(seq_a, seq_c);
    a.seed(42);
    EXPECT_EQ(a.next_u64(), seq_a.front());

    // Pinned so a generator change, which would break saved replays, is noticed.
    Rng pinned{1};
    EXPECT_EQ(pinned.next_u64(), 12966619160104079557ULL);
    // This continues from the state left by the draw above, so the order of the two checks is part
    // of the pinned result.
    EXPECT_EQ(pinned.range(0, 1000), 522);

    // Reseeding inside the lambda gives both runs the same start. If engine draws shared the
    // game's state, the noisy run would return other numbers.
    const auto game_draws = [](bool with_engine_noise) {
        seed_all(7);
        std::vector<int> out;
        for (int i = 0; i < 16; ++i) {
            if (with_engine_noise) engine_rng().value01();
            out.push_back(game_rng().range(0, 1000));
        }
        return out;
    };
    EXPECT_EQ(game_draws(false), game_draws(true));
    seed_all(7);
    // One seed feeds both streams, but they must not produce the same sequence.
    EXPECT_NE(game_rng().next_u64(), engine_rng().next_u64());
}

}  // namespace
}  // namespace mf
