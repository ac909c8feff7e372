/*
 * Turns presses into listener calls and picks the tint that shows the button's state. The three
 * input methods share the accepts_input gate and run their authored entries through
 * invoke_entries; click alone goes on to the listeners added by code. pointer_down and pointer_up
 * keep the pressed flag that current_color reads, so click by itself leaves the tint as it was.
 */
#include "engine/ui/button.hpp"

#include "engine/core/object.hpp"

namespace mf {

namespace {
Button::ClickFeedback& click_feedback() {
    static Button::ClickFeedback fn;
    return fn;
}
}  // namespace

void Button::set_click_feedback(ClickFeedback fn) { click_feedback() = std::move(fn); }

void Button::reflect(TypeBuilder<Button>& t) {
    t.field("interactable", &Button::interactable);
    t.field("normal_color", &Button::normal_color);
    t.field("pressed_color", &Button::pressed_color);
    t.field("disabled_color", &Button::disabled_color);
    t.field("on_click", &Button::on_click);
    t.field("on_pointer_down", &Button::on_pointer_down);
    t.field("on_pointer_up", &Button::on_pointer_up);
    t.method("click", &Button::click, expose_widget);
}

void Button::click() {
    if (!accepts_input()) return;
    if (const ClickFeedback& feedback = click_feedback()) feedback(*this);
    invoke_entries(on_click, {}, "Button '" + object().path() + "' on_click");
    // Copy: a listener may add or clear listeners.
    const auto listeners = listeners_;
    // Copied after the on_click entries ran, so a listener one of them adds still runs in this
    // click; one added inside this loop waits for the next.
    for (const auto& fn : listeners)
        if (fn) fn();
}

void Button::pointer_down() {
    if (!accepts_input()) return;
    pressed_ = true;
    invoke_entries(on_pointer_down, {}, "Button '" + object().path() + "' on_pointer_down");
}

void Button::pointer_up() {
    // A release always clears the pressed look, even if the button was
    // switched off while held.
    pressed_ = false;
    if (!accepts_input()) return;
    invoke_entries(on_pointer_up, {}, "Button '" + object().path() + "' on_pointer_up");
}

Color Button::current_color() const {
    if (!interactable) return disabled_color;
    return pressed_ ? pressed_color : normal_color;
}

}  // namespace mf
