// BreakableObject: hit points, the break (burst, sound, hidden, collider off)
// and the routine that lets go of what was stuck in it and removes it.
#include "game/weapons/BreakableObject.hpp"

#include "engine/audio/audio_source.hpp"
#include "engine/core/reflect.hpp"
#include "engine/core/world.hpp"
#include "engine/math/rng.hpp"
#include "engine/particles/particle_system.hpp"
#include "engine/physics/shapes.hpp"
#include "game/profile/PlayerPref.hpp"
#include "game/weapons/blast_damage.hpp"

namespace game {

void BreakableObject::reflect(mf::TypeBuilder<BreakableObject>& t) {
    t.field("hitPoints", &BreakableObject::hitPoints)
        .field("breakParticles", &BreakableObject::breakParticles)
        .field("broken", &BreakableObject::broken)
        .field("myTransform", &BreakableObject::myTransform)
        .method("ApplyDamage", &BreakableObject::ApplyDamage, mf::expose_message)
        .routine("BrokenCheck", &BreakableObject::BrokenCheck);
}

void BreakableObject::on_create() {
    myTransform = object().handle();
    warn_doubled_props(object());
}

void BreakableObject::on_first_frame() {
    myTransform = object().handle();
    if (!breakParticles) breakParticles = object().get<mf::ParticleSystem>();
}

void BreakableObject::ApplyDamage(float damage) {
    hitPoints -= damage;
    if (hitPoints > 0 || broken) return;
    if (!breakParticles) breakParticles = object().get<mf::ParticleSystem>();
    // Without particles there is no burst to show; the rest of the break goes on.
    if (mf::ParticleSystem* ps = breakParticles.get()) ps->emit(ps->burst_count());
    if (mf::AudioSource* src = object().get<mf::AudioSource>()) {
        src->pitch = mf::game_rng().range(0.95f, 1.0f) * mf::time_scale();
        if (PlayerPref::IsSoundOn) src->play();
    }
    set_drawn(object(), false);
    if (mf::BoxCollider* box = object().get<mf::BoxCollider>()) box->set_enabled(false);
    broken = true;
    mf::start(*this, "BrokenCheck", BrokenCheck());
}

mf::Routine BreakableObject::BrokenCheck() {
    while (broken) {
        release_attached(object());
        const mf::ParticleSystem* ps = breakParticles.get();
        // Without particles the hidden prop stays: one release pass and done.
        if (!ps) co_return;
        if (ps->particle_count() == 0) {
            mf::destroy(&object());
            co_return;
        }
        co_await mf::wait(0.1);
    }
}

}  // namespace game
