#pragma once
// Button: a tappable widget. A click runs the authored listeners first, then
// the ones added by code, each in the order they were bound.
#include <functional>
#include <vector>

#include "engine/core/component.hpp"
#include "engine/math/math.hpp"
#include "engine/ui/event_entry.hpp"
#include "engine/ui/modal_panel.hpp"

namespace mf {

class Button : public Component {
public:
    static constexpr const char* type_name = "Button";
    static void reflect(TypeBuilder<Button>& t);

    bool interactable = true;
    Color normal_color = Color::white();
    Color pressed_color{0.78f, 0.78f, 0.78f, 1.f};
    Color disabled_color{0.78f, 0.78f, 0.78f, 0.5f};

    std::vector<EventEntry> on_click;
    std::vector<EventEntry> on_pointer_down;
    std::vector<EventEntry> on_pointer_up;

    void add_listener(std::function<void()> fn) { listeners_.push_back(std::move(fn)); }
    void remove_all_listeners() { listeners_.clear(); }

    // Taps and the console's `press PATH` land here. Ignored while the button
    // is not interactable or not live (inactive, disabled, being destroyed).
    void click();
    // One feedback for every accepted click (the game plays its click sound
    // there). It runs before the listeners, which may load another scene.
    using ClickFeedback = std::function<void(const Button&)>;
    static void set_click_feedback(ClickFeedback fn);
    // Hold-to-act buttons (fire, crouch) listen to these; same gating as click.
    void pointer_down();
    void pointer_up();

    bool pressed() const { return pressed_; }
    // The tint the renderer applies to the button's graphic.
    Color current_color() const;

    void on_disable() override { pressed_ = false; }

private:
    bool accepts_input() const { return interactable && live() && input_reaches(object()); }

    std::vector<std::function<void()>> listeners_;
    bool pressed_ = false;
};

}  // namespace mf
