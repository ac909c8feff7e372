// Scalar helpers, springs, angle wrapping, noise and rounding.
#include <algorithm>
#include <array>
#include <climits>
#include <cmath>
#include <cstdint>

#include "engine/math/math.hpp"

namespace mf {

namespace {

// Out-of-range float -> int conversion is undefined, so saturate instead.
int to_int_saturated(double r) {
    // NaN fails both comparisons below and would reach the cast, so it is caught first.
    if (std::isnan(r)) return 0;
    if (r >= static_cast<double>(INT_MAX)) return INT_MAX;
    if (r <= static_cast<double>(INT_MIN)) return INT_MIN;
    return static_cast<int>(r);
}

// The sum is done in double: in float, 0.49999997 + 0.5 rounds to 1, and the result would be 1
// instead of 0.
double half_up(float x) { return std::floor(static_cast<double>(x) + 0.5); }

double half_even(float x) {
    // Infinity minus its own floor is NaN, so non-finite input leaves before the tie test.
    if (!std::isfinite(x)) return x;
    const double f = std::floor(static_cast<double>(x));
    const double diff = static_cast<double>(x) - f;
    double r = f + 1.0;
    // On a tie the even neighbour wins: 2.5 has f = 2 and stays at 2, 3.5 has f = 3 and goes to 4,
    // -2.5 has f = -3 and goes to -2.
    if (diff < 0.5 || (diff == 0.5 && std::fmod(f, 2.0) == 0.0)) r = f;
    return std::copysign(r, static_cast<double>(x));  // -0.5 -> -0, like nearbyint
}

// The x = omega*dt polynomial stand-in for exp(-x) of the classic spring.
float spring_decay(float x) { return 1.f / (1.f + x + 0.48f * x * x + 0.235f * x * x * x); }

// Noise lattice permutation, shuffled once from a fixed seed so every build
// produces the same terrain.
const std::array<uint8_t, 256>& noise_perm() {
    static const std::array<uint8_t, 256> perm = [] {
        std::array<uint8_t, 256> p{};
        for (int i = 0; i < 256; ++i) p[static_cast<size_t>(i)] = static_cast<uint8_t>(i);
        uint64_t s = 0x6d61727277666c6cULL;
        // Fisher-Yates from the top: slot i swaps with one from 0 to i, so p stays a permutation
        // of 0 to 255.
        for (size_t i = 255; i > 0; --i) {
            s += 0x9e3779b97f4a7c15ULL;
            uint64_t z = s;
            z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
            z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
            z ^= z >> 31;
            std::swap(p[i], p[static_cast<size_t>(z % (i + 1))]);
        }
        return p;
    }();
    return perm;
}

// fmod runs before the cast so that large coordinates still fit an int; the mask then wraps
// negatives, -1 becoming 255.
int lattice(double floored) { return static_cast<int>(std::fmod(floored, 256.0)) & 255; }

// Dot product of the offset from a lattice corner with that corner's unit direction, which the low
// three bits of the hash pick.
float gradient(int hash, float dx, float dy) {
    constexpr float d = 0.70710678f;
    constexpr std::array<Vec2, 8> dirs{{{1, 0}, {d, d}, {0, 1}, {-d, d}, {-1, 0}, {-d, -d}, {0, -1}, {d, -d}}};
    const Vec2 g = dirs[static_cast<size_t>(hash & 7)];
    return g.x * dx + g.y * dy;
}

// Slope and curvature are zero at 0 and 1, so neighbouring noise cells join smoothly.
float fade(float t) { return t * t * t * (t * (t * 6.f - 15.f) + 10.f); }

}  // namespace

float clamp(float v, float lo, float hi) { return v < lo ? lo : (v > hi ? hi : v); }
int clamp(int v, int lo, int hi) { return v < lo ? lo : (v > hi ? hi : v); }
float clamp01(float v) { return clamp(v, 0.f, 1.f); }

float lerp(float a, float b, float t) { return std::lerp(a, b, clamp01(t)); }
float lerp_unclamped(float a, float b, float t) { return std::lerp(a, b, t); }

float inverse_lerp(float a, float b, float v) {
    if (a == b) return 0.f;
    // Descending ranges work too: a = 10, b = 0, v = 2.5 gives -7.5 / -10 = 0.75.
    return clamp01((v - a) / (b - a));
}

Color color_lerp(Color a, Color b, float t) {
    return {lerp(a.r, b.r, t), lerp(a.g, b.g, t), lerp(a.b, b.b, t), lerp(a.a, b.a, t)};
}

float move_towards(float cur, float target, float max_delta) {
    const float diff = target - cur;
    if (std::fabs(diff) <= max_delta) return target;
    return cur + std::copysign(max_delta, diff);
}

Vec3 move_towards(Vec3 cur, Vec3 target, float max_delta) {
    const Vec3 diff = target - cur;
    const float dist = length(diff);
    // With a negative max_delta a zero distance would get past the first test and divide by zero.
    if (dist <= max_delta || dist == 0.f) return target;
    return cur + diff / dist * max_delta;
}

// Advances the spring by one step. velocity is state that the caller must keep between calls for
// the same value.
float smooth_damp(float cur, float target, float& velocity, float smooth_time, float dt) {
    if (!(dt > 0.f)) return cur;
    const float omega = 2.f / std::max(1e-4f, smooth_time);
    const float decay = spring_decay(omega * dt);
    const float change = cur - target;
    const float temp = (velocity + omega * change) * dt;
    velocity = (velocity - omega * temp) * decay;
    float out = target + (change + temp) * decay;
    // Crossing the target would mean overshoot: stop on it instead.
    if ((target - cur > 0.f) == (out > target)) {
        out = target;
        velocity = 0.f;
    }
    return out;
}

Vec3 smooth_damp(Vec3 cur, Vec3 target, Vec3& velocity, float smooth_time, float dt) {
    if (!(dt > 0.f)) return cur;
    const float omega = 2.f / std::max(1e-4f, smooth_time);
    const float decay = spring_decay(omega * dt);
    const Vec3 change = cur - target;
    const Vec3 temp = (velocity + omega * change) * dt;
    velocity = (velocity - omega * temp) * decay;
    Vec3 out = target + (change + temp) * decay;
    // A positive dot product means out lies past the target along the original direction; sideways
    // motion alone does not trigger the stop.
    if (dot(target - cur, out - target) > 0.f) {
        out = target;
        velocity = Vec3{0};
    }
    return out;
}

// The goal is re-expressed near cur: from 350 to 10 the delta is 20, so the spring runs toward
// 370. The result is not wrapped back into [0, 360).
float smooth_damp_angle(float cur, float target, float& velocity, float smooth_time, float dt) {
    return smooth_damp(cur, cur + delta_angle(cur, target), velocity, smooth_time, dt);
}

float delta_angle(float cur, float target) {
    // The difference is first mapped into [0, 360): from 10 to 350 it is 340, which becomes -20,
    // while exactly 180 stays positive.
    const float d = repeat(target - cur, 360.f);
    return d > 180.f ? d - 360.f : d;
}

float repeat(float t, float len) {
    if (!(len > 0.f)) return 0.f;
    float r = std::fmod(t, len);
    // fmod keeps the sign of t: -30 over 360 leaves -30, and adding len gives 330.
    if (r < 0.f) r += len;
    // A tiny negative plus len can round up to len itself.
    return r >= len ? 0.f : r;
}

float perlin2(float x, float y) {
    if (!std::isfinite(x) || !std::isfinite(y)) return 0.5f;
    const auto& perm = noise_perm();
    const double x0 = std::floor(static_cast<double>(x));
    const double y0 = std::floor(static_cast<double>(y));
    const int xi = lattice(x0);
    const int yi = lattice(y0);
    // Chains two table lookups to mix both coordinates. The masks wrap index 256 to 0, so the
    // pattern repeats every 256 units along each axis.
    const auto hash = [&](int i, int j) {
        return static_cast<int>(perm[static_cast<size_t>((perm[static_cast<size_t>(i & 255)] + j) & 255)]);
    };
    const float fx = static_cast<float>(static_cast<double>(x) - x0);
    const float fy = static_cast<float>(static_cast<double>(y) - y0);
    const float u = fade(fx);
    const float v = fade(fy);
    const float n00 = gradient(hash(xi, yi), fx, fy);
    const float n10 = gradient(hash(xi + 1, yi), fx - 1.f, fy);
    const float n01 = gradient(hash(xi, yi + 1), fx, fy - 1.f);
    const float n11 = gradient(hash(xi + 1, yi + 1), fx - 1.f, fy - 1.f);
    const float n = std::lerp(std::lerp(n00, n10, u), std::lerp(n01, n11, u), v);
    // With unit gradients |n| <= sqrt(1/2); stretch that onto [0,1].
    return clamp01(0.5f + n * 0.70710678f);
}

float round_half_up(float x) { return static_cast<float>(half_up(x)); }
float round_half_even(float x) { return static_cast<float>(half_even(x)); }
float trunc_toward_zero(float x) { return std::trunc(x); }

int round_half_up_i(float x) { return to_int_saturated(half_up(x)); }
int round_half_even_i(float x) { return to_int_saturated(half_even(x)); }
int trunc_i(float x) { return to_int_saturated(std::trunc(static_cast<double>(x))); }

}  // namespace mf
