/*
 * Registers LoadSceneOnStart, the component type that requests a scene change.
 */
#include "engine/scene/scene_types.hpp"

#include "engine/scene/scene_loader_component.hpp"

namespace mf {

void register_scene_types() { register_type<LoadSceneOnStart>(); }

}  // namespace mf
