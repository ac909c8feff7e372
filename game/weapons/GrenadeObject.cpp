// GrenadeObject: a pooled grenade's fuse, its mass per level and its bounce clinks.
#include "game/weapons/GrenadeObject.hpp"

#include "engine/core/reflect.hpp"
#include "engine/core/world.hpp"
#include "engine/math/rng.hpp"
#include "engine/physics/collision.hpp"
#include "engine/physics/rigidbody.hpp"
#include "game/profile/PlayerPref.hpp"
#include "game/weapons/ExplosiveObject.hpp"
#include "game/weapons/ImpactPool.hpp"
#include "game/weapons/WeaponBehavior.hpp"

namespace game {

void GrenadeObject::reflect(mf::TypeBuilder<GrenadeObject>& t) {
    t.field("fuseTimeAmt", &GrenadeObject::fuseTimeAmt)
        .field("startTime", &GrenadeObject::startTime)
        .field("ExplosiveObjectComponent", &GrenadeObject::ExplosiveObjectComponent)
        .field("WeaponBehaviorComponent", &GrenadeObject::WeaponBehaviorComponent)
        .field("objectPoolIndex", &GrenadeObject::objectPoolIndex)
        .field("bounceSounds", &GrenadeObject::bounceSounds)
        .field("bounceSpeed", &GrenadeObject::bounceSpeed)
        .method("Detonate", &GrenadeObject::Detonate);
}

void GrenadeObject::on_create() {
    // A reference already set is kept. The lookup on the same object runs just when the handle is
    // empty.
    if (!ExplosiveObjectComponent) ExplosiveObjectComponent = object().get<ExplosiveObject>();
}

// Every hand-out is a new throw: the fuse starts over. The light levels
// throw lighter grenades.
void GrenadeObject::on_enable() {
    // on_frame and fuse_left both count from this stamp. SpawnPooledObj switches a copy off and on
    // again, so a grenade taken over in mid-flight gets a full fuse too.
    startTime = static_cast<float>(mf::now());
    if (mf::Rigidbody* body = object().get<mf::Rigidbody>())
        body->mass = (PlayerPref::LevelNo == 4 || PlayerPref::LevelNo == 5) ? 0.3f : 0.6f;
}

// With startTime 10 and a fuse of 2 this gives 0.5 at 11.5 and -0.25 at 12.25.
float GrenadeObject::fuse_left() const { return startTime + fuseTimeAmt - static_cast<float>(mf::now()); }

void GrenadeObject::on_frame() {
    if (static_cast<float>(mf::now()) > startTime + fuseTimeAmt) Detonate();
}

void GrenadeObject::Detonate() {
    ExplosiveObject* explosive = ExplosiveObjectComponent.get();
    if (!explosive) {
        // Without an explosive there is nothing to set off: back to the pool.
        ImpactPool* pool = ImpactPool::instance.get();
        // The pool refuses when the object is not a copy of the kind in objectPoolIndex. The
        // grenade is then just switched off where it is, so its frames stop in both cases.
        if (!(pool && pool->RecyclePooledObj(objectPoolIndex, &object()))) object().set_active(false);
        return;
    }
    // on_frame calls again on later frames while the fuse is past its end, so this check keeps the
    // count and the damage to one per explosion.
    if (explosive->detonated) return;
    ++detonations_;
    explosive->ApplyDamage(explosive->hitPoints + 1);
}

void GrenadeObject::on_collision_enter(const mf::Collision& c) {
    const mf::Rigidbody* body = object().get<mf::Rigidbody>();
    // The empty list must be ruled out here, because the random index below needs at least one
    // clip.
    if (!body || mf::length(body->velocity()) < bounceSpeed || bounceSounds.empty() || !PlayerPref::IsSoundOn) return;
    const auto n = static_cast<int>(bounceSounds.size());
    const mf::AssetRef& clip = bounceSounds[static_cast<std::size_t>(mf::game_rng().range(0, n))];
    // A collision may arrive without contact points. The clink then sounds at the grenade's own
    // position.
    const mf::Vec3 at = c.contacts.empty() ? object().transform().position() : c.contacts.front().point;
    PlayAudioAtPos::PlayClipAt(clip, at, 0.6f, 1, 1, 1, 500);
}

}  // namespace game
