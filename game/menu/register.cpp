// The menu folder's component types.
#include "game/menu/register.hpp"

#include "engine/core/reflect.hpp"
#include "game/menu/MainMenu.hpp"
#include "game/menu/MenuPlaceholder.hpp"

namespace game {

void register_menu_types() {
    mf::register_type<MainMenu>();
    mf::register_type<MenuPlaceholder>();
}

}  // namespace game
