#pragma once
// The game's console commands: missions, kills, levels, the cross-scene
// record and the `get static` values of the mission record.
namespace mf {
class Console;
}

namespace game {
void register_game_commands(mf::Console& console);
}  // namespace game
