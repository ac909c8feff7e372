#pragma once
// Registers the particle components so scene data can author them.
namespace mf {

void register_particle_types();

}  // namespace mf
