#pragma once
// A module that plugs into the frame loop (physics, navigation, tweens, UI
// animation, animation, rendering, audio). The frame loop calls each hook at
// its fixed phase, subsystems sorted by `order` within a phase.
namespace mf {

class SceneObject;
class World;

class Subsystem {
public:
    virtual ~Subsystem() = default;
    virtual int order() const { return 0; }

    virtual void input(World&) {}           // input phase, after platform events
    virtual void physics_step(World&) {}    // one fixed step, after on_physics_step callbacks
    virtual void advance(World&) {}         // agents, tweens, UI animation
    virtual void animate(World&) {}         // animation evaluation and events
    virtual void present(World&) {}         // render (or headless visibility), then audio

    virtual void object_deactivated(SceneObject&) {}
    virtual void destroy_requested(SceneObject&) {}
    virtual void object_destroyed(SceneObject&) {}
    virtual void scene_unloading(World&) {}
    virtual void scene_unloaded(World&) {}  // the old scene is gone, the new one not built yet
    virtual void scene_loaded(World&) {}
};

}  // namespace mf
