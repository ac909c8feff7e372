#pragma once
// AnimationSystem: the frame's animation phase. After the scheduler and the
// advance phase and before after-frame callbacks it advances every live clip
// player and controller by the scaled frame delta, writes their curves and
// sends the events they crossed. At time scale 0 everything holds still.
#include <memory>
#include <string>
#include <vector>

#include "engine/animation/clip_library.hpp"
#include "engine/core/component.hpp"
#include "engine/core/handle.hpp"
#include "engine/core/subsystem.hpp"

namespace mf {

class World;

// Common side of Animation and Animator as the system sees them.
class AnimatedComponent : public Component {
public:
    // One frame: advance, write the pose, then send crossed events.
    virtual void animate(float dt) = 0;

protected:
    // Joins the system's list; called whenever the component becomes live.
    void track();
    ClipLibrary& library();
    // Sends each name to this object, stopping if the object goes away.
    void send_events(const std::vector<std::string>& names);

private:
    friend class AnimationSystem;
    bool tracked_ = false;
};

class AnimationSystem : public Subsystem {
public:
    explicit AnimationSystem(const std::filesystem::path& content_dir) : library_(content_dir) {}

    void animate(World& world) override;

    ClipLibrary& library() { return library_; }
    std::size_t tracked_count() const { return tracked_.size(); }

private:
    friend class AnimatedComponent;
    void track(AnimatedComponent& c);

    ClipLibrary library_;
    std::vector<Handle<AnimatedComponent>> tracked_;
};

// The world's animation system.
AnimationSystem& animation_system(World& world);
AnimationSystem& animation_system();

}  // namespace mf
