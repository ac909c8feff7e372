#pragma once
// Registration of the game's component types and console commands.
#include <functional>
#include <vector>

namespace mf {
class Console;
class SceneObject;
class World;
}  // namespace mf

namespace game {
void register_game_types();
void register_game_commands(mf::Console& console);
// Run after the console's `level` built a level (e.g. to bake its navmesh),
// with the world it was built in. Process-wide: hooks keep no world of their own.
using LevelLoadedHook = std::function<void(mf::World&, mf::SceneObject&)>;
std::vector<LevelLoadedHook>& level_loaded_hooks();
}  // namespace game
