#include "app/registration.hpp"

#include "app/session.hpp"
#include "engine/animation/animation_types.hpp"
#include "engine/audio/audio_types.hpp"
#include "engine/core/world.hpp"
#include "engine/input/input_types.hpp"
#include "engine/navigation/navigation.hpp"
#include "engine/navigation/navigation_types.hpp"
#include "engine/physics/physics_types.hpp"
#include "engine/ui/minimap.hpp"
#include "engine/geometry/primitive.hpp"
#include "engine/particles/particle_types.hpp"
#include "engine/render/render_types.hpp"
#include "engine/scene/scene_types.hpp"
#include "engine/ui/ui_types.hpp"
#include "game/demo.hpp"
#include "game/register.hpp"

namespace mf::app {

void register_all_types() {
    // Engine modules first: game types may derive from or refer to them.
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
    game::register_game_types();
}

void register_game(Session& session) {
    game::register_game_commands(session.console());
    // A level brought in by the console gets its navmesh straight away. The
    // hook outlives this session (later sessions in the process share it), so
    // it is added once and works on the world it is handed.
    static const bool nav_hook_added = [] {
        game::level_loaded_hooks().push_back([](World& world, SceneObject& level) {
            if (Navigation* nav = world.subsystem<Navigation>()) nav->bake_level(level);
        });
        return true;
    }();
    (void)nav_hook_added;
    session.set_demo([](Session& s) { return game::run_demo(s.console(), s.out(), s.err()); });
}

}  // namespace mf::app
