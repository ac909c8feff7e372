// ImpactPool: the ring of pooled effect copies, their way home, and the
// temporary sound objects that play a clip once at a point.
#include "game/weapons/ImpactPool.hpp"

#include <cmath>

#include <fmt/format.h>

#include "engine/audio/audio_source.hpp"
#include "engine/audio/audio_system.hpp"
#include "engine/base/log.hpp"
#include "engine/core/world.hpp"
#include "engine/physics/collider.hpp"
#include "engine/physics/physics_world.hpp"
#include "engine/render/camera.hpp"
#include "game/player/CameraControl.hpp"
#include "game/player/FPSRigidBodyWalker.hpp"

namespace game {

void MultiDimensionalPool::reflect(mf::RecordBuilder<MultiDimensionalPool>& r) {
    r.field("name", &MultiDimensionalPool::name)
        .field("obj", &MultiDimensionalPool::obj)
        .field("poolSize", &MultiDimensionalPool::poolSize)
        .field("nextActive", &MultiDimensionalPool::nextActive)
        .field("ignorePlayerCollision", &MultiDimensionalPool::ignorePlayerCollision)
        .field("pooledObjs", &MultiDimensionalPool::pooledObjs);
}

void ImpactPool::reflect(mf::TypeBuilder<ImpactPool>& t) {
    t.field("FPSWalkerCapsule", &ImpactPool::FPSWalkerCapsule)
        .field("myTransform", &ImpactPool::myTransform)
        .field("objRegistry", &ImpactPool::objRegistry);
}

// The instance is set here and not on the first frame, so a caller that is earlier than this
// pool's first frame can reach it. SpawnPooledObj then builds the copies itself.
void ImpactPool::on_create() {
    instance = this;
    myTransform = object().handle();
}

void ImpactPool::on_first_frame() { build(); }

void ImpactPool::on_destroy() {
    // Another pool may have taken the place in the meantime, and its registration must survive
    // this one's end.
    if (instance.get() == this) instance = {};
}

// Walks from the main camera to its control, the player, the walker and the capsule. If a link is
// absent the handle stays empty, and make_copy sets up no ignored pairs.
void ImpactPool::find_player_capsule() {
    if (FPSWalkerCapsule) return;
    const mf::Camera* cam = mf::main_camera(mf::world());
    const CameraControl* control = cam ? cam->object().get<CameraControl>() : nullptr;
    const mf::SceneObject* player = control ? control->playerObj.get() : nullptr;
    const FPSRigidBodyWalker* walker = player ? player->get<FPSRigidBodyWalker>() : nullptr;
    if (walker && walker->capsule) FPSWalkerCapsule = mf::Handle<mf::Collider>(walker->capsule.get());
}

void ImpactPool::build() {
    if (built_) return;
    // Set before the copies are made, so a request that comes in while they are being created does
    // not start a second build.
    built_ = true;
    // Has to come before the copies, since make_copy reads the capsule.
    find_player_capsule();
    for (int kind = 0; kind < kind_count(); ++kind) {
        MultiDimensionalPool& entry = objRegistry[static_cast<std::size_t>(kind)];
        entry.pooledObjs.clear();
        entry.nextActive = 0;
        if (!entry.obj) continue;  // an entry without a template gets no copies
        // A negative size is raised to 0 first, because cast to size_t it would ask for an
        // enormous reserve.
        entry.pooledObjs.reserve(static_cast<std::size_t>(std::max(0, entry.poolSize)));
        // A copy that could not be made is left out, so the ring may be shorter than poolSize.
        // Later code goes by the size of pooledObjs.
        for (int i = 0; i < entry.poolSize; ++i)
            if (mf::SceneObject* copy = make_copy(kind)) entry.pooledObjs.push_back(copy->handle());
    }
}

mf::SceneObject* ImpactPool::make_copy(int kind) {
    MultiDimensionalPool& entry = objRegistry[static_cast<std::size_t>(kind)];
    mf::Transform& tf = object().transform();
    mf::SceneObject* copy = mf::world().instantiate(entry.obj, tf.position(), tf.rotation(), &object());
    if (!copy) return nullptr;
    // A template need not carry the component; the copy gets one here. Its kind and pool are what
    // on_destroy_requested needs to send the copy home.
    PooledObject* member = copy->get<PooledObject>();
    if (!member) member = copy->add_component<PooledObject>();
    member->objRegIndex = kind;
    member->pool = this;
    if (entry.ignorePlayerCollision)
        if (const mf::Collider* capsule = FPSWalkerCapsule.get())
            for (const mf::Collider* c : copy->all_in_children<mf::Collider>(true))
                mf::physics().set_pair_ignored(*c, *capsule, true);
    // Switched off last, so the copy waits under the pool until SpawnPooledObj hands it out.
    copy->set_active(false);
    return copy;
}

mf::SceneObject* ImpactPool::SpawnPooledObj(int objRegIndex, mf::Vec3 spawnPosition, mf::Quat spawnRotation) {
    // Does nothing once the pool is built.
    build();
    if (objRegIndex < 0 || objRegIndex >= kind_count()) {
        mf::log_game_once("ImpactPool.index", fmt::format("ImpactPool: no pool kind {}", objRegIndex));
        return nullptr;
    }
    MultiDimensionalPool& entry = objRegistry[static_cast<std::size_t>(objRegIndex)];
    if (entry.pooledObjs.empty()) {
        mf::log_game_once("ImpactPool.empty", fmt::format("ImpactPool: pool kind {} has no copies", objRegIndex));
        return nullptr;
    }
    // nextActive is a reflected field, so a stored value can lie outside the ring. It starts over
    // at 0 then.
    if (entry.nextActive < 0 || entry.nextActive >= static_cast<int>(entry.pooledObjs.size())) entry.nextActive = 0;
    // A reference, so that a replacement copy goes into the same place in the ring. It stays valid
    // across make_copy, which does not change pooledObjs.
    mf::Handle<mf::SceneObject>& slot = entry.pooledObjs[static_cast<std::size_t>(entry.nextActive)];
    mf::SceneObject* copy = slot.get();
    if (!copy || copy->destroy_requested()) {
        // Destroyed with something it hung on: a fresh copy takes its place.
        copy = make_copy(objRegIndex);
        if (!copy) return nullptr;
        slot = copy->handle();
    }
    // Taken over while still out: switch it off first so its routines stop
    // and its activation work runs again (a new fuse, a new sound timer).
    if (copy->active_self()) copy->set_active(false);
    // The pose is set before the copy is switched on, so its activation work already finds it at
    // the new place.
    copy->transform().set_position(spawnPosition);
    copy->transform().set_rotation(spawnRotation);
    copy->set_active(true);
    // With three copies the order is 0, 1, 2, 0. When all of them are out, the one handed out
    // longest ago is taken over. A failed spawn returns earlier and does not advance the ring.
    entry.nextActive = (entry.nextActive + 1) % static_cast<int>(entry.pooledObjs.size());
    return copy;
}

mf::SceneObject* ImpactPool::RecyclePooledObj(int objRegIndex, mf::SceneObject* obj) {
    if (!obj || objRegIndex < 0 || objRegIndex >= kind_count()) return nullptr;
    const MultiDimensionalPool& entry = objRegistry[static_cast<std::size_t>(objRegIndex)];
    // The search proves that the object belongs to this kind before it is touched. A caller with
    // the wrong index gets null and has to deal with the object itself, as the grenade does.
    for (const mf::Handle<mf::SceneObject>& h : entry.pooledObjs) {
        if (h.get() != obj) continue;
        // A copy that was hung on another object returns under the pool, so it no longer shares
        // that object's fate.
        if (obj->parent() != &object()) obj->set_parent(&object(), true);
        obj->set_active(false);
        return obj;
    }
    mf::log_game_once("ImpactPool.recycle",
                      fmt::format("ImpactPool: '{}' is not a copy of pool kind {}", obj->name(), objRegIndex));
    return nullptr;
}

// An unknown kind counts as 0, and handles whose copy is gone are skipped.
int ImpactPool::active_count(int objRegIndex) const {
    if (objRegIndex < 0 || objRegIndex >= kind_count()) return 0;
    int n = 0;
    for (const mf::Handle<mf::SceneObject>& h : objRegistry[static_cast<std::size_t>(objRegIndex)].pooledObjs)
        if (const mf::SceneObject* o = h.get(); o && o->active_self()) ++n;
    return n;
}

// ---------------------------------------------------------------------------

void PooledObject::reflect(mf::TypeBuilder<PooledObject>& t) {
    t.field("objRegIndex", &PooledObject::objRegIndex).field("pool", &PooledObject::pool);
}

void PooledObject::on_destroy_requested() {
    // Destroyed itself: the pool replaces it when its turn comes. Destroyed
    // with the object it was stuck to: it goes home instead.
    if (object().destroy_requested()) return;
    if (ImpactPool* p = pool.get()) p->RecyclePooledObj(objRegIndex, &object());
}

// ---------------------------------------------------------------------------

void TempAudioTimer::reflect(mf::TypeBuilder<TempAudioTimer>&) {}

// Runs inside SpawnPooledObj, before PlayClipAt writes the real end time. The short grace is
// therefore replaced as soon as a clip plays, and a sound object without one soon goes off.
void TempAudioTimer::on_enable() {
    // Until a clip is set, one frame of grace.
    endTime = mf::unscaled_now() + 0.1;
}

void TempAudioTimer::on_frame() {
    if (mf::unscaled_now() > endTime) object().set_active(false);
}

mf::SceneObject* PlayAudioAtPos::PlayClipAt(const mf::AssetRef& clip, mf::Vec3 position, float volume, float blend,
                                            float pitch, float minDistance, float maxDistance) {
    ImpactPool* pool = ImpactPool::instance.get();
    if (!pool || clip.empty()) return nullptr;
    mf::SceneObject* obj = pool->SpawnPooledObj(0, position, mf::quat_identity());
    if (!obj) return nullptr;
    mf::AudioSource* source = obj->get<mf::AudioSource>();
    // The object is still returned without a source, but nothing plays on it and the timer keeps
    // its short grace.
    if (!source) return obj;
    source->volume = volume;
    source->spatial_blend = blend;
    source->pitch = pitch;
    source->min_distance = minDistance;
    source->max_distance = maxDistance;
    source->set_clip(clip);
    source->play();
    if (TempAudioTimer* timer = obj->get<TempAudioTimer>()) {
        // One second is assumed when there is no audio system to ask for the clip's length.
        float length = 1;
        if (const auto* audio = mf::world().subsystem<mf::AudioSystem>()) length = audio->clips().info(clip.name).length;
        // A clip of 3 s at pitch 2 is over after 1.5 s. The magnitude is used for a negative
        // pitch, and one near 0 counts as 1 to keep the division sound.
        const float rate = std::abs(pitch) > 0.01f ? std::abs(pitch) : 1.f;
        timer->endTime = mf::unscaled_now() + static_cast<double>(length / rate);
    }
    return obj;
}

}  // namespace game
