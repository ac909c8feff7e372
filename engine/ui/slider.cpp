/*
 * Holds a number that drags and code both change through set_value(), which fits it into the
 * range, updates the fill image and then notifies authored entries before code listeners.
 */
#include "engine/ui/slider.hpp"

#include <algorithm>
#include <cmath>

#include "engine/base/log.hpp"
#include "engine/core/object.hpp"
#include "engine/ui/image.hpp"
#include "engine/ui/modal_panel.hpp"

namespace mf {

void Slider::reflect(TypeBuilder<Slider>& t) {
    t.field("interactable", &Slider::interactable);
    t.field("min_value", &Slider::min_value);
    t.field("max_value", &Slider::max_value);
    t.field("whole_numbers", &Slider::whole_numbers);
    t.field("value", &Slider::value_);
    t.field("on_value_changed", &Slider::on_value_changed);
    t.field("fill", &Slider::fill);
    t.method("set_value", &Slider::set_value, expose_widget);
}

float Slider::fit(float v) const {
    // The bounds may be given in reverse: with min 10 and max 0, a drag to 0.25 yields 7.5.
    const float lo = std::min(min_value, max_value);
    const float hi = std::max(min_value, max_value);
    // With a range of 0 to 2.7, 2.7 rounds to 3 and the clamp brings it back to 2.7.
    if (whole_numbers) v = round_half_even(v);
    // Rounding can step past a fractional bound; the range wins.
    return clamp(v, lo, hi);
}

// Authored values are brought into range silently: nothing changed yet.
void Slider::on_create() {
    value_ = std::isfinite(value_) ? fit(value_) : fit(min_value);
    show_fill();
}

void Slider::show_fill() {
    if (Image* img = fill.get()) img->set_fill_amount(normalized_value());
}

void Slider::set_value(float v) {
    if (!std::isfinite(v)) {
        log_once("slider-nan:" + object().path(), fmt::format("Slider '{}': value {} ignored", object().path(), v));
        return;
    }
    const float next = fit(v);
    // Compared after fitting, so with whole numbers a drag from 3 to 3.2 notifies nobody.
    if (next == value_) return;
    value_ = next;
    show_fill();
    invoke_entries(on_value_changed, Value(next), "Slider '" + object().path() + "' on_value_changed");
    // A copy, because a listener may add or clear listeners while the loop runs.
    const auto listeners = listeners_;
    for (const auto& fn : listeners)
        if (fn) fn(next);
}

float Slider::normalized_value() const { return inverse_lerp(min_value, max_value, value_); }

void Slider::drag_to(float normalized) {
    if (!std::isfinite(normalized) || !input_reaches(object())) return;
    set_value(lerp(min_value, max_value, clamp01(normalized)));
}

}  // namespace mf
