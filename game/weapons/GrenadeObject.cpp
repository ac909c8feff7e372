// GrenadeObject: a pooled grenade's fuse, bounce clinks and blast.
#include "game/weapons/GrenadeObject.hpp"

#include "engine/core/reflect.hpp"
#include "engine/core/world.hpp"
#include "engine/math/rng.hpp"
#include "engine/physics/collision.hpp"
#include "engine/physics/rigidbody.hpp"
#include "engine/render/camera.hpp"
#include "game/player/CameraControl.hpp"
#include "game/profile/PlayerPref.hpp"
#include "game/weapons/ImpactPool.hpp"
#include "game/weapons/WeaponEffects.hpp"

namespace game {

void GrenadeObject::reflect(mf::TypeBuilder<GrenadeObject>& t) {
    t.field("fuseTimeAmt", &GrenadeObject::fuseTimeAmt)
        .field("startTime", &GrenadeObject::startTime)
        .field("objectPoolIndex", &GrenadeObject::objectPoolIndex)
        .field("explosionSound", &GrenadeObject::explosionSound)
        .field("bounceSounds", &GrenadeObject::bounceSounds)
        .field("bounceSpeed", &GrenadeObject::bounceSpeed)
        .method("Detonate", &GrenadeObject::Detonate);
}

// Every hand-out is a new throw: the fuse starts over.
void GrenadeObject::on_enable() { startTime = static_cast<float>(mf::now()); }

void GrenadeObject::on_frame() {
    if (static_cast<float>(mf::now()) - startTime >= fuseTimeAmt) Detonate();
}

void GrenadeObject::on_collision_enter(const mf::Collision& c) {
    const mf::Rigidbody* body = object().get<mf::Rigidbody>();
    if (!body || mf::length(body->velocity()) < bounceSpeed || bounceSounds.empty() || !PlayerPref::IsSoundOn) return;
    const auto n = static_cast<int>(bounceSounds.size());
    const mf::AssetRef& clip = bounceSounds[static_cast<std::size_t>(mf::game_rng().range(0, n))];
    const mf::Vec3 at = c.contacts.empty() ? object().transform().position() : c.contacts.front().point;
    PlayAudioAtPos::PlayClipAt(clip, at, 0.6f, 1, 1, 1, 500);
}

void GrenadeObject::Detonate() {
    ++detonations_;
    const mf::Vec3 at = object().transform().position();
    // The player's effects show the blast: the component the main camera's weapon root carries.
    if (const mf::Camera* cam = mf::main_camera(mf::world()))
        if (const CameraControl* control = cam->object().get<CameraControl>())
            if (mf::SceneObject* weapons = control->weaponObj.get())
                if (WeaponEffects* fx = weapons->get<WeaponEffects>()) fx->ExplosionEffect(at);
    if (PlayerPref::IsSoundOn) PlayAudioAtPos::PlayClipAt(explosionSound, at, 1, 1, 1, 5, 500);
    if (ImpactPool* pool = ImpactPool::instance.get()) {
        if (pool->RecyclePooledObj(objectPoolIndex, &object())) return;
    }
    object().set_active(false);
}

}  // namespace game
