/*
 * Registers the saturation and tint fields, so both can be set by name.
 */
#include "engine/render/color_correction_effect.hpp"

namespace mf {

void ColorCorrectionEffect::reflect(TypeBuilder<ColorCorrectionEffect>& t) {
    t.field("saturation", &ColorCorrectionEffect::saturation).field("tint", &ColorCorrectionEffect::tint);
}

}  // namespace mf
