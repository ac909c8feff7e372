/*
 * Adds ParticleSystem to the engine's registered types through one call.
 */
#include "engine/particles/particle_types.hpp"

#include "engine/particles/particle_system.hpp"

namespace mf {

void register_particle_types() { register_type<ParticleSystem>(); }

}  // namespace mf
