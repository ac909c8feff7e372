#pragma once
// BreakableObject: a prop with hit points (glass, crates) that breaks into a
// burst of particles with a sound, and disappears once its particles are gone.
#include "engine/core/component.hpp"
#include "engine/core/handle.hpp"
#include "engine/core/object.hpp"
#include "engine/core/routine.hpp"

namespace mf {
class ParticleSystem;
}

namespace game {

class BreakableObject : public mf::Component {
public:
    static constexpr const char* type_name = "BreakableObject";
    static void reflect(mf::TypeBuilder<BreakableObject>& t);

    float hitPoints = 150;
    mf::Handle<mf::ParticleSystem> breakParticles;  // on the same object
    bool broken = false;
    mf::Handle<mf::SceneObject> myTransform;

    void on_create() override;
    void on_first_frame() override;
    void ApplyDamage(float damage);
    mf::Routine BrokenCheck();
};

}  // namespace game
