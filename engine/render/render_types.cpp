/*
 * Registers the render components one type at a time, with no state of its own. Nothing is
 * discovered automatically: a new component class needs both its include and its own line here
 * before it counts as a registered type.
 */
#include "engine/render/render_types.hpp"

#include "engine/render/camera.hpp"
#include "engine/render/color_correction_effect.hpp"
#include "engine/render/composed_model.hpp"
#include "engine/render/light.hpp"
#include "engine/render/mesh_renderer.hpp"
#include "engine/render/overlay_image.hpp"
#include "engine/render/skinned_mesh_renderer.hpp"
#include "engine/render/text_mesh.hpp"
#include "engine/render/texture_projector.hpp"

namespace mf {

void register_render_types() {
    register_type<Camera>();
    register_type<ColorCorrectionEffect>();
    register_type<MeshRenderer>();
    register_type<Light>();
    register_type<OverlayImage>();
    register_type<TextMesh>();
    register_type<ModelPart>();
    register_type<ComposedModel>();
    register_type<SkinnedMeshRenderer>();
    register_type<TextureProjector>();
}

}  // namespace mf
