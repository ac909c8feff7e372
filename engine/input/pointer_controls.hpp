#pragma once
// Pointers (touches, and the mouse outside relative mode) on the kit's
// on-screen controls. A press goes to whatever sits on top: UI drawn above
// the kit goes to the PointerRouter; a touch button or stick is taken by the
// kit; anything else goes to the router first, and if no widget claims it,
// to the look area. A pointer keeps its owner until it is released.
#include <string>
#include <vector>

#include "engine/core/handle.hpp"
#include "engine/math/math.hpp"

namespace mf {

class Component;
class PointerRouter;
class SceneObject;
class World;
struct FrameInputs;

class PointerControls {
public:
    // Window pixels moved per frame to "Mouse X/Y" units.
    static constexpr float kLookScale = 0.1f;

    struct Context {
        World& world;
        SceneObject* canvas;    // the kit's canvas; nullptr while hidden or missing
        PointerRouter* router;  // nullptr when the world has no UI routing
    };

    void press(const Context& ctx, int id, Vec2 window_px, Vec2 canvas_point);
    void move(const Context& ctx, int id, Vec2 window_px, Vec2 canvas_point);
    void release(const Context& ctx, int id, Vec2 canvas_point);

    // Lets go of pointers whose control went away (hidden, disabled, destroyed).
    void prune();
    // The whole kit was hidden: every pointer it held is forgotten.
    void drop_all();

    void contribute(FrameInputs& out) const;
    void end_frame();

private:
    enum class Role { button, stick, look };
    struct Owned {
        int id = 0;
        Role role = Role::look;
        Handle<Component> control;
        Vec2 last_px{0.f};
        bool fresh = true;  // went down since the last frame
    };
    Owned* find(int id);
    void take(int id, Vec2 window_px, Vec2 canvas_point, Component& control);
    void let_go(const Owned& p);

    std::vector<Owned> owned_;
    std::vector<std::string> taps_;  // buttons pressed and released since the last frame
    Vec2 look_px_{0.f};
};

}  // namespace mf
