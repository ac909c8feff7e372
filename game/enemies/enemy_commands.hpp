#pragma once
// Console commands of the enemies.
namespace mf {
class Console;
}

namespace game {
void register_enemy_commands(mf::Console& console);  // npcs, specials, and the two below
void register_hostage_wave_commands(mf::Console& console);  // hostages, waves
}  // namespace game
