#pragma once
// Focus navigation: how a gamepad or the arrow keys drive a menu. A canvas
// with a FocusNavigation takes the d-pad, the left stick and the arrow keys:
// the first push focuses a widget, later pushes move the focus to the nearest
// selectable widget (live, interactable Button, Toggle or Slider the input
// gate lets through) in that direction; a focused slider steps its value left
// and right instead. "UI Submit" (pad A, Enter) presses the focused widget,
// "UI Cancel" (pad B) runs on_cancel. A widget inside a scroll view is scrolled
// into view when it takes the focus. Pushes repeat while held, on real time.
#include <vector>

#include "engine/core/component.hpp"
#include "engine/core/handle.hpp"
#include "engine/core/subsystem.hpp"
#include "engine/math/math.hpp"
#include "engine/ui/event_entry.hpp"

namespace mf {

class RectTransform;

class FocusNavigation : public Component {
public:
    static constexpr const char* type_name = "FocusNavigation";
    static void reflect(TypeBuilder<FocusNavigation>& t);

    // Placed over the focused widget (its rect grown by `highlight_padding`); hidden without a focus.
    Handle<RectTransform> highlight;
    float highlight_padding = 10;
    std::vector<EventEntry> on_cancel;

    void on_enable() override;
    void on_disable() override;
};

class UiFocus : public Subsystem {
public:
    static constexpr float kPushThreshold = 0.5f;
    static constexpr float kRepeatDelay = 0.4f;
    static constexpr float kRepeatEvery = 0.12f;

    // After the touch kit (-100) and the pointer router (-50).
    int order() const override { return -40; }
    void input(World& world) override;
    void scene_unloading(World&) override;

    // The widget with the focus (Button, Toggle or Slider), or nullptr.
    Component* focused() const;
    // One push; dir (1,0) is right, (0,1) up.
    void navigate(Vec2 dir);
    void submit();
    void cancel();

    void add_navigation(FocusNavigation& n);
    void remove_navigation(const FocusNavigation& n);

private:
    FocusNavigation* navigation() const;
    std::vector<Component*> candidates(FocusNavigation& nav) const;
    void set_focus(Component* widget);
    void place_highlight();

    std::vector<Handle<FocusNavigation>> navigations_;
    Handle<Component> focused_;
    Vec2 held_dir_{0.f};
    float next_repeat_ = 0;
};

}  // namespace mf
