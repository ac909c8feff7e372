#pragma once
// Tweens: timed value animations that report back by message, plus rotation
// punches (recoil, hit shakes) and Catmull-Rom paths.
//
// A value tween sends on_update(float) to its target every advance step and
// on_complete() once after the last update, which always carries exactly
// `to`. Nothing is sent from inside the call that starts a tween, and a tween
// started during the advance pass (say from on_complete) first moves next
// frame, so an endless ping-pong never spins within one frame.
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/handle.hpp"
#include "engine/core/subsystem.hpp"
#include "engine/math/math.hpp"

namespace mf {

class SceneObject;
class World;

enum class Ease { linear, expo_out };

// e(x) for x in [0,1]; expo_out reaches exactly 1 at x >= 1.
float ease_value(Ease ease, float x);

class Tweens : public Subsystem {
public:
    int order() const override { return 10; }

    // Returns the tween's id (> 0). `id` is a caller's label for stop();
    // empty callback names are skipped. Scaled time unless ignore_time_scale.
    int value(SceneObject& target, float from, float to, float seconds, Ease ease, std::string on_update,
              std::string on_complete, std::string id = "", bool ignore_time_scale = false);
    // Stopping never completes. Punches on the target snap back to their start.
    void stop(SceneObject& target);
    void stop(SceneObject& target, std::string_view id);
    bool running(int tween_id) const;
    std::size_t running_count() const;

    // A decaying wobble on top of the object's local rotation, on scaled time;
    // it ends exactly at the rotation it started from. A new punch on the same
    // object restores and replaces the old one.
    void punch_rotation(SceneObject& obj, Vec3 amount_deg, float seconds);
    bool punching(const SceneObject& obj) const;

    void advance(World& world) override;

private:
    struct ValueTween {
        int id = 0;
        Handle<SceneObject> target;
        float from = 0, to = 0, duration = 0, t = 0;
        Ease ease = Ease::linear;
        std::string on_update, on_complete, label;
        bool unscaled = false;
        bool dead = false;
    };
    struct Punch {
        Handle<SceneObject> target;
        Quat start_rotation{1.f, 0.f, 0.f, 0.f};
        Vec3 start_euler{0.f};
        Vec3 amount{0.f};
        float duration = 0, t = 0;
        bool dead = false;
    };

    void step_value(std::size_t i, float scaled_dt, float real_dt);
    void step_punch(Punch& p, float dt);
    void restore(Punch& p);
    void compact();

    std::vector<ValueTween> values_;
    std::vector<Punch> punches_;
    int next_id_ = 1;
    bool advancing_ = false;
};

// The running world's tween kit.
Tweens& tweens();

// Catmull-Rom through every point, p in [0,1] spread evenly over the
// segments; ends are extrapolated (2*P0 - P1, 2*Pn-1 - Pn-2).
Vec3 path_point(std::span<const Vec3> points, float p);

}  // namespace mf
