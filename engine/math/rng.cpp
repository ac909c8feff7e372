/*
 * Turns a 64-bit seed into repeatable random numbers. Seeding fills four state words, next_u64
 * steps them, and the float and integer draws are shaped from its output. A draw costs one step,
 * except that the integer range may redraw, or take none when it is empty.
 */
#include "engine/math/rng.hpp"

#include <algorithm>

#include "engine/base/log.hpp"

namespace mf {

namespace {

uint64_t splitmix64(uint64_t& s) {
    s += 0x9e3779b97f4a7c15ULL;
    uint64_t z = s;
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
    return z ^ (z >> 31);
}

constexpr uint64_t rotl(uint64_t x, int k) { return (x << k) | (x >> (64 - k)); }

// Top 24 bits: exactly representable in a float.
constexpr uint32_t kBits24 = (1u << 24) - 1u;
uint32_t top24(uint64_t r) { return static_cast<uint32_t>(r >> 40); }

constexpr uint64_t kEngineSeedSalt = 0x656e67696e652121ULL;

}  // namespace

Rng::Rng(uint64_t seed_value) { seed(seed_value); }

void Rng::seed(uint64_t seed_value) {
    // splitmix64 never yields four zero words, which xoshiro must avoid.
    for (auto& word : state_) word = splitmix64(seed_value);
}

uint64_t Rng::next_u64() {
    auto& s = state_;
    const uint64_t result = rotl(s[1] * 5, 7) * 9;
    const uint64_t t = s[1] << 17;
    s[2] ^= s[0];
    s[3] ^= s[1];
    s[1] ^= s[2];
    s[0] ^= s[3];
    s[2] ^= t;
    s[3] = rotl(s[3], 45);
    return result;
}

float Rng::value01() { return static_cast<float>(top24(next_u64())) / static_cast<float>(kBits24); }

// Dividing by 2^24 instead of 2^24 - 1 keeps 1 out: the largest result is 16777215/16777216, which
// a float holds exactly.
float Rng::value01_open() { return static_cast<float>(top24(next_u64())) * (1.f / 16777216.f); }

float Rng::range(float a, float b) {
    const float t = value01();
    // This form hits both ends exactly; the clamp guards rounding in between.
    const float v = a * (1.f - t) + b * t;
    return std::clamp(v, std::min(a, b), std::max(a, b));
}

int Rng::range(int a, int b) {
    if (b <= a) {
        log_engine("Rng::range({}, {}): empty range, returning {}", a, b, a);
        return a;
    }
    // Widened before subtracting because b - a can overflow int: INT_MIN to INT_MAX gives a span
    // of 4294967295.
    const uint64_t span = static_cast<uint64_t>(static_cast<int64_t>(b) - static_cast<int64_t>(a));
    // Reject the short tail so every value is equally likely.
    const uint64_t threshold = (0 - span) % span;
    // The threshold equals 2^64 mod span. For span 3 it is 1, so only r = 0 is redrawn and each
    // remainder is left with equally many sources.
    uint64_t r = next_u64();
    while (r < threshold) r = next_u64();
    return static_cast<int>(static_cast<int64_t>(a) + static_cast<int64_t>(r % span));
}

Rng& game_rng() {
    // Seed 1 applies until seed_all is called; seed_all(1) returns to this same starting state.
    static Rng rng{1};
    return rng;
}

Rng& engine_rng() {
    static Rng rng{1 ^ kEngineSeedSalt};
    return rng;
}

void seed_all(uint64_t seed_value) {
    game_rng().seed(seed_value);
    engine_rng().seed(seed_value ^ kEngineSeedSalt);
}

}  // namespace mf
