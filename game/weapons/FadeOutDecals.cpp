// FadeOutDecals: a bullet mark's life: opaque, fading, then back to the pool.
#include "game/weapons/FadeOutDecals.hpp"

#include <algorithm>

#include "engine/core/reflect.hpp"
#include "engine/core/world.hpp"
#include "engine/render/material.hpp"
#include "engine/render/mesh_renderer.hpp"
#include "game/weapons/ImpactPool.hpp"

namespace game {

// Ages a bullet mark and retires the object that holds it. InitializeDecal restarts the life of a
// mark, and on_frame then keeps it opaque, fades it and finally gives the parent found in
// on_create back to its pool. tempColor carries the current alpha between frames, and set_alpha
// copies it to the first material.
void FadeOutDecals::reflect(mf::TypeBuilder<FadeOutDecals>& t) {
    t.field("startTime", &FadeOutDecals::startTime)
        .field("markDuration", &FadeOutDecals::markDuration)
        .field("RendererComponent", &FadeOutDecals::RendererComponent)
        .field("tempColor", &FadeOutDecals::tempColor)
        .field("parentObj", &FadeOutDecals::parentObj)
        .field("parentObjTransform", &FadeOutDecals::parentObjTransform)
        .field("myTransform", &FadeOutDecals::myTransform)
        .method("InitializeDecal", &FadeOutDecals::InitializeDecal);
}

void FadeOutDecals::on_create() {
    myTransform = object().handle();
    if (!RendererComponent) RendererComponent = object().get<mf::MeshRenderer>();
    if (mf::SceneObject* holder = object().parent()) parentObj = parentObjTransform = holder->handle();
    // The renderer's own material copy is made now, not on the first shot.
    if (mf::MeshRenderer* r = RendererComponent.get()) (void)r->materials();
}

void FadeOutDecals::InitializeDecal() {
    // startTime is the moment fading begins, not the moment of the shot: at 5 s with markDuration
    // 10 it is 15.
    startTime = static_cast<float>(mf::now()) + static_cast<float>(markDuration);
    tempColor = mf::Color::white();
    if (mf::MeshRenderer* r = RendererComponent.get())
        if (auto mats = r->materials(); !mats.empty()) tempColor = mats[0].color();
    // A reused mark may have faded to 0 in its last life, so the alpha read from the material is
    // replaced.
    tempColor.a = 1;
    set_alpha(1);
}

void FadeOutDecals::set_alpha(float a) {
    if (mf::MeshRenderer* r = RendererComponent.get())
        if (auto mats = r->materials(); !mats.empty()) mats[0].set_color(tempColor.with_alpha(a));
}

void FadeOutDecals::on_frame() {
    const float now = static_cast<float>(mf::now());
    // Alpha drops by 1 per second, so the fade takes about a second; at 0 the material is no
    // longer written.
    if (now > startTime && tempColor.a > 0) {
        tempColor.a = std::clamp(tempColor.a - mf::dt(), 0.f, 255.f);
        set_alpha(tempColor.a);
    }
    // A second markDuration passes after fading starts: with startTime 15 and markDuration 10, the
    // holder is handed back after 25 s.
    if (now - static_cast<float>(markDuration) > startTime) {
        mf::SceneObject* holder = parentObj.get();
        if (!holder) return;
        const PooledObject* member = holder->get<PooledObject>();
        ImpactPool* pool = member ? member->pool.get() : nullptr;
        if (pool) pool->RecyclePooledObj(member->objRegIndex, holder);
        else holder->set_active(false);
    }
}

}  // namespace game
