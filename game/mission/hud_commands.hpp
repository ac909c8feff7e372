#pragma once
// Console commands of the mission HUD: hud, notices.
namespace mf {
class Console;
}  // namespace mf

namespace game {
void register_hud_commands(mf::Console& console);
}  // namespace game
