#include "app/registration.hpp"

#include "app/session.hpp"
#include "engine/core/world.hpp"
#include "engine/engine_types.hpp"
#include "engine/navigation/navigation.hpp"
#include "game/demo.hpp"
#include "game/register.hpp"

namespace mf::app {

void register_all_types() {
    // Engine modules first: game types may derive from or refer to them.
    register_engine_types();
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
