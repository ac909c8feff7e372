/*
 * Flips a stored state and reports it to authored entries first, then to code listeners; taps pass
 * extra checks that set_is_on() skips.
 */
#include "engine/ui/toggle.hpp"

#include "engine/core/object.hpp"
#include "engine/ui/modal_panel.hpp"

namespace mf {

void Toggle::reflect(TypeBuilder<Toggle>& t) {
    t.field("interactable", &Toggle::interactable);
    t.field("is_on", &Toggle::is_on_);
    t.field("on_value_changed", &Toggle::on_value_changed);
    t.method("set_is_on", &Toggle::set_is_on, expose_widget);
}

void Toggle::set_is_on(bool on) {
    if (on == is_on_) return;
    // Stored before notifying, so a listener that sets the same state again returns early instead
    // of recursing.
    is_on_ = on;
    invoke_entries(on_value_changed, Value(on), "Toggle '" + object().path() + "' on_value_changed");
    const auto listeners = listeners_;
    for (const auto& fn : listeners)
        if (fn) fn(on);
}

void Toggle::toggle() {
    if (!interactable || !live() || !input_reaches(object())) return;
    set_is_on(!is_on_);
}

}  // namespace mf
