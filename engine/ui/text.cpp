/*
 * Registers the label's text, styling, wrapping and hit-test fields under the names by which
 * reflection reaches them.
 */
#include "engine/ui/text.hpp"

namespace mf {

void Text::reflect(TypeBuilder<Text>& t) {
    t.field("text", &Text::text);
    t.field("color", &Text::color);
    t.field("font", &Text::font);
    t.field("font_size", &Text::font_size);
    t.field("alignment", &Text::alignment);
    t.field("hit_target", &Text::hit_target);
    t.field("wrap", &Text::wrap);
}

}  // namespace mf
