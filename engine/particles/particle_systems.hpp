#pragma once
// ParticleSystems: steps every live ParticleSystem once per frame in the
// advance phase, after navigation, tweens and UI animation, on scaled time.
// Systems add themselves when enabled and leave when disabled or destroyed.
#include <cstddef>
#include <vector>

#include "engine/core/handle.hpp"
#include "engine/core/subsystem.hpp"

namespace mf {

class ParticleSystem;
class World;

class ParticleSystems : public Subsystem {
public:
    int order() const override { return 30; }

    void add(ParticleSystem& system);
    void remove(const ParticleSystem& system);
    bool tracks(const ParticleSystem& system) const;
    std::size_t tracked_count() const;
    // In enable order; an entry is empty once its system left.
    const std::vector<Handle<ParticleSystem>>& systems() const { return systems_; }

    void advance(World& world) override;

private:
    std::vector<Handle<ParticleSystem>> systems_;
};

// The world's particle subsystem.
ParticleSystems& particle_systems(World& world);
ParticleSystems& particle_systems();

}  // namespace mf
