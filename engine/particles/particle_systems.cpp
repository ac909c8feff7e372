#include "engine/particles/particle_systems.hpp"

#include <algorithm>

#include "engine/core/object.hpp"
#include "engine/core/world.hpp"
#include "engine/particles/particle_system.hpp"

namespace mf {

void ParticleSystems::add(ParticleSystem& system) {
    if (!tracks(system)) systems_.emplace_back(&system);
}

// Only blanks the entry: a removal may come from inside advance (a finished
// system's destroy), which walks the list by index.
void ParticleSystems::remove(const ParticleSystem& system) {
    for (auto& h : systems_)
        if (h == &system) h.reset();
}

bool ParticleSystems::tracks(const ParticleSystem& system) const {
    return std::any_of(systems_.begin(), systems_.end(), [&](const auto& h) { return h == &system; });
}

std::size_t ParticleSystems::tracked_count() const {
    return static_cast<std::size_t>(
        std::count_if(systems_.begin(), systems_.end(), [](const auto& h) { return h != nullptr; }));
}

void ParticleSystems::advance(World& world) {
    const float dt = static_cast<float>(world.clock().dt);
    // Systems enabled during the walk join at the end and first step next frame.
    const std::size_t n = systems_.size();
    for (std::size_t i = 0; i < n; ++i) {
        ParticleSystem* system = systems_[i].get();
        if (!system || !system->live()) continue;
        system->simulate(dt);
        if (system->finished()) world.destroy(&system->object());
    }
    std::erase_if(systems_, [](const auto& h) { return h == nullptr; });
}

ParticleSystems& particle_systems(World& world) {
    return world.require_subsystem<ParticleSystems>();
}

ParticleSystems& particle_systems() { return particle_systems(world()); }

}  // namespace mf
