#pragma once
// One live particle, in world space. Game code reads and writes these through
// ParticleSystem::get_particles / set_particles (tracers steer the newest one).
#include "engine/math/math.hpp"

namespace mf {

struct Particle {
    Vec3 position{0.f};
    Vec3 velocity{0.f};
    Color colour;
    float size = 1;
    float lifetime = 1;  // seconds it lives in total
    float age = 0;       // seconds since it was emitted
};

}  // namespace mf
