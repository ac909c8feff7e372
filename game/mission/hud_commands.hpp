#pragma once
// Console command of the mission HUD: hud.
namespace mf {
class Console;
}  // namespace mf

namespace game {
void register_hud_commands(mf::Console& console);
}  // namespace game
