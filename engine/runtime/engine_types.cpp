// The engine modules' type registrations in one list, so every world sees the same set.
#include "engine/runtime/engine_types.hpp"

#include "engine/animation/animation_types.hpp"
#include "engine/audio/audio_types.hpp"
#include "engine/geometry/primitive.hpp"
#include "engine/input/input_types.hpp"
#include "engine/navigation/navigation_types.hpp"
#include "engine/particles/particle_types.hpp"
#include "engine/physics/physics_types.hpp"
#include "engine/render/render_types.hpp"
#include "engine/scene/scene_types.hpp"
#include "engine/ui/minimap.hpp"
#include "engine/ui/ui_types.hpp"

namespace mf {

// A component type must be registered before a scene naming it is built: SceneBuilder looks types
// up in the TypeRegistry and skips an entry it cannot find. A new module's call belongs here,
// after those of the modules its types derive from or refer to.
void register_engine_types() {
    register_scene_types();
    register_geometry_types();
    register_particle_types();
    register_physics_types();
    register_navigation_types();
    register_animation_types();
    register_input_types();
    register_minimap_types();
    register_render_types();
    register_audio_types();
    register_ui_types();
}

}  // namespace mf
