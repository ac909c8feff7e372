#pragma once
// Seeded random numbers. The generator (splitmix64 seeding + xoshiro256**) is
// written out here so a seed gives the same sequence on every platform and
// compiler; replays and tests depend on that.
#include <array>
#include <cstdint>

namespace mf {

class Rng {
public:
    explicit Rng(uint64_t seed = 1);

    void seed(uint64_t seed);

    // Between a and b, both ends included (either order).
    float range(float a, float b);
    // [a, b), upper end excluded. An empty range returns a and logs.
    int range(int a, int b);
    float value01();       // [0, 1], both ends included
    float value01_open();  // [0, 1)
    uint64_t next_u64();

private:
    std::array<uint64_t, 4> state_{};
};

// Game sequences (loot, spawns, AI choices) draw from game_rng(); engine
// internals (particles, audio variation) draw from engine_rng(), so adding a
// particle effect never changes what a seeded game does. Single-threaded use.
Rng& game_rng();
Rng& engine_rng();
// Seeds both streams; the engine stream gets a seed derived from this one.
void seed_all(uint64_t seed);

}  // namespace mf
