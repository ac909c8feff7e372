#pragma once
// MovingPlatform and MovingElevator: level props that move on their own,
// back and forth between two ends, and carry a player standing on them (the
// walker parents the body to whichever of them it stands on). Spent casings
// that land on either go straight back to the effect pool instead of riding.
// A mover's collider sits on its own object and has no body: moved by its
// transform it drags nothing along by friction.
#include "engine/core/component.hpp"
#include "engine/core/handle.hpp"
#include "engine/core/object.hpp"
#include "engine/core/reflect.hpp"
#include "engine/core/routine.hpp"
#include "engine/math/math.hpp"

namespace mf {
struct Collision;
}

namespace game {

// What both movers share: the speed, the sense of motion and the routine
// that takes one step a frame.
class Mover : public mf::Component {
public:
    static constexpr const char* type_name = "Mover";
    static void reflect(mf::TypeBuilder<Mover>& t);

    float speed = 1.0f;      // distance per frame at 60 frames a second
    float direction = 1.0f;  // +1 or -1, the current sense of motion
    mf::Handle<mf::SceneObject> myTransform;

    void on_enable() override;
    void on_first_frame() override;
    void on_collision_enter(const mf::Collision& c) override;

    mf::Routine Move();

protected:
    // Says what is wrong with the ends (once, on the first start); false
    // when the mover cannot move at all.
    virtual bool check_ends(bool first) = 0;
    // Picks the direction and moves by one frame's distance; false when an
    // end went away.
    virtual bool step() = 0;
    bool take_step();  // step() behind a call the coroutine cannot see into (see Move)
    // This frame's distance: `speed` is per frame at 60 frames a second. In
    // double so whole-unit steps stay whole at a fixed 1/60 step.
    double frame_distance() const;

private:
    bool started_ = false;
    bool resumed_ = false;  // restarted on enable: the first step waits for the next frame
    mf::RoutineHandle move_;
};

// Slides diagonally in the ground plane, x falling while z rises; only its z
// is held against the ends, so `pointA` has to be the end with the smaller z.
class MovingPlatform : public Mover {
public:
    static constexpr const char* type_name = "MovingPlatform";
    static void reflect(mf::TypeBuilder<MovingPlatform>& t);

    mf::Handle<mf::SceneObject> pointB;  // the end with the larger world z
    mf::Handle<mf::SceneObject> pointA;  // the end with the smaller world z

protected:
    bool check_ends(bool first) override;
    bool step() override;
};

// Rides up and down between its start (the top) and `pointB` below it.
class MovingElevator : public Mover {
public:
    static constexpr const char* type_name = "MovingElevator";
    static void reflect(mf::TypeBuilder<MovingElevator>& t);

    mf::Handle<mf::SceneObject> pointB;  // the bottom of the run
    mf::Vec3 pointA{0.f};                // the top: the start position, taken before the first frame

protected:
    bool check_ends(bool first) override;
    bool step() override;
};

// A casing that touched a mover goes home to the pool; true when it did.
bool return_casing_to_pool(const mf::Collision& c);

// The mover (platform or elevator) the player object is riding, or null.
Mover* mover_ridden(const mf::SceneObject& player);

}  // namespace game
