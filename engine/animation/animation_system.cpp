/*
 * Keeps the list of live animated components and advances each once per pass. Components add
 * themselves through track() and are removed by the pass once they are no longer live, with
 * `tracked_` guarding against double entries.
 */
#include "engine/animation/animation_system.hpp"

#include "engine/core/object.hpp"
#include "engine/core/world.hpp"

namespace mf {

void AnimatedComponent::track() {
    if (tracked_) return;
    animation_system(object().world()).track(*this);
}

ClipLibrary& AnimatedComponent::library() { return animation_system(object().world()).library(); }

void AnimatedComponent::send_events(const std::vector<std::string>& names) {
    const Handle<SceneObject> self = object().handle();
    // The handle is resolved again for each name because the previous handler may have destroyed
    // or deactivated the object.
    for (const std::string& name : names) {
        SceneObject* obj = self.get();
        if (!obj || obj->pending_destroy() || !obj->active_in_hierarchy()) return;
        obj->world().send(*obj, name);
    }
}

void AnimationSystem::track(AnimatedComponent& c) {
    c.tracked_ = true;
    tracked_.emplace_back(&c);
}

void AnimationSystem::animate(World& world) {
    const float dt = static_cast<float>(world.clock().dt);
    // Components that become live during the pass join at the end and
    // start next frame; ones that went away are dropped afterwards.
    const std::size_t n = tracked_.size();
    // Indexed, because a handler run by animate() can enable a component and so grow the vector.
    // Dead entries are only reset here, which keeps the indexes steady until the erase.
    for (std::size_t i = 0; i < n; ++i) {
        AnimatedComponent* c = tracked_[i].get();
        if (!c) continue;
        if (!c->live()) {
            c->tracked_ = false;
            tracked_[i].reset();
            continue;
        }
        if (dt > 0) c->animate(dt);
    }
    std::erase_if(tracked_, [](const Handle<AnimatedComponent>& h) { return !h; });
}

AnimationSystem& animation_system(World& world) {
    return world.require_subsystem<AnimationSystem>();
}

AnimationSystem& animation_system() { return animation_system(world()); }

}  // namespace mf
