// RemoveBody: the body goes `bodyStayTime` seconds after death.
#include "game/enemies/RemoveBody.hpp"

#include "engine/core/reflect.hpp"
#include "engine/core/world.hpp"

namespace game {

// Removes a body once its stay is over: on_enable stamps the start time, and on_physics_step waits
// it out, frees the gun, spawns the effect and schedules the destruction.
void RemoveBody::reflect(mf::TypeBuilder<RemoveBody>& t) {
    t.field("startTime", &RemoveBody::startTime)
        .field("bodyStayTime", &RemoveBody::bodyStayTime)
        .field("DeathParticle", &RemoveBody::DeathParticle)
        .field("particleposition", &RemoveBody::particleposition)
        .field("GunPickup", &RemoveBody::GunPickup)
        .field("isbodyStartDestroy", &RemoveBody::isbodyStartDestroy);
}

void RemoveBody::on_enable() {
    // Only the first enable counts, so switching the component off and on does not prolong the
    // stay.
    if (started_) return;
    started_ = true;
    startTime = static_cast<float>(mf::now());
}

void RemoveBody::on_physics_step() {
    if (isbodyStartDestroy || static_cast<float>(mf::now()) < startTime + bodyStayTime) return;
    isbodyStartDestroy = true;
    // Detached first so that the pickup outlives the body.
    if (mf::SceneObject* gun = GunPickup.get()) gun->set_parent(nullptr);
    if (DeathParticle) {
        const mf::SceneObject* at = particleposition.get();
        const mf::Vec3 p = at ? at->transform().position() : object().transform().position();
        mf::world().instantiate(*DeathParticle.tpl, p, object().transform().rotation());
    }
    // The body remains for another quarter second, during which isbodyStartDestroy keeps these
    // steps from repeating.
    mf::destroy(&object(), 0.25);
}

}  // namespace game
