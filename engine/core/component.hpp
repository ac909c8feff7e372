#pragma once
// Component: a piece of behaviour attached to a scene object. The engine calls
// the lifecycle callbacks at fixed moments of the frame (see frame_loop.cpp).
#include <cstdint>

#include "engine/core/handle.hpp"
#include "engine/core/reflect.hpp"

namespace mf {

class SceneObject;
class World;
class Collider;
struct Collision;

class Component {
public:
    Component() = default;
    virtual ~Component() = default;
    Component(const Component&) = delete;
    Component& operator=(const Component&) = delete;

    // Lifecycle. on_create runs once, when the object is first active in the
    // hierarchy; on_enable each time the component becomes live; on_first_frame
    // once, at the first start flush after it became live.
    virtual void on_create() {}
    virtual void on_enable() {}
    virtual void on_disable() {}
    virtual void on_first_frame() {}
    virtual void on_physics_step() {}
    virtual void on_frame() {}
    virtual void on_after_frame() {}
    virtual void on_gui_pass() {}
    virtual void on_destroy() {}
    // The object or one of its ancestors was asked to be destroyed, before
    // anything is torn down: a component may move its object out of the doomed
    // subtree to keep it (a pooled effect goes back to its pool).
    virtual void on_destroy_requested() {}

    // Physics events, after each step (engine/physics). Triggers pass the other
    // collider; collisions pass the other side and the contact points.
    virtual void on_trigger_enter(Collider& /*other*/) {}
    virtual void on_trigger_stay(Collider& /*other*/) {}
    virtual void on_trigger_exit(Collider& /*other*/) {}
    virtual void on_collision_enter(const Collision& /*c*/) {}
    virtual void on_collision_stay(const Collision& /*c*/) {}
    virtual void on_collision_exit(const Collision& /*c*/) {}

    SceneObject& object() const { return *object_; }
    const TypeInfo& type() const { return *type_; }

    bool enabled() const { return enabled_; }
    void set_enabled(bool on);
    // Enabled and active in the hierarchy, and not being destroyed.
    bool live() const { return live_; }
    bool created() const { return created_; }
    bool started() const { return started_; }

    Handle<Component> handle() const { return Handle<Component>(this); }
    std::uint64_t seq() const { return seq_; }

private:
    friend class World;
    friend class SceneObject;
    friend class SceneBuilder;
    friend HandleId detail::id_of(const Component*);

    SceneObject* object_ = nullptr;  // the owner; it outlives its components
    const TypeInfo* type_ = nullptr;
    HandleId id_{};
    std::uint64_t seq_ = 0;
    bool enabled_ = true;
    bool live_ = false;
    bool created_ = false;
    bool started_ = false;
    bool start_queued_ = false;
    bool was_live_ = false;  // for on_disable at destruction
};

}  // namespace mf
