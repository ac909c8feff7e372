#pragma once
// Building a level in place and putting the player on it: its start point,
// start yaw and look limits. Until the look gets its start yaw the view does
// not move.
#include <string>

namespace mf {
class SceneObject;
class Template;
class World;
}  // namespace mf

namespace game {

// Moves "FPS Player" to the level's "PlayerPosition" (position and rotation),
// stops its body, and hands the start point's PlayerAngle (yaw and yaw limits)
// to the look component of "FPS Camera". False when the level has no start
// point or the scene has no player; nothing is changed then.
bool place_player_at_start(mf::World& world, mf::SceneObject& level);

// Instantiates a level template as a scene root, runs the module's
// level-built steps (the player to its start, the navmesh bake) and only then
// wakes the level's NPCs, which need the navmesh from their first moment.
mf::SceneObject* build_level(mf::World& world, const mf::Template& tpl, std::string* error);

}  // namespace game
