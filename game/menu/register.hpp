#pragma once
// Registration of the menu folder's component types: the menu scene's
// controller, panels, loader, quests and settings, and the in-game menu.

namespace mf {
class Console;
}

namespace game {
void register_menu_types();
// `menu` and `quests`.
void register_menu_commands(mf::Console& console);
}  // namespace game
