#pragma once
// PointerRouter: turns raw pointer downs and ups into widget events. A
// pointer belongs to whatever UI took its down until it is released; a
// click needs the release to land on that same widget. Presses on empty
// space stay unowned so the touch kit can use them for looking around.
//
// Call it from the input phase (platform events arrive there). Nothing here
// reads game time, so the UI keeps working while the game is paused.
#include <vector>

#include "engine/core/handle.hpp"
#include "engine/core/subsystem.hpp"
#include "engine/math/math.hpp"

namespace mf {

class Component;
class SceneObject;
class World;

class PointerRouter : public Subsystem {
public:
    explicit PointerRouter(World& world) : world_(world) {}
    // Before the touch kit, so it can ask owned() about this frame's touches.
    int order() const override { return -50; }

    void press(int id, Vec2 canvas_point);
    // Drags sliders and scroll views held by the pointer.
    void move(int id, Vec2 canvas_point);
    void release(int id, Vec2 canvas_point);
    // Lets a pointer go without a click (touch cancelled, focus lost).
    void cancel(int id);

    // True while the pointer is down on UI (a widget or a blocking graphic).
    bool owned(int id) const;
    // The widget holding the pointer, or nullptr.
    Component* owner(int id) const;

    void scene_unloading(World&) override { pointers_.clear(); }

private:
    struct Pointer {
        int id = 0;
        Handle<Component> widget;
        Vec2 last{0.f};
    };
    const Pointer* find(int id) const;
    Pointer take(int id);

    World& world_;
    std::vector<Pointer> pointers_;
};

// The world's router.
PointerRouter& pointer_router();

}  // namespace mf
