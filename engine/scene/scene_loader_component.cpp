#include "engine/scene/scene_loader_component.hpp"

#include "engine/core/world.hpp"

namespace mf {

void LoadSceneOnStart::reflect(TypeBuilder<LoadSceneOnStart>& t) { t.field("scene", &LoadSceneOnStart::scene); }

// The load itself happens at the end of the frame, like every scene change.
void LoadSceneOnStart::on_first_frame() { object().world().load_scene(scene); }

}  // namespace mf
