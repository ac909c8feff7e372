/*
 * Makes the menu's one switch available to scene data by name.
 */
#include "game/menu/MainMenu.hpp"

#include "engine/core/reflect.hpp"

namespace game {

void MainMenu::reflect(mf::TypeBuilder<MainMenu>& t) { t.field("useMainMenu", &MainMenu::useMainMenu); }

}  // namespace game
