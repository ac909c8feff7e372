#pragma once
// Registration of the game's component types and console commands.
namespace mf {
class Console;
}

namespace game {
void register_game_types();
void register_game_commands(mf::Console& console);
}  // namespace game
