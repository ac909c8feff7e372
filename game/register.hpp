#pragma once
// Registration of the game's component types and console commands.
#include <functional>
#include <vector>

namespace mf {
class Console;
class SceneObject;
}  // namespace mf

namespace game {
void register_game_types();
void register_game_commands(mf::Console& console);
// Run after the console's `level` built a level (e.g. to bake its navmesh).
std::vector<std::function<void(mf::SceneObject&)>>& level_loaded_hooks();
}  // namespace game
