/*
 * Shows a health value as whole hit points in a text widget, rewriting the string only when the
 * value differs from the one last drawn.
 */
#include "game/player/HealthText.hpp"

#include <algorithm>
#include <string>

#include "engine/core/object.hpp"
#include "engine/math/math.hpp"
#include "engine/ui/text.hpp"

namespace game {

void HealthText::reflect(mf::TypeBuilder<HealthText>& t) {
    t.field("healthGui", &HealthText::healthGui).field("text", &HealthText::text);
}

void HealthText::on_first_frame() {
    if (!text) text = object().get<mf::Text>();
    refresh();
}

void HealthText::on_frame() {
    // drawn_ stays false until a widget has been written, so a missing widget is retried each
    // frame.
    if (!drawn_ || healthGui != shown_) refresh();
}

void HealthText::refresh() {
    mf::Text* t = text.get();
    if (!t) return;
    // A hit can leave negative hit points; the read-out stops at 0.
    t->text = std::to_string(std::max(0, mf::round_half_even_i(healthGui)));
    shown_ = healthGui;
    drawn_ = true;
}

}  // namespace game
