#include "engine/render/render_types.hpp"

#include "engine/render/camera.hpp"
#include "engine/render/color_correction_effect.hpp"

namespace mf {

void register_render_types() {
    register_type<Camera>();
    register_type<ColorCorrectionEffect>();
}

}  // namespace mf
