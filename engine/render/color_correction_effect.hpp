#pragma once
// The failure tint: when the mission is lost the screen drains of colour and
// turns red. The component's enabled flag is the switch; content ships it
// disabled and the mission flow enables it.
#include "engine/core/component.hpp"
#include "engine/math/math.hpp"

namespace mf {

class ColorCorrectionEffect : public Component {
public:
    static constexpr const char* type_name = "ColorCorrectionEffect";
    static void reflect(TypeBuilder<ColorCorrectionEffect>& t);

    float saturation = 0.2f;  // 1 keeps the colours, 0 is greyscale
    Color tint{1, 0.6f, 0.6f, 1};
};

}  // namespace mf
