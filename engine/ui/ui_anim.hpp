#pragma once
// UiAnimator: slides menu panels on and off screen. It runs on real time, so
// pause and game-over menus animate at time scale 0.
//
// A panel's "in" place is its authored anchored_position, captured the first
// time the kit sees it; "out" is off-screen past the edge named by its
// UiAnimation (bottom without one). move_in activates the panel before it
// slides; move_out deactivates it on arrival and puts it back at its in
// place, so a plain set_active(true) elsewhere still shows it where authored.
// Repeating a move is a no-op; the opposite move mid-way turns back from
// where the panel is, taking a share of the full time equal to the share of
// the distance left to cover.
#include <vector>

#include "engine/core/handle.hpp"
#include "engine/core/subsystem.hpp"
#include "engine/math/math.hpp"

namespace mf {

class SceneObject;
class World;

class UiAnimator : public Subsystem {
public:
    static constexpr float move_seconds = 0.3f;

    int order() const override { return 20; }

    void move_in(SceneObject& panel);
    void move_out(SceneObject& panel);
    // In, or on its way in. A panel the kit never saw is in when active.
    bool is_in(const SceneObject& panel) const;
    bool is_moving(const SceneObject& panel) const;

    // Panels never animate on enable by themselves; the flag records that
    // the caller relies on it.
    void disable_auto_animations() { auto_animations_ = false; }
    bool auto_animations() const { return auto_animations_; }
    // Input is always accepted; recorded for callers that ask.
    void accept_input(SceneObject& canvas);
    bool accepts_input(const SceneObject& canvas) const;

    void advance(World& world) override;

private:
    enum class State { out, moving_in, in, moving_out };
    struct Panel {
        Handle<SceneObject> object;
        Vec2 home{0.f};
        State state = State::out;
        Vec2 from{0.f}, to{0.f};
        float t = 0, duration = 0;
    };

    const Panel* find(const SceneObject& obj) const;
    std::size_t track(SceneObject& obj);
    void sync_with_activation(Panel& p, SceneObject& obj);
    void start_move(Panel& p, SceneObject& obj, State moving, Vec2 from, Vec2 to);
    // Returns false when the panel is gone and its entry can be dropped.
    bool step(std::size_t i, float real_dt);

    std::vector<Panel> panels_;
    std::vector<Handle<SceneObject>> input_canvases_;
    bool auto_animations_ = true;
};

// The running world's UI animation kit.
UiAnimator& ui_anim();

}  // namespace mf
