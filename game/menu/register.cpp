// The menu folder's component types.
#include "game/menu/register.hpp"

#include "engine/core/reflect.hpp"
#include "game/menu/Loading.hpp"
#include "game/menu/MM_Animation.hpp"
#include "game/menu/MM_Setting.hpp"
#include "game/menu/MM_manager.hpp"
#include "game/menu/MainMenu.hpp"
#include "game/menu/Quest.hpp"
#include "game/menu/TurnTable.hpp"

namespace game {

// Makes seven menu components known to the engine's type registry, one call for each type; a
// further component class in this folder needs its own line here before the registry holds it.
void register_menu_types() {
    mf::register_type<MainMenu>();
    mf::register_type<MM_manager>();
    mf::register_type<MM_Animation>();
    mf::register_type<Loading>();
    mf::register_type<Quest>();
    mf::register_type<MM_Setting>();
    mf::register_type<TurnTable>();
}

}  // namespace game
