#pragma once
// Console commands of the enemies.
namespace mf {
class Console;
}

namespace game {
void register_enemy_commands(mf::Console& console);  // npcs
}  // namespace game
