#pragma once
// Registration of the menu folder's component types: the in-game menu and the menu scene's stand-in.

namespace game {
void register_menu_types();
}  // namespace game
